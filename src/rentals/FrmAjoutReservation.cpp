/*
 * Collects one vehicle booking, new or stored, and writes it to the database. The constructor only
 * builds and wires the widgets, so prepareAdd or prepareModify must fill them before the dialog is
 * shown. From then on the dates drive the day count, the day count drives the return date, and
 * totalChanged works out the total and the rest. m_loading keeps these handlers quiet while code
 * fills the fields. Saving checks the fields, asks about overlapping bookings, then writes; a
 * refusal leaves the dialog open.
 */
#include "FrmAjoutReservation.h"

#include "core/Columns.h"
#include "core/DbErrors.h"
#include "platform/widgets/BusyCursor.h"
#include "platform/widgets/Desktop.h"
#include "platform/widgets/Messages.h"
#include "platform/widgets/NumEdit.h"
#include "platform/widgets/OneStop.h"
#include "platform/widgets/TabOrder.h"
#include "reference/FormParts.h"
#include "reference/FrmClient.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Both hours of a booking start at 08:00. prepareModify replaces that only when the row holds an
// hour, and a caller of prepareAdd may set its own afterwards.
QTimeEdit* timePicker(QWidget* parent, const QString& name)
{
    auto* t = new TimeBox(QTime(8, 0), parent);
    t->setObjectName(name);
    t->setDisplayFormat(QStringLiteral("HH:mm"));
    return t;
}

NumEdit* number(QWidget* parent, const QString& name, int decimals, bool readOnly = false)
{
    NumEdit* e = namedNumber(parent, name, decimals);
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    e->setReadOnly(readOnly);
    if (readOnly) e->setFocusPolicy(Qt::NoFocus);
    return e;
}

} // namespace

FrmAjoutReservation::FrmAjoutReservation(AppContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("FrmAjoutReservation"));
    setWindowTitle(QStringLiteral("Ajouter une Réservation"));
    taborder::arrangeWhenShown(this);
    setFixedSize(359, 528);

    auto* band = new QLabel(QStringLiteral("Réservation"), this);
    band->setAlignment(Qt::AlignCenter);
    band->setFixedHeight(28);
    band->setStyleSheet(QStringLiteral("color: white; background: rgb(255, 60, 60); font-weight: bold;"));

    EdNo = namedEdit(this, QStringLiteral("EdNo"), 15);
    EdNo->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,15}")), EdNo));
    EdNo->setStyleSheet(QStringLiteral("background: #ffff80;"));
    Dtp = namedDatePicker(this, QStringLiteral("Dtp"));
    btnLook = chooserButton(this, QStringLiteral("btnLook"), QStringLiteral("Chercher un client"),
                            QStyle::SP_FileDialogContentsView);
    EdId = namedEdit(this, QStringLiteral("EdId"), 6, true);
    EdId->setFixedWidth(44);
    EdNom = namedEdit(this, QStringLiteral("EdNom"), 60, true);
    // Carries the customer's key as text, hidden. reservation() and BitBtn2Click read the key from
    // here and not from EdId; an empty label reads as 0, which means that no customer is chosen.
    IdClient = new QLabel(this);
    IdClient->setObjectName(QStringLiteral("IdClient"));
    IdClient->hide();
    EdMarque = namedEdit(this, QStringLiteral("EdMarque"), 30, true);
    EdMarque->setStyleSheet(QStringLiteral("background: #c8f0c8;"));
    EdModel = namedEdit(this, QStringLiteral("EdModel"), 30, true);
    DtpDepart = namedDatePicker(this, QStringLiteral("DtpDepart"));
    DtpRetour = namedDatePicker(this, QStringLiteral("DtpRetour"));
    DtpHeureD = timePicker(this, QStringLiteral("DtpHeureD"));
    DtpHeureR = timePicker(this, QStringLiteral("DtpHeureR"));
    // Beside their dates after "à": named for a screen reader.
    DtpHeureD->setAccessibleName(QStringLiteral("Heure de départ"));
    DtpHeureR->setAccessibleName(QStringLiteral("Heure de retour"));
    PbJour = number(this, QStringLiteral("PbJour"), 0);
    PbJour->setNegativeAllowed(false);
    PbTarif = number(this, QStringLiteral("PbTarif"), 2);
    PbTarif->setNegativeAllowed(false);
    PbTotal = number(this, QStringLiteral("PbTotal"), 2, true);
    PbTotal->setStyleSheet(QStringLiteral("background: #ffffc0;"));
    PbAvance = number(this, QStringLiteral("PbAvance"), 2);
    PbAvance->setNegativeAllowed(false);
    PbReste = number(this, QStringLiteral("PbReste"), 2, true);
    BitBtn3 = dialogButton(this, QStringLiteral("BitBtn3"), QStringLiteral("Annuler"), QStyle::SP_DialogCancelButton);
    BitBtn2 = dialogButton(this, QStringLiteral("BitBtn2"), QStringLiteral("Enregistrer"), QStyle::SP_DialogSaveButton);

    auto* g = new QGridLayout;
    int r = 0;
    // Lays out one grid line: a lone widget spans columns 1 to 3, a pair takes columns 1 and 3.
    // Only the last use of r in each branch increments it, so the caption and its fields share a
    // row.
    auto row = [&](const char* caption, QWidget* a, QWidget* b = nullptr, const char* between = nullptr) {
        g->addWidget(new QLabel(QString::fromUtf8(caption), this), r, 0);
        if (!b) {
            g->addWidget(a, r++, 1, 1, 3);
            return;
        }
        g->addWidget(a, r, 1);
        if (between) g->addWidget(new QLabel(QString::fromUtf8(between), this), r, 2);
        g->addWidget(b, r++, 3);
    };
    row("N°", EdNo, Dtp, "Date");
    auto* customer = new QHBoxLayout;
    customer->addWidget(btnLook);
    customer->addWidget(EdId);
    customer->addWidget(EdNom, 1);
    g->addWidget(new QLabel(QStringLiteral("Client:"), this), r, 0);
    g->addLayout(customer, r++, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Véhicule :"), this), r++, 0, 1, 4);
    row("Marque ", EdMarque);
    row("Model", EdModel);
    row("Date Départ", DtpDepart, DtpHeureD, "à");
    row("Date Retour", DtpRetour, DtpHeureR, "à");
    row("Nbre Jour(s)", PbJour);
    row("Tarif/Jour", PbTarif);
    row("Total", PbTotal);
    row("Versement", PbAvance);
    row("Reste", PbReste);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(10, 10, 10, 0);
    v->addWidget(band);
    v->addLayout(g);
    v->addStretch(1);
    addDialogFoot(v, this, BitBtn3, BitBtn2);

    connect(btnLook, &QToolButton::clicked, this, &FrmAjoutReservation::btnLookClick);
    connect(BitBtn2, &QPushButton::clicked, this, &FrmAjoutReservation::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &QDialog::reject);
    connect(DtpDepart, &QDateEdit::dateChanged, this, &FrmAjoutReservation::datesChanged);
    connect(DtpRetour, &QDateEdit::dateChanged, this, &FrmAjoutReservation::datesChanged);
    connect(PbJour, &NumEdit::valueEdited, this, &FrmAjoutReservation::daysChanged);
    connect(PbTarif, &NumEdit::valueEdited, this, &FrmAjoutReservation::totalChanged);
    connect(PbAvance, &NumEdit::valueEdited, this, &FrmAjoutReservation::totalChanged);
}

// Fills the dialog for a booking not yet stored. m_id 0 marks it as new, which also decides what
// number BitBtn2Click offers when the first one is taken.
void FrmAjoutReservation::prepareAdd(qint64 vehicle, const QDate& day)
{
    m_loading = true;
    m_id = 0;
    m_vehicle = vehicle;
    try {
        m_numbers = QStringList{reservations::nextNumber(m_ctx.Data)};
        EdNo->setText(m_numbers.front());
        const fb::ResultSet v = m_ctx.Data.select(
            QStringLiteral("SELECT MARQUE, MODEL, TARIF FROM VEHICULE WHERE ID_VEHICULE =:ID_VEHICULE"),
            {{QStringLiteral("ID_VEHICULE"), vehicle}});
        if (!v.isEmpty()) {
            EdMarque->setText(v.value(0, QStringLiteral("MARQUE")).toString());
            EdModel->setText(v.value(0, QStringLiteral("MODEL")).toString());
            PbTarif->setValue(v.value(0, QStringLiteral("TARIF")).toMoney());
        }
    } catch (const fb::FbError& e) {
        showDatabaseError(this, e);
    }
    Dtp->setDate(QDate::currentDate());
    DtpDepart->setDate(day);
    // The handlers are off here, so the count of 1 on the next line has to agree with these dates
    // by hand: 30 April gives a return on 1 May, one day later.
    DtpRetour->setDate(day.addDays(1));
    PbJour->setValue(Money::fromInt(1));
    m_loading = false;
    totalChanged();
}

QString FrmAjoutReservation::goneText()
{
    return QStringLiteral("Cette réservation n'existe plus : elle a été supprimée sur un autre poste.");
}

// The LEFT JOINs let the booking be found even when its customer or vehicle row is gone. False has
// two causes: no such booking, or a database error, which has then already been shown.
bool FrmAjoutReservation::prepareModify(qint64 booking)
{
    m_loading = true;
    bool found = false;
    try {
        const fb::ResultSet rs = m_ctx.Data.select(
            QStringLiteral("SELECT ") + columns::of(QStringLiteral("RESERVATION"), QStringLiteral("A")) +
                QStringLiteral(", B.NOM_CLIENT, C.MODEL, C.MARQUE FROM RESERVATION A LEFT JOIN CLIENT B ON "
                               "A.ID_CLIENT = B.ID_CLIENT LEFT JOIN VEHICULE C ON A.ID_VEHICULE = C.ID_VEHICULE WHERE "
                               "A.ID_RESERVATION =:ID_RESERVATION"),
            {{QStringLiteral("ID_RESERVATION"), booking}});
        if (!rs.isEmpty()) {
            found = true;
            auto value = [&](const char* column) { return rs.value(0, QString::fromLatin1(column)); };
            m_id = booking;
            m_vehicle = value("ID_VEHICULE").toInt();
            m_numbers = QStringList{value("NO_RESERVATION").toString().trimmed()};
            EdNo->setText(m_numbers.front());
            Dtp->setDate(value("DATE_RESERVATION").toDate());
            EdNom->setText(value("NOM_CLIENT").toString());
            IdClient->setText(value("ID_CLIENT").toString());
            EdId->setText(value("ID_CLIENT").toString());
            EdMarque->setText(value("MARQUE").toString());
            EdModel->setText(value("MODEL").toString());
            DtpDepart->setDate(value("DATE_DEPART").toDate());
            DtpRetour->setDate(value("DATE_RETOUR").toDate());
            // A booking stored without an hour keeps the 08:00 given by timePicker.
            if (!value("HEURE_DEPART").isNull()) DtpHeureD->setTime(value("HEURE_DEPART").toTime());
            if (!value("HEURE_RETOUR").isNull()) DtpHeureR->setTime(value("HEURE_RETOUR").toTime());
            // The stored day count is taken as it is; m_loading stops the two setDate calls above
            // from recomputing it.
            PbJour->setValue(value("NBRE_JOUR").toMoney());
            PbAvance->setValue(value("AVANCE").toMoney());
            PbTarif->setValue(value("TARIF").toMoney());
        }
    } catch (const fb::FbError& e) {
        showDatabaseError(this, e);
        m_loading = false;
        return false;
    }
    m_loading = false;
    totalChanged();
    return found;
}

// Turns a change of either date into a day count, then lets daysChanged refresh the total. From 10
// to 13 June it gives 3. Moving the departure to 11 June gives 2 and leaves the return where it
// was, because 11 June plus 2 days is again 13 June.
void FrmAjoutReservation::datesChanged()
{
    if (m_loading) return;
    // Whole days between the two dates, whichever comes first.
    const qint64 days = std::abs(DtpDepart->date().daysTo(DtpRetour->date()));
    if (PbJour->value() == Money::fromInt(days)) return;
    PbJour->setValue(Money::fromInt(days));
    daysChanged();
}

// The way back from datesChanged: the departure is fixed and the return follows, so 10 June with 5
// days returns on 15 June.
void FrmAjoutReservation::daysChanged()
{
    if (m_loading) return;
    // setDate below fires dateChanged, which would re-enter datesChanged. The flag must be down
    // again before totalChanged, or the total would keep its old figure.
    m_loading = true;
    const QDate back = DtpDepart->date().addDays(PbJour->value().wholePart());
    if (DtpRetour->date() != back) DtpRetour->setDate(back);
    m_loading = false;
    totalChanged();
}

// The total is tariff times days and the rest is the total less the advance: 4500 x 3 = 13500, and
// an advance of 5000 leaves 8500. When the product overflows, neither field has been touched yet,
// so both keep their former figures.
void FrmAjoutReservation::totalChanged()
{
    if (m_loading) return;
    try {
        const Money total = PbTarif->value() * PbJour->value();
        PbTotal->setValue(total);
        PbReste->setValue(total - PbAvance->value()); // negative when the advance is larger
    } catch (const MoneyOverflow&) {
        messages::error(this, MoneyOverflow::text());
    }
}

// The list runs modally with this dialog as its parent. Nothing is read from exec(): the chosen
// customer must already be in IdClient and EdNom when it returns.
void FrmAjoutReservation::btnLookClick()
{
    FrmClient list(m_ctx, this);
    list.T->setText(QStringLiteral("Réservation"));
    list.exec();
}

// Takes a snapshot of the form for clashes() and save(). The user comes from the context at that
// moment, also when an existing booking is changed.
reservations::Reservation FrmAjoutReservation::reservation() const
{
    reservations::Reservation r;
    r.id = m_id;
    r.number = EdNo->text();
    r.date = Dtp->date();
    r.customer = IdClient->text().toLongLong();
    r.vehicle = m_vehicle;
    r.departure = DtpDepart->date();
    r.returnDate = DtpRetour->date();
    r.departureTime = DtpHeureD->time();
    r.returnTime = DtpHeureR->time();
    r.days = PbJour->value();
    r.tariff = PbTarif->value();
    r.advance = PbAvance->value();
    r.user = m_ctx.rt.CurrentUserId;
    return r;
}

// The checks go from the fields to the database: customer, vehicle, day count, number, then
// clashes, which need a query. Each failed check returns with the dialog still open.
void FrmAjoutReservation::BitBtn2Click()
{
    EdNom->setText(EdNom->text().trimmed());
    if (EdNom->text().isEmpty()) {
        desktop::beep();
        messages::information(this, QStringLiteral("Choisir un Client SVP!"));
        btnLookClick();
        return;
    }
    // A name alone is not enough: reservation() passes the key on, so it must be a positive
    // number. The vehicle's message takes precedence when both are absent.
    if (IdClient->text().toLongLong() <= 0 || m_vehicle <= 0) {
        messages::information(this, m_vehicle <= 0 ? goneText() : QStringLiteral("Choisir un Client SVP!"));
        return;
    }
    // A booking of no day would cover no day of the planning: it could never be opened again.
    if (PbJour->value() <= Money()) {
        desktop::beep();
        messages::information(this, QStringLiteral("Le Nombre de jour est érroné !"));
        PbJour->setFocus();
        return;
    }
    if (const QString wrong = numbering::numberProblem(EdNo->text(), m_numbers); !wrong.isEmpty()) {
        messages::information(this, wrong);
        EdNo->setFocus();
        return;
    }
    reservations::Reservation r = reservation();
    try {
        const QStringList others = reservations::clashes(m_ctx.Data, r);
        if (!others.isEmpty() &&
            !messages::confirm(this, QStringLiteral("Ce véhicule est déjà réservé ou loué sur cette période :\n") +
                                         others.join(QLatin1Char('\n')) + QStringLiteral("\nEnregistrer quand même ?")))
            return;
        numbering::SaveOutcome outcome;
        {
            BusyCursor busy;
            outcome = reservations::save(m_ctx.Data, r);
        }
        if (outcome == numbering::SaveOutcome::NumberTaken) {
            messages::information(this, QStringLiteral("Ce numéro est déja attribué !"));
            // A new booking is offered the next number, which becomes the accepted proposal. A
            // stored booking keeps m_numbers, so EdNo goes back to the number it had.
            if (m_id == 0) m_numbers = QStringList{reservations::nextNumber(m_ctx.Data)};
            EdNo->setText(m_numbers.front());
            EdNo->setFocus();
            return;
        }
    } catch (const fb::FbError& e) {
        m_ctx.WriteRefused(e, this);
        return;
    }
    m_id = r.id;
    m_ctx.CommitChanges(this);
    accept();
}
