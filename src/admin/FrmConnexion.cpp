/*
 * Lets the user say where the year's Firebird database is, try it out, and move the program onto
 * it. The constructor fills the fields from the runtime values and the settings;
 * connectionString() turns those fields into one path, with year() and folder() supplying its
 * parts. Both buttons attach through attachYear(): the test uses a throwaway connection and
 * enables OK when it works, while OK attaches once more, then updates the runtime values, hands
 * over the connection and writes the settings. A refused attach shows its message and leaves the
 * dialog open.
 */
#include "FrmConnexion.h"

#include "core/AppContext.h"
#include "core/DbErrors.h"
#include "core/InstallSettings.h"
#include "core/Startup.h"
#include "platform/fb/ServerProbe.h"
#include "platform/widgets/Accessible.h"
#include "platform/widgets/BusyCursor.h"
#include "platform/widgets/Choosers.h"
#include "platform/widgets/Messages.h"
#include "reference/FormParts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

namespace {

// Firebird's standard port; connectionString() leaves the port out of the address when the
// installation uses this one.
const int FirebirdPort = 3050;

QString cannotConnect(const QString& connection, const QString& why)
{
    return QStringLiteral("Impossible de se connecter à la base de données :\rBase de données : ") + connection +
           (why.isEmpty() ? QString() : QStringLiteral("\n\n") + why);
}

} // namespace

FrmConnexion::FrmConnexion(AppContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("FrmConnexion"));
    setWindowTitle(QStringLiteral("Connexion"));
    accessible::nameWhenShown(this);
    cmbServer = new QComboBox(this);
    cmbServer->setObjectName(QStringLiteral("cmbServer"));
    cmbServer->addItems({QStringLiteral("Local"), QStringLiteral("Distant")});
    edAdrIP = namedEdit(this, QStringLiteral("edAdrIP"), 21);
    edPath = namedEdit(this, QStringLiteral("edPath"), 255);
    btnPath = chooserButton(this, QStringLiteral("btnPath"),
                            QStringLiteral("Sélectionner le chemin de la base de données"), QStyle::SP_DirOpenIcon);
    CmbAnnee = new QComboBox(this);
    CmbAnnee->setObjectName(QStringLiteral("CmbAnnee"));
    CmbAnnee->setEditable(true);
    for (int y = 2010; y <= 2030; ++y)
        CmbAnnee->addItem(QString::number(y));
    CmbAnnee->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,4}")), CmbAnnee));
    btnConnect = new QPushButton(QStringLiteral("Tester"), this);
    btnConnect->setObjectName(QStringLiteral("btnConnect"));
    btnConnect->setToolTip(QStringLiteral("Tester la connection à la base de données indiquée"));
    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    // A successful test in btnConnectClick() enables it. Editing a field afterwards does not
    // disable it again, so btnOkClick() attaches anew with the fields as they then stand.
    btnOk->setEnabled(false);
    btCancel = new QPushButton(QStringLiteral("Annuler"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    auto* status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StatusBar1"));
    status->setSizeGripEnabled(false);

    auto* g = new QGridLayout;
    g->addWidget(new QLabel(QStringLiteral("Poste :"), this), 0, 0);
    g->addWidget(cmbServer, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Adresse IP:"), this), 1, 0);
    g->addWidget(edAdrIP, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Chemin : "), this), 2, 0);
    auto* path = new QHBoxLayout;
    path->addWidget(edPath, 1);
    path->addWidget(btnPath);
    g->addLayout(path, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("Année"), this), 3, 0);
    g->addWidget(CmbAnnee, 3, 1, Qt::AlignLeft);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnConnect);
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btCancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 0);
    layout->addLayout(g);
    layout->addLayout(buttons);
    layout->addStretch(1);
    layout->addWidget(status);
    resize(460, 200);

    // What the settings say, over what the program runs on.
    CmbAnnee->setCurrentText(m_ctx.rt.CurrentYear);
    // Before a login (or for anyone but MANAGER) the window sets where the database is, never
    // which year is open: another year is a change of year, MANAGER's alone.
    if (!m_ctx.rt.isManager()) {
        // Disabling the box is half of the rule: year() also ignores it for anyone but MANAGER as
        // long as a year is open.
        CmbAnnee->setEnabled(false);
        CmbAnnee->setToolTip(QStringLiteral("Seul MANAGER, connecté, change d'exercice."));
    }
    edPath->setText(!m_ctx.rt.DbDir.isEmpty() ? m_ctx.rt.DbDir : m_ctx.rt.DataDir);
    const IniFile& ini = m_ctx.settings();
    // The settings win over the runtime value, and anything but 1 shows as Local, so an odd number
    // cannot leave the box without a choice.
    cmbServer->setCurrentIndex(
        ini.readInt(QStringLiteral("Param"), QStringLiteral("Server"), m_ctx.rt.Server) == 1 ? 1 : 0);
    edAdrIP->setText(ini.readString(QStringLiteral("Param"), QStringLiteral("IP_Adr"), m_ctx.rt.IP_Adr));
    // Called by hand because `activated` fires when the user picks an entry, not on
    // setCurrentIndex(): without this call the address could be edited on a Local workstation
    // until the first pick.
    cmbServerCloseUp();

    connect(cmbServer, &QComboBox::activated, this, &FrmConnexion::cmbServerCloseUp);
    connect(btnPath, &QToolButton::clicked, this, &FrmConnexion::btnPathClick);
    connect(btnConnect, &QPushButton::clicked, this, &FrmConnexion::btnConnectClick);
    connect(btnOk, &QPushButton::clicked, this, &FrmConnexion::btnOkClick);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool FrmConnexion::distant() const
{
    // Index 1 is "Distant" by the order of addItems(). The same index goes to attachAs() and is
    // saved as the server setting, so the order of the entries matters beyond this window.
    return cmbServer->currentIndex() == 1;
}

void FrmConnexion::cmbServerCloseUp()
{
    edAdrIP->setEnabled(distant());
}

void FrmConnexion::btnPathClick()
{
    const QString chosen = choosers::folder(this, QStringLiteral("Choisir le chemin de la BDD"), edPath->text());
    if (!chosen.isEmpty()) edPath->setText(chosen.endsWith(QLatin1Char('/')) ? chosen : chosen + QLatin1Char('/'));
}

bool FrmConnexion::parseAddress(const QString& text, quint32* address, int* port, int defaultPort)
{
    static const QRegularExpression form(
        QStringLiteral("^(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})(?:/(\\d{1,5}))?$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch()) return false;
    quint32 value = 0;
    for (int i = 1; i <= 4; ++i) {
        const int part = m.captured(i).toInt();
        // The pattern allows three digits, up to 999, so 256 and above are turned away here.
        if (part > 255) return false;
        value = (value << 8) | quint32(part);
    }
    const int p = m.captured(5).isEmpty() ? defaultPort : m.captured(5).toInt();
    // Five digits reach 99999, hence the upper bound. `defaultPort` is held to the same range as a
    // typed port.
    if (p < 1 || p > 65535) return false;
    if (address) *address = value;
    if (port) *port = p;
    return true;
}

QString FrmConnexion::folder() const
{
    // The separator is added so that a file name can follow directly: "C:\Data" gives "C:\Data/",
    // while a final slash of either kind is kept.
    const QString typed = edPath->text().trimmed();
    return typed.endsWith(QLatin1Char('/')) || typed.endsWith(QLatin1Char('\\')) ? typed : typed + QLatin1Char('/');
}

QString FrmConnexion::connectionString(const QString& prefix) const
{
    // One spelling for the year files, the one the first start uses; a Local workstation finds
    // a file of the other spelling by itself.
    const QString file = prefix + year() + QStringLiteral(".FDB");
    if (distant()) {
        // The installation's port when the address names none ("adresse/port" names one).
        QString address = edAdrIP->text().trimmed();
        if (!address.contains(QLatin1Char('/')) && m_ctx.rt.DbPort != FirebirdPort)
            address += QLatin1Char('/') + QString::number(m_ctx.rt.DbPort);
        return address + QLatin1Char(':') + folder() + file;
    }
    return findFileIgnoringCase(folder() + file);
}

// With no year open there is nothing to fall back on, so the box is read whoever is logged in.
QString FrmConnexion::year() const
{
    if (m_ctx.rt.isManager() || m_ctx.rt.CurrentYear.isEmpty()) return CmbAnnee->currentText().trimmed();
    return m_ctx.rt.CurrentYear;
}

// Sets `*connection` before the first attempt, so the caller has a path to show when this throws.
// It changes to the older spelling only once that one has attached.
bool FrmConnexion::attachYear(fb::Database& db, QString* connection)
{
    *connection = connectionString();
    try {
        return m_ctx.attachAs(db, cmbServer->currentIndex(), *connection);
    } catch (const fb::FbError&) {
        // A server cannot look for another spelling: a year file made by an older release is
        // tried under its own before the first refusal is told.
        if (!distant()) throw;
        const QString older = connectionString(QStringLiteral("BASE_"));
        try {
            const bool through = m_ctx.attachAs(db, cmbServer->currentIndex(), older);
            *connection = older;
            return through;
        } catch (const fb::FbError&) {
        }
        // The inner handler has ended by now, so this rethrows the first refusal, and
        // `*connection` still names the file it was about.
        throw;
    }
}

// Tells whether the fields lead to a database without switching to it. The address checks concern
// Distant alone; they run from the cheapest to the network probe and stop at the first refusal,
// which also decides the field that gets the focus.
void FrmConnexion::btnConnectClick()
{
    // The account and the port may have been set in the installation file since the start.
    loadInstallSettings(m_ctx.rt);
    edAdrIP->setText(edAdrIP->text().trimmed());
    if (distant()) {
        QString refusal;
        QWidget* culprit = edAdrIP;
        quint32 address = 0;
        int port = 0;
        {
            BusyCursor busy;
            if (edAdrIP->text().isEmpty())
                refusal = QStringLiteral("L'adresse du serveur est manquante !");
            else if (year().isEmpty()) {
                refusal = QStringLiteral("L'annéé est manquante!");
                culprit = CmbAnnee;
            } else if (!parseAddress(edAdrIP->text(), &address, &port, m_ctx.rt.DbPort))
                refusal = QStringLiteral("L'adresse indiquée est incorrecte !");
            // The Firebird port answering stands for the echo a program cannot send here.
            else if (!fb::tcpListens(address, port, 1000))
                refusal = QStringLiteral("Impossible d'atteindre l'adresse indiquée !");
        }
        if (!refusal.isEmpty()) {
            messages::information(this, refusal);
            culprit->setFocus();
            return;
        }
    }
    QString connection;
    m_ctx.rt.DataDir = folder();
    // Carries the refusal out of the block below, so that the busy cursor and the trial connection
    // are gone before the message waits for the user.
    std::optional<fb::FbError> refused;
    {
        BusyCursor busy;
        try {
            fb::Database trial;
            attachYear(trial, &connection);
        } catch (const fb::FbError& e) {
            refused = e;
        }
    }
    if (refused) {
        messages::information(this, cannotConnect(connection, databaseErrorSentence(*refused)),
                              databaseErrorDetails(*refused));
        return;
    }
    messages::information(this, QStringLiteral("Roulix peut se connecter à cette base de données"));
    btnOk->setEnabled(true);
}

// Repeats just the check for an empty address. The form of the address and the port are not tested
// here; they are left to the attach.
void FrmConnexion::btnOkClick()
{
    loadInstallSettings(m_ctx.rt);
    edAdrIP->setText(edAdrIP->text().trimmed());
    if (distant() && edAdrIP->text().isEmpty()) {
        messages::information(this, QStringLiteral("L'adresse du serveur est manquante !"));
        edAdrIP->setFocus();
        return;
    }
    QString connection;
    const int server = cmbServer->currentIndex();
    // The new database is reached first; the current connection stays until it is.
    fb::Database fresh;
    bool throughServer = false;
    try {
        BusyCursor busy;
        throughServer = attachYear(fresh, &connection);
    } catch (const fb::FbError& e) {
        messages::information(this, cannotConnect(connection, databaseErrorSentence(e)), databaseErrorDetails(e));
        return;
    }
    // The database has been reached at this point. The values below describe it before
    // adoptConnection() runs, and a refused attach has returned before any of them was assigned.
    RunTimeValues& rt = m_ctx.rt;
    rt.Server = server;
    rt.IP_Adr = edAdrIP->text();
    rt.DbPath = connection;
    rt.DataDir = rt.DbDir = folder();
    // Read back from the string that attached, so the year is that of the file really opened.
    rt.CurrentYear = yearOfDbPath(connection);
    m_ctx.adoptConnection(fresh, throughServer);
    messages::information(this, QStringLiteral("Vous êtes connecté à la base de données : ") + connection);
    // Written last, so a refused database does not get into the settings. `connection` is the
    // spelling that attached, "BASE_" when the usual one failed.
    IniFile& ini = m_ctx.settings();
    ini.writeInt(QStringLiteral("PARAM"), QStringLiteral("SERVER"), server);
    ini.writeString(QStringLiteral("PARAM"), QStringLiteral("IP_ADR"), rt.IP_Adr);
    ini.writeString(QStringLiteral("PARAM"), QStringLiteral("DbPath"), connection);
    ini.writeString(QStringLiteral("PARAM"), QStringLiteral("DbDir"), rt.DbDir);
    accept();
}
