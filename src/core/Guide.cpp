/*
 * Shows help pages in a text browser window and ties them to the F1 key. An event filter on the
 * whole application catches the key press, finds the window the user is in, turns that window's
 * object name into a page through a fixed table, and opens a guide window as its child. The filter
 * belongs to the application object, so it can only be installed once that object exists. Each
 * opening builds a new guide window, which deletes itself when closed.
 */
#include "Guide.h"

#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace guide {

// The match is exact and case-sensitive on the object name, so a renamed window silently falls
// back to the contents page: "frmSql" gives "messages.md", while "FrmSql" would give "index.md".
QString pageFor(const QString& windowName)
{
    static const QHash<QString, QString> pages{
        {QStringLiteral("FrmTableauBord"), QStringLiteral("tableau-de-bord.md")},
        {QStringLiteral("FrmClient"), QStringLiteral("journee.md")},
        {QStringLiteral("FrmAjoutClient"), QStringLiteral("journee.md")},
        {QStringLiteral("FrmVehicule"), QStringLiteral("journee.md")},
        {QStringLiteral("FrmAjoutVehicule"), QStringLiteral("journee.md")},
        {QStringLiteral("FrmReservation"), QStringLiteral("journee.md")},
        {QStringLiteral("FrmAjoutReservation"), QStringLiteral("journee.md")},
        {QStringLiteral("FrmLocation"), QStringLiteral("journee.md")},
        {QStringLiteral("FrmAjoutLocation"), QStringLiteral("journee.md")},
        {QStringLiteral("FrmWilaya"), QStringLiteral("journee.md")},
        {QStringLiteral("FrmAjoutWilaya"), QStringLiteral("journee.md")},
        {QStringLiteral("FrmPreview"), QStringLiteral("journee.md")},
        {QStringLiteral("FrmDepense"), QStringLiteral("depenses.md")},
        {QStringLiteral("FrmAjoutDepense"), QStringLiteral("depenses.md")},
        {QStringLiteral("FrmFamilleDepense"), QStringLiteral("depenses.md")},
        {QStringLiteral("FrmAjoutFamilleDepense"), QStringLiteral("depenses.md")},
        {QStringLiteral("FrmTiers"), QStringLiteral("depenses.md")},
        {QStringLiteral("FrmAjoutTiers"), QStringLiteral("depenses.md")},
        {QStringLiteral("FrmCaisse"), QStringLiteral("depenses.md")},
        {QStringLiteral("FrmPeriode"), QStringLiteral("depenses.md")},
        {QStringLiteral("FrmProforma"), QStringLiteral("proformas.md")},
        {QStringLiteral("FrmAjoutProforma"), QStringLiteral("proformas.md")},
        {QStringLiteral("FrmDisponibles"), QStringLiteral("journee.md")},
        {QStringLiteral("FrmHistorique"), QStringLiteral("journee.md")},
        {QStringLiteral("FrmEtatVehicule"), QStringLiteral("journee.md")},
        {QStringLiteral("FrmAjoutChauffeur"), QStringLiteral("journee.md")},
        {QStringLiteral("FrmRestaurer"), QStringLiteral("sauvegardes.md")},
        {QStringLiteral("FrmChangeYear"), QStringLiteral("sauvegardes.md")},
        {QStringLiteral("FrmSauvegarde"), QStringLiteral("sauvegardes.md")},
        {QStringLiteral("FrmParametre"), QStringLiteral("premier-demarrage.md")},
        {QStringLiteral("FrmUtilisateur"), QStringLiteral("utilisateurs.md")},
        {QStringLiteral("FrmAjoutUtilisateur"), QStringLiteral("utilisateurs.md")},
        {QStringLiteral("FrmConnexion"), QStringLiteral("postes.md")},
        {QStringLiteral("frmSql"), QStringLiteral("messages.md")},
        {QStringLiteral("FrmMessages"), QStringLiteral("messagerie.md")},
        {QStringLiteral("FrmEnvoiMail"), QStringLiteral("messagerie.md")},
        {QStringLiteral("FrmSignature"), QStringLiteral("signature-journal.md")},
        {QStringLiteral("FrmVerifierDocument"), QStringLiteral("signature-journal.md")},
        {QStringLiteral("FrmJournal"), QStringLiteral("signature-journal.md")},
    };
    // An empty name, which F1 passes when no window is active, ends here too.
    return pages.value(windowName, QStringLiteral("index.md"));
}

void open(QWidget* over, const QString& page)
{
    // A window of the modal window itself, so that window does not block it.
    auto* window = new FrmGuide(over, page);
    // Nothing keeps a pointer to the window, so it must free itself; otherwise each closed guide
    // would stay hidden in memory until its parent went, or for good without a parent.
    window->setAttribute(Qt::WA_DeleteOnClose);
    // Returns at once, unlike exec(), so the caller carries on while the guide is open.
    window->show();
}

namespace {
class HelpKey : public QObject {
public:
    using QObject::QObject;
    // Returning true ends the event's delivery, so the focused widget never receives F1; other
    // events go on as usual.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The type is tested first because the cast is valid only for key events.
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_F1)
            return QObject::eventFilter(watched, event);
        // The window the user is in: the modal one, else the active one.
        QWidget* window = QApplication::activeModalWidget();
        if (!window) window = QApplication::activeWindow();
        // The cast yields null for a null window as well as for another class, so having no window
        // goes on to the next line.
        if (qobject_cast<FrmGuide*>(window)) return true; // already in the guide
        open(window, pageFor(window ? window->objectName() : QString()));
        return true;
    }
};
} // namespace

void installHelpKey()
{
    // Makes a repeated call harmless: the application keeps a single filter.
    static HelpKey* key = nullptr;
    if (key) return;
    key = new HelpKey(qApp);
    qApp->installEventFilter(key);
}

} // namespace guide

FrmGuide::FrmGuide(QWidget* parent, const QString& page) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmGuide"));
    setWindowTitle(QStringLiteral("Guide d'utilisation"));
    setWindowFlag(Qt::Window);
    setModal(false);
    resize(1000, 720); // the pictures of the windows fit without scrolling sideways
    Browser = new QTextBrowser(this);
    Browser->setObjectName(QStringLiteral("Browser"));
    // Page names are relative and resolved here: "journee.md" is read from ":/guide/journee.md".
    Browser->setSearchPaths({QStringLiteral(":/guide")});
    Browser->setOpenExternalLinks(true);
    Browser->setSource(QUrl(page), QTextDocument::MarkdownResource);
    auto* close = new QPushButton(QStringLiteral("Fermer"), this);
    close->setObjectName(QStringLiteral("BtnFermer"));
    auto* back = new QPushButton(QStringLiteral("Sommaire"), this);
    back->setObjectName(QStringLiteral("BtnSommaire"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(back);
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto* v = new QVBoxLayout(this);
    v->addWidget(Browser, 1);
    v->addLayout(buttons);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    // With this window as context, the connection ends with it, so the lambda cannot run on a
    // deleted Browser.
    connect(back, &QPushButton::clicked, this,
            [this] { Browser->setSource(QUrl(QStringLiteral("index.md")), QTextDocument::MarkdownResource); });
}
