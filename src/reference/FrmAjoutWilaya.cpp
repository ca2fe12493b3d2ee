/*
 * Dialog that adds a town or renames one. The window title doubles as the mode: prepareAdd() and
 * prepareModify() set it and mode() compares it, so one of them has to run before a save. Two
 * hidden labels carry the town's key and its name as loaded, which ownKey(), loadedName() and
 * updateRecord() read back. After a save, the list window, if one was given, is refreshed on the
 * town concerned.
 */
#include "FrmAjoutWilaya.h"

#include "FormParts.h"
#include "ListWindow.h"
#include "platform/widgets/UpperCaseEdit.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>

namespace {
// These texts are both what the user sees and what mode() tests, so a title set from any other
// text gives Mode::None.
const QString AddCaption = QStringLiteral("Ajouter une Ville");
const QString ModifyCaption = QStringLiteral("Modifier une Ville");
} // namespace

FrmAjoutWilaya::FrmAjoutWilaya(AppContext& ctx, QWidget* parent, ListWindow* list)
    : EditDialog(ctx, parent), m_list(list)
{
    setObjectName(QStringLiteral("FrmAjoutWilaya"));
    setFixedSize(307, 146);
    m_enterSaves = true;
    auto* label = new QLabel(QStringLiteral("Libellé :"), this);
    label->setObjectName(QStringLiteral("Label1"));
    EdLibelle = new QLineEdit(this);
    EdLibelle->setObjectName(QStringLiteral("EdLibelle"));
    EdLibelle->setMaxLength(60);
    upperCaseTyping(EdLibelle);
    BtnSave = new QPushButton(QStringLiteral("OK"), this);
    BtnSave->setObjectName(QStringLiteral("BtnSave"));
    BtnSave->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    BtnSave->setDefault(true);
    BtnCancel =
        dialogButton(this, QStringLiteral("BtnCancel"), QStringLiteral("Annuler"), QStyle::SP_DialogCancelButton);
    // Hidden storage for the key, kept as text. When it is empty, toLongLong() gives 0, which is
    // what ownKey() returns while a town is being added.
    Labid_wilaya = new QLabel(this);
    Labid_wilaya->setObjectName(QStringLiteral("Labid_wilaya"));
    Labid_wilaya->setVisible(false);
    libelle = new QLabel(this);
    libelle->setObjectName(QStringLiteral("libelle"));
    libelle->setVisible(false);
    auto* status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StatusBar1"));
    status->setSizeGripEnabled(false);

    auto* grid = new QGridLayout(this);
    // The bottom margin is 0 so that the status bar in the last row sits on the window's lower
    // edge.
    grid->setContentsMargins(14, 16, 14, 0);
    grid->addWidget(label, 0, 0);
    grid->addWidget(EdLibelle, 0, 1, 1, 2);
    grid->setRowStretch(1, 1);
    grid->addWidget(BtnSave, 2, 1);
    grid->addWidget(BtnCancel, 2, 2);
    grid->addWidget(status, 3, 0, 1, 3);
    grid->setColumnStretch(0, 0);

    connect(BtnSave, &QPushButton::clicked, this, &EditDialog::BtnSaveClick);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void FrmAjoutWilaya::prepareAdd()
{
    setWindowTitle(AddCaption);
    Labid_wilaya->clear();
    libelle->clear();
    EdLibelle->clear();
}

// The name goes to two places: libelle keeps it as loaded while EdLibelle is edited, so the two
// can still be compared at the save.
void FrmAjoutWilaya::prepareModify(qint64 key, const QString& name)
{
    setWindowTitle(ModifyCaption);
    Labid_wilaya->setText(QString::number(key));
    libelle->setText(name);
    EdLibelle->setText(name);
}

EditDialog::Mode FrmAjoutWilaya::mode() const
{
    if (windowTitle() == AddCaption) return Mode::Insert;
    if (windowTitle() == ModifyCaption) return Mode::Update;
    return Mode::None;
}

std::vector<EditDialog::Mandatory> FrmAjoutWilaya::mandatoryFields() const
{
    return {{EdLibelle, QStringLiteral("Saisir le libelle ville SVP!")}};
}

QString FrmAjoutWilaya::loadedName() const
{
    return libelle->text();
}

// UNICODE_CI_AI ignores case and accents, so "BEJAIA" finds an existing "Béjaïa". The placeholder
// has to keep the name that uniquenessParam() returns.
QString FrmAjoutWilaya::uniquenessSql() const
{
    return QStringLiteral("SELECT WILAYA FROM WILAYA WHERE WILAYA COLLATE UNICODE_CI_AI =:WILAYA");
}

QString FrmAjoutWilaya::duplicateMessage() const
{
    return QStringLiteral("Cette ville existe déja!");
}

void FrmAjoutWilaya::insertRecord()
{
    // The key is drawn before the INSERT so that it is known without reading the row back. It
    // reaches m_insertedKey only after execute(), so an insert that throws leaves the earlier
    // value.
    const qint64 key = m_ctx.Data.nextValue(QStringLiteral("GENERATOR_ID_WILAYA"));
    m_ctx.Data.execute(QStringLiteral(" INSERT INTO WILAYA (ID_WILAYA,WILAYA) VALUES (:ID_WILAYA,:WILAYA)"),
                       {{QStringLiteral("ID_WILAYA"), key}, {QStringLiteral("WILAYA"), EdLibelle->text().trimmed()}});
    m_insertedKey = key;
}

void FrmAjoutWilaya::updateRecord()
{
    updateExisting(QStringLiteral("UPDATE WILAYA SET WILAYA=:WILAYA WHERE ID_WILAYA =:ID_WILAYA"),
                   {{QStringLiteral("WILAYA"), EdLibelle->text().trimmed()},
                    {QStringLiteral("ID_WILAYA"), Labid_wilaya->text().toLongLong()}});
}

void FrmAjoutWilaya::afterInsert()
{
    if (m_list) m_list->refresh(m_insertedKey); // the new town becomes the current row
}

void FrmAjoutWilaya::afterUpdate()
{
    if (m_list) m_list->refresh(Labid_wilaya->text().toLongLong());
}

// The focus is set at each showing, so typing can start in the name at once.
void FrmAjoutWilaya::showEvent(QShowEvent* event)
{
    EditDialog::showEvent(event);
    EdLibelle->setFocus();
}

void FrmAjoutWilaya::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QLinearGradient g(0, 0, width(), height());
    g.setColorAt(0, palette().color(QPalette::Button));
    g.setColorAt(1, QColor(215, 228, 242));
    p.fillRect(rect(), g);
}

qint64 FrmAjoutWilaya::ownKey() const
{
    return Labid_wilaya->text().toLongLong();
}
