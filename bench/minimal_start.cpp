// The floor of the start-up: a minimal Qt program that shows a main window with a menu bar, a
// tool bar and a calendar, attaches the database given and runs the login's SELECT, then says
// "peint" on its output once the window is first painted, and ends.
#include <QApplication>
#include <QCalendarWidget>
#include <QEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QTimer>
#include <QToolBar>

#include <firebird/Interface.h>

#include <cstdio>
#include <string>

using namespace Firebird;

namespace {
class FirstPaint : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_told) {
            m_told = true;
            std::printf("peint\n");
            std::fflush(stdout);
            QTimer::singleShot(0, qApp, &QApplication::quit);
        }
        return false;
    }

private:
    bool m_told = false;
};

// Attaches `file` and reads the login's rows; the attachment stays open, as the program's does.
IAttachment* loginSelect(const char* file)
{
    IMaster* master = fb_get_master_interface();
    ThrowStatusWrapper st(master->getStatus());
    IXpbBuilder* dpb = master->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
    dpb->insertString(&st, isc_dpb_lc_ctype, "UTF8");
    IProvider* provider = master->getDispatcher();
    IAttachment* att = provider->attachDatabase(&st, file, dpb->getBufferLength(&st), dpb->getBuffer(&st));
    dpb->dispose();
    ITransaction* tra = att->startTransaction(&st, 0, nullptr);
    IResultSet* rs = att->openCursor(&st, tra, 0, "SELECT * FROM USERS WHERE ETAT = 'Actif'", 3, nullptr, nullptr,
                                     nullptr, nullptr, 0);
    IMessageMetadata* meta = rs->getMetadata(&st);
    std::string row(meta->getMessageLength(&st), '\0');
    while (rs->fetchNext(&st, row.data()) == IStatus::RESULT_OK) {
    }
    meta->release();
    rs->close(&st);
    tra->commit(&st);
    provider->release();
    st.dispose();
    return att;
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) return 2;
    QMainWindow w;
    for (const char* menu : {"Fichier", "Outils", "Aide ?"})
        w.menuBar()->addMenu(QString::fromUtf8(menu));
    QToolBar* bar = w.addToolBar(QStringLiteral("Outils"));
    for (const char* tool : {"Véhicules", "Clients", "Proformas", "Réservations", "Contrats", "Dépenses", "Bilan"})
        bar->addAction(QString::fromUtf8(tool));
    w.setCentralWidget(new QCalendarWidget);
    w.resize(1024, 700);
    IAttachment* att = loginSelect(argv[1]);
    FirstPaint spy;
    w.installEventFilter(&spy);
    w.show();
    const int status = app.exec();
    ThrowStatusWrapper st(fb_get_master_interface()->getStatus());
    att->detach(&st);
    st.dispose();
    return status;
}
