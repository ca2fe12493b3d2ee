/*
 * Runs the program's main window, from login to exit. The constructor builds menus, tool bar, desk
 * and status bar, then starts the context up; the first show fills the login panel. After an
 * accepted login, menu entries and buttons go through openWindow, which refuses to act while
 * logged out and first restores a lost connection. A window that changed the database sends the
 * user back to the login panel. A one-second timer keeps the clock and looks for a due backup, and
 * closing asks first, then makes the automatic backup on a Local workstation.
 */
#include "FrmAccueil.h"

#include "Artwork.h"
#include "Backups.h"
#include "DatabaseSetup.h"
#include "DbErrors.h"
#include "Guide.h"
#include "Helpers.h"
#include "Journal.h"
#include "Login.h"
#include "Windows.h"
#include "platform/Formats.h"
#include "platform/StopSignals.h"
#include "platform/gbak/Gbak.h"
#include "platform/report/PrintChooser.h"
#include "platform/widgets/Desktop.h"
#include "platform/widgets/GradientBar.h"
#include "platform/widgets/Messages.h"
#include "platform/widgets/Pace.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QSysInfo>
#include <QTime>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace {

const char* const WebAddress = "https://www.roulix.com";

// The area under the tool bar, shaded like the rest of the program.
class Desk : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // The gradient ends at the present height, so it is made again at each paint and both end
        // colours stay at the edges after a resize.
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, QColor(236, 240, 246));
        g.setColorAt(1, QColor(208, 218, 232));
        p.fillRect(rect(), g);
    }
};

QLabel* label(const QString& name, const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

} // namespace

FrmAccueil::FrmAccueil(const QString& appDir, QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("FrmAccueil"));
    resize(1024, 700);
    // The menus come first: buildToolBar, called from buildDesk, puts its shortcuts on the menu
    // actions made here. setLoggedIn, further down, needs all three parts to exist.
    buildMenus();
    buildDesk();
    buildStatusBar();
    // A connection found gone anywhere shows here; the user reconnects or quits, and if the
    // connection cannot be made again, the next action tries once more.
    guide::installHelpKey();
    setConnectionLostHandler([this](QWidget* parent, const fb::FbError& error) { connectionLost(parent, error); });

    // processEvents, later in this constructor, can already deliver a tick, so the status panel
    // that Timer1Timer writes must be there before the timer starts. The backup check stays quiet
    // until someone has logged in.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &FrmAccueil::Timer1Timer);
    Timer1->start();

    {
        BusyCursor cursor;
        m_ctx.rt.AppDir = appDir;
        // AppDir has to be set before this call, and the role and the year are read from the
        // context only after it. A Local workstation shows "Serveur", any other one "Client".
        m_startup = StartUp(m_ctx, this);
        LPoste->setText(m_ctx.rt.isLocal() ? QStringLiteral("Serveur ") : QStringLiteral("Client "));
        LAnnee->setText(m_ctx.rt.CurrentYear);
    }
    setLoggedIn(false);
    // Lets the window system's pending events through, but holds back clicks and keys until the
    // window has been fully constructed.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // The flag is added to the present state, so other state flags are kept.
    setWindowState(windowState() | Qt::WindowMaximized);
}

void FrmAccueil::buildMenus()
{
    auto item = [this](QMenu* menu, const QString& name, const QString& text) {
        QAction* a = menu->addAction(text);
        a->setObjectName(name);
        return a;
    };
    Fichier1 = menuBar()->addMenu(QStringLiteral("&Fichier"));
    Fichier1->setObjectName(QStringLiteral("Fichier1"));
    Fiches1 = Fichier1->addMenu(QStringLiteral("Fiches"));
    Fiches1->setObjectName(QStringLiteral("Fiches1"));
    vehicule1 = item(Fiches1, QStringLiteral("vehicule1"), QStringLiteral("Véhicules"));
    Client1 = item(Fiches1, QStringLiteral("Client1"), QStringLiteral("Clients"));
    Reservations1 = item(Fiches1, QStringLiteral("Reservations1"), QStringLiteral("Réservations"));
    Location1 = item(Fiches1, QStringLiteral("Location1"), QStringLiteral("Locations"));
    Disponibles1 = item(Fiches1, QStringLiteral("Disponibles1"), QStringLiteral("Véhicules disponibles"));
    Wilaya1 = item(Fiches1, QStringLiteral("Wilaya1"), QStringLiteral("Villes"));
    FamilleDepense1 = item(Fiches1, QStringLiteral("FamilleDepense1"), QStringLiteral("Familles de dépense"));
    iers1 = item(Fiches1, QStringLiteral("iers1"), QStringLiteral("Tiers"));
    TableauBord1 = item(Fichier1, QStringLiteral("TableauBord1"), QStringLiteral("Tableau de bord"));
    Messages1 = item(Fichier1, QStringLiteral("Messages1"), QStringLiteral("Messages"));
    Fichier1->addSeparator();
    Quitter1 = item(Fichier1, QStringLiteral("Quitter1"), QStringLiteral("Quitter"));

    Caisse1 = menuBar()->addMenu(QStringLiteral("&Caisse"));
    Caisse1->setObjectName(QStringLiteral("Caisse1"));
    Amendes1 = item(Caisse1, QStringLiteral("Amendes1"), QStringLiteral("Amendes"));
    Cloture1 = item(Caisse1, QStringLiteral("Cloture1"), QStringLiteral("Clôture de caisse"));
    Soldes1 = item(Caisse1, QStringLiteral("Soldes1"), QStringLiteral("Soldes reportés"));

    Outils1 = menuBar()->addMenu(QStringLiteral("&Outils"));
    Outils1->setObjectName(QStringLiteral("Outils1"));
    Paramtres1 = item(Outils1, QStringLiteral("Paramtres1"), QStringLiteral("Paramètres"));
    Identifiezvous1 = item(Outils1, QStringLiteral("Identifiezvous1"), QStringLiteral("Identifiez-vous"));
    Utilisateurs1 = item(Outils1, QStringLiteral("Utilisateurs1"), QStringLiteral("Utilisateurs"));
    Connexion1 = item(Outils1, QStringLiteral("Connexion1"), QStringLiteral("Connexion"));
    Journal1 = item(Outils1, QStringLiteral("Journal1"), QStringLiteral("Journal des modifications"));
    VerifierJournal1 = item(Outils1, QStringLiteral("VerifierJournal1"), QStringLiteral("Vérifier le journal"));
    VerifierDocument1 = item(Outils1, QStringLiteral("VerifierDocument1"), QStringLiteral("Vérifier un document"));
    Outils1->addSeparator();
    Donnees1 = Outils1->addMenu(QStringLiteral("Données"));
    Donnees1->setObjectName(QStringLiteral("Donnes1"));
    Sauvegarder1 = item(Donnees1, QStringLiteral("Sauvegarder1"), QStringLiteral("Sauvegarder"));
    Restaurer1 = item(Donnees1, QStringLiteral("Restaurer1"), QStringLiteral("Restaurer"));
    ChangerLanne1 = item(Outils1, QStringLiteral("ChangerLanne1"), QStringLiteral("Changer L'année"));
    Outils1->addSeparator();
    ConfImprimante1 = item(Outils1, QStringLiteral("ConfImprimante1"), QStringLiteral("Conf. Imprimante"));

    Aide1 = menuBar()->addMenu(QStringLiteral("&Aide ?"));
    Aide1->setObjectName(QStringLiteral("Aide1"));
    GuideUtilisation1 = item(Aide1, QStringLiteral("GuideUtilisation1"), QStringLiteral("Guide d'utilisation"));
    GuideUtilisation1->setShortcut(QKeySequence::HelpContents);
    GuideUtilisation1->setShortcutContext(Qt::ApplicationShortcut);
    // F1 itself is read by the guide's key filter, whichever window has the focus.
    GuideUtilisation1->setShortcutVisibleInContextMenu(true);
    connect(GuideUtilisation1, &QAction::triggered, this, [this] { guide::open(this); });
    Apropos2 = item(Aide1, QStringLiteral("Apropos2"), QStringLiteral("Apropos ?"));
    RequteSQL1 = item(Aide1, QStringLiteral("RequteSQL1"), QStringLiteral("Requête SQL"));

    // The button is passed by the address of its member, because the tool bar does not exist yet
    // when the menus are built. The lambda reads the member when the entry is chosen; a plain
    // pointer copied here would not be the button made later. Entries given no button open their
    // window without disabling one.
    auto opens = [this](QAction* a, const char* window, QToolButton** button = nullptr) {
        connect(a, &QAction::triggered, this,
                [this, window, button] { openWindow(QString::fromLatin1(window), button ? *button : nullptr); });
    };
    opens(vehicule1, "FrmVehicule");
    opens(Client1, "FrmClient", &BtnClient);
    opens(Reservations1, "FrmReservation");
    opens(Location1, "FrmLocation");
    opens(Amendes1, "FrmAmende");
    opens(Cloture1, "FrmCloture");
    opens(Soldes1, "FrmSoldesReportes");
    opens(Disponibles1, "FrmDisponibles", &BtnDisponible);
    opens(TableauBord1, "FrmTableauBord", &BtnTableauBord);
    opens(Messages1, "FrmMessages");
    opens(Wilaya1, "FrmWilaya");
    opens(FamilleDepense1, "FrmFamilleDepense");
    opens(iers1, "FrmTiers");
    opens(Paramtres1, "FrmParametre");
    opens(Utilisateurs1, "FrmUtilisateur");
    opens(Connexion1, "FrmConnexion");
    opens(Journal1, "FrmJournal");
    opens(VerifierJournal1, "VerifierJournal");
    opens(VerifierDocument1, "FrmVerifierDocument");
    // This name, like VerifierJournal, goes through openWindow as the window names do, so the
    // login test and the restoring of a lost connection apply to it too.
    opens(Sauvegarder1, "Sauvegarder");
    opens(Restaurer1, "FrmRestaurer");
    opens(Apropos2, "FrmApropos");
    opens(RequteSQL1, "frmSql");
    // The entry takes the same way out as the window's own close button: closeEvent asks its
    // question and runs the automatic backup.
    connect(Quitter1, &QAction::triggered, this, &QWidget::close);
    // These entries have handlers of their own: ChangerLanne1 tests the workstation's role before
    // it reaches openWindow, and the other two open no named window.
    connect(Identifiezvous1, &QAction::triggered, this, &FrmAccueil::Identifiezvous1Click);
    connect(ChangerLanne1, &QAction::triggered, this, &FrmAccueil::ChangerLanne1Click);
    connect(ConfImprimante1, &QAction::triggered, this, &FrmAccueil::ConfImprimante1Click);
}

void FrmAccueil::buildToolBar()
{
    // Made without a parent: buildDesk adds it to the layout of the central widget, which then
    // owns it.
    Panelbare = new QWidget;
    Panelbare->setObjectName(QStringLiteral("Panelbare"));
    Panelbare->setFixedHeight(65);
    Panelbare->setAutoFillBackground(true);
    QPalette pal = Panelbare->palette();
    pal.setColor(QPalette::Window, QColor(246, 246, 248));
    Panelbare->setPalette(pal);
    auto* row = new QHBoxLayout(Panelbare);
    row->setContentsMargins(4, 3, 4, 3);
    row->setSpacing(2);
    auto button = [&](const QString& name, const QString& caption, const QString& hint, artwork::Tool picture) {
        auto* b = new QToolButton(Panelbare);
        b->setObjectName(name);
        b->setText(caption);
        b->setToolTip(hint);
        b->setIcon(QIcon(artwork::toolPicture(picture, 64)));
        b->setIconSize(QSize(32, 32));
        // An empty caption gives a button with its picture alone, as for btnClose.
        b->setToolButtonStyle(caption.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        b->setFixedSize(75, 59);
        QFont small = b->font();
        small.setPointSizeF(small.pointSizeF() * 0.85); // "Réservations" fits the 75 pixels
        b->setFont(small);
        return b;
    };
    using artwork::Tool;
    BtnVehicule =
        button(QStringLiteral("BtnVehicule"), QStringLiteral("Véhicules"), QStringLiteral("Véhicules"), Tool::Vehicles);
    BtnClient =
        button(QStringLiteral("BtnClient"), QStringLiteral("Clients"), QStringLiteral("Clients"), Tool::Customers);
    BtnProforma = button(QStringLiteral("BtnProforma"), QStringLiteral("Proformas"), QStringLiteral("Proformas"),
                         Tool::Proformas);
    BtnReservation = button(QStringLiteral("BtnReservation"), QStringLiteral("Réservations"),
                            QStringLiteral("Réservations"), Tool::Reservations);
    BtnContrat =
        button(QStringLiteral("BtnContrat"), QStringLiteral("Contrats"), QStringLiteral("Locations"), Tool::Contracts);
    BtnDepense =
        button(QStringLiteral("BtnDepense"), QStringLiteral("Dépenses"), QStringLiteral("Dépenses"), Tool::Expenses);
    BtnBilan = button(QStringLiteral("BtnBilan"), QStringLiteral("Bilan"), QStringLiteral("Bilan"), Tool::Balance);
    BtnDisponible = button(QStringLiteral("BtnDisponible"), QStringLiteral("Disponibles"),
                           QStringLiteral("Véhicules disponibles"), Tool::Vehicles);
    BtnTableauBord = button(QStringLiteral("BtnTableauBord"), QStringLiteral("Tableau"),
                            QStringLiteral("Tableau de bord"), Tool::Dashboard);
    btnClose = button(QStringLiteral("btnClose"), QString(), QStringLiteral("Quitter ?"), Tool::Quit);
    btnClose->setIconSize(QSize(40, 40));
    // The button has no text, so a screen reader needs this name to announce it.
    btnClose->setAccessibleName(QStringLiteral("Quitter"));
    // This order is the one seen on the bar. The list of keys further down follows it, so a button
    // moved here must be moved there too.
    for (QToolButton* b : {BtnVehicule, BtnClient, BtnProforma, BtnReservation, BtnContrat, BtnDepense, BtnBilan,
                           BtnDisponible, BtnTableauBord})
        row->addWidget(b);
    row->addStretch(1);
    row->addWidget(btnClose);

    const std::pair<QToolButton*, const char*> windowsOf[] = {
        {BtnVehicule, "FrmVehicule"},
        {BtnClient, "FrmClient"},
        {BtnProforma, "FrmProforma"},
        {BtnReservation, "FrmReservation"},
        {BtnContrat, "FrmLocation"},
        {BtnDepense, "FrmDepense"},
        {BtnBilan, "FrmCaisse"},
        {BtnDisponible, "FrmDisponibles"},
        {BtnTableauBord, "FrmTableauBord"},
    };
    // The two names are copied into new captures because C++17 does not let a lambda capture a
    // structured binding directly. The copies are pointers to a widget and to a string literal, so
    // they outlive the local array.
    for (const auto& [b, window] : windowsOf)
        connect(b, &QToolButton::clicked, this,
                [this, b = b, window = window] { openWindow(QString::fromLatin1(window), b); });
    connect(btnClose, &QToolButton::clicked, this, &QWidget::close);

    // A key for each tool-bar window, F2 to F10 in the bar's order (F1 is the guide), shown in
    // the button's hint and, where the window has one, in its menu entry.
    const std::pair<QToolButton*, QAction*> keyed[] = {
        {BtnVehicule, vehicule1},       {BtnClient, Client1},  {BtnProforma, nullptr}, {BtnReservation, Reservations1},
        {BtnContrat, Location1},        {BtnDepense, nullptr}, {BtnBilan, nullptr},    {BtnDisponible, Disponibles1},
        {BtnTableauBord, TableauBord1},
    };
    // The keys follow the array: BtnVehicule gets F2, BtnClient F3, BtnProforma F4, and so on to
    // BtnTableauBord with F10. An entry put in the middle moves the keys of all those after it,
    // and a tenth entry would take F11.
    int key = Qt::Key_F2;
    for (const auto& [b, entry] : keyed) {
        const QKeySequence sequence(key++);
        b->setToolTip(b->toolTip() + QStringLiteral(" (") + sequence.toString(QKeySequence::NativeText) +
                      QLatin1Char(')'));
        if (entry) {
            // Only one owner may hold a key. With a QShortcut beside the menu entry for the same
            // sequence, Qt would find it ambiguous and run neither.
            entry->setShortcut(sequence); // its menu entry opens the same window
        } else {
            // The key presses the button instead of calling openWindow itself. A disabled button
            // ignores click(), so the key does nothing while the window opened from that button is
            // still up, and before login openWindow refuses.
            auto* shortcut = new QShortcut(sequence, this);
            connect(shortcut, &QShortcut::activated, b, &QToolButton::click);
        }
    }
}

void FrmAccueil::buildDesk()
{
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("central"));
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    buildToolBar();
    column->addWidget(Panelbare);
    auto* sep = new QFrame(central);
    sep->setFrameShape(QFrame::HLine);
    sep->setFrameShadow(QFrame::Sunken);
    column->addWidget(sep);

    auto* desk = new Desk(central);
    desk->setObjectName(QStringLiteral("Desk"));
    column->addWidget(desk, 1);
    setCentralWidget(central);

    Label4 = label(QStringLiteral("Label4"), QStringLiteral("Poste :"), desk);
    // The role and the year are not known yet; the constructor fills both labels once StartUp has
    // run. BitBtn3Click writes the year again at login, and connectionChanged the role.
    LPoste = label(QStringLiteral("LPoste"), QString(), desk);
    LAnnee = label(QStringLiteral("LAnnee"), QString(), desk);
    QFont strong = Label4->font();
    strong.setBold(true);
    strong.setPointSize(strong.pointSize() + 2);
    Label4->setFont(strong);
    LPoste->setFont(strong);
    LPoste->setStyleSheet(QStringLiteral("color: #a01010;"));
    QFont year = strong;
    year.setPointSize(strong.pointSize() + 10);
    LAnnee->setFont(year);
    LAnnee->setStyleSheet(QStringLiteral("color: #1d3f73;"));
    Image1 = label(QStringLiteral("Image1"), QString(), desk);

    MonthCalendar1 = new QCalendarWidget(desk);
    MonthCalendar1->setObjectName(QStringLiteral("MonthCalendar1"));
    MonthCalendar1->setLocale(QLocale(QLocale::French, QLocale::France));
    // The French locale begins its week on Monday, so the Sunday is set after the locale.
    MonthCalendar1->setFirstDayOfWeek(Qt::Sunday);
    MonthCalendar1->setGridVisible(true);
    MonthCalendar1->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    MonthCalendar1->setFixedSize(300, 200);

    // Login panel: a white card with a coloured band above and below.
    pnlPword = new QFrame(desk);
    pnlPword->setObjectName(QStringLiteral("pnlPword"));
    pnlPword->setFixedSize(369, 156);
    pnlPword->setFrameShape(QFrame::StyledPanel);
    // The two bands are coloured by object name from the panel's style sheet; renaming pnlTop or
    // pnlBottom would leave them without their gradient.
    pnlPword->setStyleSheet(QStringLiteral("#pnlPword { background: white; border: 1px solid #8a9bb5; }"
                                           "#pnlTop, #pnlBottom { background: qlineargradient(x1:0, y1:0, x2:1, y2:0,"
                                           " stop:0 #a01010, stop:1 #1d3f73); }"));
    auto* top = new QLabel(QStringLiteral("  Identification"), pnlPword);
    top->setObjectName(QStringLiteral("pnlTop"));
    top->setAttribute(Qt::WA_StyledBackground);
    top->setFixedHeight(26);
    QFont title = top->font();
    title.setBold(true);
    top->setFont(title);
    top->setStyleSheet(QStringLiteral("color: white;"));
    auto* bottom = new QWidget(pnlPword);
    bottom->setObjectName(QStringLiteral("pnlBottom"));
    bottom->setAttribute(Qt::WA_StyledBackground);
    bottom->setFixedHeight(8);
    Label1 = label(QStringLiteral("Label1"), QStringLiteral("Utilisateur"), pnlPword);
    Label2 = label(QStringLiteral("Label2"), QStringLiteral("Mot de Passe"), pnlPword);
    CmbUtilisateur = new QComboBox(pnlPword);
    CmbUtilisateur->setObjectName(QStringLiteral("CmbUtilisateur"));
    CmbUtilisateur->setEditable(true);
    // A name may be typed that is not in the list, and BitBtn3Click takes the text as it stands.
    // NoInsert keeps Enter from adding what was typed to the list, where the next user would see
    // it.
    CmbUtilisateur->setInsertPolicy(QComboBox::NoInsert);
    EdMotPass = new QLineEdit(pnlPword);
    EdMotPass->setObjectName(QStringLiteral("EdMotPass"));
    EdMotPass->setMaxLength(25);
    EdMotPass->setEchoMode(QLineEdit::Password);
    Label1->setBuddy(CmbUtilisateur); // a screen reader names the fields after their labels
    Label2->setBuddy(EdMotPass);
    BitBtn3 = new QPushButton(QStringLiteral("OK"), pnlPword);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    BitBtn3->setDefault(true);
    BitBtn3->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    BitBtn5 = new QPushButton(QStringLiteral("Fermer"), pnlPword);
    BitBtn5->setObjectName(QStringLiteral("BitBtn5"));
    BitBtn5->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    auto* form = new QGridLayout;
    form->setContentsMargins(18, 6, 18, 6);
    form->setHorizontalSpacing(10);
    form->addWidget(Label1, 0, 0);
    form->addWidget(CmbUtilisateur, 0, 1);
    form->addWidget(Label2, 1, 0);
    form->addWidget(EdMotPass, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn3);
    buttons->addWidget(BitBtn5);
    form->addLayout(buttons, 2, 0, 1, 2);
    form->setRowStretch(3, 1);
    auto* card = new QVBoxLayout(pnlPword);
    card->setContentsMargins(1, 1, 1, 1);
    card->setSpacing(0);
    card->addWidget(top);
    card->addSpacing(10);
    card->addLayout(form, 1);
    card->addWidget(bottom);
    connect(BitBtn3, &QPushButton::clicked, this, &FrmAccueil::BitBtn3Click);
    // A default button answers Enter only inside a QDialog. In this main window both fields have
    // to be tied to the handler themselves.
    connect(EdMotPass, &QLineEdit::returnPressed, this, &FrmAccueil::BitBtn3Click);
    connect(CmbUtilisateur->lineEdit(), &QLineEdit::returnPressed, this, &FrmAccueil::BitBtn3Click);

    Gradient1 = new GradientBar(QColor(190, 20, 20), desk);
    Gradient1->setObjectName(QStringLiteral("Gradient1"));
    Gradient1->setFixedWidth(320);
    Label10 = label(QStringLiteral("Label10"), QStringLiteral("Gestion location de voiture"), desk);
    QFont italic = Label10->font();
    italic.setItalic(true);
    italic.setBold(true);
    italic.setPointSize(italic.pointSize() + 4);
    Label10->setFont(italic);
    Label10->setStyleSheet(QStringLiteral("color: #1d3f73;"));
    Label13 = label(QStringLiteral("Label13"), QStringLiteral("Site web :"), desk);
    // The first eight characters, the scheme with its colon and slashes, are cut from what is
    // shown. The constant must keep a prefix of that length, as Label6Click opens it whole.
    Label6 = label(QStringLiteral("Label6"), QString::fromLatin1(WebAddress).mid(8), desk);
    Label6->setStyleSheet(QStringLiteral("color: #1a4fb0; text-decoration: underline;"));
    // QLabel has no signal for a click, so eventFilter watches the mouse entering, leaving and
    // being released on it.
    Label6->installEventFilter(this);

    // Three rows by three columns: role and year at the top left, calendar at the top right, site
    // address at the bottom right. The middle column takes the spare width and is left empty for
    // setDayBoard, which is why the grid is kept in a member.
    auto* grid = new QGridLayout(desk);
    m_deskGrid = grid;
    grid->setContentsMargins(16, 12, 16, 12);
    auto* poste = new QHBoxLayout;
    poste->addWidget(Label4);
    poste->addWidget(LPoste);
    poste->addStretch(1);
    auto* topLeft = new QVBoxLayout;
    topLeft->addLayout(poste);
    topLeft->addWidget(LAnnee);
    topLeft->addWidget(Image1);
    topLeft->addStretch(1);
    grid->addLayout(topLeft, 0, 0, Qt::AlignTop | Qt::AlignLeft);
    grid->addWidget(MonthCalendar1, 0, 2, Qt::AlignTop | Qt::AlignRight);
    // The login panel spans the middle row and crosses the column given to the day board. They
    // share those cells because setLoggedIn shows one and hides the other.
    grid->addWidget(pnlPword, 1, 0, 1, 3, Qt::AlignCenter);
    auto* bottomRight = new QVBoxLayout;
    bottomRight->addWidget(Gradient1, 0, Qt::AlignRight);
    bottomRight->addWidget(Label10, 0, Qt::AlignRight);
    auto* web = new QHBoxLayout;
    web->addStretch(1);
    web->addWidget(Label13);
    web->addWidget(Label6);
    bottomRight->addLayout(web);
    grid->addLayout(bottomRight, 2, 2, Qt::AlignBottom | Qt::AlignRight);
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(1, 1);
}

void FrmAccueil::buildStatusBar()
{
    StBr = statusBar();
    StBr->setObjectName(QStringLiteral("StBr"));
    StBr->setSizeGripEnabled(false);
    // The connection panel takes its longest state whole ("Connexion perdue").
    const int state = fontMetrics().horizontalAdvance(QStringLiteral("Connexion perdue")) + 12;
    // The fourth width is the larger of 80 and the measured text with its margin: a text of 90
    // pixels gives 102, one of 60 gives 72 and the panel stays at 80. The count of seven is
    // repeated in the loop and in panelText.
    const int widths[7] = {50, 35, 130, std::max(80, state), 100, 100, 300};
    for (int i = 0; i < 7; ++i) {
        auto* l = new QLabel(StBr);
        l->setObjectName(QStringLiteral("StBrPanel%1").arg(i));
        l->setFrameShape(QFrame::StyledPanel);
        l->setFrameShadow(QFrame::Sunken);
        l->setMinimumWidth(widths[i]);
        // The first six panels keep their width; the last one, which shows the database path,
        // takes what is left of the bar.
        if (i < 6) l->setFixedWidth(widths[i]);
        StBr->addWidget(l, i == 6 ? 1 : 0);
        m_panels[size_t(i)] = l;
    }
    // First texts, before anyone has logged in. A login rewrites panels 1 to 4 and 6, the timer
    // writes panel 5 each second, and panel 3 also follows the loss and return of the connection.
    m_panels[0]->setText(QStringLiteral("Agent :"));
    m_panels[1]->setText(QStringLiteral("1"));
    m_panels[2]->setText(QStringLiteral("Ident"));
    m_panels[3]->setText(QStringLiteral("Déconnecté"));
    m_panels[4]->setText(QStringLiteral("Date"));
    m_panels[5]->setText(QStringLiteral("Heure"));
}

QString FrmAccueil::panelText(int panel) const
{
    // The range is tested before the cast, since a negative number would become a huge index. A
    // panel outside 0 to 6 gives an empty text.
    return panel >= 0 && panel < 7 ? m_panels[size_t(panel)]->text() : QString();
}

// Switches what is seen between the login panel and the working desk, and starts or ends the
// background work with it. The user in the context and the texts of the status bar are left to the
// callers. m_shown is false only during the constructor's call, so a later change of user leaves
// the role in view.
void FrmAccueil::setLoggedIn(bool in)
{
    m_loggedIn = in;
    Panelbare->setVisible(in);
    pnlPword->setVisible(!in);
    Fichier1->menuAction()->setVisible(in);
    Caisse1->menuAction()->setVisible(in);
    Outils1->menuAction()->setVisible(in);
    MonthCalendar1->setVisible(in);
    Gradient1->setVisible(in);
    if (in) {
        Label4->setVisible(true);
        LPoste->setVisible(true);
        StBr->setVisible(true);
    } else if (!m_shown) {
        // Before the first login the workstation's role is not shown yet.
        Label4->setVisible(false);
        LPoste->setVisible(false);
    }
    if (!in) Image1->setVisible(false);
    // There is no board until setDayBoard has been called, and the constructor's own call comes
    // before that.
    if (m_dayBoard) m_dayBoard->setVisible(in);
    // The background work lives only as long as a login. The test for an empty set keeps a second
    // call with true from starting it twice.
    if (!in)
        m_background.clear();
    else if (m_background.empty())
        m_background = windows::startBackground(m_ctx);
}

// Puts the board in the middle column, over all three rows. The desk becomes its parent and so its
// owner. The board must not be null. Changing a widget's parent hides it, so its visibility is set
// last, according to the login.
void FrmAccueil::setDayBoard(QWidget* board)
{
    m_dayBoard = board;
    board->setParent(m_deskGrid->parentWidget());
    m_deskGrid->addWidget(board, 0, 1, 3, 1);
    m_deskGrid->setColumnStretch(1, 1);
    board->setVisible(m_loggedIn);
}

void FrmAccueil::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. With m_shown they are kept out, so FormShow runs once, at the program's own first
    // show.
    if (!m_shown && !event->spontaneous()) {
        m_shown = true;
        FormShow();
    }
}

void FrmAccueil::FormShow()
{
    setWindowTitle(AppCaption());
    fillUserList();
    Fichier1->menuAction()->setVisible(false);
    Outils1->menuAction()->setVisible(false);
    Caisse1->menuAction()->setVisible(false);
    try {
        m_ctx.refreshHome();
    } catch (const fb::FbError& e) {
        showDatabaseError(this, e);
    }
    // Items added to an empty combo box make the first one current, so usually only the password
    // is left to type.
    EdMotPass->setFocus();
}

void FrmAccueil::fillUserList()
{
    // Emptied outside the try: when the users cannot be read the list stays empty instead of
    // showing names from the database used before. A name can still be typed.
    CmbUtilisateur->clear();
    try {
        CmbUtilisateur->addItems(activeUsers(m_ctx));
    } catch (const fb::FbError&) {
        // No connection: the company profile query reports it.
    }
}

void FrmAccueil::BitBtn3Click()
{
    // The button and Enter in either field all lead here, so a repeated one after an accepted
    // login is dropped.
    if (m_loggedIn) return;
    const QString name = CmbUtilisateur->currentText();
    // A blank name is ignored without a message and is not counted as a failure. Only this test
    // trims it; the name goes on to the checks as typed.
    if (name.trimmed().isEmpty()) return;
    // Each wrong password makes the next try of that account wait longer (1 s, 2 s, 4 s ... 30 s),
    // kept in the database: passwords cannot be tried by the thousand, nor by restarting. Names
    // that are no account (the master password is tried with them) share this run's count.
    LoginPace pace;
    LoginResult login;
    try {
        BusyCursor cursor;
        pace = loginPace(m_ctx, name);
        if (!pace.account) {
            pace.failures = m_failedLogins;
            // The wait is rounded up to whole seconds. With a delay of 4 s and 1500 ms gone, (4000
            // - 1500 + 999) / 1000 gives 3; at 3999 ms it still gives 1, and at 4000 ms it gives 0
            // and the try goes ahead. Long after the delay the sum is negative and becomes 0.
            if (m_failedLogins > 0 && m_lastFailedLogin.isValid())
                pace.secondsLeft = std::max<qint64>(
                    0, (qint64(loginDelaySeconds(m_failedLogins)) * 1000 - m_lastFailedLogin.elapsed() + 999) / 1000);
        }
        // This test stands before checkLogin, so a try made too early is not counted as a failure
        // and does not lengthen the wait.
        if (pace.secondsLeft > 0) {
            messages::information(this,
                                  QStringLiteral("Trop de mots de passe incorrects : réessayez dans %1 seconde(s).")
                                      .arg(pace.secondsLeft));
            EdMotPass->clear();
            return;
        }
        login = checkLogin(m_ctx, name, EdMotPass->text(), this, pace.account ? &pace.user : nullptr);
        if (!login.accepted) {
            if (pace.account) {
                pace.failures = noteLoginFailure(m_ctx, name);
            } else {
                // The clock starts again at each refusal, so the next wait is measured from the
                // latest one. Both the count and the clock belong to this window and are shared by
                // all names that are no account.
                pace.failures = ++m_failedLogins;
                m_lastFailedLogin.start();
            }
        } else if (pace.account && pace.failures > 0) {
            clearLoginFailures(m_ctx, name); // over a slow link, a statement less for most logins
        }
    } catch (const fb::FbError& e) {
        // Any database error in the steps above ends the try with the login panel still up. That
        // includes clearLoginFailures: even an accepted password does not log in when the count
        // could not be reset.
        showDatabaseError(this, e);
        return;
    }
    if (!login.accepted) {
        desktop::beep();
        // The name typed is told only when it is an account's (a password typed in the name box
        // must not reach the log).
        if (pace.account)
            qWarning("Connexion refusée pour l'utilisateur « %s » (%d échec(s) de suite)",
                     qUtf8Printable(login.identifiant), pace.failures);
        else
            qWarning("Connexion refusée pour un nom qui n'est pas un utilisateur (%d échec(s) de suite)",
                     pace.failures);
        messages::information(this, QStringLiteral("Mot de passe incorrect ! "));
        EdMotPass->clear();
        // A try of this account before its wait has passed is refused unchecked (above), whatever
        // the pace setting: a security wait, not a show. Other accounts are not held up.
        EdMotPass->setFocus();
        return;
    }
    // Only a login under a name that is no account resets the shared count. An account's login
    // leaves it alone, so logging in normally does not shorten the wait for other names.
    if (!pace.account) m_failedLogins = 0;

    setLoggedIn(true);
    m_ctx.rt.CurrentUserId = login.userId;
    m_ctx.rt.CurrentUser = login.identifiant; // the journal was told by the account's read
    m_panels[1]->setText(QString::number(login.userId));
    m_panels[2]->setText(login.identifiant);
    m_panels[3]->setText(QStringLiteral("Connecté"));
    m_panels[4]->setText(formats::date(QDate::currentDate()));
    m_panels[6]->setText(m_ctx.rt.DbPath);
    LAnnee->setText(m_ctx.rt.CurrentYear);
    const bool admin = hasAdminRights(login.identifiant);
    // The SQL console runs any statement on the whole database (USERS included): administrator only.
    // Restoring a backup and changing the year replace what every workstation works on: the same.
    for (QAction* a : {Paramtres1, Utilisateurs1, Connexion1, RequteSQL1, Restaurer1, ChangerLanne1})
        a->setEnabled(admin);

    // The dates are compared as formatted days, so clocks that differ by a few minutes matter only
    // around midnight. The check merely informs: a date that cannot be read is passed over and the
    // login stands.
    try {
        // The server's date came with the account's row (one round trip less).
        const QString serverDate = pace.serverDate.isValid() ? formats::date(pace.serverDate) : m_ctx.ServerDate();
        if (serverDate != formats::date(QDate::currentDate()))
            messages::information(
                this, QStringLiteral("Information,La date de ce poste est différente de celle de serveur !"));
    } catch (const fb::FbError&) {
    }
    // The field outlives the hidden panel; emptied here, it does not offer the password to whoever
    // sees the login panel next.
    EdMotPass->clear();
    MonthCalendar1->setVisible(true);
    Gradient1->setVisible(true);
    MonthCalendar1->setSelectedDate(QDate::currentDate());
    desktop::tone(1800, 80);
    // Sent before the question about the missing password, which waits for an answer and would
    // hold it back. That question is skipped when the login brought no account row, as there is
    // then no PW to look at.
    emit deskShown();
    // An administrator account anybody can open: its owner is asked to close it.
    if (admin && !login.user.isEmpty() && login.user.value(0, QStringLiteral("PW")).toString().isEmpty() &&
        messages::confirm(this, QStringLiteral("Le compte MANAGER n'a pas de mot de passe : n'importe qui peut "
                                               "administrer ROULIX.\nEn choisir un maintenant ?")))
        openWindow(QStringLiteral("FrmUtilisateur"));
}

// Returns to the login panel, both from the menu and as the last step of connectionChanged. The
// users are read again, because the list may have changed or belong to another database.
// setLoggedIn(false) also ends the background work of the user who leaves.
void FrmAccueil::Identifiezvous1Click()
{
    CmbUtilisateur->clear();
    m_panels[1]->setText(QStringLiteral("Num"));
    m_panels[2]->setText(QStringLiteral("Ident"));
    m_panels[3]->setText(QStringLiteral("Déconnecté"));
    MonthCalendar1->setVisible(false);
    fillUserList();
    setLoggedIn(false);
    EdMotPass->setFocus();
}

void FrmAccueil::Timer1Timer()
{
    m_panels[5]->setText(formats::time(QTime::currentTime()));
    // The clock moves at each tick, the backup is looked at on ticks 60, 120, 180 and so on, about
    // once a minute. Ticks are counted while logged out too, and runScheduledBackup turns those
    // away.
    if (++m_ticks % 60 == 0) runScheduledBackup(QDateTime::currentDateTime());
}

void FrmAccueil::runScheduledBackup(const QDateTime& now)
{
    // Never in the middle of someone's work: another window open, a message waiting, or the
    // login panel (no one is there to be told).
    if (!m_loggedIn || QApplication::activeModalWidget() || !m_schedule.due(m_ctx, now)) return;
    // The same moment is given to due and to tick, so both judge by one time even if the clock
    // passes a limit in between. The result is not needed here, as the schedule tells its own
    // failures. gbak is looked for only once a try is due.
    m_schedule.tick(m_ctx, gbak::locate(m_ctx.rt.AppDir), now, this);
}

void FrmAccueil::closeWithoutAsking()
{
    // closeEvent reads this flag for the question and for the automatic backup, so both are left
    // out.
    m_askOnClose = false;
    close();
}

// The order matters: the question comes first, so a refusal costs no backup; then the backup; and
// the background work is ended only when the window really closes. An ignored event therefore
// leaves the login and the background work as they were.
void FrmAccueil::closeEvent(QCloseEvent* event)
{
    if (m_askOnClose && !messages::confirm(this, QStringLiteral("Voulez-vous quitter ROULIX ?"))) {
        event->ignore();
        return;
    }
    // The automatic backup of a Local workstation runs before the end; when it cannot be made
    // the user may stay.
    if (m_askOnClose && m_ctx.rt.isLocal() && !backups::automaticBackup(m_ctx, this)) {
        event->ignore();
        return;
    }
    m_background.clear(); // a send under way is given up before the engine ends
    event->accept();
}

bool FrmAccueil::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Label6) {
        // The cursor is set on the main window and the label inherits it, so leaving the label has
        // to take it off again. The base class still gets each event, so the label goes on
        // handling its own.
        if (event->type() == QEvent::Enter) setCursor(Qt::PointingHandCursor);
        if (event->type() == QEvent::Leave) unsetCursor();
        if (event->type() == QEvent::MouseButtonRelease) Label6Click();
    }
    return QMainWindow::eventFilter(watched, event);
}

void FrmAccueil::keyPressEvent(QKeyEvent* event)
{
    // Escape is the login panel's "Fermer", which does nothing.
    if (event->key() == Qt::Key_Escape && pnlPword->isVisible()) return;
    QMainWindow::keyPressEvent(event);
}

void FrmAccueil::Label6Click()
{
    if (IsInternetConnected())
        desktop::openUrl(QUrl(QString::fromLatin1(WebAddress)));
    else
        messages::information(this, QStringLiteral("Vérifier votre connexion internet !"));
}

void FrmAccueil::ChangerLanne1Click()
{
    // connectionChanged hides this entry on a workstation that is not Local, but only once a
    // window has changed the connection. Until then this test is what turns the action away,
    // without a message.
    if (!m_ctx.rt.isLocal()) return; // the year is chosen on the workstation that holds the databases
    openWindow(QStringLiteral("FrmChangeYear"));
}

void FrmAccueil::ConfImprimante1Click()
{
    QPrinter printer;
    // The kept choice is loaded first, so the dialog opens on it. The settings are written only
    // when the dialog is accepted; cancelling leaves them as they were.
    report::applyPrinterSetup(printer, m_ctx.settings());
    if (report::choosePrinterSetup(printer, this)) report::keepPrinterSetup(printer, m_ctx.settings());
}

FrmAccueil::~FrmAccueil()
{
    // The handler holds a pointer to this window. Once it is emptied, showDatabaseError falls back
    // to its plain error box instead of calling into a destroyed window.
    setConnectionLostHandler({});
}

void FrmAccueil::connectionLost(QWidget* parent, const fb::FbError& error)
{
    if (error.text() == fb::Database::notConnectedText()) {
        // The same error has two meanings here. If no loss was noted, the connection is simply not
        // open and an ordinary box says so. If one was noted, the user has been told before and
        // the connection is tried again straight away.
        if (!m_connectionLost) {
            messages::error(parent, databaseErrorSentence(error), databaseErrorDetails(error));
            return;
        }
        // Known gone already (a window stayed open since): this action attaches again.
        if (reattachIfLost(parent))
            messages::information(parent, QStringLiteral("La connexion à la base de données est rétablie : "
                                                         "recommencez l'opération."));
        return;
    }
    // Set before the user is asked, because reattachIfLost returns at once, without attaching,
    // while this flag is false.
    m_connectionLost = true;
    m_panels[3]->setText(QStringLiteral("Connexion perdue"));
    const QString sentence = databaseErrorSentence(error);
    const QString text = sentence + QStringLiteral("\n\nCe qui n'était pas encore enregistré ne l'a pas été. "
                                                   "Reconnectez-vous pour continuer, ou quittez ROULIX.");
    // For the layer's own errors the sentence is the error's text itself, and showing it again as
    // details would only repeat it.
    const QString details = error.text() == sentence ? QString() : error.text();
    if (messages::ask(parent, text, details, QStringLiteral("&Quitter"), QStringLiteral("&Reconnecter")))
        StopSignals::endNow(&m_ctx.Data); // nothing is pending: the connection is gone
    // Only the connection is made again, not the action that failed: the user has to repeat it. If
    // attaching fails the flag stays set, and the next call to openWindow tries again.
    reattachIfLost(parent);
}

// Gives true when there is a connection to work with: at once when none was lost, otherwise after
// one attempt, or a second one if the user asks for it. False means still lost, and openWindow
// then opens nothing.
bool FrmAccueil::reattachIfLost(QWidget* parent)
{
    if (!m_connectionLost) return true;
    // Nothing was pending on a lost connection (what was is gone with it, and was said so):
    // the next action simply attaches again.
    auto attach = [this]() -> std::optional<fb::FbError> {
        try {
            // The busy cursor lasts only as long as the attempt, so the normal one is back before
            // the question is shown.
            BusyCursor cursor;
            m_ctx.connectData(m_ctx.rt.DbPath);
        } catch (const fb::FbError& e) {
            return e;
        }
        return std::nullopt;
    };
    std::optional<fb::FbError> failed = attach();
    if (failed) {
        // "Réessayer" (the default) tries once more; when that fails too, the lost state stays
        // and the next action tries again.
        const QString sentence = databaseErrorSentence(*failed);
        if (messages::ask(parent,
                          QStringLiteral("La connexion à la base de données n'a pas pu être rétablie.\n\n") + sentence,
                          failed->text() == sentence ? QString() : failed->text(), QStringLiteral("&Quitter"),
                          QStringLiteral("&Réessayer")))
            StopSignals::endNow(&m_ctx.Data);
        // The second failure brings no further box, since the user has just read the reason. The
        // flag and the status panel keep the lost state.
        failed = attach();
        if (failed) return false;
    }
    // Cleared only here, after a successful attach, together with the text of the panel, so that
    // the two do not disagree.
    m_connectionLost = false;
    m_panels[3]->setText(QStringLiteral("Connecté"));
    return true;
}

// The common way in for menu entries, buttons and keys. Nothing opens while logged out, which also
// stops shortcuts pressed at the login panel, nor while a lost connection cannot be restored.
void FrmAccueil::openWindow(const QString& name, QToolButton* button)
{
    if (!m_loggedIn) return;
    if (!reattachIfLost(this)) return;
    // Disabled until the window has returned, so a second click cannot open the same window on top
    // of the first. Entries without a button pass null.
    if (button) button->setEnabled(false);
    // Read after reattachIfLost, so only what the opened window does counts. If the number goes
    // from 3 to 4, the database was changed and the users log in again; if it is still 3, the desk
    // is simply back in front.
    const int connection = m_ctx.connectionChanges;
    windows::open(name, m_ctx, this);
    if (button) button->setEnabled(true);
    if (m_ctx.connectionChanges != connection)
        connectionChanged();
    else
        emit deskShown();
}

void FrmAccueil::connectionChanged()
{
    // Another database: its users log in again, as after a change of user.
    m_panels[6]->setText(m_ctx.rt.DbPath);
    LPoste->setText(m_ctx.rt.isLocal() ? QStringLiteral("Serveur ") : QStringLiteral("Client "));
    ChangerLanne1->setVisible(m_ctx.rt.isLocal());
    try {
        m_ctx.refreshHome();
    } catch (const fb::FbError& e) {
        // The error is shown but does not stop the change: the login panel comes up all the same,
        // since the user logged in until now belongs to the previous database. The year label is
        // written at the next login.
        showDatabaseError(this, e);
    }
    Identifiezvous1Click();
}
