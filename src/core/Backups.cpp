#include "Backups.h"

#include "Journal.h"

#include "AppContext.h"
#include "DatabaseSetup.h"
#include "DbErrors.h"
#include "FrmSauvegarde.h"
#include "Helpers.h"
#include "Owed.h"
#include "Schema.h"
#include "SchemaCheck.h"
#include "Startup.h"
#include "platform/gbak/Gbak.h"
#include "platform/widgets/BusyCursor.h"
#include "platform/widgets/Choosers.h"
#include "platform/widgets/Messages.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <optional>

namespace backups {

namespace {

// The wait window while gbak works: modal for the whole program (no menu is reachable), its bar
// moving on with gbak's output.
class Waiting {
public:
    Waiting(QWidget* parent, const QString& caption) : m_window(parent)
    {
        m_window.setWindowTitle(caption);
        m_window.setWindowModality(Qt::ApplicationModal);
        m_window.PBar->setVisible(true);
        m_window.PBar->setValue(5);
        m_window.show();
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    void step() { m_window.PBar->setValue(std::min(95, m_window.PBar->value() + 1)); }

private:
    BusyCursor m_cursor;
    FrmSauvegarde m_window;
};

// A backup ("-b") names the file it writes last: its size is checked against what gbak says.
gbak::Outcome runGbak(AppContext& ctx, const QString& program, const QStringList& arguments, Waiting& waiting)
{
    QDir().mkpath(ctx.rt.TempDir);
    const bool backup = arguments.contains(QStringLiteral("-b"));
    const gbak::Job job{program,
                        arguments,
                        ctx.rt.DbUser,
                        ctx.rt.DbPassword,
                        ctx.rt.TempDir + QStringLiteral("IBGBAK.TXT"),
                        backup ? arguments.last() : QString()};
    return gbak::run(job, [&waiting](const QString&) { waiting.step(); });
}

// The embedded engine holds its files for this process alone: while gbak (another process) reads
// the year's database, Data lets it go, and takes it again afterwards.
class DataReleased {
public:
    explicit DataReleased(AppContext& ctx) : m_ctx(ctx), m_embedded(ctx.rt.isLocal() && !ctx.rt.LocalThroughServer)
    {
        if (m_embedded) m_ctx.Data.detach();
    }
    ~DataReleased()
    {
        if (!m_embedded) return;
        try {
            m_ctx.connectData(m_ctx.rt.DbPath);
        } catch (const fb::FbError&) {
            // The next statement reports the lost connection.
        }
    }

private:
    AppContext& m_ctx;
    bool m_embedded;
};

// gfix beside gbak (or on the PATH): the database's shutdown and return to service.
QString gfixBeside(const QString& gbakPath)
{
    const QFileInfo beside(QFileInfo(gbakPath).dir().filePath(QStringLiteral("gfix")));
    if (beside.isFile() && beside.isExecutable()) return beside.absoluteFilePath();
    return QStandardPaths::findExecutable(QStringLiteral("gfix"));
}

// Runs gfix with `arguments` on the database that `connection` names, as the program's account.
bool runGfix(AppContext& ctx, const QString& gbakPath, QStringList arguments, const QString& connection)
{
    const QString program = gfixBeside(gbakPath);
    if (program.isEmpty()) return false;
    arguments << connection;
    return gbak::run({program, arguments, ctx.rt.DbUser, ctx.rt.DbPassword,
                      ctx.rt.TempDir + QStringLiteral("IBGBAK.TXT"), QString()})
        .succeeded();
}

QString source(const AppContext& ctx)
{
    return ctx.connectParams(ctx.rt.DbPath).database;
}

// How many copies of the database as it was before a restore are kept beside it.
constexpr int KeptBeforeRestore = 3;

// Removes the oldest copies made before restores, keeping the newest KeptBeforeRestore.
void pruneKeptCopies(const QString& live)
{
    const QFileInfo info(live);
    QDir folder = info.absoluteDir();
    // The copies' names end with their date and time, so their order by name is their age.
    QStringList copies = folder.entryList({info.fileName() + QStringLiteral(".avant-restauration-*")}, QDir::Files,
                                          QDir::Name | QDir::Reversed);
    for (int i = KeptBeforeRestore; i < copies.size(); ++i)
        folder.remove(copies[i]);
}

// Replaces `to` by `from` in one step (an existing `to` included).
bool replaceFile(const QString& from, const QString& to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

} // namespace

QString menuBackupName(const QString& dbPath)
{
    return QStringLiteral("Roulix") + QFileInfo(dbPath).fileName().mid(5, 14) + QStringLiteral(".Fbk");
}

QString automaticBackupName(const QString& year, const QDate& day)
{
    return QStringLiteral("Roulix_%1_%2.%3.%4.Fbk").arg(year).arg(day.day()).arg(day.month()).arg(day.year());
}

QString gbakOrSay(const AppContext& ctx, QWidget* parent, const QString& missingText)
{
    const QString program = gbak::locate(ctx.rt.AppDir);
    if (program.isEmpty()) messages::information(parent, missingText);
    return program;
}

static Result backupUnlogged(AppContext& ctx, const QString& gbakPath, const QString& target, QWidget* parent)
{
    const QString work = target + QStringLiteral(".partiel");
    QFile::remove(work);
    gbak::Outcome out;
    {
        Waiting waiting(parent, QStringLiteral("Sauvegarde en cours ..."));
        DataReleased released(ctx);
        out = runGbak(ctx, gbakPath,
                      {QStringLiteral("-b"), QStringLiteral("-t"), QStringLiteral("-v"), source(ctx), work}, waiting);
    }
    const QString kept =
        QFile::exists(target) ? QStringLiteral("\nLa sauvegarde précédente est conservée.") : QString();
    if (!out.succeeded()) {
        QFile::remove(work);
        return {false, QStringLiteral("La sauvegarde a échoué !\n") + out.reason() + kept};
    }
    keepFromOthers(work, QFileInfo(ctx.rt.DbPath).absoluteFilePath());
    if (!replaceFile(work, target)) {
        QFile::remove(work);
        return {false, QStringLiteral("La sauvegarde a échoué !\nLe fichier %1 n'a pas pu être mis en place.")
                               .arg(QDir::toNativeSeparators(target)) +
                           kept};
    }
    return {true, QStringLiteral("La sauvegarde est terminée :\n") + QDir::toNativeSeparators(target)};
}

void menuBackup(AppContext& ctx, QWidget* parent)
{
    const QString program =
        gbakOrSay(ctx, parent, QStringLiteral("Erreur, Le fichier de sauvegarde \"gbak\" est manquant !"));
    if (program.isEmpty()) return;
    const QString folder = choosers::folder(parent, QStringLiteral("Choisissez le dossier distinataire"), QString());
    if (folder.isEmpty()) return;
    const Result r = backup(ctx, program, QDir(folder).filePath(menuBackupName(ctx.rt.DbPath)), parent);
    if (r.ok)
        messages::information(parent, r.message);
    else
        messages::error(parent, r.message);
}

QString automaticFolder(const AppContext& ctx)
{
    const QString folder = ctx.rt.Sauvegarde.trimmed();
    return folder.isEmpty() || !QFileInfo(folder).isDir() ? ctx.rt.AppDir + QStringLiteral("Save/") : folder;
}

bool automaticBackup(AppContext& ctx, QWidget* parent)
{
    const QString program =
        gbakOrSay(ctx, parent, QStringLiteral("Erreur, Le fichier de sauvegarde \"gbak\" est manquant !"));
    if (program.isEmpty()) return false; // the program stays open
    const QString folder = automaticFolder(ctx);
    {
        // Without a folder there is no backup: the user chooses, as for a failed backup.
        if (!QDir().mkpath(folder))
            return messages::confirm(parent,
                                     QStringLiteral("La sauvegarde automatique a échoué. Quitter quand même ?\n\n"
                                                    "Impossible de créer le dossier de sauvegarde :\n") +
                                         QDir::toNativeSeparators(folder));
    }
    const Result r = backup(
        ctx, program, QDir(folder).filePath(automaticBackupName(ctx.rt.CurrentYear, QDate::currentDate())), parent);
    if (r.ok) {
        removeExpired(folder, ctx.rt.SauvegardeJours, QDate::currentDate());
        return true;
    }
    return messages::confirm(parent, QStringLiteral("La sauvegarde automatique a échoué. Quitter quand même ?\n\n") +
                                         r.message);
}

QString scheduledBackupName(const QString& year, const QDateTime& when)
{
    return QStringLiteral("Roulix_%1_%2.Fbk").arg(year, when.toString(QStringLiteral("yyyy-MM-dd_HH'h'mm")));
}

namespace {
// The day an automatic backup was made, from its name: "Roulix_2024_2025-03-05_13h00.Fbk" (daily)
// or "Roulix_2024_5.3.2025.Fbk" (at quit); invalid for any other file.
QDate automaticBackupDay(const QString& name)
{
    static const QRegularExpression daily(
        QStringLiteral("^Roulix_\\d{4}_(\\d{4})-(\\d\\d)-(\\d\\d)_\\d\\dh\\d\\d\\.Fbk$"));
    static const QRegularExpression atQuit(QStringLiteral("^Roulix_\\d{4}_(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})\\.Fbk$"));
    if (const auto m = daily.match(name); m.hasMatch())
        return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (const auto m = atQuit.match(name); m.hasMatch())
        return QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    return {};
}
} // namespace

QStringList removeExpired(const QString& folder, int days, const QDate& today)
{
    QStringList removed;
    const QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral("Roulix_*.Fbk")}, QDir::Files)) {
        const QDate day = automaticBackupDay(name);
        if (day.isValid() && day.daysTo(today) >= days && QFile::remove(dir.filePath(name))) removed << name;
    }
    if (!removed.isEmpty())
        qInfo("Sauvegardes de plus de %d jour(s) supprimées de %s : %s", days, qUtf8Printable(folder),
              qUtf8Printable(removed.join(QStringLiteral(", "))));
    return removed;
}

bool Schedule::due(const AppContext& ctx, const QDateTime& now) const
{
    if (!ctx.rt.isLocal() || !ctx.rt.SauvegardeHeure.isValid() || now.time() < ctx.rt.SauvegardeHeure) return false;
    if (m_lastFailure.isValid() && m_lastFailure.secsTo(now) < 3600) return false;
    const QString today = QStringLiteral("Roulix_%1_%2_*.Fbk")
                              .arg(ctx.rt.CurrentYear, now.date().toString(QStringLiteral("yyyy-MM-dd")));
    return QDir(automaticFolder(ctx)).entryList({today}, QDir::Files).isEmpty();
}

bool Schedule::tick(AppContext& ctx, const QString& gbakPath, const QDateTime& now, QWidget* parent)
{
    if (!due(ctx, now)) return false;
    const QString folder = automaticFolder(ctx);
    const QString name = scheduledBackupName(ctx.rt.CurrentYear, now);
    QString problem; // what the user is told, once
    bool made = false;
    if (!QDir().mkpath(folder)) {
        problem = QStringLiteral("La sauvegarde quotidienne n'a pas pu être faite.\nLe dossier de sauvegarde ne peut "
                                 "pas être créé :\n") +
                  QDir::toNativeSeparators(folder);
    } else if (const Result r = backup(ctx, gbakPath, QDir(folder).filePath(name), parent); !r.ok) {
        problem = QStringLiteral("La sauvegarde quotidienne n'a pas pu être faite.\n") + r.message;
    } else {
        made = true;
        removeExpired(folder, ctx.rt.SauvegardeJours, now.date());
        // The folder set (a USB stick taken away) is missing: the backup went to the program's own.
        if (const QString set = ctx.rt.Sauvegarde.trimmed(); !set.isEmpty() && !QFileInfo(set).isDir())
            problem = QStringLiteral("Le dossier de sauvegarde %1 est introuvable : la sauvegarde quotidienne est "
                                     "faite dans %2.")
                          .arg(QDir::toNativeSeparators(set), QDir::toNativeSeparators(folder));
        const QString copyFolder = ctx.rt.SauvegardeCopie;
        if (!copyFolder.isEmpty()) {
            const QString copy = QDir(copyFolder).filePath(name);
            const QString work = copy + QStringLiteral(".partiel");
            QFile::remove(work);
            if (QDir().mkpath(copyFolder) && QFile::copy(QDir(folder).filePath(name), work) &&
                replaceFile(work, copy)) {
                keepFromOthers(copy, QFileInfo(ctx.rt.DbPath).absoluteFilePath());
                removeExpired(copyFolder, ctx.rt.SauvegardeJours, now.date());
            } else {
                QFile::remove(work);
                if (!problem.isEmpty()) problem += QLatin1Char('\n');
                problem += QStringLiteral("La sauvegarde quotidienne est faite, mais sa copie n'a pas pu être écrite "
                                          "dans :\n") +
                           QDir::toNativeSeparators(copyFolder);
            }
        }
    }
    if (problem.isEmpty()) {
        m_lastFailure = {};
        m_said.clear();
        return made;
    }
    // Told once: the counter goes on, and the next try comes an hour later.
    if (!made) m_lastFailure = now;
    if (problem != m_said) {
        m_said = problem;
        messages::warning(parent, problem);
    } else {
        qWarning("%s", qUtf8Printable(problem)); // told already: the log alone
    }
    return made;
}

QString foreignReason(fb::Database& db, const schemacheck::Metadata& ours)
{
    // Only system tables are read until the file's metadata is known to be ours: a computed
    // column or a check of its own would run on the first row read.
    const QStringList tables{QStringLiteral("HOME"),     QStringLiteral("USERS"),       QStringLiteral("CLIENT"),
                             QStringLiteral("VEHICULE"), QStringLiteral("LOCATION"),    QStringLiteral("RESERVATION"),
                             QStringLiteral("DEPENSE"),  QStringLiteral("FAMILLEDEPENSE")};
    for (const QString& table : tables)
        if (db.select(QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :T"),
                      {{QStringLiteral("T"), table}})
                .isEmpty())
            return QStringLiteral("Ce fichier n'est pas une sauvegarde de ROULIX (la table %1 manque).").arg(table);
    // Nothing the program does not make (no database trigger, view, procedure, grant...), and no
    // code that differs from the program's (its own table triggers are remade from its text).
    if (const QString differs = schemacheck::difference(schemacheck::read(db), ours, schemacheck::Mode::Earlier);
        !differs.isEmpty())
        return differs;
    auto count = [&db](const QString& sql) { return db.select(sql).rows[0][0].toInt(); };
    if (count(QStringLiteral("SELECT COUNT(*) FROM HOME")) != 1)
        return QStringLiteral("Ce fichier n'est pas une sauvegarde de ROULIX (sa fiche de la société n'est pas "
                              "unique).");
    if (count(QStringLiteral("SELECT COUNT(*) FROM USERS WHERE IDENTIFIANT = 'MANAGER' AND ETAT = 'Actif'")) == 0)
        return QStringLiteral("Ce fichier n'est pas une sauvegarde de ROULIX utilisable (il n'a pas de compte MANAGER "
                              "actif).");
    return {};
}

const schemacheck::Metadata& ourMetadata(const AppContext& ctx)
{
    // Made once a run, on a scratch file: the schema the program makes, first rows and upgrade.
    static std::optional<schemacheck::Metadata> made;
    if (!made) {
        QTemporaryDir dir;
        if (!dir.isValid()) throw fb::FbError(QStringLiteral("Aucun dossier temporaire n'a pu être créé."));
        AppContext scratch(ctx.rt);
        scratch.rt.DbPath = dir.filePath(QStringLiteral("reference.fdb"));
        if (!MakeSchema(scratch, scratch.rt.DbPath, nullptr))
            throw fb::FbError(QStringLiteral("Le schéma de référence n'a pas pu être créé."));
        made = schemacheck::read(scratch.Data);
        scratch.Data.detach();
    }
    return *made;
}

void remakeOwnTriggers(fb::Database& db)
{
    for (const OwnTrigger& t : OwnTriggers())
        if (!db.select(QStringLiteral("SELECT 1 FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = :N"), {{QStringLiteral("N"), t.name}})
                 .isEmpty())
            db.execute(t.sql);
    // The journal's triggers and its guard are the program's too.
    if (!db.select(QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'JOURNAL'")).isEmpty()) {
        journal::makeGuard(db);
        journal::makeMover(db);
        journal::makeTriggers(db);
    }
    db.commit();
}

QString backupYear(const QString& backupFile, const QString& storedYear)
{
    // The file's name can say anything: the year stored in it holds.
    if (!storedYear.trimmed().isEmpty()) return storedYear.trimmed();
    static const QRegularExpression year(QStringLiteral("(?:^|[^0-9])((?:19|20)[0-9]{2})(?=[^0-9]|$)"));
    const QRegularExpressionMatch m = year.match(QFileInfo(backupFile).fileName());
    return m.hasMatch() ? m.captured(1) : QString();
}

QString restoreOnLocalOnly()
{
    return QStringLiteral("La restauration se fait sur le poste qui contient la base de données.");
}

int otherConnections(AppContext& ctx)
{
    return int(ctx.Data
                   .select(QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> "
                                          "CURRENT_CONNECTION AND MON$SYSTEM_FLAG = 0"))
                   .rows[0][0]
                   .toInt());
}

static Result restoreUnlogged(AppContext& ctx, const QString& gbakPath, const QString& backupFile, QWidget* parent)
{
    if (!ctx.rt.isLocal()) return {false, restoreOnLocalOnly()};
    try {
        const int others = otherConnections(ctx);
        if (others > 0)
            return {false, QStringLiteral("Restauration impossible : %1 autre(s) connexion(s) utilise(nt) la base de "
                                          "données.\nFermez ROULIX sur les autres postes puis recommencez.")
                               .arg(others)};
    } catch (const fb::FbError& e) {
        return {false, databaseErrorMessage(e)};
    }

    const QString live = QFileInfo(ctx.rt.DbPath).absoluteFilePath();
    const QString work = live + QStringLiteral(".restauration");
    auto failed = [&work](const QString& why) {
        QFile::remove(work);
        return Result{false,
                      QStringLiteral("La restauration a échoué : la base de données actuelle n'a pas été modifiée.\n") +
                          why};
    };
    QFile::remove(work);
    gbak::Outcome out;
    {
        Waiting waiting(parent, QStringLiteral("Restauration en cours ..."));
        out = runGbak(ctx, gbakPath,
                      {QStringLiteral("-c"), QStringLiteral("-v"), backupFile, ctx.connectParams(work).database},
                      waiting);
    }
    if (!out.succeeded()) return failed(out.reason());
    QString year;
    try {
        // The restored file is read with its database triggers off (its code must not run with
        // our account), compared with what the program makes, brought up to date, and compared
        // again whole before anything else attaches to it.
        const schemacheck::Metadata& ours = ourMetadata(ctx);
        AppContext check(ctx.rt);
        check.rt.DbPath = work;
        fb::ConnectParams params = ctx.connectParams(work);
        params.noDatabaseTriggers = true;
        check.Data.attach(params);
        if (check.Data.select(QStringLiteral("SELECT MON$SHUTDOWN_MODE FROM MON$DATABASE")).rows[0][0].toInt() != 0)
            return failed(QStringLiteral("La base restaurée est fermée (arrêt)."));
        if (const QString foreign = foreignReason(check.Data, ours); !foreign.isEmpty()) return failed(foreign);
        remakeOwnTriggers(check.Data);
        UpgradeSchema(check, parent);
        if (const QString differs =
                schemacheck::difference(schemacheck::read(check.Data), ours, schemacheck::Mode::Current);
            !differs.isEmpty())
            return failed(differs);
        year =
            backupYear(backupFile, check.Data.select(QStringLiteral("SELECT ANNEE FROM HOME")).rows[0][0].toString());
    } catch (const fb::FbError& e) {
        return failed(databaseErrorMessage(e));
    }
    // Another year's data over the open year: only when the user says so.
    if (!year.isEmpty() && year != ctx.rt.CurrentYear &&
        !messages::confirm(parent, QStringLiteral("Cette sauvegarde est celle de l'exercice %1, et l'exercice ouvert est "
                                                  "%2.\nRemplacer les données de %2 par celles de %1 ?")
                                       .arg(year, ctx.rt.CurrentYear)))
        return failed(QStringLiteral("Restauration abandonnée."));

    const QString kept = live + QStringLiteral(".avant-restauration-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    ctx.Data.detach();
    // Through a server, the swap is made with the database shut down for everyone: a workstation
    // attached since the check is cut off (it would otherwise go on writing into the old file
    // under its new name) and, reconnecting, reaches the restored file.
    const bool throughServer = ctx.rt.LocalThroughServer;
    const QString liveOnServer = ctx.connectParams(live).database;
    if (throughServer &&
        !runGfix(ctx, gbakPath, {QStringLiteral("-shut"), QStringLiteral("full"), QStringLiteral("-force"),
                                 QStringLiteral("0")},
                 liveOnServer)) {
        try {
            ctx.connectData(ctx.rt.DbPath);
        } catch (const fb::FbError&) {
        }
        return failed(QStringLiteral("La base de données n'a pas pu être fermée aux autres postes."));
    }
    bool swapped = false;
    if (QFile::rename(live, kept)) {
        swapped = QFile::rename(work, live);
        if (!swapped) QFile::rename(kept, live);
    }
    if (throughServer) {
        // The copy kept (or the live file, when the swap failed) back in service.
        runGfix(ctx, gbakPath, {QStringLiteral("-online")}, ctx.connectParams(swapped ? kept : live).database);
    }
    QString reattach;
    try {
        ctx.connectData(ctx.rt.DbPath);
    } catch (const fb::FbError& e) {
        reattach = QStringLiteral("\n") + databaseErrorMessage(e);
    }
    if (!swapped) return failed(QStringLiteral("Les fichiers n'ont pas pu être échangés.") + reattach);
    if (ctx.Data.isConnected()) UpgradeSchema(ctx, parent);
    ++ctx.connectionChanges;
    pruneKeptCopies(live);
    return {true, QStringLiteral("La restauration est terminée.\nL'ancienne base de données est conservée sous le "
                                 "nom :\n") +
                      QDir::toNativeSeparators(kept) +
                      QStringLiteral("\n(les %1 copies les plus récentes d'avant restauration sont gardées)")
                          .arg(KeptBeforeRestore) +
                      reattach};
}

// The new year's file, while it still holds the old year's contracts: each contract that still
// owes something or holds a deposit is carried with its rest and its deposit (SOLDE_REPORTE), and
// so is what the old year had carried and still owes.
static void carryIntoNewYear(fb::Database& db, const QString& oldYear)
{
    db.execute(QStringLiteral("DELETE FROM SOLDE_REPORTE WHERE COALESCE(RESTE, 0) <= 0 AND COALESCE(CAUTION, 0) <= 0"));
    db.execute(QStringLiteral("INSERT INTO SOLDE_REPORTE (ID_REPORT, ANNEE, ID_LOCATION_ORIGINE, NO_LOCATION, "
                              "DATE_LOCATION, ID_CLIENT, ID_VEHICULE, RESTE, CAUTION) SELECT (SELECT "
                              "COALESCE(MAX(ID_REPORT), 0) FROM SOLDE_REPORTE) + ROW_NUMBER() OVER (ORDER BY "
                              "ID_LOCATION), :ANNEE, ID_LOCATION, NO_LOCATION, DATE_LOCATION, ID_CLIENT, ID_VEHICULE, "
                              "RESTE, CAUTION FROM (SELECT A.ID_LOCATION, A.NO_LOCATION, A.DATE_LOCATION, A.ID_CLIENT, "
                              "A.ID_VEHICULE, MAXVALUE(%1, 0) AS RESTE, MAXVALUE(%2, 0) AS CAUTION FROM LOCATION A) "
                              "WHERE RESTE > 0 OR CAUTION > 0")
                   .arg(owed::remainingSql(QStringLiteral("A")), owed::depositHeldSql(QStringLiteral("A"))),
               {{QStringLiteral("ANNEE"), oldYear.left(4)}});
}

static Result prepareYearUnlogged(AppContext& ctx, const QString& gbakPath, const QString& target, QWidget* parent)
{
    const QString work = target + QStringLiteral(".creation");
    const QString copy = ctx.rt.TempDir + QFileInfo(target).fileName() + QStringLiteral(".fbk");
    auto failed = [&](const QString& why) {
        QFile::remove(work);
        QFile::remove(copy);
        return Result{false, QStringLiteral("Erreur l'exercice n'est pas initialiser\n") + why};
    };
    QFile::remove(work);
    QFile::remove(copy);
    Waiting waiting(parent, QStringLiteral("Création en cours ..."));
    // The year's journal sealed to its end: the new year carries that end.
    try {
        journal::seal(ctx.Data);
    } catch (const fb::FbError& e) {
        ctx.Data.rollback();
        return failed(databaseErrorMessage(e));
    }
    gbak::Outcome out;
    {
        DataReleased released(ctx);
        out = runGbak(ctx, gbakPath,
                      {QStringLiteral("-b"), QStringLiteral("-t"), QStringLiteral("-v"), source(ctx), copy}, waiting);
    }
    if (!out.succeeded()) return failed(out.reason());
    out = runGbak(ctx, gbakPath, {QStringLiteral("-c"), QStringLiteral("-v"), copy, ctx.connectParams(work).database},
                  waiting);
    QFile::remove(copy);
    if (!out.succeeded()) return failed(out.reason());

    try {
        AppContext year(ctx.rt);
        year.rt.DbPath = work;
        year.Data.attach(ctx.connectParams(work));
        fb::Database& db = year.Data;
        // Contracts and expenses stay in their year's accounts; bookings still running after it
        // go on into the new year.
        // What the new year carries of them (what is still owed, the deposits still held) is
        // written first, while they are there.
        carryIntoNewYear(db, ctx.rt.CurrentYear);
        db.execute(QStringLiteral("DELETE FROM LOCATION"));
        // The contracts' condition sheets, charges and receipts go with them (the new year numbers
        // its contracts from 1), and so do the year's fines and cash closings.
        for (const char* table :
             {"ETAT_MARQUE", "ETAT_PHOTO", "ETAT_VEHICULE", "FRAIS", "RECU", "AMENDE", "CLOTURE", "SIGNATURE"})
            db.execute(QStringLiteral("DELETE FROM ") + QLatin1String(table));
        db.execute(QStringLiteral("DELETE FROM DEPENSE"));
        db.execute(QStringLiteral("DELETE FROM RESERVATION WHERE DATE_RETOUR IS NULL OR DATE_RETOUR <= :LAST_DAY"),
                   {{QStringLiteral("LAST_DAY"), QDate(ctx.rt.CurrentYear.toInt(), 12, 31)}});
        // The profile says which year the file holds (a restore compares it with the open year).
        db.execute(QStringLiteral("UPDATE HOME SET ANNEE = :ANNEE"), {{QStringLiteral("ANNEE"), yearOfDbPath(target)}});
        const qint64 lastBooking =
            db.select(QStringLiteral("SELECT COALESCE(MAX(ID_RESERVATION), 0) FROM RESERVATION")).rows[0][0].toInt();
        db.commit();
        db.execute(QStringLiteral("ALTER SEQUENCE GENERATOR_ID_LOCATION RESTART WITH 0"));
        db.execute(QStringLiteral("ALTER SEQUENCE GENERATOR_ID_DEPENSE RESTART WITH 0"));
        for (const char* sequence : {"GENERATOR_ID_RECU", "GENERATOR_ID_AMENDE", "GENERATOR_ID_CLOTURE"})
            db.execute(QStringLiteral("ALTER SEQUENCE %1 RESTART WITH 0").arg(QLatin1String(sequence)));
        db.execute(QStringLiteral("ALTER SEQUENCE GENERATOR_ID_RESERVATION RESTART WITH %1").arg(lastBooking));
        db.commit();
        UpgradeSchema(year, parent);
        journal::tellUser(db, ctx.rt.CurrentUser, QSysInfo::machineHostName());
        journal::startNewYear(db, ctx.rt.CurrentYear);
        db.detach();
    } catch (const fb::FbError& e) {
        return failed(databaseErrorMessage(e));
    }
    if (!QFile::rename(work, target))
        return failed(
            QStringLiteral("Le fichier %1 n'a pas pu être mis en place.").arg(QDir::toNativeSeparators(target)));
    return {true, QStringLiteral("L'exercice %1 est prêt.").arg(yearOfDbPath(target))};
}

// Each backup, restore and new year goes to the log with its outcome (gbak's cause included).
static Result logged(const char* what, const QString& file, const Result& r)
{
    const QString line = QStringLiteral("%1 (%2) : %3").arg(QLatin1String(what), file, r.message);
    if (r.ok)
        qInfo("%s", qUtf8Printable(line));
    else
        qWarning("%s", qUtf8Printable(line));
    return r;
}

Result backup(AppContext& ctx, const QString& gbakPath, const QString& target, QWidget* parent)
{
    return logged("Sauvegarde", target, backupUnlogged(ctx, gbakPath, target, parent));
}

Result restore(AppContext& ctx, const QString& gbakPath, const QString& backupFile, QWidget* parent)
{
    return logged("Restauration", backupFile, restoreUnlogged(ctx, gbakPath, backupFile, parent));
}

Result prepareYear(AppContext& ctx, const QString& gbakPath, const QString& target, QWidget* parent)
{
    return logged("Nouvel exercice", target, prepareYearUnlogged(ctx, gbakPath, target, parent));
}

} // namespace backups
