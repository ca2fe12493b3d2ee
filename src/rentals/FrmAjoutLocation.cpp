/*
 * Enters or changes a rental contract and saves it together with its payment. Each field that
 * drives a calculation calls changed(), which gathers the screen into a ContractValues, lets
 * contracts::apply work out the rest and writes the results back. m_loading is raised while code
 * fills the fields, so that the rules run once on a complete set, or not at all for a stored
 * contract. Saving checks the fields, asks about clashes, then writes contract and receipt in one
 * transaction, committed last. A refusal leaves the dialog open with what was typed.
 */
#include "FrmAjoutLocation.h"

#include "FrmSignature.h"
#include "Signatures.h"

#include "core/Phones.h"

#include "finance/Receipts.h"

#include "FrmDisponibles.h"
#include "FrmReservation.h"
#include "Reservations.h"
#include "core/DbErrors.h"
#include "platform/Formats.h"
#include "platform/widgets/BusyCursor.h"
#include "platform/widgets/Desktop.h"
#include "platform/widgets/Messages.h"
#include "platform/widgets/NumEdit.h"
#include "platform/widgets/OneStop.h"
#include "platform/widgets/TabOrder.h"
#include "reference/FormParts.h"
#include "reference/FrmClient.h"
#include "reference/FrmVehicule.h"
#include "reference/ListWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QSysInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

using contracts::Input;

namespace {

// Figures are not negative unless the caller allows it afterwards, as for the supplement. A
// read-only box also gives up the focus, so Tab goes only through what can be typed.
NumEdit* number(QWidget* parent, const QString& name, int decimals, bool readOnly = false)
{
    NumEdit* e = namedNumber(parent, name, decimals);
    e->setNegativeAllowed(false);
    e->setReadOnly(readOnly);
    if (readOnly) e->setFocusPolicy(Qt::NoFocus);
    return e;
}

QTimeEdit* timePicker(QWidget* parent, const QString& name)
{
    auto* t = new TimeBox(parent);
    t->setObjectName(name);
    t->setDisplayFormat(QStringLiteral("HH:mm"));
    t->setTime(QTime::currentTime());
    return t;
}

QLabel* label(QWidget* parent, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setMinimumWidth(l->sizeHint().width()); // a caption never loses a letter to its neighbour
    return l;
}

// A numeric box as wide as `digits` figures with their separators, in its own font.
void fitDigits(NumEdit* e, int digits)
{
    // The style sheet's font reaches e->font() only once the widget is polished. Without this, a
    // box set in bold would be measured in the plain font and cut its last figure; for the same
    // reason, colour() comes before fitDigits().
    e->ensurePolished();
    const QFontMetrics fm(e->font());
    const QString widest = QString(digits, QLatin1Char('9')) + QStringLiteral(" .");
    e->setFixedWidth(fm.horizontalAdvance(widest) + 10);
}

void colour(QWidget* w, const char* css)
{
    w->setStyleSheet(QString::fromLatin1(css));
}

} // namespace

FrmAjoutLocation::FrmAjoutLocation(AppContext& ctx, QWidget* parent, ListWindow* list)
    : QDialog(parent), m_ctx(ctx), m_list(list)
{
    setObjectName(QStringLiteral("FrmAjoutLocation"));
    setWindowTitle(QStringLiteral("Ajouter une location"));
    taborder::arrangeWhenShown(this); // the focus it chooses (the days) stays
    setFixedSize(565, 538);

    auto* band = new QLabel(QStringLiteral("CONTRAT DE LOCATION"), this);
    band->setObjectName(QStringLiteral("Label15"));
    band->setAlignment(Qt::AlignCenter);
    band->setFixedHeight(30);
    QFont bandFont = band->font();
    bandFont.setBold(true);
    bandFont.setPointSize(bandFont.pointSize() + 3);
    band->setFont(bandFont);
    band->setStyleSheet(QStringLiteral("color: white; background: qlineargradient(x1:0, y1:0, x2:1, y2:0, "
                                       "stop:0 #a01010, stop:1 #1d3f73);"));

    EdNo = namedEdit(this, QStringLiteral("EdNo"), 15);
    // The pattern accepts an empty text as well as up to 15 digits, so it only limits the typing.
    // The number itself is judged in BitBtn4Click.
    EdNo->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,15}")), EdNo));
    colour(EdNo, "background: #ffff80;");
    EdNo->setFixedWidth(90);
    DTPDate = namedDatePicker(this, QStringLiteral("DTPDate"));
    auto* header = new QHBoxLayout;
    header->addWidget(label(this, QStringLiteral("N°")));
    header->addWidget(EdNo);
    header->addStretch(1);
    header->addWidget(label(this, QStringLiteral("Date")));
    header->addWidget(DTPDate);

    // The two hidden labels carry the ids of the chosen customer and vehicle as text. contract()
    // turns them back into numbers, an empty text giving 0, and periodKey() uses the vehicle's.
    // Whatever fills the visible names must set these too, or the contract is saved for someone or
    // something else than what is shown.
    IdClient = new QLabel(this);
    IdClient->setObjectName(QStringLiteral("IdClient"));
    IdClient->hide();
    IdVehicule = new QLabel(this);
    IdVehicule->setObjectName(QStringLiteral("IdVehicule"));
    IdVehicule->hide();

    auto* columns = new QHBoxLayout;
    // Both halves are built before the connections below, which need the widgets they create.
    columns->addWidget(buildLeft(), 3);
    columns->addWidget(buildRight(), 2);

    BitBtn4 = dialogButton(this, QStringLiteral("BitBtn4"), QStringLiteral("Enregistrer"), QStyle::SP_DialogSaveButton);
    BitBtn3 = dialogButton(this, QStringLiteral("BitBtn3"), QStringLiteral("Annuler"), QStyle::SP_DialogCancelButton);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn4);
    buttons->addWidget(BitBtn3);

    auto* status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    // What remains to be paid, in the status bar: the panels keep their size whatever the sum.
    LSigne = new QLabel(status);
    LSigne->setObjectName(QStringLiteral("LSigne"));
    LSigne->setStyleSheet(QStringLiteral("color: #b00000;"));
    LSigne->hide();
    status->addWidget(LSigne, 1);
    LReste = new QLabel(status);
    LReste->setObjectName(QStringLiteral("LReste"));
    status->addPermanentWidget(LReste);
    // The first call that can write the remaining sum: LReste has just been created, and
    // showTotal() stops short without it.
    showTotal(m_ttc);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(6, 0, 6, 0);
    v->addWidget(band);
    v->addLayout(header);
    v->addLayout(columns, 1);
    v->addLayout(buttons);
    v->addWidget(status);

    connect(BitBtn4, &QPushButton::clicked, this, &FrmAjoutLocation::BitBtn4Click);
    connect(BitBtn3, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnLook, &QToolButton::clicked, this, &FrmAjoutLocation::btnLookClick);
    connect(BtnWhatsApp, &QToolButton::clicked, this, &FrmAjoutLocation::BtnWhatsAppClick);
    connect(btnClients, &QToolButton::clicked, this, &FrmAjoutLocation::btnClientsClick);
    connect(BtnDisponibles, &QToolButton::clicked, this, &FrmAjoutLocation::BtnDisponiblesClick);
    connect(BtnReservation, &QToolButton::clicked, this, &FrmAjoutLocation::BtnReservationClick);
    // These are the typed figures that start a calculation. Each tells changed() which one it is,
    // since apply() works from the input that moved. A new field that affects the amounts needs an
    // entry here and a line in gather().
    const std::pair<NumEdit*, Input> inputs[] = {
        {PbJour, Input::Days},
        {PbTarif, Input::Tariff},
        {PbSuppliment, Input::Supplement},
        {PBTva, Input::TaxRate},
        {PbKmAutorise, Input::KmPerDay},
        {PbKmRetour, Input::KmReturn},
        {PbPrixKmPlus, Input::ExtraKmPrice},
        {PbKmDepart, Input::KmDeparture},
    };
    for (const auto& [e, input] : inputs)
        connect(e, &NumEdit::valueEdited, this, [this, input = input] { changed(input); });
    // Of the four dates and times only the departure date starts a calculation. A return date set
    // by hand stays as it is until a rule writes another one through showValues().
    connect(DTPDD, &QDateEdit::dateChanged, this, [this] { changed(Input::Departure); });
    // The bank fields follow the mode even while the form is being loaded, when changed() returns
    // at once; hence two separate calls.
    connect(CmbMode, &QComboBox::currentIndexChanged, this, [this] {
        modeChanged();
        changed(Input::Mode);
    });
    PbMontantKmPlus->installEventFilter(this);
    // A long name shows from its beginning, and whole in its hint.
    for (QLineEdit* e : {EdNom, EdAdresse})
        connect(e, &QLineEdit::textChanged, e, [e](const QString& t) {
            e->setCursorPosition(0);
            e->setToolTip(t);
        });
    // The mode was selected in buildRight(), before the signal was connected, so the bank fields
    // are hidden here by a direct call.
    modeChanged();
    PbJour->setFocus();
}

// Builds the customer, vehicle, dates and mileage groups and assigns their widgets to the members.
// It connects nothing: the constructor does that once both halves exist.
QWidget* FrmAjoutLocation::buildLeft()
{
    auto* left = new QWidget(this);
    auto* column = new QVBoxLayout(left);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    auto* customer = new QGroupBox(QStringLiteral("Client:"), left);
    btnLook = chooserButton(customer, QStringLiteral("btnLook"), QStringLiteral("Chercher un client"),
                            QStyle::SP_FileDialogContentsView);
    BtnReservation = chooserButton(customer, QStringLiteral("BtnReservation"), QStringLiteral("Réservations"),
                                   QStyle::SP_FileDialogDetailedView);
    EdNom = namedEdit(customer, QStringLiteral("EdNom"), 60, true);
    EdAdresse = namedEdit(customer, QStringLiteral("EdAdresse"), 60, true);
    BtnWhatsApp = new QToolButton(customer);
    BtnWhatsApp->setObjectName(QStringLiteral("BtnWhatsApp"));
    BtnWhatsApp->setText(QStringLiteral("WhatsApp"));
    BtnWhatsApp->setToolTip(QStringLiteral("Écrire au client sur WhatsApp"));
    auto* c = new QGridLayout(customer);
    c->setContentsMargins(6, 4, 6, 4);
    c->setVerticalSpacing(3);
    c->addWidget(EdNom, 0, 0, 1, 2);
    c->addWidget(btnLook, 0, 2);
    c->addWidget(BtnReservation, 0, 3);
    c->addWidget(BtnWhatsApp, 0, 4);
    c->addWidget(label(customer, QStringLiteral("Adresse ")), 1, 0);
    c->addWidget(EdAdresse, 1, 1, 1, 4);

    auto* vehicle = new QGroupBox(QStringLiteral("Véhicule :"), left);
    btnClients = chooserButton(vehicle, QStringLiteral("btnClients"), QStringLiteral("Chercher un véhicule"),
                               QStyle::SP_FileDialogContentsView);
    EdMarque = namedEdit(vehicle, QStringLiteral("EdMarque"), 30, true);
    EdModel = namedEdit(vehicle, QStringLiteral("EdModel"), 30, true);
    auto* ve = new QGridLayout(vehicle);
    ve->setContentsMargins(6, 4, 6, 4);
    ve->setVerticalSpacing(3);
    ve->addWidget(EdMarque, 0, 0, 1, 2);
    ve->addWidget(btnClients, 0, 2);
    // The vehicles free over the contract's period, to choose from.
    BtnDisponibles = chooserButton(vehicle, QStringLiteral("BtnDisponibles"),
                                   QStringLiteral("Véhicules disponibles sur la période"), QStyle::SP_FileDialogListView);
    ve->addWidget(BtnDisponibles, 0, 3);
    ve->addWidget(label(vehicle, QStringLiteral("Model")), 1, 0);
    ve->addWidget(EdModel, 1, 1, 1, 2);

    auto* dates = new QGroupBox(QStringLiteral("Dates et Horaires :"), left);
    DTPDD = namedDatePicker(dates, QStringLiteral("DTPDD"));
    DTPHD = timePicker(dates, QStringLiteral("DTPHD"));
    DTPDR = namedDatePicker(dates, QStringLiteral("DTPDR"));
    // One day ahead, because BitBtn4Click refuses a return on the day of departure: the dates
    // first shown are already acceptable.
    DTPDR->setDate(QDate::currentDate().addDays(1));
    DTPHR = timePicker(dates, QStringLiteral("DTPHR"));
    // Beside their dates after "à": named for a screen reader.
    DTPHD->setAccessibleName(QStringLiteral("Heure de départ"));
    DTPHR->setAccessibleName(QStringLiteral("Heure de retour"));
    auto* d = new QGridLayout(dates);
    d->setContentsMargins(6, 4, 6, 4);
    d->setVerticalSpacing(3);
    d->addWidget(label(dates, QStringLiteral("Date Départ")), 0, 0);
    d->addWidget(DTPDD, 0, 1);
    d->addWidget(label(dates, QStringLiteral("à")), 0, 2);
    d->addWidget(DTPHD, 0, 3);
    d->addWidget(label(dates, QStringLiteral("Date Retour")), 1, 0);
    d->addWidget(DTPDR, 1, 1);
    d->addWidget(label(dates, QStringLiteral("à")), 1, 2);
    d->addWidget(DTPHR, 1, 3);

    auto* km = new QGroupBox(QStringLiteral("Kilométrage :"), left);
    PbKmDepart = number(km, QStringLiteral("PbKmDepart"), 0);
    colour(PbKmDepart, "background: #e0e0e0;");
    PbKmAutorise = number(km, QStringLiteral("PbKmAutorise"), 0);
    PbJour1 = number(km, QStringLiteral("PbJour1"), 0, true);
    PbJour1->setValue(Money::fromInt(1));
    PbKmAutoriseTotal = number(km, QStringLiteral("PbKmAutoriseTotal"), 0, true);
    PbKmRetour = number(km, QStringLiteral("PbKmRetour"), 0);
    colour(PbKmRetour, "background: #ffff80; font-weight: bold;");
    PbKmPlus = number(km, QStringLiteral("PbKmPlus"), 0, true);
    PbPrixKmPlus = number(km, QStringLiteral("PbPrixKmPlus"), 2);
    PbMontantKmPlus = number(km, QStringLiteral("PbMontantKmPlus"), 2, true);
    colour(PbMontantKmPlus, "color: red; font-weight: bold;");
    // Read only, but reached by Tab: Entrée (or a double click) reports it into the supplement.
    PbMontantKmPlus->setFocusPolicy(Qt::StrongFocus);
    PbMontantKmPlus->setToolTip(QStringLiteral("Double-cliquer ou appuyer sur Entrée pour le reporter en supplément"));
    // The row's fields beside "*" and "=" are named for a screen reader.
    PbJour1->setAccessibleName(QStringLiteral("Jours des km autorisés"));
    PbKmAutoriseTotal->setAccessibleName(QStringLiteral("Km autorisés au total"));
    PbKmPlus->setAccessibleName(QStringLiteral("Km en plus"));
    PbPrixKmPlus->setAccessibleName(QStringLiteral("Prix du km en plus"));
    PbMontantKmPlus->setAccessibleName(QStringLiteral("Montant des km en plus"));
    // Each box as wide as its widest figure, in the font it shows it with: a mileage of six
    // digits, a price of four with its cents, an amount of eight with its cents.
    fitDigits(PbKmDepart, 6);
    fitDigits(PbKmRetour, 6);
    fitDigits(PbKmAutorise, 4);
    fitDigits(PbKmPlus, 6);
    fitDigits(PbJour1, 3);
    fitDigits(PbKmAutoriseTotal, 6);
    fitDigits(PbPrixKmPlus, 6);
    fitDigits(PbMontantKmPlus, 10);
    auto* k = new QGridLayout(km);
    k->setContentsMargins(6, 4, 6, 4);
    k->setVerticalSpacing(3);
    k->setHorizontalSpacing(4);
    // Column 7 holds no widget. It takes the spare width, so the formula's boxes stay side by side
    // at the left.
    k->setColumnStretch(7, 1);
    k->addWidget(label(km, QStringLiteral("Km Départ")), 0, 0);
    k->addWidget(PbKmDepart, 0, 1);
    k->addWidget(label(km, QStringLiteral("Km Autorisé")), 1, 0);
    k->addWidget(PbKmAutorise, 1, 1);
    k->addWidget(label(km, QStringLiteral("*")), 1, 2);
    k->addWidget(PbJour1, 1, 3);
    k->addWidget(label(km, QStringLiteral("=")), 1, 4);
    k->addWidget(PbKmAutoriseTotal, 1, 5);
    k->addWidget(label(km, QStringLiteral("KM")), 1, 6);
    k->addWidget(label(km, QStringLiteral("Km  Prochain")), 2, 0);
    k->addWidget(PbKmRetour, 2, 1);
    k->addWidget(label(km, QStringLiteral("Km Plus")), 3, 0);
    k->addWidget(PbKmPlus, 3, 1);
    k->addWidget(label(km, QStringLiteral("*")), 3, 2);
    k->addWidget(PbPrixKmPlus, 3, 3, 1, 3, Qt::AlignLeft);
    // The amount on a line of its own, under the price: an amount of ten figures shows whole.
    k->addWidget(label(km, QStringLiteral("=")), 4, 2);
    k->addWidget(PbMontantKmPlus, 4, 3, 1, 3, Qt::AlignLeft);
    k->addWidget(label(km, QStringLiteral("DA")), 4, 6);

    column->addWidget(customer);
    column->addWidget(vehicle);
    column->addWidget(dates);
    column->addWidget(km);
    column->addStretch(1);
    return left;
}

// Builds the money panel with its own frame: tariff, tax, total, deposit, way of paying and the
// two check boxes. As in buildLeft(), the signals are left to the constructor.
QWidget* FrmAjoutLocation::buildRight()
{
    auto* right = new QFrame(this);
    right->setObjectName(QStringLiteral("PanelMontant"));
    right->setStyleSheet(QStringLiteral("#PanelMontant { border: 2px solid #2e9a2e; border-radius: 4px; }"));
    PbTarif = number(right, QStringLiteral("PbTarif"), 2);
    PbJour = number(right, QStringLiteral("PbJour"), 0);
    PbSuppliment = number(right, QStringLiteral("PbSuppliment"), 2);
    PbSuppliment->setNegativeAllowed(true); // a discount
    PBTva = number(right, QStringLiteral("PBTva"), 2);
    PbTimbre = number(right, QStringLiteral("PbTimbre"), 2, true);
    PbCaution = number(right, QStringLiteral("PbCaution"), 2);
    LMontant = new QLabel(QStringLiteral("00.00"), right);
    LMontant->setObjectName(QStringLiteral("LMontant"));
    LMontant->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LMontant->setMinimumHeight(34);
    // Its width is the panel's: a large total is set smaller (fitTotal), it never widens the panel.
    LMontant->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The label is not visible yet, so this only gives it its colours and the largest size. The
    // real fitting comes with showEvent().
    fitTotal();
    CmbMode = new QComboBox(right);
    CmbMode->setObjectName(QStringLiteral("CmbMode"));
    // The order is part of the data: gather() and contract() use the index directly as the
    // contract's mode, and modeChanged() compares it with the contracts constants. A new mode
    // cannot be slipped in between without changing what the others mean.
    CmbMode->addItems(
        {QStringLiteral("Espèces"), QStringLiteral("Terme"), QStringLiteral("Chèque"), QStringLiteral("Virement")});
    CmbMode->setCurrentIndex(contracts::Term);
    EdBanque = namedEdit(right, QStringLiteral("EdBanque"), 30);
    EdPiece = namedEdit(right, QStringLiteral("EdPiece"), 30);
    LBanque = label(right, QStringLiteral("Banque "));
    LPiece = label(right, QStringLiteral("N° Chèque"));
    ChRegler = new QCheckBox(QStringLiteral("Réglé"), right);
    ChRegler->setObjectName(QStringLiteral("ChRegler"));
    ChRestituer = new QCheckBox(QStringLiteral("Restitué"), right);
    ChRestituer->setObjectName(QStringLiteral("ChRestituer"));

    auto* g = new QGridLayout(right);
    int r = 0;
    // Adds a caption, a field and an optional unit, then moves r on. r is captured by reference,
    // so the rows placed by hand between the calls continue the same count.
    auto row = [&](const QString& caption, QWidget* w, const QString& after = {}) {
        g->addWidget(label(right, caption), r, 0);
        g->addWidget(w, r, 1);
        if (!after.isEmpty()) g->addWidget(label(right, after), r, 2);
        ++r;
    };
    row(QStringLiteral("Tarif/Jour"), PbTarif);
    row(QStringLiteral("Nbre Jour(s)"), PbJour);
    row(QStringLiteral("Suppliment"), PbSuppliment);
    row(QStringLiteral("TVA"), PBTva, QStringLiteral("%"));
    row(QStringLiteral("Timbre 1%"), PbTimbre);
    g->addWidget(label(right, QStringLiteral("Montant TTC")), r++, 0, 1, 3);
    g->addWidget(LMontant, r++, 0, 1, 3);
    row(QStringLiteral("Caution"), PbCaution);
    row(QStringLiteral("Mode"), CmbMode);
    // Placed by hand because modeChanged() hides these captions along with their fields; row()
    // keeps no pointer to the captions it makes.
    g->addWidget(LBanque, r, 0);
    g->addWidget(EdBanque, r++, 1);
    g->addWidget(LPiece, r, 0);
    g->addWidget(EdPiece, r++, 1);
    auto* state = new QHBoxLayout;
    state->addWidget(ChRegler);
    state->addWidget(ChRestituer);
    g->addLayout(state, r++, 0, 1, 3);
    // The empty row after the last one takes the spare height, so the fields stay together at the
    // top.
    g->setRowStretch(r, 1);
    return right;
}

// The one place that sets the total. The amount is kept in m_ttc because the label holds only
// formatted text, and gather() needs the exact figure.
void FrmAjoutLocation::showTotal(Money ttc)
{
    m_ttc = ttc;
    LMontant->setText(formats::dinars(ttc));
    fitTotal();
    // The stamp duty comes with each cash receipt: what is owed is the total without it.
    if (!LReste) return; // still being built
    // With a total of 10100, a stamp duty of 100 and 4000 already received, 6000 remain. A
    // contract paid before receipts were kept shows 0 whatever its total, as no receipt could
    // account for it. The stamp box must hold its new value before showTotal() is called.
    const Money remaining = m_paidBeforeReceipts ? Money() : ttc - PbTimbre->value() - m_paidSoFar;
    LReste->setText(QStringLiteral("Reste à payer : ") + formats::dinars(remaining));
}

void FrmAjoutLocation::fitTotal()
{
    // The total in large figures, set smaller when it would not fit its box whole.
    int points = 16;
    // Bold like the style sheet below, since bold figures are wider: measured in a plain font, a
    // total could pass the test and still be cut. The 16 pixels kept back cover the label's side
    // padding.
    QFont f = LMontant->font();
    f.setBold(true);
    const int room = LMontant->width() - 16;
    // Tries 16 points, then one less each time, and stops at the first size that fits. At 7 the
    // loop ends without measuring, so that is the smallest size used even for a total still too
    // wide.
    for (; points > 7; --points) {
        f.setPointSize(points);
        // Before the label is shown its width means nothing, so the first size is kept and
        // showEvent() fits it again.
        if (!LMontant->isVisible() || QFontMetrics(f).horizontalAdvance(LMontant->text()) <= room) break;
    }
    LMontant->setStyleSheet(QStringLiteral("color: lime; background: black; font-size: %1pt; font-weight: bold; "
                                           "padding: 2px 6px;")
                                .arg(points));
}

// Only "U" in the shared context means a contract being changed; any other value counts as a new
// one. It is read at each call, so EditMode must keep its value until the dialog has been saved.
bool FrmAjoutLocation::creating() const
{
    return m_ctx.EditMode != QLatin1String("U");
}

void FrmAjoutLocation::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Puts the dialog's centre on the centre of the usable screen. At 565 by 538 its own centre is
    // (282, 268); on a free area of 1920 by 1040, centred at (959, 519), it goes to (677, 251).
    if (QScreen* screen = this->screen()) move(screen->availableGeometry().center() - rect().center());
    BtnReservation->setEnabled(creating()); // a contract being changed takes no booking
    // Now that the label is visible and has its width, a total put in before the dialog was shown
    // can be fitted.
    fitTotal();
    PbJour->setFocus();
}

// Prepares an empty contract from today to tomorrow at the present time. m_loading keeps the
// departure date from starting the rules on a form with no vehicle or tariff yet.
void FrmAjoutLocation::prepareAdd()
{
    m_loading = true;
    m_id = 0;
    try {
        // Only a proposal, as nothing reserves it: another workstation may save the same number
        // first, and BitBtn4Click then proposes the next one. If the database fails here, the
        // dates are still filled in and the number is left as it was.
        m_proposedNumber = contracts::nextContractNumber(m_ctx.Data);
        EdNo->setText(m_proposedNumber);
    } catch (const fb::FbError& e) {
        showDatabaseError(this, e);
    }
    const QDate today = QDate::currentDate();
    DTPDate->setDate(today);
    DTPDD->setDate(today);
    DTPDR->setDate(today.addDays(1));
    DTPHD->setTime(QTime::currentTime());
    DTPHR->setTime(QTime::currentTime());
    m_loading = false;
}

// Shows a stored contract exactly as it was saved. m_loading stays raised from start to end, so no
// rule recalculates an old amount just because the contract is opened; the first edit by the clerk
// does.
void FrmAjoutLocation::prepareModify(const fb::ResultSet& rs, int row)
{
    m_loading = true;
    setWindowTitle(QStringLiteral("Modifications Location"));
    auto value = [&](const char* column) { return rs.value(row, QLatin1String(column)); };
    auto text = [&](const char* column) { return value(column).toString().trimmed(); };
    auto money = [&](const char* column) { return value(column).toMoney(); };
    m_id = value("ID_LOCATION").toInt();
    // Kept apart from the field, to give the contract its own number back when the one typed
    // instead turns out to be taken.
    m_storedNumber = text("NO_LOCATION");
    EdNo->setText(m_storedNumber);
    DTPDate->setDate(value("DATE_LOCATION").toDate());
    IdClient->setText(text("ID_CLIENT"));
    EdNom->setText(text("NOM_CLIENT"));
    EdAdresse->setText(text("ADRESSE_CLIENT"));
    IdVehicule->setText(text("ID_VEHICULE"));
    try {
        // The row supplies the vehicle's id, but its make and model are read here. BitBtn4Click
        // checks the make to know that a vehicle is chosen, so an empty one sends the clerk back
        // to the vehicle list.
        const fb::ResultSet vehicle =
            m_ctx.Data.select(QStringLiteral("SELECT MARQUE, MODEL FROM VEHICULE WHERE ID_VEHICULE =:ID_VEHICULE"),
                              {{QStringLiteral("ID_VEHICULE"), value("ID_VEHICULE")}});
        if (!vehicle.isEmpty()) {
            EdMarque->setText(vehicle.value(0, QStringLiteral("MARQUE")).toString().trimmed());
            EdModel->setText(vehicle.value(0, QStringLiteral("MODEL")).toString().trimmed());
        }
    } catch (const fb::FbError& e) {
        showDatabaseError(this, e);
    }
    PbCaution->setValue(money("CAUTION"));
    DTPDD->setDate(value("DATE_DEPART").toDate());
    DTPHD->setTime(value("HEURE_DEPART").toTime());
    DTPDR->setDate(value("DATE_RETOUR").toDate());
    DTPHR->setTime(value("HEURE_RETOUR").toTime());
    PbJour->setValue(money("NBRE_JOUR"));
    PbJour1->setValue(money("NBRE_JOUR"));
    PbTarif->setValue(money("TARIF"));
    PBTva->setValue(money("TVA"));
    PbKmDepart->setValue(money("KM_DEPART"));
    PbKmAutorise->setValue(money("KM_AUTORISE"));
    PbKmAutoriseTotal->setValue(money("TOTAL_KMAUTORISE"));
    PbKmRetour->setValue(money("KM_ARRIVEE"));
    CmbMode->setCurrentIndex(contracts::storedMode(value("MODE")));
    EdBanque->setText(text("BANQUE"));
    EdPiece->setText(text("CHEQUE"));
    PbSuppliment->setValue(money("SUPPLIMENT"));
    PbPrixKmPlus->setValue(money("PRIXKM_PLUS"));
    PbKmPlus->setValue(money("KM_PLUS"));
    // Worked out from the two stored figures rather than read: 120 km at 15.50 give 1860.00.
    // Rounded to the cent, as the box shows two decimals.
    PbMontantKmPlus->setValue((money("KM_PLUS") * money("PRIXKM_PLUS")).rounded(2));
    PbTimbre->setValue(money("TIMBRE"));
    try {
        // Must come before showTotal(), which subtracts what was paid, and after the stamp duty is
        // in its box. If it fails, the message is shown and the contract opens with both members
        // as they were.
        const receipts::Standing standing = receipts::standingOf(m_ctx.Data, m_id);
        m_paidSoFar = standing.paid;
        m_paidBeforeReceipts = standing.paidBeforeReceipts;
    } catch (const fb::FbError& e) {
        showDatabaseError(this, e);
    }
    showTotal(money("MONTANT_TTC"));
    ChRestituer->setChecked(value("RESTITUER").toInt() == 1);
    ChRegler->setChecked(value("REGLER").toInt() == 1);
    modeChanged();
    // Taken once vehicle, dates and times are all in place. BitBtn4Click compares it with the
    // state at saving and looks for clashes only if one of them moved, so correcting a mileage
    // does not bring up an overlap already accepted.
    m_storedPeriod = periodKey();
    lockIfSigned();
    m_loading = false;
}

// Uses m_id, so it runs after the contract is loaded. Without a signature, or with one no longer
// valid, nothing changes. A manager keeps every field and is only warned that a change cancels the
// signature; for the others the fields it covers are disabled.
void FrmAjoutLocation::lockIfSigned()
{
    std::optional<signatures::Signature> s;
    try {
        s = signatures::latest(m_ctx.Data, signatures::Kind::Contract, m_id);
    } catch (const fb::FbError& e) {
        showDatabaseError(this, e);
        return;
    }
    if (!s || !s->valid) return;
    const QString when = s->at.toString(QStringLiteral("dd/MM/yyyy"));
    LSigne->show();
    if (m_ctx.rt.isManager()) {
        LSigne->setText(QStringLiteral("Signé le %1 : le modifier annule la signature.").arg(when));
        return;
    }
    // What the signature covers: the customer, the vehicle, the dates, the tariff and the amounts.
    LSigne->setText(QStringLiteral("Signé le %1 : seul MANAGER peut le modifier.").arg(when));
    LSigne->setToolTip(QStringLiteral("Le client a signé ce contrat : seul MANAGER peut modifier son client, son "
                                      "véhicule, ses dates, son tarif et ses montants."));
    // The mileage boxes, the two check boxes and the save button are not in this list, so a clerk
    // can still record the return or the payment of a signed contract. A new field that the
    // signature covers has to be added here.
    for (QWidget* w : std::initializer_list<QWidget*>{EdNo, DTPDate, btnLook, EdNom, btnClients, BtnReservation,
                                                      BtnDisponibles, DTPDD, DTPHD, DTPDR, DTPHR, PbJour, PbJour1,
                                                      PbTarif, PbSuppliment, PBTva, CmbMode, PbCaution})
        w->setEnabled(false);
}

// Vehicle, departure and return as one text that can be compared, such as
// "12|2024-05-1009:00:00|2024-05-1209:00:00". It serves only to tell whether something moved and
// is not stored.
QString FrmAjoutLocation::periodKey() const
{
    return IdVehicule->text() + QLatin1Char('|') + DTPDD->date().toString(Qt::ISODate) + DTPHD->time().toString() +
           QLatin1Char('|') + DTPDR->date().toString(Qt::ISODate) + DTPHR->time().toString();
}

// Copies the screen for the rules, including the results of the last calculation, since apply()
// changes the values in place and what it leaves alone must come back unchanged. The total comes
// from m_ttc, not from its label.
contracts::ContractValues FrmAjoutLocation::gather() const
{
    contracts::ContractValues v;
    v.days = PbJour->value();
    v.days1 = PbJour1->value();
    v.tariff = PbTarif->value();
    v.supplement = PbSuppliment->value();
    v.taxRate = PBTva->value();
    v.mode = CmbMode->currentIndex();
    v.departure = DTPDD->date();
    v.returnDate = DTPDR->date();
    v.kmDeparture = PbKmDepart->value();
    v.kmPerDay = PbKmAutorise->value();
    v.kmAllowed = PbKmAutoriseTotal->value();
    v.kmReturn = PbKmRetour->value();
    v.kmExtra = PbKmPlus->value();
    v.extraKmPrice = PbPrixKmPlus->value();
    v.extraKmAmount = PbMontantKmPlus->value();
    v.stamp = PbTimbre->value();
    v.ttc = m_ttc;
    return v;
}

// Writes the rules' results back with m_loading raised, so that filling a box does not start
// another calculation. Days, tariff, tax rate, mode, departure, starting mileage, km per day and
// price per km are not written: a rule that came to change one of them would need its line here to
// be seen.
void FrmAjoutLocation::showValues(const contracts::ContractValues& v)
{
    m_loading = true;
    // Only what a rule changed is written back: the field being typed in keeps its text.
    auto set = [](NumEdit* e, Money m) {
        if (e->value() != m) e->setValue(m);
    };
    set(PbJour1, v.days1);
    set(PbSuppliment, v.supplement);
    set(PbKmAutoriseTotal, v.kmAllowed);
    set(PbKmRetour, v.kmReturn);
    set(PbKmPlus, v.kmExtra);
    set(PbMontantKmPlus, v.extraKmAmount);
    set(PbTimbre, v.stamp);
    if (DTPDR->date() != v.returnDate) DTPDR->setDate(v.returnDate);
    // After the stamp duty box, which showTotal() reads for the remaining sum.
    showTotal(v.ttc);
    m_loading = false;
}

// Every recalculation passes here. While m_loading is set it does nothing, so code that fills
// fields must lower the flag before calling it.
void FrmAjoutLocation::changed(Input input)
{
    if (m_loading) return;
    contracts::ContractValues v = gather();
    try {
        contracts::apply(v, input);
    } catch (const MoneyOverflow&) {
        messages::error(this, MoneyOverflow::text());
        return;
    }
    showValues(v);
}

// Only a cheque or a transfer has a bank and a document number. Hiding the fields does not empty
// them, and contract() reads them whatever the mode.
void FrmAjoutLocation::modeChanged()
{
    const int mode = CmbMode->currentIndex();
    const bool bank = mode == contracts::Cheque || mode == contracts::Transfer;
    for (QWidget* w : std::initializer_list<QWidget*>{EdBanque, EdPiece, LBanque, LPiece})
        w->setVisible(bank);
}

// Catches the double click and Enter on the extra mileage amount and hands it to the rules as
// taken into the supplement. Returning true ends the event there; otherwise Enter would go on to
// the dialog and could press its default button.
bool FrmAjoutLocation::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == PbMontantKmPlus) {
        const auto* key = event->type() == QEvent::KeyPress ? static_cast<QKeyEvent*>(event) : nullptr;
        if (event->type() == QEvent::MouseButtonDblClick ||
            (key && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
             key->modifiers() == Qt::NoModifier)) {
            changed(Input::ExtraKmAmountTaken);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void FrmAjoutLocation::btnLookClick()
{
    FrmClient list(m_ctx, this);
    list.T->setText(QStringLiteral("Ajoutlocation"));
    list.exec();
}

void FrmAjoutLocation::BtnReservationClick()
{
    FrmReservation planning(m_ctx, this);
    planning.T->setText(QStringLiteral("AjoutLocation"));
    planning.exec();
}

// Fills the form from the first row of b, which must exist and carry the vehicle's columns as well
// as the booking's. takeVehicle() builds a row of the same shape to come through here too.
void FrmAjoutLocation::takeBooking(const fb::ResultSet& b)
{
    auto value = [&](const char* column) { return b.value(0, QString::fromLatin1(column)); };
    m_loading = true; // the rules run once the booking is all in
    EdNom->setText(value("NOM_CLIENT").toString());
    IdClient->setText(value("ID_CLIENT").toString());
    showVehicle(b);
    DTPDD->setDate(value("DATE_DEPART").toDate());
    DTPDR->setDate(value("DATE_RETOUR").toDate());
    // A booking without times leaves the pickers as they are instead of putting an invalid time in
    // them.
    if (!value("HEURE_DEPART").isNull()) DTPHD->setTime(value("HEURE_DEPART").toTime());
    if (!value("HEURE_RETOUR").isNull()) DTPHR->setTime(value("HEURE_RETOUR").toTime());
    m_loading = false;
    // The vehicle's rule runs first, then the booked number of days is put in and its own rule
    // runs. The days come last so that the final calculation starts from the booking's count, not
    // from the one that was on the form.
    changed(Input::VehicleChosen);
    PbJour->setValue(value("NBRE_JOUR").toMoney());
    changed(Input::Days);
}

// Puts the vehicle's id, names, tariff and mileage terms in, replacing a tariff typed earlier. It
// needs a row, and is called with m_loading raised: the caller then lowers it and runs the
// VehicleChosen rule once on the whole set.
void FrmAjoutLocation::showVehicle(const fb::ResultSet& v)
{
    auto value = [&](const char* column) { return v.value(0, QString::fromLatin1(column)); };
    IdVehicule->setText(value("ID_VEHICULE").toString());
    EdMarque->setText(value("MARQUE").toString());
    EdModel->setText(value("MODEL").toString());
    PbTarif->setValue(value("TARIF").toMoney());
    PbKmAutorise->setValue(value("KM_AUTORISE").toMoney());
    PbKmDepart->setValue(value("KILOMETRAGE").toMoney());
    PbPrixKmPlus->setValue(value("PRIX_KMP").toMoney());
}

void FrmAjoutLocation::BtnDisponiblesClick()
{
    // Only the id leaves the block: the chooser is gone before the vehicle's row is read, so its
    // figures come from the table and not from the chooser's list.
    qint64 vehicle = 0;
    {
        FrmDisponibles free(m_ctx, this);
        free.setChooser(DTPDD->date(), DTPHD->time(), DTPDR->date(), DTPHR->time());
        if (free.exec() != QDialog::Accepted) return;
        vehicle = free.currentVehicle();
    }
    try {
        const fb::ResultSet v = m_ctx.Data.select(QStringLiteral("SELECT ID_VEHICULE, MARQUE, MODEL, TARIF, KM_AUTORISE, "
                                                                 "KILOMETRAGE, PRIX_KMP FROM VEHICULE WHERE ID_VEHICULE = :ID"),
                                                  {{QStringLiteral("ID"), vehicle}});
        // A vehicle deleted since the list was shown changes nothing on the form.
        if (v.isEmpty()) return;
        m_loading = true;
        showVehicle(v);
        m_loading = false;
        changed(Input::VehicleChosen);
    } catch (const fb::FbError& e) {
        // Without this, an error after the flag was raised would leave changed() ignoring
        // everything typed from then on.
        m_loading = false;
        showDatabaseError(this, e);
    }
}

void FrmAjoutLocation::takeVehicle(qint64 vehicle, const QDate& from, const QTime& fromTime, const QDate& to,
                                   const QTime& toTime)
{
    // The vehicle's row as a booking of nobody over the period.
    try {
        // The aliases are the column names takeBooking() reads. The casts give the parameters a
        // type, which Firebird cannot work out for a bare parameter in a select list. The
        // customer's name comes back empty, so BitBtn4Click still asks for one.
        const fb::ResultSet row = m_ctx.Data.select(
            QStringLiteral("SELECT CAST(NULL AS INTEGER) AS ID_CLIENT, CAST('' AS VARCHAR(60)) AS NOM_CLIENT, "
                           "ID_VEHICULE, MARQUE, MODEL, TARIF, KM_AUTORISE, KILOMETRAGE, PRIX_KMP, CAST(:DD AS DATE) AS "
                           "DATE_DEPART, CAST(:DR AS DATE) AS DATE_RETOUR, CAST(:HD AS TIME) AS HEURE_DEPART, CAST(:HR AS "
                           "TIME) AS HEURE_RETOUR, CAST(:JOURS AS INTEGER) AS NBRE_JOUR FROM VEHICULE WHERE ID_VEHICULE = "
                           ":ID"),
            {{QStringLiteral("DD"), from},
             {QStringLiteral("DR"), to},
             {QStringLiteral("HD"), fromTime},
             {QStringLiteral("HR"), toTime},
             {QStringLiteral("JOURS"), std::max<qint64>(1, from.daysTo(to))},
             {QStringLiteral("ID"), vehicle}});
        if (!row.isEmpty()) takeBooking(row);
    } catch (const fb::FbError& e) {
        showDatabaseError(this, e);
    }
}

void FrmAjoutLocation::btnClientsClick()
{
    int accepted = QDialog::Rejected;
    {
        FrmVehicule list(m_ctx, this);
        list.T->setText(QStringLiteral("AjoutLocation"));
        m_loading = true; // the list fills several fields; the rules run once, on all of them
        accepted = list.exec();
        // Lowered before the call below, which would otherwise return at once. A cancelled list
        // runs no rule.
        m_loading = false;
    }
    if (accepted == QDialog::Accepted) changed(Input::VehicleChosen);
}

// The contract as it is to be stored, read from the screen at the moment of saving. Unlike
// gather() it carries the identity, the customer, the times, the deposit and the user; the total
// and the stamp duty are not copied.
contracts::Contract FrmAjoutLocation::contract() const
{
    contracts::Contract c;
    c.id = m_id;
    c.number = EdNo->text();
    c.date = DTPDate->date();
    c.customer = IdClient->text().toLongLong();
    c.vehicle = IdVehicule->text().toLongLong();
    c.departure = DTPDD->date();
    c.returnDate = DTPDR->date();
    c.departureTime = DTPHD->time();
    c.returnTime = DTPHR->time();
    c.days = PbJour->value();
    c.tariff = PbTarif->value();
    c.supplement = PbSuppliment->value();
    c.taxRate = PBTva->value();
    c.deposit = PbCaution->value();
    c.kmDeparture = PbKmDepart->value();
    c.kmPerDay = PbKmAutorise->value();
    c.kmAllowed = PbKmAutoriseTotal->value();
    c.kmReturn = PbKmRetour->value();
    c.kmExtra = PbKmPlus->value();
    c.extraKmPrice = PbPrixKmPlus->value();
    c.mode = CmbMode->currentIndex();
    c.bank = EdBanque->text().trimmed();
    c.cheque = EdPiece->text().trimmed();
    c.returned = ChRestituer->isChecked();
    // "Réglé" follows the money (settle()), but for a contract paid before receipts were kept.
    c.paid = m_paidBeforeReceipts && ChRegler->isChecked();
    c.user = m_ctx.rt.CurrentUserId;
    c.manager = m_ctx.rt.isManager();
    c.userName = m_ctx.rt.CurrentUser;
    return c;
}

// Brings payment and contract into line, inside the transaction of the save just done and before
// its commit. False means that everything was rolled back and the clerk told, so the caller must
// not commit.
bool FrmAjoutLocation::settle(const contracts::Contract& c)
{
    if (m_paidBeforeReceipts) return true; // saved as it always was
    // Read again instead of using m_paidSoFar: the save may have changed the total, and another
    // workstation may have received money since the dialog was opened.
    const receipts::Standing s = receipts::standingOf(m_ctx.Data, c.id);
    if (ChRegler->isChecked() && s.remaining > Money()) {
        // The one-click habit: the rest received now, in the contract's mode ("Terme" is no way of
        // paying: cash then).
        receipts::Receipt r;
        r.contract = c.id;
        r.kind = receipts::Payment;
        r.mode = c.mode == contracts::Term ? receipts::Cash : c.mode;
        r.amount = s.remaining;
        r.bank = c.bank;
        r.document = c.cheque;
        r.user = m_ctx.rt.CurrentUserId;
        r.workstation = QSysInfo::machineHostName();
        // Answering no skips record() altogether: the contract is still saved, only without a
        // receipt. With 6000 remaining, answering yes records one receipt of 6000.
        if (messages::confirm(this, QStringLiteral("Il reste %1 à payer sur ce contrat.\nEnregistrer le reçu de ce "
                                                   "reste (%2) ?")
                                        .arg(formats::dinars(s.remaining), receipts::modeText(r.mode))) &&
            receipts::record(m_ctx.Data, r) == receipts::Outcome::Beyond) {
            // Another workstation received on it meanwhile: the clerk looks again.
            m_ctx.Data.rollback();
            messages::information(this, QStringLiteral("Un autre poste vient d'enregistrer un paiement sur ce contrat : "
                                                       "rien n'a été enregistré, vérifiez le reste à payer."));
            return false;
        }
    }
    // Runs with or without a new receipt, so the stored paid mark follows the money received and
    // not the check box alone.
    receipts::keepPaidInStep(m_ctx.Data, c.id);
    return true;
}

void FrmAjoutLocation::BtnWhatsAppClick()
{
    if (IdClient->text().isEmpty()) {
        messages::information(this, QStringLiteral("Choisissez d'abord le client."));
        return;
    }
    fb::ResultSet rs;
    try {
        const fb::ResultSet rs =
            m_ctx.Data.select(QStringLiteral("SELECT MOB_CLIENT, TEL_CLIENT FROM CLIENT WHERE ID_CLIENT = :ID"),
                              {{QStringLiteral("ID"), IdClient->text().toLongLong()}});
    } catch (const fb::FbError& e) {
        showDatabaseError(this, e);
        return;
    }
    const QString day = QStringLiteral("dd/MM/yyyy"), time = QStringLiteral("HH:mm");
    // Taken from the fields as they stand on the screen, so changes not yet saved are in the
    // message too.
    const QString text =
        QStringLiteral("Bonjour %1, votre contrat n° %2 : %3 %4, du %5 à %6 au %7 à %8, %9.")
            .arg(EdNom->text().trimmed(), EdNo->text().trimmed(), EdMarque->text().trimmed(), EdModel->text().trimmed(),
                 DTPDD->date().toString(day), DTPHD->time().toString(time), DTPDR->date().toString(day),
                 DTPHR->time().toString(time), LMontant->text().trimmed());
    phones::openWhatsApp(this, rs.isEmpty() ? QString() : rs.rows[0][0].toString(),
                         rs.isEmpty() ? QString() : rs.rows[0][1].toString(), text);
}

// Checks what needs no database first and stops at the first problem, so nothing is written until
// the form holds together. Then come the clash question, the save, the payment and the commit, in
// that order.
void FrmAjoutLocation::BitBtn4Click()
{
    EdNom->setText(EdNom->text().trimmed());
    if (EdNom->text().isEmpty()) {
        desktop::beep();
        messages::information(this, QStringLiteral("Choisir un Client SVP!"));
        // Opens the list straight away but does not go on to save afterwards: the clerk sees the
        // completed form and presses the button again. The vehicle below works the same way.
        btnLookClick();
        return;
    }
    EdMarque->setText(EdMarque->text().trimmed());
    if (EdMarque->text().isEmpty()) {
        desktop::beep();
        messages::information(this, QStringLiteral("Choisir un Véhicule SVP!"));
        btnClientsClick();
        return;
    }
    // Dates only, the times do not count: leaving at 08:00 and returning at 18:00 the same day is
    // refused.
    if (DTPDR->date() <= DTPDD->date()) {
        desktop::beep();
        messages::information(
            this, QStringLiteral(" Incohérence de dates, La date de retour est inferieure à celle de départ !!"));
        return;
    }
    if (PbJour->value() <= Money()) {
        messages::information(this, QStringLiteral("Le Nombre de jour est érroné !"));
        PbJour->setFocus();
        return;
    }
    // The return mileage is checked only when the car is marked as returned; until then the box
    // does not have to make sense against the departure.
    if (const QString wrong =
            ChRestituer->isChecked() ? contracts::mileageProblem(PbKmDepart->value(), PbKmRetour->value()) : QString();
        !wrong.isEmpty()) {
        desktop::beep();
        messages::information(this, wrong);
        PbKmRetour->setFocus();
        return;
    }
    // The proposed and the stored number are passed along, so the check knows which numbers the
    // program itself supplied.
    if (const QString wrong = numbering::numberProblem(EdNo->text(), {m_proposedNumber, m_storedNumber});
        !wrong.isEmpty()) {
        messages::information(this, wrong);
        EdNo->setFocus();
        return;
    }

    contracts::Contract c = contract();
    const bool adding = creating();
    if (adding) c.id = 0;
    try {
        // A car still out on another contract, or booked for someone else, is not free.
        if (!c.returned && periodKey() != m_storedPeriod) {
            const QStringList others = reservations::clashes(
                m_ctx.Data, reservations::Wanted{c.vehicle,
                                                 {c.departure, c.departureTime},
                                                 {c.returnDate, c.returnTime},
                                                 0,
                                                 c.id,
                                                 c.customer});
            // A clash is a question, not a refusal. Answering no returns before anything is
            // written, so there is nothing to roll back.
            if (!others.isEmpty() &&
                !messages::confirm(this, QStringLiteral("Ce véhicule est déjà réservé ou loué sur cette période :\n") +
                                             others.join(QLatin1Char('\n')) +
                                             QStringLiteral("\nEnregistrer quand même ?")))
                return;
        }
        BusyCursor cursor;
        if (contracts::save(m_ctx.Data, c) == contracts::SaveOutcome::NumberTaken) {
            messages::information(this, QStringLiteral("Ce numéro est déja attribué !"));
            // A new contract gets the next free number, a changed one goes back to its own. The
            // dialog stays open on the number, and the clerk saves again.
            if (adding) m_proposedNumber = contracts::nextContractNumber(m_ctx.Data);
            EdNo->setText(adding ? m_proposedNumber : m_storedNumber);
            EdNo->setFocus();
            return;
        }
        // settle() has already rolled back and explained itself, so the dialog just stays open.
        if (!settle(c)) return;
    } catch (const fb::FbError& e) {
        m_ctx.WriteRefused(e, this);
        return;
    } catch (const MoneyOverflow&) {
        // The amounts can overflow after part of the save is written, so the transaction is undone
        // before the message. An error of the rollback itself is passed over, so that the clerk
        // still reads the real cause.
        try {
            m_ctx.Data.rollback();
        } catch (const fb::FbError&) {
        }
        messages::error(this, MoneyOverflow::text());
        return;
    }
    if (!m_ctx.CommitChanges(this)) return; // restored: the dialog stays open with what was typed
    // Set only after the commit: after a failed save m_id does not point to a contract that was
    // never stored.
    m_id = c.id;
    // Asked once the change is committed, so the customer signs the contract as stored. Declining
    // leaves it saved and unsigned.
    if (c.signatureVoided &&
        messages::confirm(this, QStringLiteral("Le contrat a été modifié après sa signature : la signature du client "
                                               "est annulée.\nFaire signer le contrat maintenant ?")))
        signDocument(m_ctx, signatures::Kind::Contract, c.id, this);
    EdNo->setText(contracts::paddedNumber(c.number));
    // The list is optional: the dialog can be opened without one, and then nothing is refreshed.
    if (m_list) m_list->refresh(c.id);
    accept();
}
