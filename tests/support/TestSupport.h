#pragma once

#include "core/AppContext.h"
#include "platform/report/Report.h"
#include "platform/widgets/Messages.h"

#include <QDialog>
#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <memory>

// Records every message box instead of showing it, and answers confirmations from a queue
// ("Non" once the queue is empty). Restores the real boxes when it goes.
class MessageSpy {
public:
    MessageSpy();
    ~MessageSpy();
    struct Shown {
        messages::Kind kind;
        QString text;
    };
    std::vector<Shown> shown;
    std::deque<bool> answers;
    QStringList texts() const;
    void clear() { shown.clear(); }
};

class QLabel;
class QLineEdit;

// A stand-in for the booking dialog, which opens the customer list to choose: the fields the
// list fills (EdId, IdClient, EdNom).
struct BookingCaller {
    BookingCaller();
    void clear();
    QDialog dialog;
    QLineEdit* edId;
    QLabel* idClient;
    QLineEdit* edNom;
};

// A fresh temporary program folder whose year database has just been created by the start-up
// (embedded engine), with `ctx` connected to it.
class FreshHome {
public:
    FreshHome();
    QTemporaryDir dir;
    AppContext ctx;
    QString home() const { return ctx.rt.AppDir; }
    QString dbPath() const { return ctx.rt.DbPath; }
};

// Runs the start-up on `appDir` into a new context.
std::unique_ptr<AppContext> startIn(const QString& appDir);

class FrmAccueil;
class QProcess;
// MANAGER (no password) logs in on the main window's login panel; true when logged in.
bool logInAsManager(FrmAccueil& main);

// Customer DUPONT of ORAN, the CLIO (01234-119-16, 12 000 km), and contracts 0001 and 0002 of
// DUPONT on the CLIO, returned and paid (deposit 20 000, out from 12 000 km, back at 12 480),
// without condition sheets. False when the commit failed.
bool seedReturnedContracts(AppContext& ctx);

// Saves a picture of the widget when ROULIX_SCREENSHOTS names a folder (to look at the windows).
void saveScreenshot(QWidget& widget, const QString& name);

// The text of a PDF file as pdftotext lays it out (empty when it cannot be read).
QString pdfText(const QString& path);
// Runs `trigger`, which opens a report's preview; once the report is laid out, saves it as PDF
// from the preview and closes it. Returns the PDF's text; `status` gets the preview's page count.
// With ROULIX_SCREENSHOTS set, the PDF is kept in that folder too.
QString printedThroughPreview(const std::function<void()>& trigger, QString* status = nullptr);

// Runs `trigger`, which opens a report's preview; once the report is laid out, closes the
// preview and returns its pages.
std::vector<report::Page> laidOutThroughPreview(const std::function<void()>& trigger);
// What a reader would miss on the pages: each text that does not fit its box whole (the layout
// knows each box), and each text whose letters run into another's, one line each.
QStringList misfits(const std::vector<report::Page>& pages);

// A loopback port nothing listens on: a connection to it is refused at once.
int closedPort();

// One member of a zipped file (a workbook's "xl/worksheets/sheet1.xml"), as text.
QString unzipped(const QString& zip, const QString& member);

// The private Firebird server started for the tests (port 0 when none runs), or the one a test
// started in `dir` of its own with privateServerCommand("start", dir).
struct PrivateServer {
    int port = 0;
    QString user;
    QString password;
    QString connectionString(const QString& path) const;
};
PrivateServer privateServer(const QString& dir = QStringLiteral(FBSERVER_DIR));
// Runs the private server's script ("start", "stop", "restart": stopped and started again on its
// port); true when it succeeded.
bool privateServerCommand(const QString& command, const QString& dir);

// While it lives, "FrmClient" is a window that only reads the count of users into `read` (or
// "perdue" when the read fails, the error shown as the program shows it).
class ReadingWindow {
public:
    ReadingWindow();
    ~ReadingWindow();
    QStringList read;
};

// A workstation in the middle of its work (support/writer.cpp) on `database`, through `server`
// when given: started, its town 999 written and not committed, reading on. False, with the
// cause in the test's output, when it did not get there.
bool startWriter(QProcess& writer, const QString& database, const PrivateServer* server = nullptr);

// A slow link (tools/slowlink.cpp) between this test and a server's port: every packet held back
// `delayMs` each way. Stopped when it goes; port 0 when it did not start.
class SlowLink {
public:
    SlowLink(int targetPort, int delayMs);
    ~SlowLink();
    int port = 0;
    QString connectionString(const QString& path) const;

private:
    std::unique_ptr<QProcess> m_process;
};

// A backup carrying a trap: made from `base` (a backup of one of the program's databases) restored
// on a scratch file in `dir`, `statements` run there (database triggers off), and backed up again
// into `dir`/`name`.fbk without running them. Empty, with the cause in the test's output, when it
// could not be made.
QString trappedBackup(const QString& base, const QString& dir, const QString& name, const QStringList& statements);

// The traps a restore must refuse before any of their code runs, each with a part of the reason
// the refusal must give. The code writes into `witness` (a database with a table TEMOIN (N
// INTEGER)) and into `live` through EXECUTE STATEMENT ... ON EXTERNAL, with `credentials`
// (" AS USER 'X' PASSWORD 'Y'" through a server, empty for the embedded engine).
struct RestoreTrap {
    QString name;
    QStringList statements;
    QString reason;
};
std::vector<RestoreTrap> restoreTraps(const QString& witness, const QString& live, const QString& credentials);
// A database with the table TEMOIN (N INTEGER), empty.
void makeWitness(const QString& path);
int witnessRows(const QString& path);

// Stops a process (SIGSTOP: a server frozen) and makes sure it runs again: at resume(), when this
// goes, and after `limitMs` at the latest, so a test whose wait is never given up ends anyway
// (and says so through timedOut()) instead of hanging with the server stopped.
class FrozenProcess {
public:
    FrozenProcess(qint64 pid, int limitMs);
    ~FrozenProcess();
    void resume();
    bool timedOut() const;

private:
    struct State;
    std::shared_ptr<State> m;
};
