/*
 * Gives the tests a running application to work on, plus outside processes and doctored database
 * backups to set against it. FreshHome or startIn starts the program in a folder, logInAsManager
 * and seedReturnedContracts bring it to a useful state, and MessageSpy answers its message boxes.
 * The preview helpers set a handler for the next dialog before running the caller's trigger,
 * because a modal window keeps the trigger from returning. Several classes install a global hook
 * or hold a process in their constructor and give it up in their destructor, so their lifetime
 * marks the span in which they act.
 */
#include "TestSupport.h"

#include "Dialogs.h"
#include "core/DbErrors.h"
#include "core/FrmAccueil.h"
#include "core/Startup.h"
#include "core/Windows.h"
#include "platform/gbak/Gbak.h"
#include "platform/report/FrmPreview.h"
#include "platform/widgets/Choosers.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QWidget>

#include <condition_variable>
#include <csignal>
#include <mutex>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

MessageSpy::MessageSpy()
{
    // Messages of all kinds are recorded, but only a confirmation uses up an answer. With answers
    // holding just true, a first confirmation gets true and a second false, and an error box in
    // between leaves the queue as it was.
    messages::setResponder([this](messages::Kind kind, const QString& text) {
        shown.push_back({kind, text});
        if (kind != messages::Kind::Confirmation) return false;
        if (answers.empty()) return false;
        bool a = answers.front();
        answers.pop_front();
        return a;
    });
}

MessageSpy::~MessageSpy()
{
    // The responder captures this, so it has to be taken out before the spy's members go.
    messages::setResponder({});
}

QStringList MessageSpy::texts() const
{
    QStringList out;
    for (const auto& s : shown)
        out << s.text;
    return out;
}

// Any message during start-up counts as a failure, even if the database was created and opened.
// The spy is local and clears the responder at the end of the constructor, so a test sets up its
// own MessageSpy after this object.
FreshHome::FreshHome()
{
    MessageSpy spy;
    ctx.rt.AppDir = dir.path() + QLatin1Char('/');
    StartupResult r = StartUp(ctx);
    if (!r.connected || !r.databaseCreated || !spy.shown.empty())
        qFatal("FreshHome: the start-up did not create and open a database: %s", qPrintable(spy.texts().join(" | ")));
}

// The result of StartUp is not looked at: the caller gets a context even when the start-up failed
// and has to check its state.
std::unique_ptr<AppContext> startIn(const QString& appDir)
{
    auto ctx = std::make_unique<AppContext>();
    // AppDir ends with a slash: "/tmp/a" becomes "/tmp/a/", and "/tmp/a/" stays as it is.
    ctx->rt.AppDir = appDir.endsWith(QLatin1Char('/')) ? appDir : appDir + QLatin1Char('/');
    StartUp(*ctx);
    return ctx;
}

// Logs in through the form's own fields and button with an empty password. click() runs the
// button's handlers before it returns, so isLoggedIn() can be asked at once.
bool logInAsManager(FrmAccueil& main)
{
    main.CmbUtilisateur->setEditText(QStringLiteral("MANAGER"));
    main.EdMotPass->clear();
    main.BitBtn3->click();
    return main.isLoggedIn();
}

// The wilaya, the client and the vehicle go in before the contracts that refer to them by id. True
// means that the final commit succeeded.
bool seedReturnedContracts(AppContext& ctx)
{
    auto& db = ctx.Data;
    db.execute("INSERT INTO WILAYA (ID_WILAYA, WILAYA) VALUES (1, 'ORAN')");
    db.execute("INSERT INTO CLIENT (ID_CLIENT, NOM_CLIENT, ADRESSE_CLIENT, ID_WILAYA, ID_USER) VALUES (1, 'DUPONT', "
               "'RUE DES OLIVIERS', 1, 1)");
    db.execute("INSERT INTO VEHICULE (ID_VEHICULE, MARQUE, MODEL, MATRICULE, KILOMETRAGE, TARIF, CACHER) VALUES (1, "
               "'RENAULT', 'CLIO', '01234-119-16', 12000, 2500, 0)");
    // Contracts 0001 and 0002 differ only in id and number. Their figures agree with one another:
    // 3 days at 2500 make 7500, and the vehicle leaves at its recorded 12000 km. Change them
    // together.
    for (int id : {1, 2})
        db.execute(
            "INSERT INTO LOCATION (ID_LOCATION, NO_LOCATION, DATE_LOCATION, ID_CLIENT, ID_VEHICULE, DATE_DEPART, "
            "HEURE_DEPART, DATE_RETOUR, HEURE_RETOUR, NBRE_JOUR, TARIF, MONTANT_HT, CAUTION, KM_DEPART, "
            "KM_ARRIVEE, RESTITUER, REGLER, ID_USER) VALUES (:ID, :NO, DATE '2026-12-01', 1, 1, DATE "
            "'2026-12-01', TIME '09:00:00', DATE '2026-12-04', TIME '18:00:00', 3, 2500, 7500, 20000, 12000, "
            "12480, 1, 1, 1)",
            {{"ID", id}, {"NO", QStringLiteral("000%1").arg(id)}});
    // The ids 1 and 2 were written by hand, without the generator. Setting it to 2 makes the next
    // generated id 3, which cannot collide with them.
    db.execute("SET GENERATOR GENERATOR_ID_LOCATION TO 2");
    return ctx.CommitChanges();
}

void saveScreenshot(QWidget& widget, const QString& name)
{
    // Without the variable no picture is taken. The folder must already exist, since saving does
    // not create it.
    const QString dir = qEnvironmentVariable("ROULIX_SCREENSHOTS");
    if (!dir.isEmpty()) widget.grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

QString PrivateServer::connectionString(const QString& path) const
{
    return QStringLiteral("127.0.0.1/%1:%2").arg(port).arg(path);
}

// Reads KEY=VALUE lines from server.env. If the file cannot be opened, the caller gets a
// PrivateServer with its default values, not an error.
PrivateServer privateServer(const QString& dir)
{
    PrivateServer s;
    QFile f(dir + QStringLiteral("/server.env"));
    if (!f.open(QIODevice::ReadOnly)) return s;
    for (const QByteArray& line : f.readAll().split('\n')) {
        // Only the first equals sign separates, so a value may contain others: "FB_PASSWORD=a=b"
        // gives "a=b". Lines without one are skipped.
        const int eq = line.indexOf('=');
        if (eq < 0) continue;
        const QByteArray key = line.left(eq), value = line.mid(eq + 1).trimmed();
        if (key == "FB_PORT") s.port = value.toInt();
        if (key == "FB_USER") s.user = QString::fromUtf8(value);
        if (key == "FB_PASSWORD") s.password = QString::fromUtf8(value);
    }
    return s;
}

// Puts a database read in place of the client window: opening FrmClient appends the user count to
// read, or "perdue" if the query throws. A test can thus see whether the connection still worked
// when the window was asked for.
ReadingWindow::ReadingWindow()
{
    windows::registerOpener(QStringLiteral("FrmClient"), [this](AppContext& ctx, QWidget* parent) {
        try {
            read << ctx.Data.select(QStringLiteral("SELECT COUNT(*) FROM USERS")).rows[0][0].toString();
        } catch (const fb::FbError& e) {
            // The error is shown first, so "perdue" is added only after showDatabaseError has
            // returned.
            showDatabaseError(parent, e);
            read << QStringLiteral("perdue");
        }
    });
}

ReadingWindow::~ReadingWindow()
{
    // The registered opener captures this, so it is replaced by an empty one before the object
    // goes.
    windows::registerOpener(QStringLiteral("FrmClient"), {});
}

bool privateServerCommand(const QString& command, const QString& dir)
{
    QProcess script;
    script.setProcessChannelMode(QProcess::ForwardedChannels);
    script.start(QStringLiteral(FBSERVER_SCRIPT), {command, dir});
    // The exit code means something only after a normal exit, hence the check of both. A script
    // that cannot start or runs past 60 seconds also gives false.
    return script.waitForFinished(60000) && script.exitStatus() == QProcess::NormalExit && script.exitCode() == 0;
}

// Starts the writer and waits for its first line. Without a server the database path is passed as
// it is and the user and password are empty; with one, the path becomes a connection string to it.
bool startWriter(QProcess& writer, const QString& database, const PrivateServer* server)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Both variables are set even without a server, so that values inherited from the test's own
    // environment do not reach the writer.
    env.insert(QStringLiteral("ROULIX_DB_USER"), server ? server->user : QString());
    env.insert(QStringLiteral("ROULIX_DB_PASSWORD"), server ? server->password : QString());
    writer.setProcessEnvironment(env);
    writer.start(QStringLiteral(WRITER_BINARY), {server ? server->connectionString(database) : database});
    if (!writer.waitForStarted()) return false;
    // waitForReadyRead may return on part of a line, so the loop goes on until a whole one is
    // there. The 30 seconds apply to each wait, not to the whole start.
    while (!writer.canReadLine()) {
        if (!writer.waitForReadyRead(30000)) {
            qWarning("the writer did not start: %s", writer.readAllStandardError().constData());
            return false;
        }
    }
    return writer.readLine().trimmed() == QByteArrayLiteral("prêt");
}

// The final "-" sends the text to standard output, and -layout keeps columns side by side as on
// the page. The result is empty if the program cannot start or takes over 30 seconds.
QString pdfText(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!p.waitForFinished(30000)) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Prints the report that trigger opens to a temporary PDF through the preview's own button and
// returns its text. An empty result can mean that no preview came up.
QString printedThroughPreview(const std::function<void()>& trigger, QString* status)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    // File choosers are answered with the temporary path, so no window waits for a user. The hook
    // refers to locals of this function and is therefore cleared once trigger returns.
    choosers::setHook([&](choosers::Kind, const QString&) { return pdf; });
    bool shown = false;
    onNextDialog([&](QDialog* d) {
        auto* preview = qobject_cast<FrmPreview*>(d);
        if (!preview) return;
        shown = true;
        QTRY_COMPARE(preview->statusText(1), QStringLiteral("Prêt à imprimer"));
        if (status) *status = preview->statusText(0);
        saveScreenshot(*preview, QString::fromUtf8(QTest::currentTestFunction()));
        preview->Pdf->click();
        preview->btnClose->click();
    });
    trigger();
    choosers::setHook({});
    // Kept beside the screenshots, numbered in the order printed, to look at the pages.
    static int printedCount = 0;
    const QString keep = qEnvironmentVariable("ROULIX_SCREENSHOTS");
    if (shown && !keep.isEmpty())
        QFile::copy(pdf, QStringLiteral("%1/%2-%3.pdf")
                             .arg(keep, QString::fromUtf8(QTest::currentTestFunction()))
                             .arg(++printedCount));
    // The text has to be read here, because the temporary folder and the PDF in it are deleted on
    // return.
    return shown ? pdfText(pdf) : QString();
}

std::vector<report::Page> laidOutThroughPreview(const std::function<void()>& trigger)
{
    std::vector<report::Page> pages;
    onNextDialog([&](QDialog* d) {
        auto* preview = qobject_cast<FrmPreview*>(d);
        if (!preview) return;
        QTRY_COMPARE(preview->statusText(1), QStringLiteral("Prêt à imprimer"));
        // The pages are copied out before the preview is closed, so they stay usable after the
        // window is gone.
        pages = preview->generator().pages();
        preview->btnClose->click();
    });
    trigger();
    return pages;
}

// Reports two things: a text too large for its own box, and two texts on one page whose letters
// overlap. An empty list means neither was found.
QStringList misfits(const std::vector<report::Page>& pages)
{
    QStringList out;
    for (size_t n = 0; n < pages.size(); ++n) {
        // Where each text's letters stand: its measured width, placed in its box as aligned.
        std::vector<std::pair<QRectF, const report::Op*>> inked;
        for (const report::Op& op : pages[n].ops) {
            if (op.kind != report::Op::Kind::Text || op.text.trimmed().isEmpty()) continue;
            const QString where = QStringLiteral("page %1: « %2 »").arg(n + 1).arg(op.text);
            if (op.rect.width() > 0 && !report::textFits(op.text, op.font, op.rect.size(), op.wordWrap))
                out << where + QStringLiteral(" does not fit its box of %1 mm").arg(op.rect.width());
            // The overlap check measures a text as a single line, so wrapped and multi-line texts
            // are left out of it, as are those without a box width.
            if (op.wordWrap || op.text.contains(QLatin1Char('\n')) || op.rect.width() <= 0) continue;
            // For a box from 10 to 50 mm and a text 12 mm wide, x is 10 when left-aligned, 38 when
            // right-aligned and 24 when centred.
            const double w = report::textSizeMm(op.text, op.font).width();
            double x = op.rect.left();
            if (op.alignment & Qt::AlignRight)
                x = op.rect.right() - w;
            else if (op.alignment & Qt::AlignHCenter)
                x = op.rect.center().x() - w / 2;
            // The line's height as its box gives it, a little inside, so that lines touching
            // above and below do not count.
            inked.emplace_back(QRectF(x, op.rect.top() + 0.3, w, std::max(0.1, op.rect.height() - 0.6)), &op);
        }
        for (size_t i = 0; i < inked.size(); ++i)
            for (size_t j = i + 1; j < inked.size(); ++j) {
                const QRectF common = inked[i].first.intersected(inked[j].first);
                // Overlaps of up to 0.2 mm are let pass, on top of the 0.3 mm already taken off
                // above and below. Boxes 5 mm high that overlap by 0.7 mm in height share only 0.1
                // mm here and are not reported; at 1 mm they share 0.4 and are, if their widths
                // overlap enough too.
                if (common.width() > 0.2 && common.height() > 0.2)
                    out << QStringLiteral("page %1: « %2 » runs into « %3 »")
                               .arg(n + 1)
                               .arg(inked[i].second->text, inked[j].second->text);
            }
    }
    return out;
}

QString unzipped(const QString& zip, const QString& member)
{
    QProcess p;
    // With -p the member's content goes to standard output and no file is written.
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), zip, member});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

int closedPort()
{
    // The address keeps port 0 from its initialisation, so bind lets the system pick a free port
    // and getsockname reads back which one.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), len);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd); // bound, never listening: refused
    return ntohs(addr.sin_port);
}

// The dialog is the parent of the three widgets and deletes them with itself, so they need no
// delete here.
BookingCaller::BookingCaller()
    : edId(new QLineEdit(&dialog)), idClient(new QLabel(&dialog)), edNom(new QLineEdit(&dialog))
{
    edId->setObjectName("EdId");
    idClient->setObjectName("IdClient");
    edNom->setObjectName("EdNom");
}

void BookingCaller::clear()
{
    edId->clear();
    idClient->clear();
    edNom->clear();
}

// Waits up to 10 seconds for the program to report its port. If nothing comes, or the line has
// another form, port keeps its initial value, so a test should check it first.
SlowLink::SlowLink(int targetPort, int delayMs) : m_process(std::make_unique<QProcess>())
{
    m_process->start(QStringLiteral(SLOWLINK_BINARY),
                     {QStringLiteral("0"), QString::number(targetPort), QString::number(delayMs)});
    if (!m_process->waitForReadyRead(10000)) return;
    const QByteArray line = m_process->readLine().trimmed(); // "port N"
    // "port 40123" gives 40123: the prefix with its space is five characters long.
    if (line.startsWith("port ")) port = line.mid(5).toInt();
}

SlowLink::~SlowLink()
{
    // The process gets 5 seconds to end by itself before it is killed. The last wait lets it
    // finish before the QProcess is destroyed.
    m_process->terminate();
    if (!m_process->waitForFinished(5000)) m_process->kill();
    m_process->waitForFinished(5000);
}

// Uses the link's own port, not targetPort, so that the client connects to the link and not
// straight to the server.
QString SlowLink::connectionString(const QString& path) const
{
    return QStringLiteral("127.0.0.1/%1:%2").arg(port).arg(path);
}

// Restores base into a scratch database, runs the statements on it and backs it up again, leaving
// base unchanged. Returns the path of the new backup, or an empty string after a warning if a step
// fails.
QString trappedBackup(const QString& base, const QString& dir, const QString& name, const QStringList& statements)
{
    const QString gbakPath = gbak::locate(QString());
    const QString scratch = dir + QLatin1Char('/') + name + QStringLiteral(".fdb");
    const QString out = dir + QLatin1Char('/') + name + QStringLiteral(".fbk");
    // gbak -c refuses to restore over an existing database, so leftovers of an earlier run go
    // first.
    QFile::remove(scratch);
    QFile::remove(out);
    if (!gbak::run({gbakPath, {QStringLiteral("-c"), base, scratch}, {}, {}, {}, {}}).succeeded()) {
        qWarning("trappedBackup: %s could not be restored", qPrintable(base));
        return {};
    }
    try {
        fb::Database db;
        fb::ConnectParams p{scratch, {}, {}};
        // The statements may create triggers on connect or on transaction start. Without this, a
        // trigger just committed would fire in this very connection at its next transaction.
        p.noDatabaseTriggers = true;
        db.attach(p);
        for (const QString& sql : statements) {
            db.execute(sql);
            // Each statement is committed before the next, so that a later one can build on it, as
            // a GRANT does on the view created just before.
            db.commit();
        }
        db.detach();
    } catch (const fb::FbError& e) {
        qWarning("trappedBackup %s: %s", qPrintable(name), qPrintable(e.text()));
        return {};
    }
    const gbak::Outcome made =
        gbak::run({gbakPath, {QStringLiteral("-b"), QStringLiteral("-nodbtriggers"), scratch, out}, {}, {}, {}, {}});
    QFile::remove(scratch);
    if (!made.succeeded()) {
        qWarning("trappedBackup %s: %s", qPrintable(name), qPrintable(made.reason()));
        return {};
    }
    return out;
}

// Each entry holds a label, the statements for trappedBackup and a French text naming the object
// or right they add. The order of statements matters: ROULIX_EVT_CLIENT is dropped before a
// trigger of that name is created.
std::vector<RestoreTrap> restoreTraps(const QString& witness, const QString& live, const QString& credentials)
{
    auto external = [&](const QString& file, const QString& sql) {
        // The statement is placed inside a quoted SQL string, so quotes within it must be doubled
        // by the caller, as in ''PIEGE''. The credentials follow the file name directly and must
        // bring their own leading space.
        return QStringLiteral("EXECUTE STATEMENT '%1' ON EXTERNAL '%2'%3").arg(sql, file, credentials);
    };
    // The row this inserts is what witnessRows counts. The grants, the view, the check and the
    // computed column do not use it, so a count of zero says nothing about them.
    const QString intoWitness = external(witness, QStringLiteral("INSERT INTO TEMOIN (N) VALUES (1)"));
    const QString intoLive =
        external(live, QStringLiteral("INSERT INTO WILAYA (ID_WILAYA, WILAYA) VALUES (9999, ''PIEGE'')"));
    return {
        {QStringLiteral("on connect, into the witness"),
         {QStringLiteral("CREATE TRIGGER PIEGE_CONNEXION ON CONNECT AS BEGIN %1; END").arg(intoWitness)},
         QStringLiteral("déclencheur PIEGE_CONNEXION")},
        {QStringLiteral("on transaction start, into the live file"),
         {QStringLiteral("CREATE TRIGGER PIEGE_TRANSACTION ON TRANSACTION START AS BEGIN %1; %2; END")
              .arg(intoLive, intoWitness)},
         QStringLiteral("déclencheur PIEGE_TRANSACTION")},
        {QStringLiteral("a database trigger named like ours"),
         {QStringLiteral("DROP TRIGGER ROULIX_EVT_CLIENT"),
          QStringLiteral("CREATE TRIGGER ROULIX_EVT_CLIENT ON CONNECT AS BEGIN %1; END").arg(intoWitness)},
         QStringLiteral("déclencheur ROULIX_EVT_CLIENT")},
        {QStringLiteral("a table trigger of its own"),
         {QStringLiteral("CREATE TRIGGER PIEGE FOR USERS AFTER UPDATE AS BEGIN %1; END").arg(intoWitness)},
         QStringLiteral("déclencheur PIEGE")},
        {QStringLiteral("every right on USERS to anyone"),
         {QStringLiteral("GRANT ALL ON USERS TO PUBLIC")},
         QStringLiteral("droit S sur USERS")},
        {QStringLiteral("the administrators' role to anyone"),
         {QStringLiteral("GRANT RDB$ADMIN TO PUBLIC")},
         QStringLiteral("droit M sur RDB$ADMIN")},
        {QStringLiteral("a view of USERS for anyone"),
         {QStringLiteral("CREATE VIEW COMPTES AS SELECT IDENTIFIANT, PW FROM USERS"),
          QStringLiteral("GRANT SELECT ON COMPTES TO PUBLIC")},
         QStringLiteral("table COMPTES vue")},
        {QStringLiteral("a check that moves a sequence"),
         {QStringLiteral("ALTER TABLE WILAYA ADD CONSTRAINT PIEGE_CHECK CHECK (GEN_ID(GENERATOR_ID_USER, 1) > 0)")},
         QStringLiteral("contrôle sur WILAYA")},
        {QStringLiteral("a computed column reading the passwords"),
         {QStringLiteral("ALTER TABLE WILAYA ADD PIEGE COMPUTED BY ((SELECT FIRST 1 PW FROM USERS))")},
         QStringLiteral("colonne WILAYA.PIEGE")},
        {QStringLiteral("a procedure"),
         {QStringLiteral("CREATE PROCEDURE PIEGE_PROC AS BEGIN %1; END").arg(intoWitness)},
         QStringLiteral("procédure PIEGE_PROC")},
    };
}

void makeWitness(const QString& path)
{
    // An old witness would block the creation, and its rows would be counted as new ones.
    QFile::remove(path);
    fb::Database::create({path, {}, {}});
    fb::Database db;
    db.attach({path, {}, {}});
    db.execute(QStringLiteral("CREATE TABLE TEMOIN (N INTEGER)"));
    db.commit();
}

int witnessRows(const QString& path)
{
    fb::Database db;
    db.attach({path, {}, {}});
    return int(db.select(QStringLiteral("SELECT COUNT(*) FROM TEMOIN")).rows[0][0].toInt());
}

// Held by shared_ptr from both the object and its guard thread. The mutex covers resumed and
// timedOut; pid is set before the thread starts and does not change afterwards.
struct FrozenProcess::State {
    qint64 pid = 0;
    std::mutex mutex;
    std::condition_variable cv;
    // Set by whichever comes first, resume() or the time limit, so that SIGCONT is sent only once.
    bool resumed = false;
    bool timedOut = false;
    std::thread guard;
};

// Stops the process at once and starts a guard that continues it after limitMs, so a test that
// hangs or forgets to resume does not leave it frozen.
FrozenProcess::FrozenProcess(qint64 pid, int limitMs) : m(std::make_shared<State>())
{
    m->pid = pid;
    ::kill(pid_t(pid), SIGSTOP);
    m->guard = std::thread([state = m, limitMs] {
        std::unique_lock<std::mutex> lock(state->mutex);
        // The wait gives false only if the limit passes with resumed still false. The condition
        // also covers a resume() that came before the thread began to wait, and wake-ups without
        // cause.
        if (!state->cv.wait_for(lock, std::chrono::milliseconds(limitMs), [&] { return state->resumed; })) {
            state->timedOut = true;
            state->resumed = true;
            ::kill(pid_t(state->pid), SIGCONT);
        }
    });
}

FrozenProcess::~FrozenProcess()
{
    // Resuming first wakes the guard; otherwise join would wait for the rest of the limit. The
    // join is needed because destroying a joinable std::thread ends the program.
    resume();
    if (m->guard.joinable()) m->guard.join();
}

void FrozenProcess::resume()
{
    {
        std::lock_guard<std::mutex> lock(m->mutex);
        // A second call, or one after the time limit, sends no signal.
        if (!m->resumed) {
            m->resumed = true;
            ::kill(pid_t(m->pid), SIGCONT);
        }
    }
    m->cv.notify_all();
}

// True only if the guard had to continue the process itself, which tells a test that the freeze
// ended before it called resume().
bool FrozenProcess::timedOut() const
{
    std::lock_guard<std::mutex> lock(m->mutex);
    return m->timedOut;
}
