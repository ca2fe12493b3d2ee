/*
 * Switches the program to another year's database, or prepares that database when its file does
 * not exist. The year typed or picked in the combo box is the source for everything: yearFile()
 * turns it into a path, and the existence of that file decides both the button's caption and the
 * action taken on a click. Connecting replaces the shared connection, path and year in the
 * context, saves them in the settings and closes the dialog. Creating leaves the dialog open, so
 * that the new year can then be connected with the same button.
 */
#include "FrmChangeYear.h"

#include "core/AppContext.h"
#include "core/Backups.h"
#include "core/DbErrors.h"
#include "core/Login.h"
#include "core/Startup.h"
#include "platform/widgets/Accessible.h"
#include "platform/widgets/BusyCursor.h"
#include "platform/widgets/Messages.h"

#include <QComboBox>
#include <QDate>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QStatusBar>
#include <QVBoxLayout>

FrmChangeYear::FrmChangeYear(AppContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("FrmChangeYear"));
    setWindowTitle(QStringLiteral("Changer l'année"));
    accessible::nameWhenShown(this);
    CmbAnnee = new QComboBox(this);
    CmbAnnee->setObjectName(QStringLiteral("CmbAnnee"));
    CmbAnnee->setEditable(true);
    // Runs to next year, but at least to 2025: in 2023 the list ends at 2025, in 2030 at 2031. The
    // box is editable, so other years can still be typed.
    for (int y = 2014; y <= std::max(2025, QDate::currentDate().year() + 1); ++y)
        CmbAnnee->addItem(QString::number(y));
    CmbAnnee->lineEdit()->setMaxLength(4);
    // Fewer than four digits must pass, or the year could not be typed or erased;
    // BtnConnexionClick() asks for the full four.
    CmbAnnee->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,4}")), CmbAnnee));
    UpDown1 = new QSpinBox(this);
    UpDown1->setObjectName(QStringLiteral("UpDown1"));
    UpDown1->setRange(0, 2050);
    UpDown1->setFixedWidth(18); // the arrows only, beside the year
    UpDown1->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    UpDown1->setAccessibleName(QStringLiteral("Année suivante ou précédente"));
    BtnConnexion = new QPushButton(this);
    BtnConnexion->setObjectName(QStringLiteral("BtnConnexion"));
    BtnConnexion->setVisible(false);
    Button1 = new QPushButton(QStringLiteral("Annuler"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);

    auto* year = new QHBoxLayout;
    year->setSpacing(0);
    auto* caption = new QLabel(QStringLiteral("&Année :"), this);
    caption->setBuddy(CmbAnnee);
    year->addWidget(caption);
    year->addSpacing(6);
    year->addWidget(CmbAnnee, 1);
    year->addWidget(UpDown1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BtnConnexion);
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 0);
    layout->addLayout(year);
    layout->addLayout(buttons);
    layout->addStretch(1);
    layout->addWidget(StatusBar1);
    setFixedSize(300, 120);

    // Both values are set before the signals are connected, so opening the dialog does not run
    // CmbAnneeChange() and the connect button stays hidden until the year is changed.
    CmbAnnee->setCurrentText(m_ctx.rt.CurrentYear);
    UpDown1->setValue(m_ctx.rt.CurrentYear.toInt());
    connect(CmbAnnee, &QComboBox::currentTextChanged, this, &FrmChangeYear::CmbAnneeChange);
    // An arrow click writes the year into the combo box, whose change signal then runs
    // CmbAnneeChange().
    connect(UpDown1, &QSpinBox::valueChanged, this,
            [this](int value) { CmbAnnee->setCurrentText(QString::number(value)); });
    connect(BtnConnexion, &QPushButton::clicked, this, &FrmChangeYear::BtnConnexionClick);
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
}

QString FrmChangeYear::yearFile() const
{
    // AppDir is joined directly, so it has to end with a separator. For 2026 the name looked for
    // is Data/Base_2026.FDB; when the file is missing, createYear() receives this same result as
    // its target.
    return findFileIgnoringCase(m_ctx.rt.AppDir + QStringLiteral("Data/Base_") + CmbAnnee->currentText().trimmed() +
                                QStringLiteral(".FDB"));
}

void FrmChangeYear::CmbAnneeChange()
{
    const QString year = CmbAnnee->currentText().trimmed();
    if (year.size() == 4) {
        // Without the block the arrows would write their value back over the typed text: 2060
        // would become 2050, the top of their range, and 0999 would become 999. A partial year
        // such as "20" does not move them.
        const QSignalBlocker block(UpDown1);
        UpDown1->setValue(year.toInt());
    }
    BtnConnexion->setVisible(!year.isEmpty());
    const bool exists = QFileInfo::exists(yearFile());
    BtnConnexion->setText(exists ? QStringLiteral("Connecter") : QStringLiteral("Créer..."));
    BtnConnexion->setStyleSheet(exists ? QStringLiteral("color: green;") : QStringLiteral("color: red;"));
}

void FrmChangeYear::BtnConnexionClick()
{
    // Checked ahead of the branch, so it covers connecting as well as creating.
    if (!m_ctx.rt.isManager()) {
        messages::error(this, managerOnlyText());
        return;
    }
    const QString year = CmbAnnee->currentText().trimmed();
    if (!QRegularExpression(QStringLiteral("^\\d{4}$")).match(year).hasMatch()) {
        messages::information(this, QStringLiteral("L'année doit s'écrire avec quatre chiffres."));
        return;
    }
    const QString file = yearFile();
    // The disk is looked at again here, so the action follows the file's state at the click and
    // not the caption set earlier.
    if (QFileInfo::exists(file))
        connectYear(file);
    else
        createYear(file);
}

void FrmChangeYear::connectYear(const QString& file)
{
    if (!messages::confirm(this, QStringLiteral("Etes-vous sûr de vouloir changer l'année d'exercice "))) return;
    // The chosen year is reached first; the current one stays connected until it is.
    fb::Database fresh;
    bool throughServer = false;
    // A failed attachment returns before anything in the context has changed. The busy cursor's
    // scope ends with the try block, ahead of the error message.
    try {
        BusyCursor busy;
        throughServer = m_ctx.attachAs(fresh, m_ctx.rt.Server, file);
    } catch (const fb::FbError& e) {
        showDatabaseError(this, e);
        return;
    }
    // Logged before the assignments below, while CurrentYear still holds the year being left.
    qInfo("Changement d'exercice : %s → %s", qUtf8Printable(m_ctx.rt.CurrentYear), qUtf8Printable(yearOfDbPath(file)));
    m_ctx.rt.DbPath = file;
    m_ctx.rt.CurrentYear = yearOfDbPath(file);
    m_ctx.adoptConnection(fresh, throughServer);
    messages::information(this, QStringLiteral("Vous êtes connecté à : ") + file);
    // Written after the switch, so a year that could not be reached does not become the stored
    // one.
    m_ctx.settings().writeString(QStringLiteral("PARAM"), QStringLiteral("DbPath"), file);
    m_ctx.settings().writeString(QStringLiteral("PARAM"), QStringLiteral("Annee"), m_ctx.rt.CurrentYear);
    accept();
}

void FrmChangeYear::createYear(const QString& file)
{
    const QString year = CmbAnnee->currentText().trimmed();
    QString question = QStringLiteral("Etes-vous sûr de vouloir créer l' exercice : ") + year;
    try {
        // COUNT(*) gives one row even on an empty table, so rows[0][0] exists. A NULL in RESTITUER
        // counts as not returned: the values 1, 0 and NULL give 2.
        const qint64 out =
            m_ctx.Data.select(QStringLiteral("SELECT COUNT(*) FROM LOCATION WHERE COALESCE(RESTITUER, 0) <> 1"))
                .rows[0][0]
                .toInt();
        if (out > 0)
            question += QStringLiteral("\n%1 contrat(s) non restitué(s) restent dans l'exercice ").arg(out) +
                        m_ctx.rt.CurrentYear;
    } catch (const fb::FbError&) {
        // Not counted: the preparation reports a lost connection.
    }
    if (!messages::confirm(this, question)) return;
    const QString program =
        backups::gbakOrSay(m_ctx, this, QStringLiteral("Erreur, Le fichier de sauvegarde \"gbak\" est manquant !"));
    // No program, no preparation: nothing has been created at this point.
    if (program.isEmpty()) return;
    const backups::Result r = backups::prepareYear(m_ctx, program, file, this);
    // Success does not switch the year: the current connection stays in use until the user
    // connects to the new one.
    if (r.ok)
        StatusBar1->showMessage(r.message);
    else
        messages::error(this, r.message);
    // Called by hand because the year's text has not changed and no signal comes. Once the file
    // exists, the red "Créer..." turns into the green "Connecter"; after a failure the button
    // again shows what is on the disk.
    CmbAnneeChange();
}
