/*
 * Builds the dialog that records a new expense or changes an existing one, and writes it to
 * DEPENSE. The constructor lays out the controls and fills the family and vehicle choosers; for a
 * change, load() must then copy the list's row into the fields and keep its key in m_key. The save
 * button goes to the base class's BtnSaveClick, while insertRecord() and updateRecord() both take
 * the field contents from values(), so the two statements differ only in the key, the dates and
 * the trimming of the payment texts. m_key finally tells afterSave() which expense to hand to the
 * calling list.
 */
#include "FrmAjoutDepense.h"

#include "FrmFamilleDepense.h"
#include "FrmTiers.h"
#include "core/DbErrors.h"
#include "platform/widgets/LookupCombo.h"
#include "platform/widgets/Messages.h"
#include "platform/widgets/NumEdit.h"
#include "reference/FormParts.h"
#include "reference/ListWindow.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// The order matters at the end: readFamilies() fills DBLFamille and DBLVehicule, so it runs once
// both exist. `list` may be null, in which case afterSave() refreshes nothing.
FrmAjoutDepense::FrmAjoutDepense(AppContext& ctx, ListWindow* list, QWidget* parent)
    : EditDialog(ctx, parent), m_list(list)
{
    setObjectName(QStringLiteral("FrmAjoutDepense"));
    setWindowTitle(QStringLiteral("Ajouter une Dépense"));
    setFixedSize(345, 478);

    DTP = namedDatePicker(this, QStringLiteral("DTP"));
    auto* top = new QHBoxLayout;
    top->addStretch(1);
    top->addWidget(DTP);

    auto* party = new QGroupBox(QStringLiteral("Tiers :"), this);
    btnLook = chooserButton(party, QStringLiteral("btnLook"), QStringLiteral("Chercher un Tiers"),
                            QStyle::SP_FileDialogContentsView);
    EdId = namedEdit(party, QStringLiteral("EdId"), 6, true);
    EdId->setFixedWidth(44);
    EdNom = namedEdit(party, QStringLiteral("EdNom"), 60, true);
    EdAdresse = namedEdit(party, QStringLiteral("EdAdresse"), 100, true);
    // Grey sets the three fields describing the chosen third party apart from those the user types
    // in.
    for (QLineEdit* e : {EdId, EdNom, EdAdresse})
        e->setStyleSheet(QStringLiteral("background: #e0e0e0;"));
    DBLFamille = new LookupCombo(party);
    DBLFamille->setObjectName(QStringLiteral("DBLFamille"));
    SpeedButton1 = chooserButton(party, QStringLiteral("SpeedButton1"), QStringLiteral("Familles de dépense"),
                                 QStyle::SP_FileDialogDetailedView);
    // The vehicle the expense was for (fuel, repairs, insurance), if any: the dashboard's margin
    // of each vehicle. Opening the list clears it; closing it without a choice leaves none.
    DBLVehicule = new LookupCombo(party, true);
    DBLVehicule->setObjectName(QStringLiteral("DBLVehicule"));
    DBLVehicule->setToolTip(QStringLiteral("Véhicule concerné (facultatif)"));
    auto* p = new QGridLayout(party);
    p->addWidget(btnLook, 0, 0);
    p->addWidget(EdId, 0, 1);
    p->addWidget(EdNom, 0, 2, 1, 2);
    p->addWidget(new QLabel(QStringLiteral("Adresse "), party), 1, 0, 1, 2);
    p->addWidget(EdAdresse, 1, 2, 1, 2);
    p->addWidget(new QLabel(QStringLiteral("Famille "), party), 2, 0, 1, 2);
    p->addWidget(DBLFamille, 2, 2);
    p->addWidget(SpeedButton1, 2, 3);
    auto* vehicleLabel = new QLabel(QStringLiteral("Véhicule "), party);
    vehicleLabel->setBuddy(DBLVehicule);
    p->addWidget(vehicleLabel, 3, 0, 1, 2);
    p->addWidget(DBLVehicule, 3, 2, 1, 2);
    p->setColumnStretch(2, 1);

    auto* money = new QGroupBox(QStringLiteral("Trésorie :"), this);
    // The three entries are suggestions: the box is editable, so another mode can be typed.
    // NoInsert keeps such a text out of the drop-down list, and the first entry is preselected for
    // a new expense.
    CmbMod = new QComboBox(money);
    CmbMod->setObjectName(QStringLiteral("CmbMod"));
    CmbMod->setEditable(true);
    CmbMod->setInsertPolicy(QComboBox::NoInsert);
    CmbMod->addItems({QStringLiteral("Espèce"), QStringLiteral("Chèque"), QStringLiteral("Virement")});
    CmbMod->setCurrentIndex(0);
    CmbMod->lineEdit()->setMaxLength(15);
    // Each edit takes no more than its column holds.
    EdNature = namedEdit(money, QStringLiteral("EdNature"), 60);
    PBNumMontant = namedNumber(money, QStringLiteral("PBNumMontant"), 2);
    PBNumMontant->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Edbanque = namedEdit(money, QStringLiteral("Edbanque"), 30);
    EdCheque = namedEdit(money, QStringLiteral("EdCheque"), 15);
    auto* m = new QGridLayout(money);
    // Each label stays paired with its control, so the order of this table is the order on screen.
    // The labels are plain narrow strings holding accents, hence fromUtf8 below.
    const std::pair<const char*, QWidget*> rows[] = {{"Mode P.", CmbMod},
                                                     {"Libellé", EdNature},
                                                     {"Montant", PBNumMontant},
                                                     {"Banque", Edbanque},
                                                     {"N° Pièce", EdCheque}};
    int r = 0;
    for (const auto& [text, w] : rows) {
        m->addWidget(new QLabel(QString::fromUtf8(text), money), r, 0);
        // The row advances only after the control is placed, which keeps label and control side by
        // side: "Montant", the third pair, lands with its amount on row 2.
        m->addWidget(w, r++, 1);
    }

    BitBtn3 = dialogButton(this, QStringLiteral("BitBtn3"), QStringLiteral("Annuler"), QStyle::SP_DialogCancelButton);
    BitBtn2 = dialogButton(this, QStringLiteral("BitBtn2"), QStringLiteral("Enregistrer"), QStyle::SP_DialogSaveButton);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(10, 10, 10, 0);
    v->addWidget(titleStrip(this, QStringLiteral("Dépenses")));
    v->addLayout(top);
    v->addWidget(party);
    v->addWidget(money);
    v->addStretch(1);
    addDialogFoot(v, this, BitBtn3, BitBtn2);

    connect(btnLook, &QToolButton::clicked, this, &FrmAjoutDepense::btnLookClick);
    connect(SpeedButton1, &QToolButton::clicked, this, &FrmAjoutDepense::SpeedButton1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &EditDialog::BtnSaveClick);
    connect(BitBtn3, &QPushButton::clicked, this, &QDialog::reject);
    readFamilies();
}

// Reads the choices of both combos, not the families alone. It runs at construction and again
// after the family list closes. The families are set before the vehicles are read, so if the
// second statement fails the new families stay and the vehicle list keeps what it had; the error
// is shown and the dialog stays usable.
void FrmAjoutDepense::readFamilies()
{
    try {
        const fb::ResultSet rs = m_ctx.Data.select(
            QStringLiteral("SELECT ID_FAMILLEDEPENSE, DESIGN FROM FAMILLEDEPENSE ORDER BY DESIGN ASC"));
        std::vector<std::pair<qint64, QString>> items;
        for (int r = 0; r < rs.rowCount(); ++r)
            items.emplace_back(rs.value(r, QStringLiteral("ID_FAMILLEDEPENSE")).toInt(),
                               rs.value(r, QStringLiteral("DESIGN")).toString());
        DBLFamille->setItems(items);
        const fb::ResultSet fleet = m_ctx.Data.select(QStringLiteral(
            "SELECT ID_VEHICULE, MARQUE, MODEL, MATRICULE FROM VEHICULE ORDER BY MARQUE, MODEL, MATRICULE"));
        std::vector<std::pair<qint64, QString>> vehicles;
        // simplified() trims the caption and reduces runs of spaces to one, so an empty model or
        // padded text leaves no gap: "RENAULT", "" and "12345-116-16" give "RENAULT 12345-116-16".
        for (int r = 0; r < fleet.rowCount(); ++r)
            vehicles.emplace_back(fleet.value(r, QStringLiteral("ID_VEHICULE")).toInt(),
                                  (fleet.value(r, QStringLiteral("MARQUE")).toString() + QLatin1Char(' ') +
                                   fleet.value(r, QStringLiteral("MODEL")).toString() + QLatin1Char(' ') +
                                   fleet.value(r, QStringLiteral("MATRICULE")).toString())
                                      .simplified());
        DBLVehicule->setItems(vehicles);
    } catch (const fb::FbError& e) {
        showDatabaseError(this, e);
    }
}

// Must run before a change is saved: updateRecord() finds its row through the m_key set here. The
// row has to carry the third party's NOM_T and ADRESSE besides the expense's own columns.
void FrmAjoutDepense::load(const fb::ResultSet& rs, int row)
{
    m_key = rs.value(row, QStringLiteral("ID_DEPENSE")).toInt();
    EdId->setText(rs.value(row, QStringLiteral("ID_TIERS")).toString());
    DTP->setDate(rs.value(row, QStringLiteral("DATE_DEPENSE")).toDate());
    EdNom->setText(rs.value(row, QStringLiteral("NOM_T")).toString());
    EdAdresse->setText(rs.value(row, QStringLiteral("ADRESSE")).toString());
    const fb::Value family = rs.value(row, QStringLiteral("ID_FAMILLEDEPENSE"));
    // An expense stored without a family gets key -1, which mandatoryFields() refuses, so a family
    // has to be chosen before the change can be saved.
    DBLFamille->setKey(family.isNull() ? -1 : family.toInt());
    const fb::Value vehicle = rs.value(row, QStringLiteral("ID_VEHICULE"));
    // Here -1 is an accepted answer: values() turns it back into NULL, so an expense that names no
    // vehicle stays that way when saved.
    DBLVehicule->setKey(vehicle.isNull() ? -1 : vehicle.toInt());
    // The text is set directly rather than by picking an entry, so a stored mode that is not among
    // the three suggestions is shown and saved back unchanged.
    CmbMod->setEditText(rs.value(row, QStringLiteral("MODE_PAY")).toString());
    PBNumMontant->setValue(rs.value(row, QStringLiteral("MONTANT")).toMoney());
    Edbanque->setText(rs.value(row, QStringLiteral("BANQUE")).toString());
    EdCheque->setText(rs.value(row, QStringLiteral("CHEQUE")).toString());
    EdNature->setText(rs.value(row, QStringLiteral("NATURE")).toString());
}

// T receives its text before exec(), which blocks until the list closes. This method copies
// nothing back into the fields itself.
void FrmAjoutDepense::btnLookClick()
{
    FrmTiers list(m_ctx, this);
    list.T->setText(QStringLiteral("Depense"));
    list.exec();
}

void FrmAjoutDepense::SpeedButton1Click()
{
    {
        // The inner block destroys the family list before the combos are read again.
        FrmFamilleDepense families(m_ctx, this); // its own dialogs leave this one's edit mode as it was
        families.exec();
    }
    // Runs however the list was closed, because families may have been added or renamed while it
    // was open.
    readFamilies();
}

// The family is tested by its key and not by the text displayed: a key below 0 means nothing is
// chosen. Vehicle, amount and label are not listed here, so they are not demanded.
std::vector<EditDialog::Mandatory> FrmAjoutDepense::mandatoryFields() const
{
    return {
        {EdNom, QStringLiteral("Choisir un tiers SVP!")},
        {DBLFamille, QStringLiteral("Selectionner une famille SVP!"), -1, [this] { return DBLFamille->key() < 0; }}};
}

// Gives the parameters the two statements share; each caller adds the key and its own date under
// the names its SQL uses. trimPayment concerns mode, bank and cheque number only, as the label is
// trimmed in both cases. ID_USER is the current user on an update too, so the row names whoever
// saved it last.
fb::Params FrmAjoutDepense::values(bool trimPayment) const
{
    auto payment = [trimPayment](const QString& text) { return trimPayment ? text.trimmed() : text; };
    // An empty EdId would convert to 0 here; the mandatory check on EdNom is what stands before
    // it.
    return {{QStringLiteral("ID_TIERS"), EdId->text().toLongLong()},
            {QStringLiteral("ID_FAMILLEDEPENSE"), DBLFamille->key()},
            {QStringLiteral("ID_VEHICULE"), DBLVehicule->key() < 0 ? fb::Value() : fb::Value(DBLVehicule->key())},
            {QStringLiteral("DATE_DEPENSE"), DTP->date()},
            {QStringLiteral("NATURE"), EdNature->text().trimmed()},
            {QStringLiteral("MONTANT"), PBNumMontant->value()},
            {QStringLiteral("MODE_PAY"), payment(CmbMod->currentText())},
            {QStringLiteral("BANQUE"), payment(Edbanque->text())},
            {QStringLiteral("CHEQUE"), payment(EdCheque->text())},
            {QStringLiteral("ID_USER"), m_ctx.rt.CurrentUserId}};
}

// The key is drawn from the generator before the insert, so m_key already holds it when
// afterSave() passes it to the list.
void FrmAjoutDepense::insertRecord()
{
    m_key = m_ctx.Data.nextValue(QStringLiteral("GENERATOR_ID_DEPENSE"));
    fb::Params p = values(true);
    p.emplace_back(QStringLiteral("ID_DEPENSE"), m_key);
    // DATE_C is written at creation only; updateRecord() sets DATE_M and leaves DATE_C alone.
    p.emplace_back(QStringLiteral("DATE_C"), QDate::currentDate());
    m_ctx.Data.execute(
        QStringLiteral(
            " INSERT INTO DEPENSE (ID_DEPENSE, ID_FAMILLEDEPENSE,ID_TIERS, DATE_DEPENSE,NATURE, MONTANT, "
            "CHEQUE,DATE_C, MODE_PAY, BANQUE, ID_USER, ID_VEHICULE ) VALUES (:ID_DEPENSE, :ID_FAMILLEDEPENSE,:ID_TIERS,"
            ":DATE_DEPENSE, :NATURE, :MONTANT, :CHEQUE, :DATE_C, :MODE_PAY,:BANQUE, :ID_USER, :ID_VEHICULE )"),
        p);
}

// Changes the row whose key load() stored.
void FrmAjoutDepense::updateRecord()
{
    fb::Params p = values(false); // the payment texts as they stand
    p.emplace_back(QStringLiteral("ID_DEPENSE"), m_key);
    p.emplace_back(QStringLiteral("DATE_M"), QDate::currentDate());
    updateExisting(QStringLiteral("UPDATE DEPENSE SET ID_TIERS =:ID_TIERS,DATE_DEPENSE =:DATE_DEPENSE, "
                                  "ID_FAMILLEDEPENSE =:ID_FAMILLEDEPENSE,MONTANT =:MONTANT, MODE_PAY =:MODE_PAY, "
                                  "BANQUE =:BANQUE, CHEQUE =:CHEQUE, DATE_M =:DATE_M, ID_USER =:ID_USER, NATURE "
                                  "=:NATURE, ID_VEHICULE =:ID_VEHICULE WHERE ID_DEPENSE =:ID_DEPENSE "),
                   p);
}

void FrmAjoutDepense::afterSave()
{
    // Passing the key lets the list find the saved expense again after rereading its rows.
    if (m_list) m_list->refresh(m_key);
}
