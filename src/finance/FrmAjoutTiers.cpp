/*
 * Edits one third party and writes it to TIERS, the table that supplies the payees of the
 * expenses. load() fills the widgets from a list row and keeps the key and the stored name;
 * values() gathers the widgets for both the insert and the update. The base dialog drives the
 * saving and obtains the mandatory field, the duplicate check and the statements from the
 * overrides. After a save the list is refreshed on m_key.
 */
#include "FrmAjoutTiers.h"

#include "platform/widgets/UpperCaseEdit.h"
#include "reference/FormParts.h"
#include "reference/ListWindow.h"

#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

FrmAjoutTiers::FrmAjoutTiers(AppContext& ctx, ListWindow* list, QWidget* parent) : EditDialog(ctx, parent), m_list(list)
{
    setObjectName(QStringLiteral("FrmAjoutTiers"));
    setWindowTitle(QStringLiteral("Ajouter un tiers"));
    setFixedSize(475, 288);
    ComStatut = new QComboBox(this);
    ComStatut->setObjectName(QStringLiteral("ComStatut"));
    ComStatut->setEditable(true);
    // A title typed by hand is accepted but does not join the suggestions.
    ComStatut->setInsertPolicy(QComboBox::NoInsert);
    ComStatut->addItems({QStringLiteral("Mr"), QStringLiteral("Mme"), QStringLiteral("Melle"), QStringLiteral("Sarl"),
                         QStringLiteral("Eurl"), QStringLiteral("Snc"), QStringLiteral("Spa")});
    // Adding items to an empty combo selects the first one, so the selection is cleared: a new
    // third party starts with no title instead of "Mr". The title is not mandatory, so it may stay
    // empty.
    ComStatut->setCurrentIndex(-1);
    ComStatut->lineEdit()->setMaxLength(10);
    // Each edit takes no more than its column holds.
    EdNom = namedEdit(this, QStringLiteral("EdNom"), 60);
    // Names are put in capitals as they are typed; the other fields keep the case they are given.
    upperCaseTyping(EdNom);
    EdAdresse = namedEdit(this, QStringLiteral("EdAdresse"), 100);
    EdMob = namedEdit(this, QStringLiteral("EdMob"), 30);
    EdMail = namedEdit(this, QStringLiteral("EdMail"), 60);
    BitBtn2 = dialogButton(this, QStringLiteral("BitBtn2"), QStringLiteral("Enregistrer"), QStyle::SP_DialogSaveButton);
    BitBtn3 = dialogButton(this, QStringLiteral("BitBtn3"), QStringLiteral("Annuler"), QStyle::SP_DialogCancelButton);

    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("Panel2"));
    // The rule names the frame by its object name, so the border is not repeated on the widgets
    // inside it. Renaming the frame without changing the rule would lose the border.
    frame->setStyleSheet(QStringLiteral("#Panel2 { border: 1px solid navy; }"));
    auto* form = new QFormLayout(frame);
    form->addRow(QStringLiteral("Statut"), ComStatut);
    form->addRow(QStringLiteral("Nom / Rais. Soc."), EdNom);
    form->addRow(QStringLiteral("Adresse"), EdAdresse);
    form->addRow(QStringLiteral("Tél ."), EdMob);
    form->addRow(QStringLiteral("E-mail "), EdMail);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(10, 10, 10, 0);
    v->addWidget(titleStrip(this, QStringLiteral("Fiche Tiers")));
    v->addWidget(frame, 1);
    addDialogFoot(v, this, BitBtn3, BitBtn2);
    connect(BitBtn2, &QPushButton::clicked, this, &EditDialog::BtnSaveClick);
    connect(BitBtn3, &QPushButton::clicked, this, &QDialog::reject);
}

// Fills the dialog from a row of the third-party list; needed before a modification, since
// updateRecord relies on the key read here.
void FrmAjoutTiers::load(const fb::ResultSet& rs, int row)
{
    m_key = rs.value(row, QStringLiteral("ID_TIERS")).toInt();
    // The stored name has two uses after this: loadedName() hands it to the base class, and
    // duplicateRefused() puts it back in the edit.
    m_loaded = rs.value(row, QStringLiteral("NOM_T")).toString();
    ComStatut->setEditText(rs.value(row, QStringLiteral("STATUT_T")).toString());
    EdNom->setText(m_loaded);
    EdMob->setText(rs.value(row, QStringLiteral("MOBILE")).toString());
    EdAdresse->setText(rs.value(row, QStringLiteral("ADRESSE")).toString().trimmed());
    EdMail->setText(rs.value(row, QStringLiteral("EMAIL")).toString());
}

std::vector<EditDialog::Mandatory> FrmAjoutTiers::mandatoryFields() const
{
    return {{EdNom, QStringLiteral("Saisir le nom du tiers SVP!")}};
}

// Case and accents do not count in the comparison, so "HELENE" collides with an existing "Hélène".
// The marker :NOM_T has to match uniquenessParam().
QString FrmAjoutTiers::uniquenessSql() const
{
    // The third party's own row never collides: only a changed name is looked up.
    return QStringLiteral("SELECT NOM_T FROM TIERS WHERE NOM_T COLLATE UNICODE_CI_AI =:NOM_T");
}

QString FrmAjoutTiers::duplicateMessage() const
{
    return QStringLiteral("Ce nom de tiers existe déja !");
}

// After a refused rename the edit returns to the stored name. After a refused addition there is no
// earlier name, so the typed text stays for the user to correct.
void FrmAjoutTiers::duplicateRefused()
{
    if (mode() == Mode::Update) EdNom->setText(m_loaded); // the name as it was before editing
}

// Gives the parameters that the insert and the update have in common; the callers add ID_TIERS and
// their own date. The address, phone and e-mail lose their outer spaces, while the name and title
// go in as the widgets hold them.
fb::Params FrmAjoutTiers::values() const
{
    return {{QStringLiteral("NOM_T"), EdNom->text()},
            {QStringLiteral("STATUT_T"), ComStatut->currentText()}, // stored as typed
            {QStringLiteral("ADRESSE"), EdAdresse->text().trimmed()},
            {QStringLiteral("MOBILE"), EdMob->text().trimmed()},
            {QStringLiteral("EMAIL"), EdMail->text().trimmed()},
            {QStringLiteral("ID_USER"), m_ctx.rt.CurrentUserId}};
}

void FrmAjoutTiers::insertRecord()
{
    // Draws the key first, because the INSERT needs it and afterSave uses it to refresh the list.
    // A failed insert leaves a gap in the numbers.
    m_key = m_ctx.Data.nextValue(QStringLiteral("GENERATOR_ID_TIERS"));
    fb::Params p = values();
    p.emplace_back(QStringLiteral("ID_TIERS"), m_key);
    p.emplace_back(QStringLiteral("DATE_C"), QDate::currentDate());
    m_ctx.Data.execute(QStringLiteral("INSERT INTO TIERS (ID_TIERS, NOM_T, STATUT_T,  ADRESSE,MOBILE, EMAIL, DATE_C, "
                                      "ID_USER) VALUES(:ID_TIERS, :NOM_T, :STATUT_T, :ADRESSE, :MOBILE, :EMAIL, "
                                      ":DATE_C, :ID_USER) "),
                       p);
}

void FrmAjoutTiers::updateRecord()
{
    fb::Params p = values();
    p.emplace_back(QStringLiteral("ID_TIERS"), m_key);
    // An update records its own date and leaves the creation date DATE_C untouched.
    p.emplace_back(QStringLiteral("DATE_M"), QDate::currentDate());
    updateExisting(QStringLiteral("UPDATE TIERS SET NOM_T =:NOM_T, STATUT_T=:STATUT_T,ADRESSE =:ADRESSE,  MOBILE "
                                  "=:MOBILE, DATE_M =:DATE_M,  EMAIL =:EMAIL, ID_USER =:ID_USER WHERE ID_TIERS "
                                  "=:ID_TIERS "),
                   p);
}

void FrmAjoutTiers::afterSave()
{
    // Without a list there is nothing to refresh.
    if (m_list) m_list->refresh(m_key);
}

void FrmAjoutTiers::showEvent(QShowEvent* event)
{
    EditDialog::showEvent(event);
    // Set after the base class's handling, so typing starts in the name and not in the title
    // combo, which was created first.
    EdNom->setFocus();
}

// The key of the row being changed, or 0 for a third party not yet inserted; ownKeyColumn() names
// the column it belongs to.
qint64 FrmAjoutTiers::ownKey() const
{
    return m_key;
}
