/*
 * Edits one driver of a customer, with identity and driving licence, and writes it to CHAUFFEUR. A
 * caller sets the shared edit mode, builds the dialog and, for a change, calls load() before
 * showing it. The base class's save then goes through mandatoryFields(), validate(),
 * insertRecord() or updateRecord(), and afterSave(). Both writes take their columns from values(),
 * and m_driver carries the driver's key from load() or the generator through to the callback.
 */
#include "FrmAjoutChauffeur.h"

#include "FormParts.h"
#include "PersonChecks.h"
#include "platform/Formats.h"
#include "platform/widgets/GradientBar.h"
#include "platform/widgets/Messages.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>

// The customer key is used by the insert alone. `saved` may be empty, as afterSave tests it.
FrmAjoutChauffeur::FrmAjoutChauffeur(AppContext& ctx, qint64 customerKey, std::function<void(qint64)> saved,
                                     QWidget* parent)
    : EditDialog(ctx, parent), m_customer(customerKey), m_saved(std::move(saved))
{
    setObjectName(QStringLiteral("FrmAjoutChauffeur"));
    setFixedSize(383, 238);
    auto edit = [this](const QString& name, int length) { return namedEdit(this, name, length); };
    EdNom = edit(QStringLiteral("EdNom"), 60);
    EdDateN = edit(QStringLiteral("EdDateN"), 30);
    EdDateN->setPlaceholderText(QStringLiteral("jj/mm/aaaa"));
    EdLieuN = edit(QStringLiteral("EdLieuN"), 30);
    EdPermis = edit(QStringLiteral("EdPermis"), 30);
    EdDateP = edit(QStringLiteral("EdDateP"), 30);
    EdDateP->setPlaceholderText(QStringLiteral("jj/mm/aaaa"));
    EdLieuP = edit(QStringLiteral("EdLieuP"), 30);
    CheckBox1 = new QCheckBox(QStringLiteral("Présumé"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    // This exact label also makes dialogButton add the Ctrl+S shortcut.
    BtnSave = dialogButton(this, QStringLiteral("BtnSave"), QStringLiteral("Enregistrer"), QStyle::SP_DialogSaveButton);
    BtnCancel =
        dialogButton(this, QStringLiteral("BtnCancel"), QStringLiteral("&Annuler"), QStyle::SP_DialogCancelButton);
    auto* permis = new QLabel(QStringLiteral("Permis"), this);
    permis->setObjectName(QStringLiteral("LabPermis"));
    QFont bold = permis->font();
    bold.setBold(true);
    permis->setFont(bold);
    permis->setStyleSheet(QStringLiteral("color: #c00000;"));
    auto* line = new GradientBar(QColor(200, 0, 0), this);
    auto* status = new QStatusBar(this);
    status->setSizeGripEnabled(false);

    auto* g = new QGridLayout(this);
    g->setContentsMargins(12, 10, 12, 0);
    g->setVerticalSpacing(5);
    g->addWidget(new QLabel(QStringLiteral("Nom et Prénom"), this), 0, 0);
    g->addWidget(EdNom, 0, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Né(e) le :"), this), 1, 0);
    g->addWidget(EdDateN, 1, 1);
    g->addWidget(CheckBox1, 1, 2, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Lieu Nais."), this), 2, 0);
    g->addWidget(EdLieuN, 2, 1, 1, 3);
    g->addWidget(permis, 3, 0);
    g->addWidget(line, 4, 0, 1, 4);
    g->addWidget(new QLabel(QStringLiteral("Numéro"), this), 5, 0);
    g->addWidget(EdPermis, 5, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Délivré le "), this), 6, 0);
    g->addWidget(EdDateP, 6, 1);
    g->addWidget(new QLabel(QStringLiteral("Commune"), this), 7, 0);
    g->addWidget(EdLieuP, 7, 1, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtnCancel);
    buttons->addWidget(BtnSave);
    g->addLayout(buttons, 8, 0, 1, 4);
    g->addWidget(status, 9, 0, 1, 4);

    // BtnSaveClick closes the dialog itself once the save has succeeded, so the button must not be
    // connected to accept() as well.
    connect(BtnSave, &QPushButton::clicked, this, &EditDialog::BtnSaveClick);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void FrmAjoutChauffeur::load(qint64 driverKey, const fb::ResultSet& rs, int row)
{
    // Needed before an update is saved: it is the key in the UPDATE's WHERE, and it would
    // otherwise still be 0.
    m_driver = driverKey;
    const std::pair<QLineEdit*, const char*> fields[] = {{EdNom, "NOM"},           {EdDateN, "DATE_NAIS"},
                                                         {EdLieuN, "LIEU_NAIS"},   {EdPermis, "PERMIS"},
                                                         {EdDateP, "DATE_PERMIS"}, {EdLieuP, "LIEU_PERMIS"}};
    for (const auto& [edit, column] : fields)
        edit->setText(rs.value(row, QLatin1String(column)).toString());
    // Ticked for text that is no date because validate() lets such text through only while the box
    // is ticked; the driver could not be saved again otherwise.
    CheckBox1->setChecked(!EdDateN->text().isEmpty() && !formats::parseDate(EdDateN->text()));
}

std::vector<EditDialog::Mandatory> FrmAjoutChauffeur::mandatoryFields() const
{
    // No page is given, as this dialog has no tabs, and no test either: the default one, empty
    // once trimmed, applies.
    return {{EdNom, QStringLiteral("Saisir le nom et prénom du chauffeur SVP!")}};
}

bool FrmAjoutChauffeur::validate()
{
    const QString birth = EdDateN->text().trimmed();
    const auto birthDate = formats::parseTypedDate(birth);
    // An empty birth date is accepted, and so is free text when "Présumé" is ticked. The licence
    // date below has no such way out: it is empty or a real date.
    if (!birth.isEmpty() && !CheckBox1->isChecked() && !birthDate) {
        messages::information(this, QStringLiteral("La date de naissance du chauffeur est incorrecte !\n") +
                                        formats::typedDateHint());
        refuse(EdDateN);
        return false;
    }
    const auto issuedDate = formats::parseTypedDate(EdDateP->text());
    if (!EdDateP->text().trimmed().isEmpty() && !issuedDate) {
        messages::information(this, QStringLiteral("La date de délivrance du Permis est incorrecte !\n") +
                                        formats::typedDateHint());
        refuse(EdDateP);
        return false;
    }
    // Kept as the program writes dates, however they were typed.
    if (birthDate && !CheckBox1->isChecked()) EdDateN->setText(formats::date(*birthDate));
    // Rewritten after both dates have passed, so a refusal above leaves the text as typed. The age
    // question comes later: answering no there keeps the new form. A presumed birth date is left
    // untouched.
    if (issuedDate) EdDateP->setText(formats::date(*issuedDate));
    // The order of the conditions matters: the question is the last one, so it appears only for a
    // real, not presumed date below the minimum age.
    if (birthDate && !CheckBox1->isChecked() &&
        personchecks::belowMinimumAge(*birthDate, int(m_ctx.homeValue(QStringLiteral("AGE_MIN")).toInt()),
                                      QDate::currentDate()) &&
        !messages::confirm(this,
                           QStringLiteral(" Ce chauffeur n'atteint pas l'age minimum, Voulez vous continuer ? "))) {
        refuse(EdDateN);
        return false;
    }
    return true;
}

// The parameters common to the INSERT and the UPDATE, each named like its column. A new column
// needs an entry here and a place in both statements; the keys are added by the callers. Dates go
// in as text, which is what allows a presumed one.
fb::Params FrmAjoutChauffeur::values() const
{
    return {{QStringLiteral("NOM"), EdNom->text().trimmed()},
            {QStringLiteral("DATE_NAIS"), EdDateN->text().trimmed()},
            {QStringLiteral("LIEU_NAIS"), EdLieuN->text().trimmed()},
            {QStringLiteral("PERMIS"), EdPermis->text().trimmed()},
            {QStringLiteral("DATE_PERMIS"), EdDateP->text().trimmed()},
            {QStringLiteral("LIEU_PERMIS"), EdLieuP->text().trimmed()}};
}

void FrmAjoutChauffeur::insertRecord()
{
    // The key is drawn before the INSERT because the same value is bound to the row and later
    // handed to the callback. A save tried again after a failure draws a new one.
    m_driver = m_ctx.Data.nextValue(QStringLiteral("GENERATOR_ID_CHAUFFEUR"));
    fb::Params p = values();
    p.emplace_back(QStringLiteral("ID_CHAUFFEUR"), m_driver);
    p.emplace_back(QStringLiteral("ID_CLIENT"), m_customer);
    m_ctx.Data.execute(QStringLiteral(" INSERT  INTO CHAUFFEUR (ID_CHAUFFEUR, ID_CLIENT, NOM,  DATE_NAIS, LIEU_NAIS, "
                                      "PERMIS, DATE_PERMIS, LIEU_PERMIS) VALUES (:ID_CHAUFFEUR, :ID_CLIENT, :NOM, "
                                      ":DATE_NAIS, :LIEU_NAIS, :PERMIS, :DATE_PERMIS, :LIEU_PERMIS)"),
                       p);
}

void FrmAjoutChauffeur::updateRecord()
{
    // ID_CLIENT is not among the updated columns: a driver stays with the customer it was created
    // for.
    fb::Params p = values();
    p.emplace_back(QStringLiteral("ID_CHAUFFEUR"), m_driver);
    updateExisting(QStringLiteral(" UPDATE CHAUFFEUR SET NOM =:NOM,  DATE_NAIS=:DATE_NAIS, LIEU_NAIS=:LIEU_NAIS, "
                                  "PERMIS =:PERMIS,  DATE_PERMIS=:DATE_PERMIS, LIEU_PERMIS =:LIEU_PERMIS  WHERE "
                                  "ID_CHAUFFEUR=:ID_CHAUFFEUR"),
                   p);
}

void FrmAjoutChauffeur::afterSave()
{
    // Called after the commit and before the dialog closes, so the caller's list can already read
    // the saved row.
    if (m_saved) m_saved(m_driver);
}
