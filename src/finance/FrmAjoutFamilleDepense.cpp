/*
 * Edits the single text of an expense family and writes it to FAMILLEDEPENSE. For a rename,
 * prepareModify must be called before the dialog is shown, to supply the key and the stored
 * designation. The overrides give the base dialog the mandatory field, the duplicate query and the
 * two statements, while m_key passes from prepareModify or insertRecord to the update and to the
 * list refresh.
 */
#include "FrmAjoutFamilleDepense.h"

#include "platform/widgets/GradientBar.h"
#include "reference/FormParts.h"
#include "reference/ListWindow.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QVBoxLayout>

FrmAjoutFamilleDepense::FrmAjoutFamilleDepense(AppContext& ctx, ListWindow* list, QWidget* parent)
    : EditDialog(ctx, parent), m_list(list)
{
    setObjectName(QStringLiteral("FrmAjoutFamilleDepense"));
    setWindowTitle(QStringLiteral("Ajouter  une famille de dépense"));
    setFixedSize(369, 184);
    // The designation column holds 60 characters: the edit takes no more.
    EdLibelle = namedEdit(this, QStringLiteral("EdLibelle"), 60);
    BtnSave = dialogButton(this, QStringLiteral("BtnSave"), QStringLiteral("Enregistrer"), QStyle::SP_DialogSaveButton);
    BtnCancel =
        dialogButton(this, QStringLiteral("BtnCancel"), QStringLiteral("&Annuler"), QStyle::SP_DialogCancelButton);
    auto* status = new QStatusBar(this);
    // The dialog has a fixed size, so a resize grip would serve no purpose.
    status->setSizeGripEnabled(false);

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(10, 10, 10, 0);
    v->addWidget(titleStrip(this, QStringLiteral("Famille de dépense")));
    v->addWidget(new GradientBar(QColor(40, 90, 160), this));
    auto* form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("Désignation"), this), 0, 0);
    form->addWidget(EdLibelle, 0, 1);
    v->addLayout(form);
    v->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtnCancel);
    buttons->addWidget(BtnSave);
    v->addLayout(buttons);
    v->addWidget(status);
    connect(BtnSave, &QPushButton::clicked, this, &EditDialog::BtnSaveClick);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void FrmAjoutFamilleDepense::prepareModify(qint64 key, const QString& designation)
{
    setWindowTitle(QStringLiteral("Modifier une Famille dépense"));
    m_key = key;
    // Kept apart from the edit, whose text changes with typing: loadedName() returns it as the
    // designation before the change.
    m_loaded = designation;
    EdLibelle->setText(designation);
}

std::vector<EditDialog::Mandatory> FrmAjoutFamilleDepense::mandatoryFields() const
{
    return {{EdLibelle, QStringLiteral("Saisir une désignation SVP!")}};
}

// The comparison ignores case and accents: typing "peage" finds an existing "Péage". The :DESIGN
// marker must stay the same as the name returned by uniquenessParam().
QString FrmAjoutFamilleDepense::uniquenessSql() const
{
    // The family's own row never collides: only a changed designation is looked up.
    return QStringLiteral("SELECT DESIGN FROM FAMILLEDEPENSE WHERE DESIGN COLLATE UNICODE_CI_AI =:DESIGN");
}

QString FrmAjoutFamilleDepense::duplicateMessage() const
{
    return QStringLiteral("Cette famille de dépense existe déja!");
}

void FrmAjoutFamilleDepense::insertRecord()
{
    // Stored in m_key before the insert, so afterSave can put the list on the new family.
    m_key = m_ctx.Data.nextValue(QStringLiteral("GENERATOR_ID_FAMILLE_DEPENSE"));
    m_ctx.Data.execute(
        QStringLiteral(" INSERT INTO FAMILLEDEPENSE(ID_FAMILLEDEPENSE, DESIGN) VALUES (:ID_FAMILLEDEPENSE,:DESIGN)"),
        {{QStringLiteral("ID_FAMILLEDEPENSE"), m_key}, {QStringLiteral("DESIGN"), EdLibelle->text()}});
}

void FrmAjoutFamilleDepense::updateRecord()
{
    updateExisting(
        QStringLiteral("UPDATE FAMILLEDEPENSE SET DESIGN =:DESIGN WHERE ID_FAMILLEDEPENSE =:ID_FAMILLEDEPENSE"),
        {{QStringLiteral("DESIGN"), EdLibelle->text()}, {QStringLiteral("ID_FAMILLEDEPENSE"), m_key}});
}

void FrmAjoutFamilleDepense::afterSave()
{
    if (!m_list) return;
    // The refresh must come before the count: the label below takes its number from the model,
    // which has to hold the new family by then. With 12 families, an addition then gives "13
    // Famille Dépense(s)". A list without that label is left as it is.
    m_list->refresh(m_key);
    // After an add the count reads "Famille Dépense(s)", with a capital D.
    if (mode() == Mode::Insert)
        if (auto* panel = m_list->findChild<QLabel*>(QStringLiteral("StBrPanel0")))
            panel->setText(QString::number(m_list->model->rowCount()) + QStringLiteral(" Famille Dépense(s)"));
}

void FrmAjoutFamilleDepense::showEvent(QShowEvent* event)
{
    EditDialog::showEvent(event);
    // Focus is set after the base class has handled the event, so this choice is the one that
    // stands when the dialog appears.
    EdLibelle->setFocus();
}

// Goes with ownKeyColumn() to identify the family's own row; it is 0 until prepareModify or
// insertRecord sets a key.
qint64 FrmAjoutFamilleDepense::ownKey() const
{
    return m_key;
}
