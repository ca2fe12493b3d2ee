/*
 * Keeps a list of fines beside an entry form on which one fine is created, changed or deleted. A
 * grid row is an index into m_fines, so reload rebuilds both together; choosing a row sends it to
 * showFine, which fills the form and puts the fine's key in m_current. Changing the vehicle or the
 * date runs findHolder, which displays who had the vehicle at that moment. Saving and deleting act
 * on m_current: they write through the fines functions, commit through the context, then reload
 * the grid.
 */
#include "FrmAmende.h"

#include "core/DbErrors.h"
#include "platform/widgets/Accessible.h"
#include "platform/widgets/BusyCursor.h"
#include "platform/widgets/Messages.h"
#include "platform/widgets/NumEdit.h"
#include "reference/FormParts.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

// The signals are connected before the data is loaded, so the widgets the handlers touch must all
// exist by then. The vehicles are loaded before the fines because reload takes the vehicle text
// from CmbVehicule.
FrmAmende::FrmAmende(AppContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("FrmAmende"));
    setWindowTitle(QStringLiteral("Amendes"));
    resize(900, 560);

    // The seven columns must stay in step with the headers below and with the cells array in
    // reload.
    GrdAmendes = new QTableWidget(0, 7, this);
    GrdAmendes->setObjectName(QStringLiteral("GrdAmendes"));
    GrdAmendes->setHorizontalHeaderLabels({QStringLiteral("Date"), QStringLiteral("Véhicule"), QStringLiteral("Lieu"),
                                           QStringLiteral("Genre"), QStringLiteral("Montant"),
                                           QStringLiteral("Contrat"), QStringLiteral("État")});
    GrdAmendes->setAccessibleName(QStringLiteral("Amendes de l'exercice"));
    GrdAmendes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GrdAmendes->setSelectionBehavior(QAbstractItemView::SelectRows);
    GrdAmendes->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab leaves the grid for the next field instead of moving from cell to cell.
    GrdAmendes->setTabKeyNavigation(false);
    GrdAmendes->verticalHeader()->setVisible(false);
    GrdAmendes->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);

    CmbVehicule = new QComboBox(this);
    CmbVehicule->setObjectName(QStringLiteral("CmbVehicule"));
    EdLe = new QDateTimeEdit(QDateTime::currentDateTime(), this);
    EdLe->setObjectName(QStringLiteral("EdLe"));
    EdLe->setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm"));
    EdLe->setCalendarPopup(true);
    EdLieu = namedEdit(this, QStringLiteral("EdLieu"), 100);
    CmbGenre = new QComboBox(this);
    CmbGenre->setObjectName(QStringLiteral("CmbGenre"));
    CmbGenre->setEditable(true);
    CmbGenre->addItems({QStringLiteral("Excès de vitesse"), QStringLiteral("Stationnement"),
                        QStringLiteral("Feu rouge"), QStringLiteral("Téléphone au volant"), QStringLiteral("Ceinture"),
                        QStringLiteral("Autre")});
    // Must follow setEditable(true): a combo box that is not editable has no line edit, and
    // lineEdit() would return null.
    CmbGenre->lineEdit()->setMaxLength(60);
    PbMontant = namedNumber(this, QStringLiteral("PbMontant"), 2);
    EdReference = namedEdit(this, QStringLiteral("EdReference"), 40);
    CmbEtat = new QComboBox(this);
    CmbEtat->setObjectName(QStringLiteral("CmbEtat"));
    // The state's value travels as item data, so the order of the entries can change without
    // touching what is saved. The capital is for this list alone; the grid shows stateText as it
    // comes.
    for (int s : {fines::ToNotify, fines::Notified, fines::PaidByAgency, fines::Refunded}) {
        QString text = fines::stateText(s);
        text[0] = text[0].toUpper();
        CmbEtat->addItem(text, s);
    }
    CmbEtat->setToolTip(QStringLiteral("Payée par l'agence ou remboursée : le montant est dû par le locataire, sur "
                                       "son contrat."));
    EdNote = namedEdit(this, QStringLiteral("EdNote"), 200);
    LContrat = new QLabel(this);
    LContrat->setObjectName(QStringLiteral("LContrat"));
    LContrat->setWordWrap(true);
    QFont bold = LContrat->font();
    bold.setBold(true);
    LContrat->setFont(bold);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Véhicule"), CmbVehicule);
    form->addRow(QStringLiteral("Date et heure"), EdLe);
    form->addRow(QStringLiteral("Tenu par"), LContrat);
    form->addRow(QStringLiteral("Lieu"), EdLieu);
    form->addRow(QStringLiteral("Genre"), CmbGenre);
    form->addRow(QStringLiteral("Montant"), PbMontant);
    form->addRow(QStringLiteral("Référence"), EdReference);
    form->addRow(QStringLiteral("État"), CmbEtat);
    form->addRow(QStringLiteral("Note"), EdNote);

    BtnNouveau = dialogButton(this, QStringLiteral("BtnNouveau"), QStringLiteral("Nouvelle amende"),
                              QStyle::SP_FileDialogNewFolder);
    BtnEnregistrer = dialogButton(this, QStringLiteral("BtnEnregistrer"), QStringLiteral("Enregistrer"),
                                  QStyle::SP_DialogSaveButton);
    BtnSupprimer =
        dialogButton(this, QStringLiteral("BtnSupprimer"), QStringLiteral("Supprimer"), QStyle::SP_TrashIcon);
    BtnFermer = dialogButton(this, QStringLiteral("BtnFermer"), QStringLiteral("Fermer"), QStyle::SP_DialogCloseButton);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BtnNouveau);
    buttons->addWidget(BtnSupprimer);
    buttons->addStretch(1);
    buttons->addWidget(BtnEnregistrer);
    buttons->addWidget(BtnFermer);
    auto* v = new QVBoxLayout(this);
    v->addWidget(GrdAmendes, 1);
    v->addLayout(form);
    v->addLayout(buttons);

    // While the grid is being refilled this signal is blocked, so code that reloads must bring the
    // form up to date itself.
    connect(GrdAmendes, &QTableWidget::currentCellChanged, this, [this](int row) { showFine(row); });
    connect(CmbVehicule, &QComboBox::currentIndexChanged, this, &FrmAmende::findHolder);
    connect(EdLe, &QDateTimeEdit::dateTimeChanged, this, &FrmAmende::findHolder);
    // Clearing the current cell emits nothing when no cell was current, for instance when a new
    // fine is half typed; the direct call to showFine empties the form in that case too.
    connect(BtnNouveau, &QPushButton::clicked, this, [this] {
        GrdAmendes->setCurrentCell(-1, -1);
        showFine(-1);
        CmbVehicule->setFocus();
    });
    connect(BtnEnregistrer, &QPushButton::clicked, this, &FrmAmende::saveClick);
    connect(BtnSupprimer, &QPushButton::clicked, this, &FrmAmende::deleteClick);
    connect(BtnFermer, &QPushButton::clicked, this, &QDialog::accept);
    accessible::nameWhenShown(this);

    try {
        BusyCursor busy;
        // The blank first entry carries key 0, which findHolder reads as no vehicle chosen and to
        // which showFine falls back.
        CmbVehicule->addItem(QString(), 0);
        for (const auto& r : ctx.Data
                                 .select(QStringLiteral("SELECT ID_VEHICULE, MATRICULE, MARQUE, MODEL FROM "
                                                        "VEHICULE ORDER BY MATRICULE"))
                                 .rows)
            CmbVehicule->addItem(
                QStringLiteral("%1 — %2 %3")
                    .arg(r[1].toString().trimmed(), r[2].toString().trimmed(), r[3].toString().trimmed()),
                r[0].toInt());
    } catch (const fb::FbError& e) {
        showDatabaseError(this, e);
    }
    reload();
    showFine(-1);
}

void FrmAmende::reload()
{
    // A working year that is missing, not a number or not positive gives way to today's year.
    const int year = m_ctx.rt.CurrentYear.toInt() > 0 ? m_ctx.rt.CurrentYear.toInt() : QDate::currentDate().year();
    try {
        BusyCursor busy;
        // The period runs three months past the year: for 2024 it goes from 1 January 2024 to 31
        // March 2025.
        m_fines = fines::between(m_ctx.Data, QDate(year, 1, 1), QDate(year + 1, 3, 31));
    } catch (const fb::FbError& e) {
        showDatabaseError(this, e);
        // A failed read would otherwise leave the previous fines in place; the grid is emptied
        // instead, after the error is shown.
        m_fines.clear();
    }
    // Changing the row count can move the current cell, which would run showFine in the middle of
    // the refill and overwrite the form.
    const QSignalBlocker quiet(GrdAmendes);
    GrdAmendes->setRowCount(int(m_fines.size()));
    for (int r = 0; r < int(m_fines.size()); ++r) {
        const fines::Fine& f = m_fines[size_t(r)];
        const int vehicle = CmbVehicule->findData(f.vehicle);
        // Same order as the headers. A vehicle absent from the combo box gives an empty cell, and
        // a fine with no contract is shown as being the agency's.
        const QString cells[] = {f.at.toString(QStringLiteral("dd/MM/yyyy HH:mm")),
                                 vehicle >= 0 ? CmbVehicule->itemText(vehicle) : QString(),
                                 f.place,
                                 f.kind,
                                 f.amount.toDisplayString(2),
                                 f.contract ? f.contractNumber : QStringLiteral("à l'agence"),
                                 fines::stateText(f.state)};
        for (int c = 0; c < 7; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (c == 4) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            GrdAmendes->setItem(r, c, item);
        }
    }
}

// Loads the fine of this row into the form. Any row outside m_fines, such as -1, gives a default
// Fine, hence a form ready for a new entry with deletion disabled.
void FrmAmende::showFine(int row)
{
    const bool known = row >= 0 && row < int(m_fines.size());
    const fines::Fine f = known ? m_fines[size_t(row)] : fines::Fine{};
    // Decides which fine the next save or deletion is about.
    m_current = f.id;
    {
        // Without the blockers, setting the vehicle and then the date would each look up the
        // holder, the first time with the new vehicle and the old date. The single lookup comes at
        // the end.
        const QSignalBlocker a(CmbVehicule), b(EdLe);
        CmbVehicule->setCurrentIndex(std::max(0, CmbVehicule->findData(f.vehicle)));
        // A new fine starts today at the current full hour: opened at 14:37, it proposes 14:00.
        EdLe->setDateTime(known ? f.at : QDateTime(QDate::currentDate(), QTime(QTime::currentTime().hour(), 0)));
    }
    EdLieu->setText(f.place);
    // Set as text rather than by index, since the kind may be one the user typed and not in the
    // list.
    CmbGenre->setEditText(f.kind);
    PbMontant->setValue(f.amount);
    EdReference->setText(f.reference);
    CmbEtat->setCurrentIndex(std::max(0, CmbEtat->findData(f.state)));
    EdNote->setText(f.note);
    BtnSupprimer->setEnabled(known);
    findHolder();
}

// Looks up the holder for the vehicle and time now in the form and displays it; nothing is kept
// from the result. A database error goes into the label, so changing the date step by step opens
// no message box.
void FrmAmende::findHolder()
{
    const qint64 vehicle = CmbVehicule->currentData().toLongLong();
    if (vehicle == 0) {
        LContrat->setText(QStringLiteral("Choisir le véhicule : le contrat qui le tenait est trouvé à la date de "
                                         "l'infraction."));
        return;
    }
    try {
        LContrat->setText(fines::holderText(fines::holderAt(m_ctx.Data, vehicle, EdLe->dateTime())));
    } catch (const fb::FbError& e) {
        LContrat->setText(databaseErrorMessage(e));
    }
}

// Gathers the form into a Fine under the key in m_current. The contract is not filled in here, and
// the user is the one now logged in, even when the fine already existed.
fines::Fine FrmAmende::typed() const
{
    fines::Fine f;
    f.id = m_current;
    f.vehicle = CmbVehicule->currentData().toLongLong();
    f.at = EdLe->dateTime();
    f.place = EdLieu->text();
    f.kind = CmbGenre->currentText();
    f.amount = PbMontant->value();
    f.reference = EdReference->text();
    f.state = CmbEtat->currentData().toInt();
    f.note = EdNote->text();
    f.user = m_ctx.rt.CurrentUserId;
    return f;
}

void FrmAmende::saveClick()
{
    // Kept in a variable because its id is needed again after the reload to find the saved row.
    fines::Fine f = typed();
    try {
        // Goes out of scope when the try block is left, so before the handler deals with the
        // refusal.
        BusyCursor busy;
        fines::save(m_ctx.Data, f);
    } catch (const fb::FbError& e) {
        m_ctx.WriteRefused(e, this);
        return;
    }
    // When the commit does not succeed, the grid and the form stay as they are, with what was
    // typed.
    if (!m_ctx.CommitChanges(this)) return;
    reload();
    // Searched by key, since a changed date may have moved the fine to another row.
    for (int r = 0; r < int(m_fines.size()); ++r)
        if (m_fines[size_t(r)].id == f.id) GrdAmendes->setCurrentCell(r, 0);
}

void FrmAmende::deleteClick()
{
    // Key 0 means that no stored fine is loaded in the form.
    if (m_current == 0) return;
    if (!messages::confirm(this, QStringLiteral("Supprimer cette amende (et ce qu'elle ajoute au contrat) ?"))) return;
    try {
        BusyCursor busy;
        fines::remove(m_ctx.Data, m_current);
    } catch (const fb::FbError& e) {
        m_ctx.WriteRefused(e, this);
        return;
    }
    if (!m_ctx.CommitChanges(this)) return;
    reload();
    // The reload emits no selection signal, so without this call the form and m_current would
    // still hold the deleted fine.
    showFine(-1);
}
