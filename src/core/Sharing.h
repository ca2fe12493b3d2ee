#pragma once

#include <QString>
#include <QStringList>

class QTextStream;

// "roulix --partager": prepares the Firebird server of this machine (Debian's firebird3.0-server)
// to serve the agency's year files to Distant workstations. Run once, as root, on the Local
// workstation:
// - a shared folder (by default /srv/roulix/Data) owned by the server's group, readable and
//   writable by that group only, the files made in it taking the group too;
// - a server account of the program's own (ROULIX, a password drawn at random), not the server
//   administrator: it owns the year files, made again in the shared folder by a restore through the
//   server (the files of the program folder are left as they were);
// - that account in the program folder's installation settings (Installation.INI, owner only),
//   the shared year in its Paramètres.INI; the same Installation.INI is what each Distant
//   workstation needs;
// - with --reseau only, the server opened to the network (RemoteBindAddress commented out).
// The server administrator's password is read from its file and used for this command alone.
namespace sharing {

struct Options {
    QString account;                                          // --utilisateur: whose program folder
    QString home;                                             // --home: the program folder itself
    QString folder = QStringLiteral("/srv/roulix/Data");      // --dossier
    QString group = QStringLiteral("firebird");               // --groupe
    QString server = QStringLiteral("127.0.0.1/3050");        // --serveur adresse/port
    QString adminFile = QStringLiteral("/etc/firebird/3.0/SYSDBA.password"); // --sysdba
    QString conf = QStringLiteral("/etc/firebird/3.0/firebird.conf");        // --conf
    bool network = false;                                     // --reseau
};

// The options after "--partager"; a French reason when they cannot be read.
QString parse(const QStringList& arguments, Options* options);
QString usage();

// Does it all, telling each step on `out` and a failure on `err`; the program's exit code.
int run(const Options& options, QTextStream& out, QTextStream& err);

} // namespace sharing
