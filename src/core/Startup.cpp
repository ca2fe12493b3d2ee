#include "Startup.h"

#include "AppContext.h"
#include "DatabaseSetup.h"
#include "InstallSettings.h"
#include "platform/widgets/Messages.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString withSlash(QString dir)
{
    dir = QDir::fromNativeSeparators(dir);
    if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
    return dir;
}

} // namespace

QString resolveAppDir(const QStringList& arguments)
{
    QString dir;
    const int i = int(arguments.indexOf(QStringLiteral("--home")));
    if (i >= 0 && i + 1 < arguments.size()) dir = arguments[i + 1];
    if (dir.isEmpty()) dir = qEnvironmentVariable("ROULIX_HOME");
    if (dir.isEmpty()) {
        const QString exeDir = QCoreApplication::applicationDirPath();
        if (QFileInfo(exeDir).isWritable()) dir = exeDir;
    }
    if (dir.isEmpty()) dir = QDir::homePath() + QStringLiteral("/.local/share/roulix");
    return withSlash(QDir(dir).absolutePath());
}

QString yearOfDbPath(const QString& dbPath)
{
    // The file name follows the last "/" or "\\" (a Distant path may be written the Windows way).
    const QString name =
        dbPath.mid(qMax(dbPath.lastIndexOf(QLatin1Char('/')), dbPath.lastIndexOf(QLatin1Char('\\'))) + 1);
    const int underscore = int(name.indexOf(QLatin1Char('_')));
    return underscore < 0 ? QString() : name.mid(underscore + 1, 4);
}

QString findFileIgnoringCase(const QString& path)
{
    QFileInfo info(path);
    if (info.exists()) return path;
    QDir dir = info.absoluteDir();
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
    rt.DataDir = rt.AppDir + QStringLiteral("Data/");
    if (!QDir().mkpath(rt.DataDir)) {
        messages::error(parent, QStringLiteral("Impossible de créer le dossier de données,Roulix va s'arrêter ! \n"));
        result.stop = true;
        return result;
    }

    IniFile& ini = ctx.settings();
    ini.reload();
    const QString param = QStringLiteral("Param");
    rt.DataDir = withSlash(ini.readString(param, QStringLiteral("DataDir"), rt.DataDir));
    rt.Server = ini.readInt(param, QStringLiteral("Server"), 0);
    rt.IP_Adr = ini.readString(param, QStringLiteral("IP_Adr"));
    rt.DbPath = ini.readString(param, QStringLiteral("DbPath"));
    rt.DbDir = ini.readString(param, QStringLiteral("DbDir"));
    rt.Langue = ini.readString(param, QStringLiteral("Langue"));
    rt.Rayon = ini.readString(param, QStringLiteral("Rayon"));
    rt.Recherche = ini.readString(param, QStringLiteral("Recherche"));
    rt.Sauvegarde = ini.readString(param, QStringLiteral("Sauvegarde"));

    const QString installProblem = loadInstallSettings(rt);
    if (!installProblem.isEmpty()) messages::warning(parent, installProblem);

    if (rt.DbPath.isEmpty())
        rt.DbPath = rt.DataDir + QStringLiteral("Base_") + QString::number(QDate::currentDate().year()) +
                    QStringLiteral(".FDB");
    if (rt.isLocal()) rt.DbPath = findFileIgnoringCase(rt.DbPath);

    if (rt.isLocal() && !QFileInfo::exists(rt.DbPath)) {
        // The folder the file goes into (the data folder unless the settings name another).
        const QString folder = withSlash(QFileInfo(rt.DbPath).absolutePath());
        if (!QDir().mkpath(folder)) {
            messages::error(parent, QStringLiteral("Impossible de créer le dossier : ") + folder + QLatin1Char('\n'));
        } else {
            result.databaseCreated = true;
            if (!CreateDatabase(ctx, rt.DbPath, parent)) {
                result.stop = true;
                return result;
            }
        }
    }

    try {
        ctx.Data.attach(ctx.connectParams(rt.DbPath));
        result.connected = true;
    } catch (const fb::FbError&) {
        messages::error(parent, QStringLiteral("Connexion Impossible à la base...\n") + QString(34, QLatin1Char('-')) +
                                    QStringLiteral("\nVérifier votre installation !"));
    }

    if (result.databaseCreated && result.connected && !WriteInitialData(ctx, parent)) {
        rt.CurrentYear = yearOfDbPath(rt.DbPath);
        return result; // the program ends as after every creation
    }
    if (rt.isLocal() && result.connected) UpgradeSchema(ctx, parent);
    rt.CurrentYear = yearOfDbPath(rt.DbPath);
    return result;
}
