#pragma once

#include <QString>

struct RunTimeValues;

// Installation settings kept outside "Paramètres.INI": the database account (DbUser,
// DbPassword), the port of this machine's Firebird server (DbPort, 3050 by default) and the
// master password's hash. They live in a file only its owner may read
// (by default "Installation.INI" in the program folder, or ROULIX_INSTALL_FILE); the
// environment variables ROULIX_DB_USER, ROULIX_DB_PASSWORD, ROULIX_DB_PORT and
// ROULIX_MASTER_PASSWORD_HASH override it when they are not empty. Nothing is built in.
//
// Returns an error text (French) when the file exists but is refused: readable by other users,
// or unreadable. The file's values are then ignored.
QString loadInstallSettings(RunTimeValues& rt);

QString installSettingsPath(const RunTimeValues& rt);
