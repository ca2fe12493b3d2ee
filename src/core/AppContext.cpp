/*
 * Keeps the program's shared database connection and the services that lean on it: settings,
 * change events, commits, numbering and the company profile. attachAs chooses the route to a
 * database; connectData and adoptConnection install the result in Data and record the route in rt,
 * where connectParams finds it later. Both stop the event watch before touching the connection,
 * listen again afterwards, and name the user to the journal. Writes pending on Data end in
 * CommitChanges or WriteRefused, which roll back after a failure and tell the user.
 */
#include "AppContext.h"

#include "Journal.h"

#include <QSysInfo>

#include "SaveTokens.h"

#include "DbErrors.h"
#include "Helpers.h"
#include "Login.h"
#include "Schema.h"
#include "platform/Formats.h"
#include "platform/widgets/BusyCursor.h"
#include "platform/widgets/Messages.h"

#include "core/Columns.h"
#include "platform/fb/ServerProbe.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>

AppContext::AppContext(RunTimeValues values) : rt(std::move(values)) {}

QString AppContext::settingsPath() const
{
    return rt.AppDir + QStringLiteral("Paramètres.INI");
}

IniFile& AppContext::settings()
{
    // The cached file is replaced as soon as AppDir leads to another path. A reference obtained
    // earlier dangles after that, or after rereadSettings, so ask again instead of keeping it.
    if (!m_settings || m_settings->path() != settingsPath()) m_settings = std::make_unique<IniFile>(settingsPath());
    return *m_settings;
}

namespace {

fb::ConnectParams paramsFor(const RunTimeValues& rt, bool local, bool throughServer, const QString& database)
{
    // The database text goes unchanged unless the route is this machine's server. Then, with port
    // 3050, "data/a.fdb" becomes host, "/3050:" and the absolute path: the server is another
    // process with its own working directory, where a relative path would mean something else.
    fb::ConnectParams p{database, rt.DbUser, rt.DbPassword};
    if (local && throughServer)
        p.database = QStringLiteral("127.0.0.1/%1:%2").arg(rt.DbPort).arg(QFileInfo(database).absoluteFilePath());
    // The workstations' account works through the agency's role; the owner needs none.
    p.role = agencyRole();
    return p;
}

} // namespace

fb::ConnectParams AppContext::connectParams(const QString& database) const
{
    // Follows the route recorded by the last connection and does not probe the server again, so
    // further connections take the same way as Data.
    return paramsFor(rt, rt.isLocal(), rt.LocalThroughServer, database);
}

fb::ConnectParams AppContext::embeddedParams(const QString& file) const
{
    return {file, rt.DbUser, rt.DbPassword};
}

QString serverSilentText()
{
    return QStringLiteral("Le serveur de base de données de ce poste ne répond pas.\nROULIX n'ouvre pas lui-même la "
                          "base partagée : les autres postes ne pourraient plus s'y connecter. Démarrez le serveur "
                          "Firebird (sudo systemctl start firebird3.0), puis réessayez.");
}

namespace {
// A connection made again after the login names its user to the journal again.
void tellJournalUser(fb::Database& db, const RunTimeValues& rt)
{
    if (rt.CurrentUser.isEmpty()) return;
    // A refusal here is only logged: the connection itself is good, and connectData must not fail
    // for it.
    try {
        journal::tellUser(db, rt.CurrentUser, QSysInfo::machineHostName());
    } catch (const fb::FbError& e) {
        qWarning("Journal : %s", qUtf8Printable(e.text()));
    }
}
} // namespace

bool AppContext::attachAs(fb::Database& db, int server, const QString& dbPath) const
{
    const bool local = server != 1;
    // No fallback in this branch. The probe comes first so that a silent server gives the
    // explanatory text; a server that listens but refuses lets its own error through to the
    // caller.
    if (local && rt.ServerOnly) {
        if (!fb::loopbackListens(rt.DbPort)) throw fb::FbError(serverSilentText());
        db.attach(paramsFor(rt, true, true, dbPath));
        return true;
    }
    // The probe avoids a pointless attempt when nothing listens on the port. A Distant workstation
    // has local false, skips both branches and gets false from the plain attach below.
    if (local && fb::loopbackListens(rt.DbPort)) {
        try {
            db.attach(paramsFor(rt, true, true, dbPath));
            return true;
        } catch (const fb::FbError&) {
            // The server refused (no account, or it cannot open the file): the file directly.
        }
    }
    db.attach(paramsFor(rt, local, false, dbPath));
    return false;
}

void AppContext::connectData(const QString& dbPath)
{
    // The watch is tied to the connection, so it stops before the detach. If the attach then
    // throws, Data stays detached and the watch stays stopped until a later connection succeeds.
    if (m_changes) m_changes->stop();
    Data.detach();
    rt.LocalThroughServer = false; // stays so when the attach fails
    try {
        rt.LocalThroughServer = attachAs(Data, rt.Server, dbPath);
        // Set here and not cleared: from now on attachAs refuses to open the file directly in
        // Local mode, even if the server falls silent later in the run.
        if (rt.LocalThroughServer) rt.ServerOnly = true;
    } catch (const fb::FbError& e) {
        qWarning("Connexion impossible à la base de données %s : %s", qUtf8Printable(dbPath), qUtf8Printable(e.text()));
        throw;
    }
    qInfo("Connecté à la base de données %s%s", qUtf8Printable(dbPath),
          rt.LocalThroughServer ? " (par le serveur)" : "");
    tellJournalUser(Data, rt);
    if (m_changes) m_changes->listen(Data);
}

void AppContext::adoptConnection(fb::Database& fresh, bool throughServer)
{
    if (m_changes) m_changes->stop();
    // Swapping keeps the Data object itself in place, so references to it stay valid. The old
    // connection ends up in `fresh` and is detached from there.
    Data.swap(fresh);
    fresh.detach();
    if (m_changes) m_changes->listen(Data);
    rt.LocalThroughServer = throughServer;
    if (throughServer) rt.ServerOnly = true;
    qInfo("Connecté à la base de données %s%s", qUtf8Printable(Data.databaseName()),
          throughServer ? " (par le serveur)" : "");
    tellJournalUser(Data, rt);
    // Counted last, once Data, the route and the watch agree. connectData does not count, so the
    // number tells only of adopted connections.
    ++connectionChanges;
}

fb::EventWatch& AppContext::changes()
{
    // Null until the first call, which is why the methods that change the connection test
    // m_changes before using it.
    if (!m_changes) {
        QStringList names;
        for (const QString& table : toldTables())
            names << changeEvent(table);
        m_changes = std::make_unique<fb::EventWatch>(names);
        m_changes->listen(Data);
    }
    return *m_changes;
}

void AppContext::dataReattached()
{
    if (m_changes) m_changes->listen(Data);
}

void AppContext::WriteRefused(const fb::FbError& error, QWidget* parent)
{
    // Rolled back before the message, so that the transaction does not stay open while the user
    // reads.
    try {
        Data.rollback();
    } catch (const fb::FbError&) {
    }
    showDatabaseError(parent, error);
}

bool AppContext::CommitChanges(QWidget* parent)
{
    // A token of this save goes in the same transaction (the run's one row, replaced), so that a
    // commit whose answer is lost can be told saved or not for certain.
    QString token;
    // Without a transaction, a live connection or a known database path the token stays empty, and
    // a failed commit is then reported as a plain refusal.
    if (Data.inTransaction() && Data.isConnected() && !rt.DbPath.isEmpty()) token = savetokens::write(Data);
    bool ok = true;
    try {
        savetokens::beforeCommit();
        Data.commit();
    } catch (const fb::FbError& e) {
        // Only a lost connection leaves a doubt: the server may have committed before its answer
        // was lost. Any other error is an answer, and means the commit was refused.
        if (!token.isEmpty() && isConnectionLost(e)) {
            BusyCursor cursor;
            const savetokens::Doubt doubt = savetokens::resolve(*this, token);
            if (doubt == savetokens::Doubt::Saved) {
                qWarning("Enregistrement confirmé après une coupure de la connexion");
                messages::information(parent, QStringLiteral("La connexion a été coupée pendant l'enregistrement, mais "
                                                             "le serveur l'avait reçu : les informations sont "
                                                             "enregistrées."));
                // Lets the windows repaint while keeping clicks and keys queued, so the user
                // cannot start another action inside this one.
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                return true;
            }
            if (doubt == savetokens::Doubt::Unknown) {
                messages::error(parent, QStringLiteral("La connexion a été coupée pendant l'enregistrement et le "
                                                       "serveur ne répond plus : ROULIX ne peut pas savoir si les "
                                                       "informations ont été enregistrées.\nUne fois la connexion "
                                                       "rétablie, vérifiez-les avant de les enregistrer à nouveau."));
                showDatabaseError(parent, e); // the connection is lost: taken again as for any lost call
                return false;
            }
            // Not saved, for certain: said as any refused save.
        }
        ok = false;
        try {
            Data.rollback();
        } catch (const fb::FbError&) {
            // The connection is gone; the next statement reports it.
        }
        messages::error(parent,
                        QStringLiteral("Les informations n'ont pas été enregistrées ! Elles ont été restaurées."));
    }
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return ok;
}

bool RunTimeValues::isManager() const
{
    return hasAdminRights(CurrentUser);
}

qint64 nextNumber(fb::Database& db, const QString& table, const QString& column, int maxDigits)
{
    // Eighteen digits at most, because every such number fits a BIGINT, whose maximum has nineteen
    // digits; the CAST below therefore cannot overflow.
    maxDigits = std::clamp(maxDigits, 1, 18);
    static const QRegularExpression ident(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    Q_ASSERT(ident.match(table).hasMatch() && ident.match(column).hasMatch());
    // Names cannot be bound as parameters and are pasted into the SQL text, hence the strict
    // pattern. The test is repeated because Q_ASSERT disappears from release builds.
    if (!ident.match(table).hasMatch() || !ident.match(column).hasMatch())
        throw fb::FbError(QStringLiteral("Nom de table ou de colonne invalide."));
    // The greatest value among the numbers made of digits only, compared as numbers: "10000"
    // comes after "9999" although it sorts before it as text.
    // Whatever their length: one long number typed by mistake must not send the numbering back
    // to numbers already taken.
    const fb::ResultSet rs = db.select(QStringLiteral("SELECT MAX(CAST(TRIM(%1) AS BIGINT)) AS NEXT_NUM FROM %2 "
                                                      "WHERE TRIM(%1) SIMILAR TO '[0-9]{1,%3}'")
                                           .arg(column, table)
                                           .arg(maxDigits));
    // MAX over no matching row still gives one row, holding null, hence the second test. With
    // "12", "A7" and "0040" stored, "A7" is filtered out, the maximum is 40 and the result 41.
    if (!rs.isEmpty() && !rs.rows[0][0].isNull()) {
        const qint64 n = rs.rows[0][0].toInt();
        if (n >= 0 && n < std::numeric_limits<qint64>::max()) return n + 1;
    }
    return 1;
}

qint64 AppContext::NextNumber(const QString& table, const QString& column)
{
    const qint64 result = nextNumber(Data, table, column);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return result;
}

QString AppContext::ServerDate()
{
    // RDB$DATABASE is Firebird's one-row system table, used to select an expression that needs no
    // table.
    fb::ResultSet rs = Data.select(QStringLiteral("SELECT (CAST('NOW' AS DATE)) AS FB_DATE  FROM RDB$DATABASE "));
    return rs.isEmpty() ? QString() : formats::date(rs.rows[0][0].toDate());
}

void AppContext::refreshHome()
{
    QHome = Data.select(QStringLiteral("SELECT ") + columns::of(QStringLiteral("HOME")) + QStringLiteral(" FROM HOME"));
}

fb::Value AppContext::homeValue(const QString& column)
{
    // An empty profile is read again at each call until a row appears. The row is tested once more
    // below because the table may still be empty, and an unknown column also gives null.
    if (QHome.isEmpty()) refreshHome();
    const int c = QHome.columnIndex(column);
    return QHome.isEmpty() || c < 0 ? fb::Value() : QHome.rows[0][size_t(c)];
}
