/*
 * Runs the vehicle list on top of ListWindow: alert buttons replace the query, while the radio
 * buttons filter its rows by their CACHER value. On first show the thresholds are read, then the
 * alert counts that depend on them, then the open contracts. That contract map serves both the row
 * colours and the refusal to pick a rented vehicle. Each change of current row reloads the photo,
 * which the zoom window and the print actions share.
 */
#include "FrmVehicule.h"

#include "FormParts.h"

#include "FrmAjoutVehicule.h"
#include "FrmImage.h"
#include "core/DbErrors.h"
#include "platform/report/Report.h"
#include "platform/widgets/BusyCursor.h"
#include "platform/widgets/Messages.h"
#include "platform/widgets/NumEdit.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using vehicles::Alert;

namespace {

const QColor Overdue(Qt::red);
const QColor Rented(255, 165, 74);

// Both dependent queries and the delete statement use the parameter :ID_VEHICULE, the same name as
// the key field; a renamed key has to be changed in all of them. The dependent queries look for
// bookings and contracts that still refer to the vehicle.
ListConfig vehiclesConfig()
{
    ListConfig c;
    c.name = QStringLiteral("FrmVehicule");
    c.caption = QStringLiteral("Véhicules");
    c.designSize = QSize(737, 561);
    c.baseSql = vehicles::select({}, QStringLiteral("ORDER BY MARQUE ASC, MODEL ASC"));
    c.keyField = QStringLiteral("ID_VEHICULE");
    c.nameField = QStringLiteral("MARQUE");
    c.columns = {{QStringLiteral("ID_VEHICULE"), QStringLiteral("Code"), 48, true},
                 {QStringLiteral("MARQUE"), QStringLiteral("Marque"), 184},
                 {QStringLiteral("MODEL"), QStringLiteral("Model"), 159},
                 {QStringLiteral("MATRICULE"), QStringLiteral("Matricule"), 130},
                 {QStringLiteral("KILOMETRAGE"), QStringLiteral("Kilométrage"), 79},
                 {QStringLiteral("TARIF"), QStringLiteral("Tarif/Jour"), 86}};
    c.countLabel = QStringLiteral(" Véhicule(s)");
    c.countPanel = 0;
    c.panelWidths = {300};
    c.dependentQueries = {QStringLiteral("SELECT ID_VEHICULE FROM RESERVATION WHERE ID_VEHICULE=:ID_VEHICULE"),
                          QStringLiteral("SELECT ID_VEHICULE FROM LOCATION WHERE ID_VEHICULE=:ID_VEHICULE")};
    c.refusedText = QStringLiteral("Suppression impossible pour le véhicule : ");
    // Two questions in order, the second one stressing that the deletion is final.
    c.confirmations = [](const QString& name) {
        return QStringList{
            QStringLiteral("Etes-vous sûr de vouloir supprimer le véhicule :\n") + name + QStringLiteral(" ?"),
            QStringLiteral("Confirmez-vous la suppression définitive du véhicule : \n") + name + QStringLiteral(" ?")};
    };
    c.deleteSql = QStringLiteral("DELETE FROM VEHICULE WHERE ID_VEHICULE =:ID_VEHICULE");
    c.resizable = true;
    c.stretchField = QStringLiteral("MARQUE");
    c.addCaption = QStringLiteral("Ajouter");
    c.updateCaption = QStringLiteral("Modifier");
    c.deleteCaption = QStringLiteral("Supprimer");
    c.addHint = QStringLiteral("Ajouter un véhicule");
    c.updateHint = QStringLiteral("Modifier un véhicule");
    c.deleteHint = QStringLiteral("Supprimer un véhicule");
    c.sortable = false;
    return c;
}

struct PrintEntry {
    QString name, text;
    FrmVehicule::PrintAction action;
};
// The list is created on the first call, so entries can be registered even during static
// initialisation, whatever the order of the source files. It is shared by every window of this
// class.
std::vector<PrintEntry>& printEntries()
{
    static std::vector<PrintEntry> entries;
    return entries;
}

} // namespace

void FrmVehicule::addPrintEntry(const QString& name, const QString& text, PrintAction action)
{
    // A name already registered is replaced in place and keeps its position in the menu. Windows
    // already built hold their own copy of the earlier action and are not affected.
    for (PrintEntry& e : printEntries())
        if (e.name == name) {
            e = {name, text, std::move(action)};
            return;
        }
    printEntries().push_back({name, text, std::move(action)});
}

FrmVehicule::FrmVehicule(AppContext& ctx, QWidget* parent) : ListWindow(ctx, vehiclesConfig(), parent)
{
    // The menu is built once from the entries known at this moment, so registration has to come
    // before the window is created. With no entry, PopupMenu1 stays null and no print button is
    // added.
    if (!printEntries().empty()) {
        PopupMenu1 = new QMenu(this);
        PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
        for (const PrintEntry& e : printEntries()) {
            QAction* a = PopupMenu1->addAction(e.text);
            a->setObjectName(e.name);
            // The action is copied into the lambda, because replacing or adding an entry later may
            // overwrite or move the one in the shared list.
            connect(a, &QAction::triggered, this, [this, action = e.action] { action(*this, m_ctx); });
        }
        PopupMenu1->addSeparator();
        PopupMenu1->addAction(QStringLiteral("Fermer"))->setObjectName(QStringLiteral("Fermer1"));
        addPrintButton(PopupMenu1);
    }

    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("PanelAlertes"));
    auto* row = new QHBoxLayout(top);
    row->setContentsMargins(6, 6, 6, 6);

    auto* alerts = new QVBoxLayout;
    alerts->setSpacing(3);
    // Buttons start without text; countAlerts() gives them their captions. The inner lambda takes
    // the alert by value since it outlives this constructor, while the outer one may use
    // references because it is called only here.
    auto alertButton = [&](const QString& name, Alert alert) {
        auto* b = new QPushButton(top);
        b->setObjectName(name);
        b->setFixedSize(95, 26);
        alerts->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, alert] { showAlert(alert); });
        return b;
    };
    BtnTous = alertButton(QStringLiteral("BtnTous"), Alert::All);
    BtnAssurance = alertButton(QStringLiteral("BtnAssurance"), Alert::Insurance);
    BtnControle = alertButton(QStringLiteral("BtnControle"), Alert::Inspection);
    BtnVidange = alertButton(QStringLiteral("BtnVidange"), Alert::OilChange);
    BtnChaine = alertButton(QStringLiteral("BtnChaine"), Alert::Chain);
    alerts->addStretch(1);
    row->addLayout(alerts);

    // The photo, in a frame with the word "PHOTO" behind it, the plate below.
    auto* photoBox = new QVBoxLayout;
    auto* frame = new QFrame(top);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFixedSize(192, 102);
    auto* behind = new QLabel(QStringLiteral("PHOTO"), frame);
    behind->setGeometry(2, 2, 188, 98);
    behind->setAlignment(Qt::AlignCenter);
    behind->setStyleSheet(QStringLiteral("color: #c8c8c8; font-size: 22px; font-weight: bold;"));
    // Created after the word "PHOTO" and with the same geometry, so it lies on top: an empty label
    // lets the word show through, and a photo covers it.
    Image1 = new QLabel(frame);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(2, 2, 188, 98);
    Image1->setAlignment(Qt::AlignCenter);
    photoBox->addWidget(frame);
    auto* plateRow = new QHBoxLayout;
    LabelMat = new QLabel(top);
    LabelMat->setObjectName(QStringLiteral("LabelMat"));
    LabelMat->setAlignment(Qt::AlignCenter);
    LabelMat->setMinimumSize(160, 30);
    LabelMat->setStyleSheet(QStringLiteral("background: rgb(242, 194, 2); border: 2px solid #333; border-radius: 6px; "
                                           "font-family: '%1'; font-size: 19px; font-weight: bold;")
                                .arg(report::familyFor(QStringLiteral("Tahoma"))));
    BtnZoom = new QToolButton(top);
    BtnZoom->setObjectName(QStringLiteral("BtnZoom"));
    BtnZoom->setText(QStringLiteral("+"));
    BtnZoom->setFixedSize(28, 28);
    plateRow->addWidget(LabelMat, 1);
    plateRow->addWidget(BtnZoom);
    photoBox->addLayout(plateRow);
    row->addLayout(photoBox);

    auto* legend = new QVBoxLayout;
    legend->addWidget(colourKey(top, QStringLiteral("Libres"), Qt::white));
    legend->addWidget(colourKey(top, QStringLiteral("Loués"), QColor(255, 128, 0)));
    legend->addWidget(colourKey(top, QStringLiteral("Non restitués"), Qt::red));
    legend->addStretch(1);
    row->addLayout(legend);
    row->addStretch(1);
    addAboveGrid(top);

    auto* filters = new QWidget(this);
    auto* radios = new QHBoxLayout(filters);
    radios->setContentsMargins(6, 2, 6, 2);
    RTous = new QRadioButton(QStringLiteral("Tous"), filters);
    RTous->setObjectName(QStringLiteral("RTous"));
    RVisible = new QRadioButton(QStringLiteral("Visibles"), filters);
    RVisible->setObjectName(QStringLiteral("RVisible"));
    RCacher = new QRadioButton(QStringLiteral("Cachés"), filters);
    RCacher->setObjectName(QStringLiteral("RCacher"));
    RCacher->setStyleSheet(QStringLiteral("color: grey;"));
    RVisible->setChecked(true);
    for (QRadioButton* r : {RTous, RVisible, RCacher}) {
        radios->addWidget(r);
        // The signal is clicked, not toggled: setChecked() from code does not emit it, so
        // showAlert() can reset the choice without an extra refilter, and one user click filters
        // once although two buttons change state.
        connect(r, &QRadioButton::clicked, this, [this] { refilter(); });
    }
    radios->addStretch(1);
    addBelowGrid(filters);

    connect(BtnZoom, &QToolButton::clicked, this, &FrmVehicule::BtnZoomClick);
}

void FrmVehicule::showEvent(QShowEvent* event)
{
    // A window can be hidden and shown again; the guard keeps this loading to the first time.
    // Thresholds come before counts, which use them. All of it precedes the base handler, so
    // colours asked for from there already find the contracts.
    if (!m_started) {
        m_started = true;
        readThresholds();
        countAlerts();
        try {
            // The open contracts, as they stand when the window opens.
            const fb::ResultSet open = m_ctx.Data.select(QStringLiteral(
                "SELECT ID_LOCATION, ID_VEHICULE, DATE_RETOUR, RESTITUER FROM LOCATION\nWHERE RESTITUER =0"));
            for (int r = 0; r < open.rowCount(); ++r) {
                const qint64 vehicle = open.value(r, QStringLiteral("ID_VEHICULE")).toInt();
                // When a vehicle has several open contracts, the first row read gives its return
                // date and later ones are ignored.
                if (!m_openContracts.contains(vehicle))
                    m_openContracts.insert(vehicle, open.value(r, QStringLiteral("DATE_RETOUR")).toDate());
            }
        } catch (const fb::FbError& e) {
            showDatabaseError(this, e);
        }
    }
    ListWindow::showEvent(event);
    if (m_startAlert != Alert::All) {
        // The request is cleared as it is taken, so showing the window again does not force the
        // alert back over the list the user has since chosen. It runs after the base handler, so
        // its query is the one that remains.
        const Alert alert = std::exchange(m_startAlert, Alert::All);
        showAlert(alert);
    }
}

void FrmVehicule::readThresholds()
{
    try {
        // If the read throws, the assignment does not happen and the earlier thresholds stay in
        // use.
        m_limits = vehicles::readThresholds(m_ctx.Data);
    } catch (const fb::FbError& e) {
        showDatabaseError(this, e);
    }
}

// The date is taken at each call, so a window left open overnight queries with the new day.
fb::Params FrmVehicule::alertParams(Alert alert) const
{
    return vehicles::alertParams(alert, m_limits, QDate::currentDate());
}

void FrmVehicule::countAlerts()
{
    // Each button is paired with its alert, but the captions below are indexed by the alert's
    // number: the enum must keep the order All, Insurance, Inspection, OilChange, Chain from 0.
    // showAlert() relies on the same order.
    const std::pair<QPushButton*, Alert> buttons[] = {{BtnTous, Alert::All},
                                                      {BtnAssurance, Alert::Insurance},
                                                      {BtnControle, Alert::Inspection},
                                                      {BtnVidange, Alert::OilChange},
                                                      {BtnChaine, Alert::Chain}};
    // One error stops the loop: buttons already counted keep their new caption, the others keep
    // the one they had.
    try {
        BusyCursor cursor;
        for (const auto& [button, alert] : buttons) {
            const qint64 n = vehicles::countAlert(m_ctx.Data, alert, m_limits, QDate::currentDate());
            static const char* const captions[] = {"Tous ( %1)", "Assurance (%1)", "Controle (%1)", "Vidange (%1)",
                                                   "Chaine (%1)"};
            button->setText(QString::fromLatin1(captions[int(alert)]).arg(n));
        }
    } catch (const fb::FbError& e) {
        showDatabaseError(this, e);
    }
    // Lets the new captions be painted at once. User input is held back, so a click cannot start
    // another showAlert() in the middle of this one.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void FrmVehicule::showAlert(Alert alert)
{
    const QString order = alert == Alert::Insurance ? QStringLiteral(" ORDER BY MARQUE ASC, MODEL ASC")
                                                    : QStringLiteral("ORDER BY  MARQUE ASC");
    const QPushButton* clicked[] = {BtnTous, BtnAssurance, BtnControle, BtnVidange, BtnChaine};
    // Disables the button of the list being shown and enables the others, which makes the disabled
    // one the mark of the current alert.
    for (QPushButton* b : {BtnTous, BtnAssurance, BtnControle, BtnVidange, BtnChaine})
        b->setEnabled(b != clicked[int(alert)]);
    // The insurance list skips this step and keeps the radio choice: with "Cachés" selected, it
    // goes on showing hidden vehicles. For the others, this must come before setQuery(), since
    // alertParams() uses the thresholds and rowPasses() reads the radio buttons.
    if (alert != Alert::Insurance) {
        // The other lists show the visible vehicles, with the thresholds and counts read again.
        readThresholds();
        countAlerts();
        RVisible->setChecked(true);
    }
    setQuery(vehicles::select(vehicles::condition(alert), order), alertParams(alert));
}

bool FrmVehicule::rowPasses(const fb::ResultSet& rows, int row) const
{
    if (RTous->isChecked()) return true;
    const fb::Value hidden = rows.value(row, QStringLiteral("CACHER"));
    if (hidden.isNull()) return false; // listed under "Tous" only
    // A CACHER of 0 passes under "Visibles" and 1 under "Cachés"; another number, such as 2,
    // passes under neither and, like null, appears only under "Tous".
    return RVisible->isChecked() ? hidden.toInt() == 0 : hidden.toInt() == 1;
}

// Gives a null date for a vehicle without an open contract. A contract with no return date gives
// the same, so pick() tests for the key in the map instead of using this date.
QDate FrmVehicule::openContractReturn(qint64 vehicle) const
{
    return m_openContracts.value(vehicle);
}

// The row is an index into the model's current result, and one outside it gets no colour. A free
// vehicle gets none either.
std::optional<QColor> FrmVehicule::stateColour(int row) const
{
    const fb::ResultSet& rs = model->result();
    if (row < 0 || row >= rs.rowCount()) return std::nullopt;
    switch (vehicles::stateOf(openContractReturn(rs.value(row, QStringLiteral("ID_VEHICULE")).toInt()),
                              QDate::currentDate())) {
    case vehicles::State::Overdue:
        return Overdue;
    case vehicles::State::Rented:
        return Rented;
    case vehicles::State::Free:
        break;
    }
    return std::nullopt;
}

void FrmVehicule::currentChanged()
{
    // Cleared first, so that a vehicle without a photo, or a failed read, never shows the previous
    // vehicle's picture.
    m_photo = QImage();
    const fb::Value name = current(QStringLiteral("NOM_PHOTO"));
    // The stored file name serves only as a sign that there is a photo; when it is blank, the
    // query for the bytes is not run.
    if (!name.toString().trimmed().isEmpty()) {
        try {
            // The photo is shown from its stored bytes; nothing is written to disk.
            const fb::ResultSet rs =
                m_ctx.Data.select(QStringLiteral("SELECT PHOTO FROM VEHICULE WHERE ID_VEHICULE = :ID_VEHICULE"),
                                  {{QStringLiteral("ID_VEHICULE"), current(QStringLiteral("ID_VEHICULE"))}});
            if (!rs.isEmpty()) m_photo = QImage::fromData(rs.rows[0][0].toBytes());
        } catch (const fb::FbError& e) {
            showDatabaseError(this, e);
        }
    }
    // Bytes that are not a readable image also give a null image and end up here as no photo.
    // Otherwise a scaled copy is shown, a 400 by 200 photo becoming 188 by 94, while m_photo keeps
    // its full size for the zoom.
    if (m_photo.isNull())
        Image1->clear();
    else
        Image1->setPixmap(
            QPixmap::fromImage(m_photo.scaled(Image1->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    BtnZoom->setEnabled(!m_photo.isNull());
    LabelMat->setText(current(QStringLiteral("MATRICULE")).toString());
}

void FrmVehicule::BtnZoomClick()
{
    if (m_photo.isNull()) return;
    FrmImage zoom(m_photo,
                  current(QStringLiteral("MARQUE")).toString() + QLatin1Char(' ') +
                      current(QStringLiteral("MODEL")).toString() + QLatin1Char(' ') +
                      current(QStringLiteral("MATRICULE")).toString(),
                  this);
    zoom.exec();
}

// Joins make and model, since the make alone, which is the configured name field, can be common to
// several vehicles.
QString FrmVehicule::deleteName() const
{
    return current(QStringLiteral("MARQUE")).toString() + QLatin1Char(' ') +
           current(QStringLiteral("MODEL")).toString();
}

std::unique_ptr<QDialog> FrmVehicule::createDialog(bool adding)
{
    // Set before the dialog is built, because the dialog receives the same context and may read
    // the mode from its constructor on.
    m_ctx.EditMode = adding ? QStringLiteral("I") : QStringLiteral("U");
    auto dialog = std::make_unique<FrmAjoutVehicule>(m_ctx, this, this);
    if (adding) {
        dialog->setWindowTitle(QStringLiteral("Ajouter un véhicule"));
        // A new vehicle starts with the allowed mileage and extra-kilometre price held in the home
        // values; when modifying, load() takes the current row instead.
        dialog->PBKM->setValue(m_ctx.homeValue(QStringLiteral("KM_AUTORISE")).toMoney());
        dialog->PbKMPlus->setValue(m_ctx.homeValue(QStringLiteral("PRIX_KMP")).toMoney());
    } else {
        dialog->setWindowTitle(QStringLiteral("Modifications Véhicule"));
        dialog->load(model->result(), currentRow());
    }
    return dialog;
}

bool FrmVehicule::pick(const QString& mode)
{
    if (mode != QLatin1String("AjoutLocation")) return false;
    // Checked before anything reads the current row, as an empty list has none.
    if (model->rowCount() == 0) {
        messages::information(this, QStringLiteral("Aucune donnée véhicule disponible."));
        return false;
    }
    // Relies on the map filled at first show, so the window must have been shown before a pick.
    if (m_openContracts.contains(current(QStringLiteral("ID_VEHICULE")).toInt())) {
        messages::information(this, QStringLiteral("Ce véhicule est actuellement loué !"));
        return false;
    }
    // Each pair gives the caller's field first, then the column of the current row that fills it.
    return fillCaller({{QStringLiteral("IdVehicule"), QStringLiteral("ID_VEHICULE")},
                       {QStringLiteral("EdMarque"), QStringLiteral("MARQUE")},
                       {QStringLiteral("EdModel"), QStringLiteral("MODEL")},
                       {QStringLiteral("PbTarif"), QStringLiteral("TARIF")},
                       {QStringLiteral("PbKmAutorise"), QStringLiteral("KM_AUTORISE")},
                       {QStringLiteral("PbKmDepart"), QStringLiteral("KILOMETRAGE")},
                       {QStringLiteral("PbPrixKmPlus"), QStringLiteral("PRIX_KMP")}});
}
