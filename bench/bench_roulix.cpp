// How long a clerk waits, and how much memory the program holds, on a large agency, beside what
// Firebird itself needs for the same work (the floor). Makes its own data on a fresh embedded
// database, measures each line five times alternating with its floor, prints one table.
// Run: build/bench/roulix_bench
#include "core/AppContext.h"
#include "core/FrmAccueil.h"
#include "core/Journal.h"
#include "core/Passwords.h"
#include "core/Startup.h"
#include "finance/Closing.h"
#include "finance/FrmCaisse.h"
#include "finance/FrmTableauBord.h"
#include "platform/report/Pages.h"
#include "platform/report/Report.h"
#include "platform/widgets/Messages.h"
#include "reference/FrmClient.h"
#include "reference/FrmRptListClient.h"
#include "rentals/Availability.h"
#include "rentals/Contracts.h"
#include "rentals/DayBoard.h"
#include "rentals/FrmLocation.h"
#include "rentals/FrmReservation.h"

#include <QApplication>
#include <QChartView>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QLineEdit>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <firebird/Interface.h>
#include <functional>
#include <malloc.h>
#include <string>
#include <vector>

using namespace Firebird;

namespace {

template <class F> double timed(F&& f)
{
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

struct Stat {
    double min = 0, median = 0;
};
Stat stat(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2]};
}

// The floor: the statement fetched through Firebird's own interface, each row kept compactly
// (a null flag, then the bytes of each value; texts at their length).
class Raw {
public:
    explicit Raw(const QString& file, const QString& user = {}, const QString& password = {})
    {
        m_master = fb_get_master_interface();
        ThrowStatusWrapper st(m_master->getStatus());
        IUtil* util = m_master->getUtilInterface();
        IXpbBuilder* dpb = util->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
        dpb->insertString(&st, isc_dpb_lc_ctype, "UTF8");
        if (!user.isEmpty()) dpb->insertString(&st, isc_dpb_user_name, user.toUtf8().constData());
        if (!password.isEmpty()) dpb->insertString(&st, isc_dpb_password, password.toUtf8().constData());
        m_provider = m_master->getDispatcher();
        const std::string path = file.toStdString();
        m_att = m_provider->attachDatabase(&st, path.c_str(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
        dpb->dispose();
        st.dispose();
    }
    ~Raw()
    {
        ThrowStatusWrapper st(m_master->getStatus());
        m_att->detach(&st);
        m_provider->release();
        st.dispose();
    }
    // Rows fetched; `bytes` gets the size of the data kept.
    size_t fetch(const QString& sql, size_t* bytes = nullptr)
    {
        ThrowStatusWrapper st(m_master->getStatus());
        // The kind of transaction the program reads in (read committed, read only): a snapshot
        // fetches faster, but the workstations must see each other's commits.
        IXpbBuilder* tpb = m_master->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::TPB, nullptr, 0);
        tpb->insertTag(&st, isc_tpb_read);
        tpb->insertTag(&st, isc_tpb_read_committed);
        tpb->insertTag(&st, isc_tpb_rec_version);
        ITransaction* tra = m_att->startTransaction(&st, tpb->getBufferLength(&st), tpb->getBuffer(&st));
        tpb->dispose();
        const std::string text = sql.toStdString();
        IStatement* stmt = m_att->prepare(&st, tra, 0, text.c_str(), 3, IStatement::PREPARE_PREFETCH_METADATA);
        IMessageMetadata* meta = stmt->getOutputMetadata(&st);
        const unsigned n = meta->getCount(&st);
        struct Field {
            unsigned offset, nullOffset, length;
            bool varying;
        };
        std::vector<Field> fields;
        for (unsigned i = 0; i < n; ++i)
            fields.push_back({meta->getOffset(&st, i), meta->getNullOffset(&st, i), meta->getLength(&st, i),
                              (meta->getType(&st, i) & ~1u) == SQL_VARYING});
        std::vector<unsigned char> buffer(meta->getMessageLength(&st));
        IResultSet* cursor = stmt->openCursor(&st, tra, nullptr, nullptr, meta, 0);
        // Fresh memory for every fetch, as a window that opens must take it.
        std::vector<unsigned char> kept;
        size_t rows = 0;
        while (cursor->fetchNext(&st, buffer.data()) == IStatus::RESULT_OK) {
            ++rows;
            for (const Field& f : fields) {
                const bool null = *reinterpret_cast<short*>(&buffer[f.nullOffset]) != 0;
                kept.push_back(null ? 1 : 0);
                if (null) continue;
                const unsigned char* p = &buffer[f.offset];
                const unsigned length = f.varying ? 2u + *reinterpret_cast<const unsigned short*>(p) : f.length;
                kept.insert(kept.end(), p, p + length);
            }
        }
        cursor->close(&st);
        meta->release();
        stmt->free(&st);
        tra->commit(&st);
        st.dispose();
        if (bytes) *bytes = kept.size();
        return rows;
    }

private:
    IMaster* m_master;
    IProvider* m_provider;
    IAttachment* m_att;
};

size_t heapInUse()
{
    return mallinfo2().uordblks;
}

// Records read so far by every attachment but the monitor's own (sequential and indexed).
qint64 recordsRead(fb::Database& monitor)
{
    return monitor
        .select(QStringLiteral("SELECT SUM(R.MON$RECORD_SEQ_READS + R.MON$RECORD_IDX_READS) FROM MON$ATTACHMENTS A "
                               "JOIN MON$RECORD_STATS R ON A.MON$STAT_ID = R.MON$STAT_ID WHERE A.MON$ATTACHMENT_ID <> "
                               "CURRENT_CONNECTION"))
        .rows[0][0]
        .toInt();
}

struct Line {
    std::string measure, goal;
    Stat ours, floor;
    std::string note;
};
std::vector<Line> table;
bool scale = false; // --scale: the agency grown to a million customers as well
QString only; // when given on the command line: the measures whose name holds it, the others skipped

// Ours and the floor in turn, five times each; each run says its own time (ms).
void measureReported(const char* name, const char* goal, const std::function<double()>& ours,
                     const std::function<double()>& floor, const std::string& note = {})
{
    if (!only.isEmpty() && !QString::fromUtf8(name).contains(only)) return;
    std::vector<double> a, b;
    for (int i = 0; i < 5; ++i) {
        a.push_back(ours());
        b.push_back(floor());
    }
    table.push_back({name, goal, stat(a), stat(b), note});
    std::fprintf(stderr, "  %s done\n", name);
}

void measure(const char* name, const char* goal, const std::function<void()>& ours, const std::function<void()>& floor,
             const std::string& note = {})
{
    measureReported(
        name, goal, [&] { return timed(ours); }, [&] { return timed(floor); }, note);
}

// A whole process, from its start to its first window's first paint (it says "peint" on its
// output then), in ms; -1 when it never said so.
double firstPaintOf(const QString& program, const QStringList& args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ROULIX_TELL_FIRST_PAINT"), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel); // what goes wrong is seen
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    double ms = -1;
    while (ms < 0) {
        if (p.canReadLine()) {
            if (p.readLine().trimmed() == "peint") ms = double(t.nsecsElapsed()) / 1e6;
        } else if (!p.waitForReadyRead(20000)) {
            p.kill();
            break;
        }
    }
    p.waitForFinished(20000);
    return ms;
}

// Customers and contracts numbered from..to: names, addresses and the other texts at the lengths
// agencies type; contracts over the year before `@D`, three days each, returned.
QString customersBlock(int from, int to)
{
    return QStringLiteral(
               "EXECUTE BLOCK AS DECLARE I INT = %1; BEGIN WHILE (I <= %2) DO BEGIN INSERT INTO CLIENT (ID_CLIENT, "
               "NOM_CLIENT, ADRESSE_CLIENT, TEL_CLIENT, MOB_CLIENT, DATENAIS, LIEUNAIS, NPIECE, PIECE, DATEP, DAIRA, "
               "DATE_C_CLIENT, ID_USER, EMAIL, COMMUNE, ID_WILAYA) VALUES (:I, DECODE(MOD(:I, 13), 0, 'BENMOHAMED', 1, "
               "'BOUZID', 2, 'KACI', 3, 'HADDAD', 4, 'MEZIANE', 5, 'SAADI', 6, 'BELKACEM', 7, 'CHERIF', 8, 'ÉMIR', 9, "
               "'ZERROUKI', 10, 'AMRANI', 11, 'TOUATI', 'DJEBBAR') || ' ' || DECODE(MOD(:I / 13, 7), 0, 'ABDELKADER', "
               "1, "
               "'AMINA', 2, 'YACINE', 3, 'NADIA', 4, 'SAMIR', 5, 'LEILA', 'OMAR') || ' ' || :I, "
               "'CITE DES 1200 LOGEMENTS BT ' || MOD(:I, 90) || ' N ' || MOD(:I, 40), '041' || LPAD(:I, 6, '0'), "
               "'0550' || LPAD(:I, 6, '0'), '12/05/1980', 'ORAN', '1234' || :I, 'Permis de conduire', '03/02/2015', "
               "'BIR EL DJIR', CURRENT_DATE, 1, 'client' || :I || '@exemple.dz', 'ES SENIA', 1 + MOD(:I, 58)); "
               "I = I + 1; END END")
        .arg(from)
        .arg(to);
}
QString contractsBlock(int from, int to)
{
    return QStringLiteral(
               "EXECUTE BLOCK AS DECLARE I INT = %1; DECLARE D DATE; BEGIN WHILE (I <= %2) DO BEGIN D = "
               "DATEADD(-MOD(:I, 365) DAY TO DATE '@D'); INSERT INTO LOCATION (ID_LOCATION, NO_LOCATION, "
               "DATE_LOCATION, ID_CLIENT, ID_VEHICULE, DATE_DEPART, HEURE_DEPART, DATE_RETOUR, HEURE_RETOUR, "
               "NBRE_JOUR, TARIF, MONTANT_HT, ID_USER, TVA, MONTANT_TVA, MONTANT_TTC, TIMBRE, MODE, RESTITUER, REGLER, "
               "KM_DEPART, KM_AUTORISE, KM_PLUS, PRIXKM_PLUS, SUPPLIMENT, TOTAL_KMAUTORISE, CAUTION) VALUES (:I, "
               "LPAD(:I, 6, '0'), :D, 1 + MOD(:I, 32767), 1 + MOD(:I, 2000), :D, '09:00', DATEADD(3 DAY TO :D), "
               "'09:00', 3, 2500, 7500, 1, 19, 1425, 8925, 0, 1, 1, 1, 1000, 200, 0, 10, 0, 600, 10000); I = I + 1; "
               "END END")
        .arg(from)
        .arg(to);
}

// A payment received on each contract from `from` to `to` (cash, its stamp duty beside it).
QString receiptsBlock(int from, int to)
{
    return QStringLiteral("EXECUTE BLOCK AS DECLARE I INT = %1; BEGIN WHILE (I <= %2) DO BEGIN INSERT INTO RECU "
                          "(ID_RECU, NO_RECU, LE, ID_LOCATION, GENRE, MODE, MONTANT, TIMBRE, ID_USER, POSTE) VALUES (:I, "
                          "LPAD(:I, 6, '0'), DATEADD(-MOD(:I, 365) DAY TO TIMESTAMP '@D 10:00:00'), :I, 0, 0, 8925, "
                          "89.25, 1, 'BANC'); I = I + 1; END END")
        .arg(from)
        .arg(to);
}

void run(fb::Database& db, const QDate& today, const QStringList& blocks)
{
    const QString y = today.toString(QStringLiteral("yyyy-MM-dd"));
    for (const QString& block : blocks)
        db.runTyped(QString(block).replace(QStringLiteral("@D"), y), fb::TypedSql::Any, nullptr);
    db.commit();
}

// The agency: 58 towns, 32 767 customers, 2 000 vehicles, `contracts` contracts, 20 000 bookings
// (on 300 vehicles) and 32 767 expenses.
void makeData(fb::Database& db, const QDate& today, int contracts)
{
    run(db, today,
        {QStringLiteral("EXECUTE BLOCK AS DECLARE I INT = 1; BEGIN WHILE (I <= 58) DO BEGIN INSERT INTO WILAYA "
                        "(ID_WILAYA, WILAYA) VALUES (:I, 'WILAYA NUMERO ' || :I); I = I + 1; END END"),
         customersBlock(1, 32767),
         QStringLiteral(
             "EXECUTE BLOCK AS DECLARE I INT = 1; BEGIN WHILE (I <= 2000) DO BEGIN INSERT INTO VEHICULE "
             "(ID_VEHICULE, MARQUE, MODEL, MATRICULE, KILOMETRAGE, PROCH_ENTRE, CHAINE, TARIF, CACHER, PRIX_KMP, "
             "POLICE, CHASSIS, DATE_F_ASSUR, CONTROLE) VALUES (:I, 'MARQUE ' || MOD(:I, 17), 'MODELE ' || :I, "
             "LPAD(:I, 5, '0') || '-119-31', 10000, 20000, 60000, 2500, 0, 10, 'POL' || :I, 'VF1' || :I, "
             "DATEADD(MOD(:I, 400) DAY TO DATE '@D'), DATEADD(MOD(:I, 300) DAY TO DATE '@D')); I = I + 1; END END"),
         contractsBlock(1, contracts),
         QStringLiteral(
             "EXECUTE BLOCK AS DECLARE I INT = 1; DECLARE D DATE; BEGIN WHILE (I <= 20000) DO BEGIN D = "
             "DATEADD(MOD(:I * 37, 730) - 365 DAY TO DATE '@D'); INSERT INTO RESERVATION (ID_RESERVATION, "
             "NO_RESERVATION, ID_CLIENT, ID_VEHICULE, DATE_DEPART, DATE_RETOUR, NBRE_JOUR, TARIF, AVANCE, ID_USER) "
             "VALUES (:I, LPAD(:I, 5, '0'), 1 + MOD(:I, 500), 1 + MOD(:I, 300), :D, DATEADD(3 DAY TO :D), 3, 2500, "
             "0, 1); I = I + 1; END END"),
         QStringLiteral("INSERT INTO FAMILLEDEPENSE (ID_FAMILLEDEPENSE, DESIGN) VALUES (1, 'CARBURANT')"),
         QStringLiteral("EXECUTE BLOCK AS DECLARE I INT = 1; BEGIN WHILE (I <= 32767) DO BEGIN INSERT INTO DEPENSE "
                        "(ID_DEPENSE, ID_FAMILLEDEPENSE, ID_TIERS, DATE_DEPENSE, NATURE, MONTANT, MODE_PAY, DATE_C, "
                        "ID_USER) VALUES (:I, 1, 1, DATEADD(-MOD(:I, 365) DAY TO DATE '@D'), 'PLEIN GASOIL VEHICULE ' "
                        "|| MOD(:I, 2000), 1234.5, 'Espèce', CURRENT_DATE, 1); I = I + 1; END END")});
}

// The year's database made in `home` with the agency of 8 000 contracts; its file.
QString makeAgency(const QString& home, const QDate& today)
{
    AppContext maker;
    maker.rt.AppDir = home;
    StartUp(maker);
    std::fprintf(stderr, "making the data (32 767 customers, 8 000 contracts)...\n");
    makeData(maker.Data, today, 8000);
    maker.Data.detach();
    return maker.rt.DbPath;
}

// A copy of the agency's file (detached) whose tables keep no journal: the floor of a save.
QString withoutJournal(const QString& dbFile)
{
    const QString bare = QFileInfo(dbFile).absolutePath() + QStringLiteral("/Sans_journal.FDB");
    QFile::remove(bare);
    if (!QFile::copy(dbFile, bare)) return {};
    fb::Database db;
    db.attach({bare, {}, {}});
    const fb::ResultSet triggers =
        db.select(QStringLiteral("SELECT TRIM(RDB$TRIGGER_NAME) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME STARTING WITH "
                                 "'ROULIX_JRN_'"));
    for (const auto& t : triggers.rows)
        db.execute(QStringLiteral("DROP TRIGGER ") + t[0].toString()); // names from the catalogue
    db.commit();
    db.detach();
    return bare;
}

// One more contract saved and committed, the `n`th of its series.
void saveContract(fb::Database& db, int n, const QDate& today)
{
    contracts::Contract c;
    c.number = QStringLiteral("L%1").arg(n);
    c.date = today;
    c.customer = 1;
    c.vehicle = 1999;
    c.departure = today.addDays(400 + 10 * n);
    c.returnDate = c.departure.addDays(2);
    c.departureTime = c.returnTime = QTime(9, 0);
    c.days = Money::fromInt(2);
    c.tariff = Money::fromInt(2500);
    c.user = 1;
    contracts::save(db, c);
    db.commit();
}

// Raw data bytes of the customer rows: each value at its own length (texts in UTF-8).
size_t customerDataBytes(fb::Database& db)
{
    const fb::ResultSet rs = db.select(QStringLiteral("SELECT * FROM CLIENT"));
    size_t bytes = 0;
    for (const auto& row : rs.rows)
        for (size_t c = 0; c < row.size(); ++c) {
            if (row[c].isNull()) continue;
            const auto type = rs.columns[c].type;
            bytes += type == fb::Column::Type::Text   ? size_t(row[c].toString().toUtf8().size())
                     : type == fb::Column::Type::Date ? 4
                                                      : 8;
        }
    return bytes;
}

// The floor of a printed listing: the texts of its laid-out pages drawn with QPainter at their
// places into a PDF, fonts made once.
struct PlacedText {
    QString text;
    QPointF at; // mm, top left
    int font;
};
struct PlacedPages {
    std::vector<QFont> fonts;
    std::vector<std::vector<PlacedText>> pages;
};
PlacedPages placedTexts(const report::PageGenerator& generator)
{
    PlacedPages out;
    QHash<QString, int> known;
    for (const report::Page& page : generator.pages()) {
        out.pages.emplace_back();
        for (const report::Op& op : page.ops) {
            if (op.kind != report::Op::Kind::Text) continue;
            const QFont f = report::qfont(op.font);
            const QString key = f.toString();
            if (!known.contains(key)) {
                known.insert(key, int(out.fonts.size()));
                out.fonts.push_back(f);
            }
            out.pages.back().push_back({op.text, op.rect.topLeft(), known.value(key)});
        }
    }
    return out;
}
void painterListing(const PlacedPages& placed, const QString& path)
{
    QPdfWriter pdf(path);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    pdf.setResolution(300);
    QPainter p(&pdf);
    const double k = 300 / 25.4;
    std::vector<double> ascent;
    for (const QFont& f : placed.fonts)
        ascent.push_back(QFontMetricsF(f, &pdf).ascent());
    bool first = true;
    for (const auto& page : placed.pages) {
        if (!first) pdf.newPage();
        first = false;
        int current = -1;
        for (const PlacedText& t : page) {
            if (t.font != current) {
                p.setFont(placed.fonts[size_t(t.font)]);
                current = t.font;
            }
            p.drawText(QPointF(t.at.x() * k, t.at.y() * k + ascent[size_t(t.font)]), t.text);
        }
    }
}

// The statement a list window reads when it opens: each floor fetches exactly what its window does.
template <class Window> QString statementOf(AppContext& ctx)
{
    Window w(ctx);
    w.show();
    QApplication::processEvents();
    return w.sql();
}

// A line whose goal is a time of its own (no floor to compare with).
void absolute(const char* name, const char* goal, std::vector<double> runs, const std::string& note = {})
{
    if (runs.empty()) return;
    table.push_back({name, goal, stat(std::move(runs)), {}, note});
    std::fprintf(stderr, "  %s done\n", name);
}
bool wanted(const char* name)
{
    return only.isEmpty() || QString::fromUtf8(name).contains(only);
}

// The event loop run until `viewport` is painted by the window's own paint, as a clerk sees it
// (nothing forced), 10 s at most. Call it just after the window's show().
class FirstPaint : public QObject {
public:
    explicit FirstPaint(QWidget* viewport) : m_viewport(viewport) { viewport->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_viewport && event->type() == QEvent::Paint) m_painted = true;
        return false;
    }
    bool painted() const { return m_painted; }

private:
    QWidget* m_viewport;
    bool m_painted = false;
};
void untilPainted(QWidget* viewport)
{
    FirstPaint spy(viewport);
    QElapsedTimer t;
    t.start();
    while (!spy.painted() && t.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    viewport->removeEventFilter(&spy);
}

// The day board's one statement, as the floor fetches it.
QString boardStatement(const QDate& day)
{
    const auto literal = [](const QDate& d) { return QStringLiteral("DATE '%1'").arg(d.toString(Qt::ISODate)); };
    return QString(DayBoard::daySql())
        .replace(QStringLiteral(":D2"), literal(day.addDays(1)))
        .replace(QStringLiteral(":D"), literal(day))
        .replace(QStringLiteral(":T"), literal(QDate::currentDate()));
}

// The slow-link mode: a private Firebird server on a loopback port, reached through the
// project's delaying proxy (`delayMs` each way), as a second counter reaches the agency's server
// over a VPN. Prints its own table: each line's time and the round trips it took.
int slowLink(int delayMs)
{
    QTemporaryDir dir;
    const QString home = dir.path() + QLatin1Char('/');
    const QString serverDir = dir.filePath(QStringLiteral("fbserver"));
    if (QProcess::execute(QStringLiteral(FBSERVER_SCRIPT), {QStringLiteral("start"), serverDir}) != 0) return 1;
    struct StopServer {
        QString dir;
        ~StopServer() { QProcess::execute(QStringLiteral(FBSERVER_SCRIPT), {QStringLiteral("stop"), dir}); }
    } stopServer{serverDir};
    QSettings env(serverDir + QStringLiteral("/server.env"), QSettings::IniFormat);
    const QString port = env.value(QStringLiteral("FB_PORT")).toString();
    const QString user = env.value(QStringLiteral("FB_USER")).toString();
    const QString password = env.value(QStringLiteral("FB_PASSWORD")).toString();

    QProcess proxy;
    proxy.start(QStringLiteral(SLOWLINK_BINARY), {QStringLiteral("0"), port, QString::number(delayMs)});
    if (!proxy.waitForReadyRead(10000)) return 1;
    const QString proxyPort = QString::fromLatin1(proxy.readLine().trimmed().mid(5));
    auto turns = [&proxy]() -> qint64 {
        ::kill(pid_t(proxy.processId()), SIGUSR1);
        proxy.waitForReadyRead(5000);
        return proxy.readLine().trimmed().mid(6).toLongLong();
    };

    const QDate today = QDate::currentDate();
    const QString dbFile = makeAgency(home, today);
    const QString bareFile = withoutJournal(dbFile);
    const QString through = QStringLiteral("127.0.0.1/%1:%2").arg(proxyPort, dbFile);
    {
        QFile f(home + QStringLiteral("Paramètres.INI"));
        f.open(QIODevice::WriteOnly);
        f.write("[PARAM]\r\nSERVER=1\r\nIP_Adr=127.0.0.1\r\nDbPath=" + through.toUtf8() + "\r\n");
    }
    qputenv("ROULIX_DB_USER", user.toUtf8());
    qputenv("ROULIX_DB_PASSWORD", password.toUtf8());
    messages::setResponder([](messages::Kind, const QString&) { return false; }); // "Non" to each question

    struct Measure {
        std::string name, goal;
        std::vector<double> runs;
        qint64 turns = 0;
        double floor = 0;
    };
    std::vector<Measure> lines;
    auto add = [&](const char* name, const char* goal, const std::function<void()>& run) {
        Measure m{name, goal, {}, 0, 0};
        for (int i = 0; i < 5; ++i) {
            const qint64 before = turns();
            m.runs.push_back(timed(run));
            m.turns = turns() - before;
        }
        lines.push_back(m);
        std::fprintf(stderr, "  %s done\n", name);
        return lines.size() - 1;
    };

    // Start-up, then the login to a main window with its board.
    {
        // Where the start-up's round trips go: the attachment, then one statement.
        const qint64 t0 = turns();
        fb::Database probe;
        const double attachMs = timed([&] { probe.attach({through, user, password}); });
        const qint64 t1 = turns();
        const double selectMs = timed([&] { probe.select(QStringLiteral("SELECT * FROM HOME")); });
        const qint64 t2 = turns();
        const double againMs = timed([&] { probe.select(QStringLiteral("SELECT * FROM HOME")); });
        const qint64 t3 = turns();
        std::fprintf(stderr, "attach %.0f ms %lld trips; first select %.0f ms %lld trips; again %.0f ms %lld trips\n",
                     attachMs, static_cast<long long>(t1 - t0), selectMs, static_cast<long long>(t2 - t1), againMs,
                     static_cast<long long>(t3 - t2));
    }
    // As the program starts: the main window with its board, shown with the login panel (the
    // window closed after the timing: its detach is the program's end, not its start).
    {
        std::vector<double> runs;
        qint64 startTurns = 0;
        for (int i = 0; i < 5; ++i) {
            std::unique_ptr<FrmAccueil> main;
            const qint64 before = turns();
            runs.push_back(timed([&] {
                main = std::make_unique<FrmAccueil>(home);
                DayBoard::install(*main);
                main->show();
                QApplication::processEvents();
            }));
            startTurns = turns() - before;
        }
        lines.push_back({"start-up to the login panel", "<= 600 ms", runs, startTurns, 0});
        std::fprintf(stderr, "  start-up done\n");
    }
    // The manager's password set, as an agency has it: its check (argon2id) is part of the wait.
    const QString managerPassword = QStringLiteral("Comptoir-2026");
    {
        fb::Database admin;
        admin.attach({through, user, password});
        admin.execute(QStringLiteral("UPDATE USERS SET PW = :PW WHERE IDENTIFIANT = 'MANAGER'"),
                      {{QStringLiteral("PW"), passwords::hash(managerPassword)}});
        admin.commit();
    }
    {
        std::vector<double> runs;
        qint64 loginTurns = 0;
        for (int i = 0; i < 5; ++i) {
            FrmAccueil main(home);
            DayBoard* board = DayBoard::install(main);
            main.show();
            QApplication::processEvents();
            main.CmbUtilisateur->setEditText(QStringLiteral("MANAGER"));
            main.EdMotPass->setText(managerPassword);
            const int boardReads = board->reads();
            const qint64 before = turns();
            runs.push_back(timed([&] {
                main.BitBtn3->click();
                QApplication::processEvents();
                // Usable: the board of the day read and painted.
                while (board->reads() == boardReads)
                    QApplication::processEvents(QEventLoop::AllEvents, 5);
                untilPainted(board->LstDeparts->viewport());
            }));
            loginTurns = turns() - before;
        }
        lines.push_back({"login (real password) to the board painted", "<= 800 ms", runs, loginTurns, 0});
    }

    AppContext ctx;
    ctx.rt.AppDir = home;
    StartUp(ctx);
    ctx.rt.CurrentUserId = 1;
    Raw raw(through, user, password);
    auto list = [&](const char* first, const char* whole, auto make) {
        const QString sql = [&] {
            auto w = make();
            w->show();
            QApplication::processEvents();
            return w->sql();
        }();
        std::unique_ptr<ListWindow> open;
        add(first, "<= 500 ms", [&] {
            open = make();
            open->show();
            untilPainted(open->grid->viewport());
        });
        open.reset();
        const size_t at = add(whole, "<= 1.2 x API", [&] {
            auto w = make();
            w->show();
            QApplication::processEvents();
            while (w->reading())
                QApplication::processEvents();
        });
        std::vector<double> floors;
        for (int i = 0; i < 3; ++i)
            floors.push_back(timed([&] { raw.fetch(sql); }));
        lines[at].floor = stat(floors).median;
    };
    list("customer list: first rows painted", "customer list: every row read",
         [&] { return std::make_unique<FrmClient>(ctx); });
    list("contract list: first rows painted", "contract list: every row read",
         [&] { return std::make_unique<FrmLocation>(ctx); });
    add("planning opened, fifteen days", "<= 500 ms", [&] {
        FrmReservation planning(ctx);
        planning.resize(1280, 800);
        planning.show();
        untilPainted(planning.StGrid->viewport());
    });
    int saved = 0;
    const size_t saving = add("saving a contract (journal: <= 1.15 x without)", "<= 500 ms",
                              [&] { saveContract(ctx.Data, ++saved, today); });
    {
        // The same saves in the copy without the journal, through the same slow link.
        fb::ConnectParams bareParams{QStringLiteral("127.0.0.1/%1:%2").arg(proxyPort, bareFile), user, password};
        fb::Database bare;
        bare.attach(bareParams);
        int bareSaved = 0;
        std::vector<double> floors;
        for (int i = 0; i < 5; ++i)
            floors.push_back(timed([&] { saveContract(bare, ++bareSaved, today); }));
        lines[saving].floor = stat(floors).median;
    }

    std::printf("slow link, %d ms each way (%d ms round trip)\n", delayMs, 2 * delayMs);
    std::printf("%-42s %10s %8s %10s %7s %12s\n", "measure (median of 5, ms; min)", "ROULIX", "trips", "API", "ratio",
                "goal");
    for (const Measure& m : lines) {
        const Stat st = stat(m.runs);
        if (m.floor > 0)
            std::printf("%-42s %10.1f %8lld %10.1f %7.2f %12s   (min %.1f)\n", m.name.c_str(), st.median,
                        static_cast<long long>(m.turns), m.floor, st.median / m.floor, m.goal.c_str(), st.min);
        else
            std::printf("%-42s %10.1f %8lld %10s %7s %12s   (min %.1f)\n", m.name.c_str(), st.median,
                        static_cast<long long>(m.turns), "-", "-", m.goal.c_str(), st.min);
    }
    proxy.terminate();
    proxy.waitForFinished(5000);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("ROULIX_PACE", "0");
    QApplication app(argc, argv);
    // roulix_bench --slow-link [MS]: through a delaying proxy to a private server (25 ms each way).
    if (argc > 1 && QByteArray(argv[1]) == "--slow-link") return slowLink(argc > 2 ? QByteArray(argv[2]).toInt() : 25);
    // roulix_bench --scale [WORD]: also the agency grown to a million customers.
    int arg = 1;
    if (argc > arg && QByteArray(argv[arg]) == "--scale") {
        scale = true;
        ++arg;
    }
    if (argc > arg) only = QString::fromLocal8Bit(argv[arg]);
    QTemporaryDir dir;
    // ROULIX_BENCH_KEEP=1 keeps the folder (database, PDFs) to be looked at afterwards.
    if (qEnvironmentVariableIsSet("ROULIX_BENCH_KEEP")) {
        dir.setAutoRemove(false);
        std::fprintf(stderr, "kept in %s\n", qPrintable(dir.path()));
    }
    const QString home = dir.path() + QLatin1Char('/');
    const QDate today = QDate::currentDate();
    const QString dbFile = makeAgency(home, today);
    const QString bareFile = withoutJournal(dbFile);
    AppContext ctx;
    ctx.rt.AppDir = home;
    StartUp(ctx);
    ctx.rt.CurrentUserId = 1;
    Raw raw(dbFile);

    const QString contractsSql = statementOf<FrmLocation>(ctx);
    const QString vehiclesSql =
        QStringLiteral("SELECT ID_VEHICULE, PRIX_KMP, MARQUE, MATRICULE,MODEL,MARQUE ||' - '||MODEL AS "
                       "CONCATENATION, POLICE, CHASSIS FROM VEHICULE");
    auto contractList = [&](const char* name) {
        measure(
            name, "<= 1.3",
            [&] {
                FrmLocation w(ctx);
                w.show();
                untilPainted(w.grid->viewport());
                while (w.reading()) // every row in
                    QApplication::processEvents();
            },
            [&] {
                raw.fetch(contractsSql);
                raw.fetch(vehiclesSql);
            });
    };
    // The day board read again (what a change told by an event costs), beside its statements.
    auto boardRefresh = [&](const char* name) {
        DayBoard board(ctx);
        board.showDay(today);
        // As a contract's or booking's event reads it: the vehicle alerts unchanged.
        measure(
            name, "<= 5 ms", [&] { board.reload(false); }, [&] { raw.fetch(boardStatement(today)); });
    };
    contractList("contract list, 8 000 contracts");
    {
        // What the journal's trigger adds to a save: the same save in a copy without it.
        fb::Database bare;
        bare.attach({bareFile, {}, {}});
        // Twenty saves a run, each committed (one save is a few ms, most of it the disk's): the
        // time of one. Between runs the journal is sealed, as the program's sealer does behind
        // the windows a moment after a change: its waiting rows do not pile up.
        int withJournal = 0, without = 0;
        constexpr int Saves = 20;
        journal::seal(ctx.Data);
        measureReported(
            "saving a contract, journal kept", "<= 1.15",
            [&] {
                journal::seal(ctx.Data);
                return timed([&] {
                           for (int i = 0; i < Saves; ++i)
                               saveContract(ctx.Data, ++withJournal, today);
                       }) /
                       Saves;
            },
            [&] {
                return timed([&] {
                           for (int i = 0; i < Saves; ++i)
                               saveContract(bare, ++without, today);
                       }) /
                       Saves;
            });
    }
    boardRefresh("day board refresh, 8 000 contracts");

    std::fprintf(stderr, "32 767 contracts...\n");
    run(ctx.Data, today, {contractsBlock(8001, 32767)});

    // Customer list: the window built, its rows read, the grid painted.
    const QString customersSql = statementOf<FrmClient>(ctx);
    auto customerWindow = [&] {
        FrmClient w(ctx);
        w.show();
        untilPainted(w.grid->viewport());
        while (w.reading()) // every row in
            QApplication::processEvents();
    };
    measure("customer list, 32 767 rows", "<= 1.15", customerWindow, [&] { raw.fetch(customersSql); });
    // Of which the rows read through the program's database layer.
    measure(
        "  of which the rows read", "", [&] { ctx.Data.select(customersSql); }, [&] { raw.fetch(customersSql); });
    // Reads of the table for one opening, and the memory the window holds for its rows.
    fb::Database monitor;
    monitor.attach(ctx.embeddedParams(dbFile));
    const qint64 before = recordsRead(monitor);
    size_t held = 0;
    {
        const size_t heap = heapInUse();
        FrmClient w(ctx);
        w.show();
        QApplication::processEvents();
        while (w.reading())
            QApplication::processEvents();
        held = heapInUse() - heap;
    }
    const double reads = double(recordsRead(monitor) - before) / 32767.0;
    monitor.detach();
    const size_t dataBytes = customerDataBytes(ctx.Data);

    contractList("contract list, 32 767 contracts");
    boardRefresh("day board refresh, 32 767 contracts");

    // The dashboard over the year of those contracts (and of the 32 767 expenses, on 2 000
    // vehicles): opened and painted, against its three statements fetched raw.
    {
        const dashboard::Period year{today.addDays(-364), today};
        auto literal = [&](QString sql) {
            auto day = [](const QDate& d) { return QStringLiteral("DATE '%1'").arg(d.toString(Qt::ISODate)); };
            return sql.replace(QStringLiteral(":L1"), day(year.to.addDays(1)))
                .replace(QStringLiteral(":L"), day(year.to))
                .replace(QStringLiteral(":F"), day(year.from));
        };
        measure(
            "dashboard opened, a year of 32 767 contracts", "<= 1.3",
            [&] {
                FrmTableauBord w(ctx);
                w.showPeriod(dashboard::Span::Free, year);
                w.show();
                untilPainted(w.ChParc->viewport());
            },
            [&] {
                raw.fetch(literal(dashboard::vehiclesSql()));
                raw.fetch(literal(dashboard::spansSql()));
                raw.fetch(literal(dashboard::moneySql()));
            },
            "and <= 150 ms");
    }

    // Back to the main window from another: nothing is read again when nothing changed.
    {
        FrmAccueil main(home);
        DayBoard* board = DayBoard::install(main);
        main.show();
        QApplication::processEvents();
        board->showDay(today);
        std::vector<double> runs;
        for (int i = 0; i < 5 && wanted("closing a window"); ++i) {
            FrmClient w(main.context());
            w.show();
            QApplication::processEvents();
            runs.push_back(timed([&] {
                w.reject();
                emit main.deskShown();
                QApplication::processEvents();
            }));
        }
        absolute("closing a window back to the main window", "<= 20 ms", runs);

        // Another attachment's commit, until this board has read it again (its event, no timer).
        runs.clear();
        fb::Database other;
        other.attach(ctx.embeddedParams(dbFile));
        for (int i = 0; i < 5 && wanted("event"); ++i) {
            QElapsedTimer pause; // past the board's one read a second
            pause.start();
            while (pause.elapsed() < 1100)
                QApplication::processEvents(QEventLoop::AllEvents, 20);
            const int readsBefore = board->reads();
            other.execute(QStringLiteral("INSERT INTO LOCATION (ID_LOCATION, NO_LOCATION, DATE_LOCATION, ID_CLIENT, "
                                         "ID_VEHICULE, DATE_DEPART, DATE_RETOUR, ID_USER, RESTITUER) VALUES (:ID, :NO, "
                                         ":D, 1, 1, :D, :D, 1, 0)"),
                          {{QStringLiteral("ID"), 900000 + i},
                           {QStringLiteral("NO"), QStringLiteral("E%1").arg(i)},
                           {QStringLiteral("D"), today}});
            QElapsedTimer t;
            t.start();
            other.commit();
            while (board->reads() == readsBefore && t.elapsed() < 5000)
                QApplication::processEvents(QEventLoop::AllEvents, 5);
            runs.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        if (!runs.empty()) {
            other.execute(QStringLiteral("DELETE FROM LOCATION WHERE ID_LOCATION >= 900000"));
            other.commit();
        }
        absolute("another workstation's commit on the board", "<= 1000 ms", runs,
                 board->following() ? "" : "(no events: the board was not following)");
    }

    // Planning: opened as a user opens it, the fleet in view of 20 000 bookings (on 300 of its
    // vehicles), fifteen days.
    {
        const QString d1 = today.toString(QStringLiteral("yyyy-MM-dd")),
                      d2 = today.addDays(FrmReservation::Days - 1).toString(QStringLiteral("yyyy-MM-dd"));
        const QString bookingsSql =
            QStringLiteral(
                "SELECT A.ID_RESERVATION, A.ID_VEHICULE, A.DATE_DEPART, A.DATE_RETOUR, A.NO_RESERVATION, B.NOM_CLIENT "
                "FROM "
                "RESERVATION A LEFT JOIN CLIENT B ON A.ID_CLIENT = B.ID_CLIENT WHERE A.DATE_RETOUR > DATE '%1' AND "
                "A.DATE_DEPART + 0 <= DATE '%2' ORDER BY A.DATE_DEPART, A.ID_RESERVATION")
                .arg(d1, d2);
        // Opened and painted; its closing afterwards is not part of the wait.
        measureReported(
            "planning opened, fifteen days", "<= 1.5",
            [&] {
                std::unique_ptr<FrmReservation> planning;
                const double ms = timed([&] {
                    planning = std::make_unique<FrmReservation>(ctx);
                    planning->resize(1280, 800);
                    planning->show();
                    untilPainted(planning->StGrid->viewport());
                });
                std::fprintf(stderr, "  closed in %.1f ms\n", timed([&] { planning.reset(); }));
                return ms;
            },
            [&] { return timed([&] {
                // What the planning shows: the fleet in its rows and the bookings of the days.
                raw.fetch(
                    QStringLiteral("SELECT ID_VEHICULE , MARQUE, MODEL, TARIF\nFROM VEHICULE\nORDER BY MARQUE ASC, "
                                   "MODEL ASC"));
                raw.fetch(bookingsSql);
                // and the contracts out over those days.
                raw.fetch(QStringLiteral("SELECT A.ID_LOCATION, A.ID_VEHICULE, A.DATE_DEPART, A.DATE_RETOUR, "
                                         "A.NO_LOCATION, B.NOM_CLIENT FROM LOCATION A LEFT JOIN CLIENT B ON A.ID_CLIENT "
                                         "= B.ID_CLIENT WHERE COALESCE(A.RESTITUER, 0) = 0 AND A.DATE_DEPART + 0 <= "
                                         "DATE '%2' AND (A.DATE_RETOUR + 0 > DATE '%1' OR A.DATE_RETOUR <= DATE '%1') "
                                         "ORDER BY A.DATE_DEPART, A.ID_LOCATION")
                              .arg(d1, d2));
            }); });
    }

    // The vehicles free for a week from tomorrow: one statement over 2 000 vehicles, 20 000
    // bookings and the contracts.
    {
        availability::Wanted w;
        w.fromDate = today.addDays(1);
        w.fromTime = QTime(9, 0);
        w.toDate = today.addDays(8);
        w.toTime = QTime(9, 0);
        std::vector<double> runs;
        for (int i = 0; i < 5 && wanted("free vehicles"); ++i)
            runs.push_back(timed([&] { availability::freeVehicles(ctx.Data, w); }));
        absolute("free vehicles for a week", "<= 50 ms", runs);
    }

    // Activity balance over the year, with its totals.
    const QString balanceSql = statementOf<FrmCaisse>(ctx);
    measure(
        "balance, 32 767 + 32 767 operations", "<= 1.3",
        [&] {
            FrmCaisse w(ctx);
            w.show();
            untilPainted(w.grid->viewport());
        },
        [&] {
            raw.fetch(balanceSql);
            raw.fetch(QStringLiteral("SELECT SUM(MONTANT_TTC) FROM LOCATION"));
            raw.fetch(QStringLiteral("SELECT SUM(MONTANT) FROM DEPENSE"));
        });

    // Customer listing: the first page, then the whole listing as PDF.
    const fb::ResultSet customers = ctx.Data.select(customersSql);
    int pagesWhenFirstShown = 0;
    double firstPage = 0;
    {
        auto listing = FrmRptListClient(customers);
        report::PageGenerator generator(*listing);
        QElapsedTimer t;
        t.start();
        QObject::connect(&generator, &report::PageGenerator::pageReady, [&](int n) {
            if (n == 1 && firstPage == 0) {
                firstPage = double(t.nsecsElapsed()) / 1e6;
                pagesWhenFirstShown = generator.pageCount();
            }
        });
        generator.start();
        while (!generator.isFinished())
            QApplication::processEvents();
    }
    const QString pdfPath = dir.filePath(QStringLiteral("listing.pdf"));
    PlacedPages placed;
    {
        auto listing = FrmRptListClient(customers);
        report::PageGenerator generator(*listing);
        generator.runToEnd();
        placed = placedTexts(generator);
    }
    int pages = 0;
    // The program prints the rows its list already holds: the floor draws the same texts, and
    // fetches nothing either.
    measure(
        "customer listing written as PDF", "<= 1.15",
        [&] {
            auto listing = FrmRptListClient(customers);
            report::PageGenerator generator(*listing);
            generator.runToEnd();
            pages = generator.pageCount();
            report::writePdf(generator.pages(), listing->layout, pdfPath, listing->title);
        },
        [&] { painterListing(placed, pdfPath + QStringLiteral(".floor.pdf")); });

    // Where the listing's time goes: laying the pages out, then writing them.
    double layoutOnly = 0;
    {
        auto listing = FrmRptListClient(customers);
        report::PageGenerator generator(*listing);
        layoutOnly = timed([&] { generator.runToEnd(); });
    }
    // Where the start-up's time goes: the settings and the connection.
    std::vector<double> startupRuns;
    for (int i = 0; i < 5; ++i)
        startupRuns.push_back(timed([&] {
            AppContext again;
            again.rt.AppDir = home;
            StartUp(again);
        }));
    const double startupOnly = stat(startupRuns).median;

    // Start-up as a clerk waits for it: the program started to its login panel painted, beside a
    // minimal Qt program that shows a main window with a menu bar, a tool bar and a calendar,
    // attaches and runs the login's SELECT (both whole processes, the engine loaded by each).
    // A program folder of their own: the agency's file is held open here, and an engine of
    // another process may not open it beside this one.
    if (wanted("start-up to the login panel")) {
        const QString startHome = dir.filePath(QStringLiteral("demarrage")) + QLatin1Char('/');
        QDir().mkpath(startHome);
        QString startFile;
        {
            AppContext maker;
            maker.rt.AppDir = startHome;
            StartUp(maker);
            startFile = maker.rt.DbPath;
            maker.Data.detach();
        }
        measureReported(
            "start-up to the login panel (process)", "<= 1.2",
            [&] {
                return firstPaintOf(QStringLiteral(ROULIX_BINARY), {QStringLiteral("--home"), startHome});
            },
            [&] { return firstPaintOf(QStringLiteral(MINIMAL_START_BINARY), {startFile}); });
    }

    // A name searched as it is typed, a key at a time: from the key to the first matches in the
    // list (what was read behind for the key before is given up).
    auto searchKeys = [&](const char* name) {
        if (!wanted(name)) return;
        FrmClient w(ctx);
        w.show();
        w.activateWindow();
        QApplication::processEvents();
        std::vector<double> runs;
        for (int round = 0; round < 3; ++round) {
            w.searchBox->setFocus();
            w.searchBox->clear();
            QApplication::processEvents();
            for (const QChar key : QStringLiteral("BOUZID NADIA 12"))
                runs.push_back(timed([&] {
                    w.searchBox->insert(QString(key));
                    QApplication::processEvents();
                }));
        }
        absolute(name, "<= 100 ms", runs);
    };
    searchKeys("search, a key, 32 767 customers");

    // The agency grown: 100 000 customers, 100 000 contracts and 100 000 receipts.
    if (wanted("100 000")) {
        std::fprintf(stderr, "100 000 customers and contracts...\n");
        // With a receipt on each contract: the list's "Reste à payer" reads them.
        run(ctx.Data, today, {customersBlock(32768, 100000), contractsBlock(32768, 100000), receiptsBlock(1, 100000)});
        measure("customer list, 100 000 rows", "<= 1.15", customerWindow, [&] { raw.fetch(customersSql); });
        contractList("contract list, 100 000 contracts");
        searchKeys("search, a key, 100 000 customers");
        // A user's day closed among a year of receipts (about 270 a day): what the window reads
        // against the same two statements fetched raw.
        auto literal = [&](QString sql) {
            return sql.replace(QStringLiteral(":ID_USER"), QStringLiteral("1"))
                .replace(QStringLiteral(":JOUR"), QStringLiteral("DATE '%1'").arg(today.toString(Qt::ISODate)))
                .replace(QStringLiteral(":LENDEMAIN"),
                         QStringLiteral("DATE '%1'").arg(today.addDays(1).toString(Qt::ISODate)));
        };
        measure(
            "day's closing, 100 000 receipts", "<= 1.3",
            [&] {
                closing::expectedCash(ctx.Data, 1, today);
                closing::movements(ctx.Data, 1, today);
            },
            [&] {
                raw.fetch(literal(closing::expectedSql()));
                raw.fetch(literal(closing::movementsSql()));
            });
    }
    // At scale (roulix_bench --scale): a million customers and 300 000 contracts.
    if (scale) {
        std::fprintf(stderr, "1 000 000 customers and 300 000 contracts...\n");
        for (int from = 100001; from <= 1000000; from += 100000)
            run(ctx.Data, today, {customersBlock(from, from + 99999)});
        run(ctx.Data, today, {contractsBlock(100001, 300000)});
        searchKeys("search, a key, 1 000 000 customers");
        measure("customer list, 1 000 000 rows", "<= 1.15", customerWindow, [&] { raw.fetch(customersSql); });
        contractList("contract list, 300 000 contracts");
    }

    std::printf("%-42s %10s %10s %7s %9s\n", "measure (median of 5, ms; min)", "ROULIX", "floor", "ratio", "goal");
    for (const Line& l : table) {
        if (l.floor.median > 0)
            std::printf("%-42s %10.1f %10.1f %7.2f %9s   (min %.1f / %.1f) %s\n", l.measure.c_str(), l.ours.median,
                        l.floor.median, l.ours.median / l.floor.median, l.goal.c_str(), l.ours.min, l.floor.min,
                        l.note.c_str());
        else
            std::printf("%-42s %10.1f %10s %7s %9s   (min %.1f) %s\n", l.measure.c_str(), l.ours.median, "-", "-",
                        l.goal.c_str(), l.ours.min, l.note.c_str());
    }
    std::printf("%-42s %10.2f %10s %7s %9s\n", "customer list: reads of the table", reads, "1", "", "1");
    std::printf("%-42s %10.1f %10.1f %7.2f %9s\n", "customer list: memory held (MB) / data", held / 1e6,
                dataBytes / 1e6, double(held) / double(dataBytes), "<= 2");
    std::printf("%-42s %10.1f %10s %7s %9s   (%d page(s) laid out when page 1 was shown, of %d)\n",
                "customer listing: page 1 shown (ms)", firstPage, "", "", "p. 1", pagesWhenFirstShown, pages);
    std::printf("%-42s %10.1f\n", "  of the PDF, the pages laid out (ms)", layoutOnly);
    std::printf("%-42s %10.1f\n", "  of the start-up, settings + connection", startupOnly);
    return 0;
}
