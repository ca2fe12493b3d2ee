/*
 * Brings a workstation from bare arguments to a connected database. resolveAppDir gives the
 * program folder; StartUp then hangs the Temp and Data folders on it, copies the settings into
 * ctx.rt, finds or creates the year's database, connects and upgrades. rt.AppDir must already be
 * set, ending in "/", when StartUp is called, because paths are built by plain concatenation. The
 * settings are read in full before the database is touched, since they decide its path and whether
 * it is local. The caller learns the outcome from the StartupResult and has to test stop before
 * anything else.
 */
#include "Startup.h"

#include "AppContext.h"
#include "DatabaseSetup.h"
#include "DbErrors.h"
#include "InstallSettings.h"
#include "Windows.h"
#include "platform/widgets/Messages.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// An empty folder stays empty: adding the slash would turn "not set" into "/", the root of the
// file system.
QString withSlash(QString dir)
{
    dir = QDir::fromNativeSeparators(dir);
    if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
    return dir;
}

} // namespace

// No separator is put between the two parts, so appDir must end in "/": "/srv/roulix/" with
// "../bases/a.FDB" gives "/srv/bases/a.FDB". cleanPath also drops a trailing slash, which is why
// the caller that needs a folder wraps the result in withSlash. An empty path would give the
// program folder itself, so callers test for empty first.
QString inAppDir(const QString& appDir, const QString& path)
{
    const QString p = QDir::fromNativeSeparators(path);
    return QDir::isAbsolutePath(p) ? p : QDir::cleanPath(appDir + p);
}

// Each source is tried only while dir is still empty, so the order of the tests is the order of
// precedence. An empty value after --home or an empty ROULIX_HOME counts as not given.
QString resolveAppDir(const QStringList& arguments, const QString& exeDir)
{
    QString dir;
    const int i = int(arguments.indexOf(QStringLiteral("--home")));
    // A --home that is the last argument has no value to read and is ignored.
    if (i >= 0 && i + 1 < arguments.size()) dir = arguments[i + 1];
    if (dir.isEmpty()) dir = qEnvironmentVariable("ROULIX_HOME");
    if (dir.isEmpty()) {
        // An installed program never writes beside itself, even when it could (run as root):
        // the package manager owns /usr.
        const QString exe = exeDir.isNull() ? QCoreApplication::applicationDirPath() : exeDir;
        // The slash in "/usr/" matters: "/usr/local/bin" counts as installed, while a folder such
        // as "/usrdata" does not.
        const bool installed = QDir(exe).absolutePath() == QLatin1String("/usr") ||
                               QDir(exe).absolutePath().startsWith(QLatin1String("/usr/"));
        if (!installed && QFileInfo(exe).isWritable()) dir = exe;
    }
    if (dir.isEmpty()) dir = QDir::homePath() + QStringLiteral("/.local/share/roulix");
    // A relative folder is fixed against the current folder here, once: "--home data" started from
    // "/srv" gives "/srv/data/".
    return withSlash(QDir(dir).absolutePath());
}

// The order of folders described in this text repeats the one resolveAppDir applies, so the two
// have to change together.
QString commandLineHelp()
{
    return QStringLiteral(
        "Usage : roulix [--home DOSSIER]\n"
        "ROULIX, gestion de location de voitures.\n\n"
        "  --home DOSSIER    dossier du programme (Paramètres.INI, Data/, Temp/) ; sinon la variable\n"
        "                    ROULIX_HOME, sinon ~/.local/share/roulix/ pour le programme installé\n"
        "                    (sous /usr), sinon le dossier du programme s'il est modifiable\n"
        "  --hash-password   lit un mot de passe sur l'entrée et affiche son empreinte (ligne\n"
        "                    MasterPassword du fichier d'installation)\n"
        "  --partager        prépare le serveur Firebird de ce poste à partager les bases avec\n"
        "                    les postes Distant (en administrateur ; voir le guide)\n"
        "  --version, -v     affiche la version et s'arrête\n"
        "  --help, -h        affiche cette aide et s'arrête\n\n"
        "Le journal du programme est écrit dans $XDG_STATE_HOME/roulix/ (par défaut\n"
        "~/.local/state/roulix/roulix.log).\n");
}

// "/srv/my_data/Base_2026.FDB" gives "2026": the folder is cut off first, so its own underscore
// does not count. Without any separator both searches return -1 and the name starts at 0. A name
// without an underscore gives an empty year.
QString yearOfDbPath(const QString& dbPath)
{
    // The file name follows the last "/" or "\\" (a Distant path may be written the Windows way).
    const QString name =
        dbPath.mid(qMax(dbPath.lastIndexOf(QLatin1Char('/')), dbPath.lastIndexOf(QLatin1Char('\\'))) + 1);
    const int underscore = int(name.indexOf(QLatin1Char('_')));
    return underscore < 0 ? QString() : name.mid(underscore + 1, 4);
}

// When nothing matches, the path comes back as asked, so that StartUp can still create the file
// under that name.
QString findFileIgnoringCase(const QString& path)
{
    QFileInfo info(path);
    if (info.exists()) return path;
    QDir dir = info.absoluteDir();
    // Only this one folder is searched, and only the file name may differ in case; the folders of
    // the path must be written exactly.
    const QStringList entries = dir.entryList(QDir::Files);
    for (const QString& e : entries)
        if (e.compare(info.fileName(), Qt::CaseInsensitive) == 0) return dir.filePath(e);
    return path;
}

StartupResult StartUp(AppContext& ctx, QWidget* parent)
{
    StartupResult result;
    RunTimeValues& rt = ctx.rt;

    rt.TempDir = rt.AppDir + QStringLiteral("Temp/");
    if (!QDir().mkpath(rt.TempDir)) {
        messages::error(parent, QStringLiteral("Impossible de créer le dossier temporaire !Roulix va s'arrêter ! \n"));
        result.stop = true;
        return result;
    }
    // The default data folder is made before the settings are read, so it exists even when DataDir
    // then names another one.
    rt.DataDir = rt.AppDir + QStringLiteral("Data/");
    if (!QDir().mkpath(rt.DataDir)) {
        messages::error(parent, QStringLiteral("Impossible de créer le dossier de données,Roulix va s'arrêter ! \n"));
        result.stop = true;
        return result;
    }

    ctx.rereadSettings();
    IniFile& ini = ctx.settings(); // read once, here
    if (ini.tooLarge())
        messages::warning(parent, QStringLiteral("Le fichier %1 est bien trop volumineux pour un fichier de "
                                                 "paramètres : il est ignoré et les réglages par défaut sont pris.")
                                      .arg(ini.path()));
    const QString param = QStringLiteral("Param");
    // Relative folders and files of the settings are relative to the program folder, never to
    // the folder the program happened to be started from.
    const QString dataDir = ini.readString(param, QStringLiteral("DataDir")).trimmed();
    if (!dataDir.isEmpty()) rt.DataDir = withSlash(inAppDir(rt.AppDir, dataDir));
    rt.Server = ini.readInt(param, QStringLiteral("Server"), 0);
    rt.ServerOnly = ini.readInt(param, QStringLiteral("ParServeur"), 0) == 1;
    rt.IP_Adr = ini.readString(param, QStringLiteral("IP_Adr"));
    rt.DbPath = ini.readString(param, QStringLiteral("DbPath"));
    // Only a local path is resolved against the program folder; any other is kept exactly as
    // written in the settings.
    if (rt.isLocal() && !rt.DbPath.isEmpty()) rt.DbPath = inAppDir(rt.AppDir, rt.DbPath);
    rt.DbDir = ini.readString(param, QStringLiteral("DbDir"));
    rt.Langue = ini.readString(param, QStringLiteral("Langue"));
    rt.Rayon = ini.readString(param, QStringLiteral("Rayon"));
    rt.Recherche = ini.readString(param, QStringLiteral("Recherche"));
    rt.Sauvegarde = ini.readString(param, QStringLiteral("Sauvegarde"));
    if (!rt.Sauvegarde.trimmed().isEmpty()) rt.Sauvegarde = inAppDir(rt.AppDir, rt.Sauvegarde.trimmed());
    // An empty or malformed time gives an invalid QTime, not midnight.
    rt.SauvegardeHeure = QTime::fromString(ini.readString(param, QStringLiteral("SauvegardeHeure")).trimmed(),
                                           QStringLiteral("HH:mm"));
    // Kept between 1 and 3650: a setting of 0 becomes 1, and 5000 becomes 3650.
    rt.SauvegardeJours = qBound(1, ini.readInt(param, QStringLiteral("SauvegardeJours"), 14), 3650);
    rt.SauvegardeCopie = ini.readString(param, QStringLiteral("SauvegardeCopie")).trimmed();
    if (!rt.SauvegardeCopie.isEmpty()) rt.SauvegardeCopie = inAppDir(rt.AppDir, rt.SauvegardeCopie);

    // A problem here is only shown as a warning; the start goes on. The call comes before the
    // default below, which is used only if DbPath is still empty after it.
    const QString installProblem = loadInstallSettings(rt);
    if (!installProblem.isEmpty()) messages::warning(parent, installProblem);

    if (rt.DbPath.isEmpty())
        rt.DbPath = rt.DataDir + QStringLiteral("Base_") + QString::number(QDate::currentDate().year()) +
                    QStringLiteral(".FDB");
    // Must come before the existence test: where case matters, a file named "BASE_2026.FDB" would
    // otherwise be missed and a second, new database made beside it.
    if (rt.isLocal()) rt.DbPath = findFileIgnoringCase(rt.DbPath);

    if (rt.isLocal() && !QFileInfo::exists(rt.DbPath)) {
        // The folder the file goes into (the data folder unless the settings name another).
        const QString folder = withSlash(QFileInfo(rt.DbPath).absolutePath());
        // A failure here does not end the start: control goes on to the connection attempt and its
        // window.
        if (!QDir().mkpath(folder)) {
            messages::error(parent, QStringLiteral("Impossible de créer le dossier : ") + folder + QLatin1Char('\n'));
        } else {
            // Made complete (schema, first rows, upgrade) under another name, then renamed: a
            // start that is cut off leaves no half-made year file behind.
            result.databaseCreated = true;
            // The year is set before the creation, which receives ctx, and is worked out again at
            // the end in case DbPath has changed by then.
            rt.CurrentYear = yearOfDbPath(rt.DbPath);
            // databaseCreated is already true when this fails, so it means success only if stop is
            // false.
            if (!CreateDatabase(ctx, rt.DbPath, parent)) {
                result.stop = true;
                return result;
            }
        }
    }

    try {
        ctx.connectData(rt.DbPath);
        result.connected = true;
    } catch (const fb::FbError& e) {
        messages::error(parent, QStringLiteral("Connexion Impossible à la base...\n") + QString(34, QLatin1Char('-')) +
                                    QStringLiteral("\nVérifier votre installation !\n\n") + databaseErrorSentence(e),
                        databaseErrorDetails(e));
        // The connection window may put it right; it is offered again until the workstation is
        // connected or the user chooses to quit (a workstation without its database can do
        // nothing but that).
        while (windows::open(QStringLiteral("FrmConnexion"), ctx, parent) && !ctx.Data.isConnected()) {
            // Answering no opens the connection window again. If no opener is registered under
            // that name, open returns false and the loop ends at once, leaving both stop and
            // connected false.
            if (messages::confirm(parent, QStringLiteral("ROULIX n'est connecté à aucune base de données.\nQuitter "
                                                         "ROULIX ?"))) {
                result.stop = true;
                return result;
            }
        }
        result.connected = ctx.Data.isConnected();
    }

    // A new database is current already; an existing one is brought up to date.
    if (rt.isLocal() && result.connected && !result.databaseCreated) UpgradeSchema(ctx, parent);
    rt.CurrentYear = yearOfDbPath(rt.DbPath);
    return result;
}
