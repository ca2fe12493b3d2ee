/*
 * Lists the vehicles free for a period and passes the chosen one to a booking, a contract or the
 * caller. Each filter restarts a short timer, and its end runs search(), which gathers the
 * criteria through wanted(), fills the list and stores each vehicle's key in its row.
 * currentVehicle() reads that key back for book() and startContract(). After setChooser(), book()
 * merely accepts the dialog and leaves the key for the caller to read. Otherwise both open their
 * own dialog and restore the shared m_ctx.EditMode afterwards.
 */
#include "FrmDisponibles.h"

#include "FrmAjoutLocation.h"
#include "FrmAjoutReservation.h"
#include "Reservations.h"
#include "core/AppContext.h"
#include "core/Changes.h"
#include "core/DbErrors.h"
#include "platform/Formats.h"
#include "platform/widgets/BusyCursor.h"
#include "platform/widgets/NumEdit.h"
#include "platform/widgets/OneStop.h"
#include "platform/widgets/TabOrder.h"
#include "reference/FormParts.h"
#include "reference/Vehicles.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

FrmDisponibles::FrmDisponibles(AppContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("FrmDisponibles"));
    setWindowTitle(QStringLiteral("Véhicules disponibles"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(900, 560);
    DtpDu = namedDatePicker(this, QStringLiteral("DtpDu"));
    DtpAu = namedDatePicker(this, QStringLiteral("DtpAu"));
    // Both hours start at 08:00, so the dates alone have to put the end after the start; search()
    // refuses a period that does not.
    DtpAu->setDate(QDate::currentDate().addDays(1));
    auto time = [this](const QString& name) {
        auto* t = new TimeBox(this);
        t->setObjectName(name);
        t->setDisplayFormat(QStringLiteral("HH:mm"));
        t->setTime(QTime(8, 0));
        return t;
    };
    DtpHeureDu = time(QStringLiteral("DtpHeureDu"));
    DtpHeureAu = time(QStringLiteral("DtpHeureAu"));
    DtpHeureDu->setAccessibleName(QStringLiteral("Heure du début"));
    DtpHeureAu->setAccessibleName(QStringLiteral("Heure de la fin"));
    CmbType = new QComboBox(this);
    CmbType->setObjectName(QStringLiteral("CmbType"));
    // Entry 0 of this box and of CmbEnergie means no restriction. wanted() tests the index and
    // hands the other texts on as they are shown, so a changed label changes the criterion too.
    CmbType->addItems({QStringLiteral("Tous"), QStringLiteral("Lourd"), QStringLiteral("Léger")});
    CmbEnergie = new QComboBox(this);
    CmbEnergie->setObjectName(QStringLiteral("CmbEnergie"));
    CmbEnergie->addItems({QStringLiteral("Toutes"), QStringLiteral("Essence"), QStringLiteral("Diesel")});
    PbTarifMin = namedNumber(this, QStringLiteral("PbTarifMin"), 2);
    PbTarifMax = namedNumber(this, QStringLiteral("PbTarifMax"), 2);
    PbTarifMin->setToolTip(QStringLiteral("Tarif/Jour minimal (0 : sans minimum)"));
    PbTarifMax->setToolTip(QStringLiteral("Tarif/Jour maximal (0 : sans maximum)"));

    auto* filters = new QGridLayout;
    filters->addWidget(new QLabel(QStringLiteral("Du"), this), 0, 0);
    filters->addWidget(DtpDu, 0, 1);
    filters->addWidget(new QLabel(QStringLiteral("à"), this), 0, 2);
    filters->addWidget(DtpHeureDu, 0, 3);
    filters->addWidget(new QLabel(QStringLiteral("Type"), this), 0, 4);
    filters->addWidget(CmbType, 0, 5);
    filters->addWidget(new QLabel(QStringLiteral("Tarif/Jour de"), this), 0, 6);
    filters->addWidget(PbTarifMin, 0, 7);
    filters->addWidget(new QLabel(QStringLiteral("Au"), this), 1, 0);
    filters->addWidget(DtpAu, 1, 1);
    filters->addWidget(new QLabel(QStringLiteral("à"), this), 1, 2);
    filters->addWidget(DtpHeureAu, 1, 3);
    filters->addWidget(new QLabel(QStringLiteral("Energie"), this), 1, 4);
    filters->addWidget(CmbEnergie, 1, 5);
    filters->addWidget(new QLabel(QStringLiteral("à"), this), 1, 6);
    filters->addWidget(PbTarifMax, 1, 7);
    filters->setColumnStretch(8, 1);

    LstVehicules = new QTreeWidget(this);
    LstVehicules->setObjectName(QStringLiteral("LstVehicules"));
    LstVehicules->setRootIsDecorated(false);
    LstVehicules->setHeaderLabels({QStringLiteral("Véhicule"), QStringLiteral("Matricule"), QStringLiteral("Type"),
                                   QStringLiteral("Energie"), QStringLiteral("Tarif/Jour"), QStringLiteral("Kilométrage"),
                                   QStringLiteral("À prévoir sur la période")});
    LstVehicules->header()->setStretchLastSection(true);
    LstVehicules->setColumnWidth(0, 200);
    LstVehicules->setColumnWidth(1, 110);
    LNombre = new QLabel(this);
    LNombre->setObjectName(QStringLiteral("LNombre"));
    BtnReserver = dialogButton(this, QStringLiteral("BtnReserver"), QStringLiteral("Réserver"), QStyle::SP_FileIcon);
    BtnContrat = dialogButton(this, QStringLiteral("BtnContrat"), QStringLiteral("Contrat"), QStyle::SP_FileDialogDetailedView);
    BtnFermer = dialogButton(this, QStringLiteral("BtnFermer"), QStringLiteral("Fermer"), QStyle::SP_DialogCloseButton);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(LNombre, 1);
    buttons->addWidget(BtnReserver);
    buttons->addWidget(BtnContrat);
    buttons->addWidget(BtnFermer);
    auto* v = new QVBoxLayout(this);
    v->addLayout(filters);
    v->addWidget(LstVehicules, 1);
    v->addLayout(buttons);

    // Any change of the period or of the filters reads again (once, after the typing).
    auto* again = new QTimer(this);
    again->setSingleShot(true);
    // Every start() sets the countdown back to 150 ms: changes at 0, 100 and 200 ms give a single
    // read at 350 ms.
    again->setInterval(150);
    connect(again, &QTimer::timeout, this, &FrmDisponibles::search);
    for (QDateEdit* d : {DtpDu, DtpAu})
        connect(d, &QDateEdit::dateChanged, again, qOverload<>(&QTimer::start));
    for (QTimeEdit* t : {DtpHeureDu, DtpHeureAu})
        connect(t, &QTimeEdit::timeChanged, again, qOverload<>(&QTimer::start));
    // The overload without arguments matters here: start(int) would take the new index as the
    // interval in milliseconds.
    for (QComboBox* c : {CmbType, CmbEnergie})
        connect(c, &QComboBox::currentIndexChanged, again, qOverload<>(&QTimer::start));
    for (NumEdit* n : {PbTarifMin, PbTarifMax})
        connect(n, &NumEdit::valueEdited, again, qOverload<>(&QTimer::start));
    connect(LstVehicules, &QTreeWidget::itemDoubleClicked, this, &FrmDisponibles::book);
    // WidgetShortcut limits this shortcut to the moments when the list itself has the focus.
    auto* enter = new QShortcut(QKeySequence(Qt::Key_Return), LstVehicules, nullptr, nullptr, Qt::WidgetShortcut);
    connect(enter, &QShortcut::activated, this, &FrmDisponibles::book);
    connect(BtnReserver, &QPushButton::clicked, this, &FrmDisponibles::book);
    connect(BtnContrat, &QPushButton::clicked, this, &FrmDisponibles::startContract);
    connect(BtnFermer, &QPushButton::clicked, this, &QDialog::reject);
    followChanges(this, m_ctx,
                  {QStringLiteral("RESERVATION"), QStringLiteral("LOCATION"), QStringLiteral("VEHICULE"),
                   QStringLiteral("HOME")},
                  [this] { search(); });
    taborder::arrangeWhenShown(this);
    search();
}

// Call it before exec(). The contract button is hidden because the dialog already serves a
// contract. The direct search() has the new period's list ready without waiting for the timer.
void FrmDisponibles::setChooser(const QDate& from, const QTime& fromTime, const QDate& to, const QTime& toTime)
{
    m_chooser = true;
    setWindowTitle(QStringLiteral("Véhicules disponibles - choisir"));
    BtnReserver->setText(QStringLiteral("Choisir"));
    BtnContrat->hide();
    DtpDu->setDate(from);
    DtpHeureDu->setTime(fromTime);
    DtpAu->setDate(to);
    DtpHeureAu->setTime(toTime);
    search();
}

// Translates the form into criteria, leaving out what does not restrict. A type or energy at entry
// 0 and a tariff of 0 or less stay at the defaults of Wanted: limits of 0 and 5000 set only
// maxTariff.
availability::Wanted FrmDisponibles::wanted() const
{
    availability::Wanted w;
    w.fromDate = DtpDu->date();
    w.fromTime = DtpHeureDu->time();
    w.toDate = DtpAu->date();
    w.toTime = DtpHeureAu->time();
    if (CmbType->currentIndex() > 0) w.type = CmbType->currentText();
    if (CmbEnergie->currentIndex() > 0) w.energy = CmbEnergie->currentText();
    if (PbTarifMin->value() > Money()) w.minTariff = PbTarifMin->value();
    if (PbTarifMax->value() > Money()) w.maxTariff = PbTarifMax->value();
    return w;
}

// Rebuilds the whole list. It also runs on its own when data changes, so it selects the same
// vehicle again if that one is still free.
void FrmDisponibles::search()
{
    // Read before clear(), which removes the current item and the key with it.
    const qint64 kept = currentVehicle();
    LstVehicules->clear();
    const availability::Wanted w = wanted();
    // The period must end after it starts, hours included: the same day from 08:00 to 18:00
    // passes, 18:00 to 08:00 does not.
    if (!reservations::before({w.fromDate, w.fromTime}, {w.toDate, w.toTime})) {
        LNombre->setText(QStringLiteral("Le retour doit venir après le départ."));
        return;
    }
    try {
        BusyCursor busy;
        const fb::ResultSet rs = availability::freeVehicles(m_ctx.Data, w);
        const vehicles::Thresholds limits = vehicles::readThresholds(m_ctx.Data);
        for (int r = 0; r < rs.rowCount(); ++r) {
            auto text = [&](const char* c) { return rs.value(r, QLatin1String(c)).toString().trimmed(); };
            // The outer trimmed() removes the joining space when the make or the model is empty.
            // The alerts are worked out for the end date of the period, not for today.
            auto* item = new QTreeWidgetItem(
                LstVehicules,
                {(text("MARQUE") + QLatin1Char(' ') + text("MODEL")).trimmed(), text("MATRICULE"), text("TYPE"),
                 text("ENERGIE"), rs.value(r, QStringLiteral("TARIF")).toMoney().toDisplayString(2),
                 QString::number(rs.value(r, QStringLiteral("KILOMETRAGE")).toMoney().wholePart()),
                 availability::alertsBy(rs, r, w.toDate, limits.oilChangeKm, limits.chainKm).join(QLatin1Char('\n'))});
            // One line for each thing to foresee: never cut at the column's edge on a small screen.
            item->setToolTip(6, item->text(6));
            item->setData(0, Qt::UserRole, rs.value(r, QStringLiteral("ID_VEHICULE")).toInt());
            for (int c : {4, 5})
                item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
            if (rs.value(r, QStringLiteral("ID_VEHICULE")).toInt() == kept) LstVehicules->setCurrentItem(item);
        }
        // When the former vehicle is no longer listed the first row is chosen, so a list with rows
        // has a vehicle ready for the buttons.
        if (!LstVehicules->currentItem() && LstVehicules->topLevelItemCount() > 0)
            LstVehicules->setCurrentItem(LstVehicules->topLevelItem(0));
        LNombre->setText(QStringLiteral("%1 véhicule(s) disponible(s) du %2 %3 au %4 %5")
                             .arg(rs.rowCount())
                             .arg(formats::date(w.fromDate), w.fromTime.toString(QStringLiteral("HH:mm")),
                                  formats::date(w.toDate), w.toTime.toString(QStringLiteral("HH:mm"))));
    } catch (const fb::FbError& e) {
        // search() also runs without any action of the user, so the error goes into the label,
        // where it interrupts nobody.
        LNombre->setText(databaseErrorMessage(e));
    }
    const bool any = LstVehicules->topLevelItemCount() > 0;
    BtnReserver->setEnabled(any);
    BtnContrat->setEnabled(any);
}

// 0 stands for no selected row; book() and startContract() then do nothing.
qint64 FrmDisponibles::currentVehicle() const
{
    const QTreeWidgetItem* item = LstVehicules->currentItem();
    return item ? item->data(0, Qt::UserRole).toLongLong() : 0;
}

// Serves the double click, the Return key and the button alike. prepareAdd must come before the
// other setters, since it puts the return on the next day; setting DtpRetour afterwards fires the
// dialog's own date handler. For 10 to 14 June the count goes from 1 to 4 and the total follows.
void FrmDisponibles::book()
{
    const qint64 vehicle = currentVehicle();
    if (vehicle == 0) return;
    if (m_chooser) {
        accept();
        return;
    }
    const availability::Wanted w = wanted();
    // EditMode is shared through the context, so the previous mode is put back once the dialog has
    // been destroyed at the end of the block.
    const QString mode = m_ctx.EditMode;
    {
        FrmAjoutReservation dialog(m_ctx, this);
        m_ctx.EditMode = QStringLiteral("I");
        dialog.prepareAdd(vehicle, w.fromDate);
        dialog.DtpHeureD->setTime(w.fromTime);
        dialog.DtpRetour->setDate(w.toDate);
        dialog.DtpHeureR->setTime(w.toTime);
        dialog.exec();
    }
    m_ctx.EditMode = mode;
}

// Saves and restores the mode as book() does. takeVehicle() comes after prepareAdd(), so the
// vehicle and the period are laid over what that call set up.
void FrmDisponibles::startContract()
{
    const qint64 vehicle = currentVehicle();
    if (vehicle == 0) return;
    const availability::Wanted w = wanted();
    const QString mode = m_ctx.EditMode;
    {
        // Set before the dialog is built, so its constructor already runs in this mode.
        m_ctx.EditMode = QStringLiteral("I");
        FrmAjoutLocation dialog(m_ctx, this);
        dialog.prepareAdd();
        dialog.takeVehicle(vehicle, w.fromDate, w.fromTime, w.toDate, w.toTime);
        dialog.exec();
    }
    m_ctx.EditMode = mode;
}
