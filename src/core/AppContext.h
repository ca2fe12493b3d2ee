#pragma once

#include "platform/IniFile.h"
#include "platform/fb/Database.h"
#include "platform/fb/Events.h"

#include <QString>
#include <QTime>
#include <memory>

class QWidget;

// Values read at start and kept for the whole run; some windows change them.
struct RunTimeValues {
    QString AppDir;  // program folder, with a trailing "/"
    QString TempDir; // AppDir + "Temp/"
    QString DataDir; // folder of the year databases, with a trailing "/"
    int Server = 0;  // 0 Local (this workstation holds the database), 1 Distant
    QString IP_Adr;
    QString DbPath; // connection string of the year's database
    QString DbDir;
    QString Sauvegarde; // folder of the automatic backups (at quit and on schedule)
    // The daily backup on a Local workstation: its time (invalid: none), how many days of them
    // are kept, and a second folder that receives a copy (empty: none).
    QTime SauvegardeHeure;
    int SauvegardeJours = 14;
    QString SauvegardeCopie;
    QString Langue, Rayon, Recherche; // read and not used
    QString CurrentYear;
    QString DbUser, DbPassword; // installation settings, never in the settings file
    int DbPort = 3050;          // installation setting: the port of a Firebird server on this machine
    // A Local workstation reaches its files through the Firebird server of its own machine when
    // one answers (so Distant workstations can share them), else through the embedded engine.
    bool LocalThroughServer = false;
    // A Local workstation that shares its files never opens them itself: set by roulix
    // --partager (ParServeur=1), and once it has reached them through the server in this run. With
    // the server silent it says so instead (an embedded engine holding the file would lock every
    // other workstation out until it quits).
    bool ServerOnly = false;
    QString MasterPasswordHash; // installation setting, argon2id hash text
    int CurrentUserId = 0;
    QString CurrentUser; // IDENTIFIANT of the user logged in; empty before a login

    // Only MANAGER replaces the data (restore, change of year) and administers the program.
    bool isManager() const;

    bool isLocal() const { return Server != 1; }
};

// What a workstation that shares its files says when its server does not answer.
QString serverSilentText();

// Greatest number stored in table.column (a text column; values made of 1 to `maxDigits` digits
// only, at most 18, compared as numbers) plus 1; 1 when there is none. Table and column are names
// fixed by the caller.
qint64 nextNumber(fb::Database& db, const QString& table, const QString& column, int maxDigits = 18);

// What the main window owns and shares with every window it opens: the connection `Data`,
// the company profile `QHome`, the run-time values and the settings file. Windows get it in
// their constructor.
class AppContext {
public:
    explicit AppContext(RunTimeValues values = {});

    RunTimeValues rt;
    fb::Database Data;
    fb::ResultSet QHome; // "SELECT * FROM HOME": exactly one row on a sound database
    // Set by a list window just before it shows an edit dialog: "I" insert, "U" update.
    QString EditMode;
    // The kind of period last chosen in the period chooser ("Jour", "Hièr", "Mois", "Année",
    // "Totale"); empty until the first choice, kept for the rest of the run.
    QString PeriodKind;

    // "Paramètres.INI" in AppDir, read when first asked for after the start or `rereadSettings`.
    IniFile& settings();
    void rereadSettings() { m_settings.reset(); }
    QString settingsPath() const;

    // How to reach a database: in Local mode a file path, routed through this machine's server
    // when the workstation was connected that way; in Distant mode "host:path" as it is.
    fb::ConnectParams connectParams(const QString& database) const;
    // The file itself through the embedded engine (creating a database, for instance).
    fb::ConnectParams embeddedParams(const QString& file) const;
    // Connects `Data` to the year's database. A Local workstation goes through the Firebird
    // server of its own machine when one listens on DbPort, and through the embedded engine
    // when none answers or it refuses the file. Throws the last refusal.
    void connectData(const QString& dbPath);
    // Attaches `db` (not Data) to `dbPath` as a workstation of role `server` reaches it, the same
    // way; gives whether it went through this machine's server. Throws the last refusal.
    // A Local workstation set to work through its server (ServerOnly) attaches through it or not
    // at all: serverSilentText() when it does not answer.
    bool attachAs(fb::Database& db, int server, const QString& dbPath) const;
    // Puts a connection made by attachAs in the place of Data; the old one is detached. Windows
    // holding rows of the old database learn of it through `connectionChanges`.
    void adoptConnection(fb::Database& fresh, bool throughServer);
    int connectionChanges = 0;

    // Commits `Data`'s transaction; on failure rolls it back and tells the user. The failure is
    // not passed on. Returns whether the commit succeeded.
    bool CommitChanges(QWidget* parent = nullptr);
    // A write the database refused: what is pending on `Data` is rolled back (a rollback that
    // fails too, on a lost connection, is not passed on) and the user reads why.
    void WriteRefused(const fb::FbError& error, QWidget* parent);
    // nextNumber on `Data`.
    qint64 NextNumber(const QString& table, const QString& column);
    // The database server's date, dd/MM/yyyy.
    QString ServerDate();
    // (Re)reads the company profile.
    void refreshHome();
    // A column of the company profile (read first when it was not yet); null when there is none.
    fb::Value homeValue(const QString& column);

    // The changes committed to customers, vehicles, contracts, bookings and the company profile,
    // on any workstation (this one included), told by the database's own events: nothing is
    // read to learn of them. Listening starts at the first call and again after each
    // reconnection. The events are named changeEvent(table).
    fb::EventWatch& changes();
    // Data was attached again by other means than connectData: the changes are listened for there.
    void dataReattached();

private:
    std::unique_ptr<IniFile> m_settings;
    std::unique_ptr<fb::EventWatch> m_changes;
};
