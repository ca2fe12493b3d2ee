/*
 * Edits one row of USERS, for a new account or an existing one. The constructor builds the form
 * and hands the save button to the base class's BtnSaveClick; the overrides supply the checks, the
 * SQL and what follows a save. For an existing account load() has to run first, because
 * updateRecord() finds the row by the key kept there and duplicateRefused() puts back the
 * identifier kept there. The key also tells the list window which row was saved.
 */
#include "FrmAjoutUtilisateur.h"

#include "core/Passwords.h"
#include "reference/FormParts.h"
#include "reference/ListWindow.h"

#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

FrmAjoutUtilisateur::FrmAjoutUtilisateur(AppContext& ctx, ListWindow* list, QWidget* parent)
    : EditDialog(ctx, parent), m_list(list)
{
    setObjectName(QStringLiteral("FrmAjoutUtilisateur"));
    setWindowTitle(QStringLiteral("Ajout un Utilisateur"));
    setFixedSize(480, 245);
    Edident = namedEdit(this, QStringLiteral("Edident"), 30);
    Ednom = namedEdit(this, QStringLiteral("Ednom"), 30);
    Edprenom = namedEdit(this, QStringLiteral("Edprenom"), 30);
    // As long as the login's password edit: a longer password could never be typed there.
    Edpw = namedEdit(this, QStringLiteral("Edpw"), 25);
    Edpw->setEchoMode(QLineEdit::Password);
    BitBtn2 = dialogButton(this, QStringLiteral("BitBtn2"), QStringLiteral("Enregistrer"), QStyle::SP_DialogSaveButton);
    BitBtn3 = dialogButton(this, QStringLiteral("BitBtn3"), QStringLiteral("Annuler"), QStyle::SP_DialogCancelButton);
    auto* frame = new QFrame(this);
    auto* form = new QFormLayout(frame);
    form->addRow(QStringLiteral("Identifiant"), Edident);
    form->addRow(QStringLiteral("Nom"), Ednom);
    form->addRow(QStringLiteral("Prénom"), Edprenom);
    form->addRow(QStringLiteral("Mot Passe"), Edpw);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(10, 10, 10, 0);
    v->addWidget(titleStrip(this, QStringLiteral("Fiche Utilisateur")));
    v->addWidget(frame, 1);
    addDialogFoot(v, this, BitBtn3, BitBtn2);
    connect(BitBtn2, &QPushButton::clicked, this, &EditDialog::BtnSaveClick);
    connect(BitBtn3, &QPushButton::clicked, this, &QDialog::reject);
}

void FrmAjoutUtilisateur::load(const fb::ResultSet& rs, int row)
{
    // Stays 0 until a row is loaded or insertRecord() draws a number; the UPDATE's WHERE clause
    // depends on it.
    m_key = rs.value(row, QStringLiteral("ID_USER")).toInt();
    m_loaded = rs.value(row, QStringLiteral("IDENTIFIANT")).toString();
    Edident->setText(m_loaded);
    // Set on each load, so a dialog that showed key 1 becomes editable again for another row.
    // Read-only stops typing, while setText() still works.
    Edident->setReadOnly(m_key == 1); // MANAGER keeps its name
    Ednom->setText(rs.value(row, QStringLiteral("NOM_USER")).toString());
    Edprenom->setText(rs.value(row, QStringLiteral("PRENOM_USER")).toString());
}

std::vector<EditDialog::Mandatory> FrmAjoutUtilisateur::mandatoryFields() const
{
    return {{Edident, QStringLiteral("Saisir l'identifiant SVP!")}};
}

bool FrmAjoutUtilisateur::namesIgnoreCase() const
{
    // Goes with the exact comparison in uniquenessSql(): both must treat case alike, so change
    // them together.
    return false;
}

QString FrmAjoutUtilisateur::uniquenessSql() const
{
    // The database's exact comparison: "Ali" and "ALI" are two identifiers.
    return QStringLiteral("SELECT IDENTIFIANT FROM USERS WHERE IDENTIFIANT =:IDENTIFIANT");
}

void FrmAjoutUtilisateur::duplicateRefused()
{
    // On a new account the refused text stays in the field, to be corrected.
    if (mode() == Mode::Update) Edident->setText(m_loaded);
}

void FrmAjoutUtilisateur::insertRecord()
{
    // Drawn before the INSERT so that afterSave() can pass the new row's key to the list. Each
    // attempt draws another number, so a failed insert can leave a gap in the keys.
    m_key = m_ctx.Data.nextValue(QStringLiteral("GENERATOR_ID_USER"));
    // First and last names are trimmed; the identifier goes in as typed. ETAT is written here
    // alone: updateRecord() leaves it as it is.
    m_ctx.Data.execute(QStringLiteral("INSERT INTO USERS (ID_USER,IDENTIFIANT,NOM_USER,PRENOM_USER,PW,ETAT )VALUES(:ID_"
                                      "USER,:IDENTIFIANT,:NOM_USER,:PRENOM_USER,:PW,'Actif')"),
                       {{QStringLiteral("ID_USER"), m_key},
                        {QStringLiteral("IDENTIFIANT"), Edident->text()},
                        {QStringLiteral("NOM_USER"), Ednom->text().trimmed()},
                        {QStringLiteral("PRENOM_USER"), Edprenom->text().trimmed()},
                        {QStringLiteral("PW"), passwords::hash(Edpw->text())}}); // exactly as typed
}

void FrmAjoutUtilisateur::updateRecord()
{
    fb::Params p{{QStringLiteral("ID_USER"), m_key},
                 {QStringLiteral("IDENTIFIANT"), Edident->text()},
                 {QStringLiteral("NOM_USER"), Ednom->text().trimmed()},
                 {QStringLiteral("PRENOM_USER"), Edprenom->text().trimmed()}};
    QString sql = QStringLiteral("UPDATE USERS SET IDENTIFIANT =:IDENTIFIANT, NOM_USER =:NOM_USER, PRENOM_USER "
                                 "=:PRENOM_USER WHERE ID_USER =:ID_USER ");
    if (!Edpw->text().isEmpty()) { // empty: the stored password stays
        // The whole statement is replaced so that :PW appears in the SQL exactly when a value is
        // bound to it. With one statement for both cases, an empty field would overwrite the
        // stored hash with the hash of an empty text.
        sql = QStringLiteral("UPDATE USERS SET IDENTIFIANT =:IDENTIFIANT, NOM_USER =:NOM_USER, PRENOM_USER "
                             "=:PRENOM_USER, PW =:PW WHERE ID_USER =:ID_USER ");
        p.emplace_back(QStringLiteral("PW"), passwords::hash(Edpw->text()));
    }
    updateExisting(sql, p);
}

void FrmAjoutUtilisateur::afterSave()
{
    // The dialog may be opened without a list window, in which case there is nothing to refresh.
    if (m_list) m_list->refresh(m_key);
}
