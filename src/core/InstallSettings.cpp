/*
 * Fills the installation values of `rt` in two passes: first the private INI file, then the
 * environment, so that a non-empty variable wins. A refused file contributes only the text
 * returned, and the variables still apply after it. rt.AppDir must be set beforehand, as the
 * default path is built from it.
 */
#include "InstallSettings.h"

#include "AppContext.h"
#include "platform/IniFile.h"

#include <QFileInfo>

QString installSettingsPath(const RunTimeValues& rt)
{
    const QString env = qEnvironmentVariable("ROULIX_INSTALL_FILE");
    // The name is appended directly, so AppDir must end with a separator.
    return env.isEmpty() ? rt.AppDir + QStringLiteral("Installation.INI") : env;
}

QString loadInstallSettings(RunTimeValues& rt)
{
    QString problem;
    const QString path = installSettingsPath(rt);
    QFileInfo info(path);
    if (info.exists()) {
        const auto perms = info.permissions();
        // A single group or other bit is enough: mode 600 passes, 640 is refused.
        if (perms &
            (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther)) {
            problem =
                QStringLiteral("Le fichier d'installation %1 est accessible à d'autres utilisateurs : ses réglages "
                               "sont ignorés. Réservez-le à son propriétaire (chmod 600).")
                    .arg(path);
        } else if (!info.isReadable()) {
            problem = QStringLiteral("Le fichier d'installation %1 ne peut pas être lu.").arg(path);
        } else {
            IniFile f(path);
            rt.DbUser = f.readString(QStringLiteral("Base"), QStringLiteral("DbUser"));
            rt.DbPassword = f.readString(QStringLiteral("Base"), QStringLiteral("DbPassword"));
            rt.MasterPasswordHash = f.readString(QStringLiteral("Base"), QStringLiteral("MasterPassword"));
            // The present port is the default, so a file without this key leaves it unchanged.
            rt.DbPort = f.readInt(QStringLiteral("Base"), QStringLiteral("DbPort"), rt.DbPort);
        }
    }
    // An empty variable overrides nothing.
    auto fromEnv = [](const char* name, QString& value) {
        const QString v = qEnvironmentVariable(name);
        if (!v.isEmpty()) value = v;
    };
    fromEnv("ROULIX_DB_USER", rt.DbUser);
    fromEnv("ROULIX_DB_PASSWORD", rt.DbPassword);
    fromEnv("ROULIX_MASTER_PASSWORD_HASH", rt.MasterPasswordHash);
    // Read as text first, so that an unset variable keeps the port found so far.
    QString port;
    fromEnv("ROULIX_DB_PORT", port);
    if (!port.isEmpty()) rt.DbPort = port.toInt();
    return problem;
}
