#include "Sharing.h"

#include "Schema.h"
#include "platform/fb/ServerProbe.h"

#include "Startup.h"
#include "platform/IniFile.h"
#include "platform/fb/Database.h"
#include "platform/gbak/Gbak.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTextStream>

#include <arpa/inet.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sharing {

namespace {

// The owner of the year files: kept by the workstation that runs this command alone (change of
// year, restore, upgrades).
const QString Account = QStringLiteral("ROULIX");

struct Failure {
    QString text;
};

// The administrator's password from Debian's file ("ISC_PASSWORD=..." or "ISC_PASSWORD="...""),
// or from a file holding the password alone.
QString adminPassword(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw Failure{QStringLiteral("Le mot de passe de l'administrateur du serveur ne peut pas être lu dans %1 "
                                     "(lancez la commande en administrateur).")
                          .arg(path)};
    const QString text = QString::fromUtf8(f.readAll());
    static const QRegularExpression line(QStringLiteral("^\\s*ISC_PASSWORD\\s*=\\s*\"?([^\"\\r\\n]*)\"?\\s*$"),
                                         QRegularExpression::MultilineOption);
    if (const auto m = line.match(text); m.hasMatch()) return m.captured(1);
    return text.trimmed();
}

QString drawPassword()
{
    static const char digits[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    QString out;
    for (int i = 0; i < 24; ++i)
        out += QLatin1Char(digits[QRandomGenerator::system()->bounded(int(sizeof digits) - 1)]);
    return out;
}

void giveTo(const QString& path, uid_t uid, gid_t gid)
{
    if (::chown(QFile::encodeName(path).constData(), uid, gid) != 0)
        throw Failure{QStringLiteral("Le propriétaire de %1 ne peut pas être changé.").arg(path)};
}

gbak::Outcome runGbak(const QStringList& arguments, const QString& user, const QString& password)
{
    return gbak::run({gbak::locate(QString()), arguments, user, password, QString(), QString()});
}

} // namespace

QString usage()
{
    return QStringLiteral(
        "Usage : roulix --partager [--utilisateur COMPTE | --home DOSSIER] [--dossier DOSSIER_PARTAGÉ]\n"
        "                          [--reseau] [--serveur ADRESSE/PORT] [--groupe GROUPE] [--sysdba FICHIER]\n"
        "                          [--conf FICHIER]\n");
}

QString parse(const QStringList& arguments, Options* o)
{
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == QLatin1String("--reseau")) {
            o->network = true;
            continue;
        }
        QString* value = nullptr;
        if (a == QLatin1String("--utilisateur")) value = &o->account;
        else if (a == QLatin1String("--home")) value = &o->home;
        else if (a == QLatin1String("--dossier")) value = &o->folder;
        else if (a == QLatin1String("--groupe")) value = &o->group;
        else if (a == QLatin1String("--serveur")) value = &o->server;
        else if (a == QLatin1String("--sysdba")) value = &o->adminFile;
        else if (a == QLatin1String("--conf")) value = &o->conf;
        if (!value) return QStringLiteral("Option inconnue : %1").arg(a);
        if (i + 1 >= arguments.size() || arguments[i + 1].startsWith(QLatin1String("--")))
            return QStringLiteral("Valeur manquante après %1").arg(a);
        *value = arguments[++i];
    }
    if (!o->server.contains(QLatin1Char('/')))
        return QStringLiteral("Le serveur s'écrit adresse/port : %1").arg(o->server);
    return {};
}

int run(const Options& o, QTextStream& out, QTextStream& err)
{
    try {
        // Whose program folder, and who will own what is written there.
        uid_t uid = ::getuid();
        gid_t userGid = ::getgid();
        QString home = o.home;
        if (!o.account.isEmpty()) {
            const passwd* pw = ::getpwnam(o.account.toLocal8Bit().constData());
            if (!pw) throw Failure{QStringLiteral("Le compte %1 n'existe pas sur cet ordinateur.").arg(o.account)};
            uid = pw->pw_uid;
            userGid = pw->pw_gid;
            if (home.isEmpty())
                home = QString::fromLocal8Bit(pw->pw_dir) + QStringLiteral("/.local/share/roulix");
        }
        if (home.isEmpty())
            throw Failure{QStringLiteral("Indiquez le compte (--utilisateur) ou le dossier du programme (--home).")};
        // The server first: nothing is made while it cannot take the files.
        const QString host = o.server.section(QLatin1Char('/'), 0, 0);
        const int port = o.server.section(QLatin1Char('/'), 1).toInt();
        in_addr address{};
        const QByteArray dotted = (host == QLatin1String("localhost") ? QStringLiteral("127.0.0.1") : host).toLatin1();
        if (::inet_pton(AF_INET, dotted.constData(), &address) != 1 || port < 1 || port > 65535)
            throw Failure{QStringLiteral("Le serveur s'écrit adresse/port, l'adresse en chiffres : %1").arg(o.server)};
        if (!fb::tcpListens(ntohl(address.s_addr), port, 2000))
            throw Failure{QStringLiteral("Le serveur Firebird ne répond pas sur %1 : démarrez-le (sudo systemctl start "
                                         "firebird3.0), puis relancez roulix --partager. Rien n'a été modifié.")
                              .arg(o.server)};
        home = QDir(home).absolutePath() + QLatin1Char('/');
        const group* gr = ::getgrnam(o.group.toLocal8Bit().constData());
        if (!gr)
            throw Failure{QStringLiteral("Le groupe %1 n'existe pas : le serveur Firebird de Debian est-il installé "
                                         "(apt install firebird3.0-server) ?")
                              .arg(o.group)};
        const gid_t serverGid = gr->gr_gid;

        IniFile settings(home + QStringLiteral("Paramètres.INI"));
        QString dataDir = settings.readString(QStringLiteral("Param"), QStringLiteral("DataDir")).trimmed();
        dataDir = dataDir.isEmpty() ? home + QStringLiteral("Data/") : inAppDir(home, dataDir);
        const QDir shared(o.folder);
        QStringList years;
        for (const QString& name : QDir(dataDir).entryList({QStringLiteral("Base_*.FDB")}, QDir::Files))
            if (!QFileInfo(shared.filePath(name)).exists()) years << name;
        const bool alreadyShared = QDir(o.folder).entryList({QStringLiteral("Base_*.FDB")}, QDir::Files).size() > 0;
        if (years.isEmpty() && !alreadyShared)
            throw Failure{QStringLiteral("Aucune base de données dans %1 : démarrez ROULIX une première fois.").arg(dataDir)};

        // 1. The shared folder: the server's group reads and writes, new files take that group.
        //    The folders above it are made open to all (the server must pass through them).
        const mode_t before = ::umask(S_IWGRP | S_IWOTH);
        const bool made = QDir().mkpath(o.folder);
        ::umask(before);
        if (!made)
            throw Failure{QStringLiteral("Le dossier %1 ne peut pas être créé.").arg(o.folder)};
        giveTo(o.folder, ::geteuid(), serverGid);
        if (::chmod(QFile::encodeName(o.folder).constData(), S_ISGID | S_IRWXU | S_IRWXG) != 0)
            throw Failure{QStringLiteral("Les droits du dossier %1 ne peuvent pas être changés.").arg(o.folder)};
        out << "Dossier partagé : " << o.folder << " (groupe " << o.group << ")\n";

        // 2. The program's own accounts on the server, neither its administrator: the owner of the
        //    year files, and the workstations' account, which only reads and writes the agency's
        //    rows through the role the files grant it.
        const QString adminPw = adminPassword(o.adminFile);
        const QString password = drawPassword();
        const QString workstationPassword = drawPassword();
        {
            // Accounts are managed through any database of the server (its security database is
            // not reachable from outside on Debian): a scratch one in the shared folder.
            const QString scratch = shared.filePath(QStringLiteral(".partage-%1.fdb").arg(::getpid()));
            const fb::ConnectParams admin{o.server + QLatin1Char(':') + scratch, QStringLiteral("SYSDBA"), adminPw};
            fb::Database::create(admin);
            const auto removeScratch = qScopeGuard([&scratch] { QFile::remove(scratch); });
            fb::Database security;
            security.attach(admin);
            // The password is drawn here from letters and digits: nothing typed reaches this text.
            security.execute(QStringLiteral("CREATE OR ALTER USER %1 PASSWORD '%2' REVOKE ADMIN ROLE USING PLUGIN Srp")
                                 .arg(Account, password));
            // It makes the year files: these, and each new year's.
            security.execute(QStringLiteral("GRANT CREATE DATABASE TO USER %1").arg(Account));
            security.execute(QStringLiteral("CREATE OR ALTER USER %1 PASSWORD '%2' REVOKE ADMIN ROLE USING PLUGIN Srp")
                                 .arg(workstationAccount(), workstationPassword));
            security.commit();
            // Never a maker of databases, whatever an earlier set-up gave it.
            try {
                security.execute(QStringLiteral("REVOKE CREATE DATABASE FROM USER %1").arg(workstationAccount()));
                security.commit();
            } catch (const fb::FbError&) {
                security.rollback(); // it had no such right
            }
        }
        out << "Comptes du serveur : " << Account << " (propriétaire des bases, pour ce poste seul) et "
            << workstationAccount() << " (postes Distant : les données de l'agence, rien d'autre)\n";

        // 3. Each year file made again in the shared folder, owned by that account.
        QTemporaryDir work;
        for (const QString& name : years) {
            const QString copy = work.filePath(name + QStringLiteral(".fbk"));
            gbak::Outcome backed = runGbak({QStringLiteral("-b"), QDir(dataDir).filePath(name), copy}, {}, {});
            if (!backed.succeeded())
                throw Failure{QStringLiteral("La base %1 ne peut pas être lue (ROULIX est-il fermé ?) : %2")
                                  .arg(name, backed.reason())};
            gbak::Outcome restored =
                runGbak({QStringLiteral("-c"), copy, o.server + QLatin1Char(':') + shared.filePath(name)}, Account,
                        password);
            if (!restored.succeeded())
                throw Failure{QStringLiteral("La base %1 ne peut pas être créée dans %2 : %3")
                                  .arg(name, o.folder, restored.reason())};
            // The workstations' role on the file, whatever release made it.
            fb::Database owner;
            owner.attach({o.server + QLatin1Char(':') + shared.filePath(name), Account, password});
            try {
                owner.execute(QStringLiteral("CREATE ROLE %1").arg(agencyRole()));
                owner.commit();
            } catch (const fb::FbError&) {
                owner.rollback(); // made by the upgrade already
            }
            grantAgencyRights(owner);
            owner.detach();
            out << "Base partagée : " << shared.filePath(name) << '\n';
        }

        // 4. The workstation's settings: the account in the installation file (owner only), the
        //    shared folder in Paramètres.INI.
        const QString installPath = home + QStringLiteral("Installation.INI");
        {
            const mode_t before = ::umask(S_IRWXG | S_IRWXO);
            IniFile install(installPath);
            install.writeString(QStringLiteral("Base"), QStringLiteral("DbUser"), Account);
            install.writeString(QStringLiteral("Base"), QStringLiteral("DbPassword"), password);
            install.writeInt(QStringLiteral("Base"), QStringLiteral("DbPort"), port);
            ::umask(before);
        }
        ::chmod(QFile::encodeName(installPath).constData(), S_IRUSR | S_IWUSR);
        // What the Distant workstations receive: the workstations' account, never the owner's.
        const QString workstationPath = home + QStringLiteral("Installation-poste.INI");
        QFile::remove(workstationPath);
        {
            const mode_t before = ::umask(S_IRWXG | S_IRWXO);
            IniFile install(workstationPath);
            install.writeString(QStringLiteral("Base"), QStringLiteral("DbUser"), workstationAccount());
            install.writeString(QStringLiteral("Base"), QStringLiteral("DbPassword"), workstationPassword);
            install.writeInt(QStringLiteral("Base"), QStringLiteral("DbPort"), port);
            ::umask(before);
        }
        ::chmod(QFile::encodeName(workstationPath).constData(), S_IRUSR | S_IWUSR);
        const QString year = settings.readString(QStringLiteral("Param"), QStringLiteral("Annee")).trimmed();
        QStringList sharedYears = shared.entryList({QStringLiteral("Base_*.FDB")}, QDir::Files, QDir::Name);
        QString current = shared.filePath(sharedYears.isEmpty() ? QString() : sharedYears.last());
        for (const QString& name : sharedYears)
            if (!year.isEmpty() && name.contains(year)) current = shared.filePath(name);
        settings.writeString(QStringLiteral("Param"), QStringLiteral("DataDir"), shared.absolutePath() + QLatin1Char('/'));
        settings.writeString(QStringLiteral("Param"), QStringLiteral("DbPath"), current);
        // This workstation reaches the shared files through the server only from now on.
        settings.writeInt(QStringLiteral("Param"), QStringLiteral("ParServeur"), 1);
        if (!o.account.isEmpty()) {
            giveTo(installPath, uid, userGid);
            giveTo(workstationPath, uid, userGid);
            giveTo(settings.path(), uid, userGid);
            // The account sees the shared folder (and, with the server stopped, opens its files
            // itself) as a member of the server's group, from its next session on.
            if (QProcess::execute(QStringLiteral("usermod"), {QStringLiteral("-a"), QStringLiteral("-G"), o.group,
                                                              o.account}) != 0)
                throw Failure{QStringLiteral("Le compte %1 ne peut pas être ajouté au groupe %2.").arg(o.account, o.group)};
            out << "Le compte " << o.account << " rejoint le groupe " << o.group
                << " : il doit ouvrir une nouvelle session.\n";
        }
        out << "Réglages du poste : " << installPath << " (compte " << Account << ", port " << port << ")\n";

        // 5. The network, only when asked.
        if (o.network) {
            QFile conf(o.conf);
            if (!conf.open(QIODevice::ReadOnly))
                throw Failure{QStringLiteral("La configuration du serveur %1 ne peut pas être lue.").arg(o.conf)};
            QString text = QString::fromUtf8(conf.readAll());
            conf.close();
            static const QRegularExpression bind(QStringLiteral("^(\\s*RemoteBindAddress\\s*=.*)$"),
                                                 QRegularExpression::MultilineOption);
            text.replace(bind, QStringLiteral("#\\1  # ouvert au réseau par roulix --partager"));
            // The events (live updates of the other workstations) come through a port of their
            // own: a fixed one, the next after the server's, so the firewall can let it through.
            static const QRegularExpression aux(QStringLiteral("^\\s*#?\\s*RemoteAuxPort\\s*=.*$"),
                                                QRegularExpression::MultilineOption);
            const QString auxLine = QStringLiteral("RemoteAuxPort = %1  # événements, fixé par roulix --partager").arg(port + 1);
            if (text.contains(aux)) text.replace(aux, auxLine);
            else text += (text.endsWith(QLatin1Char('\n')) || text.isEmpty() ? QString() : QStringLiteral("\n")) + auxLine + QLatin1Char('\n');
            if (!conf.open(QIODevice::WriteOnly | QIODevice::Truncate) || conf.write(text.toUtf8()) < 0)
                throw Failure{QStringLiteral("La configuration du serveur %1 ne peut pas être écrite.").arg(o.conf)};
            out << "Serveur ouvert au réseau local : redémarrez-le (systemctl restart firebird3.0) et ouvrez les ports "
                << port << "/tcp et " << port + 1 << "/tcp (événements) dans le pare-feu pour les seuls postes de l'agence.\n";
        }
        out << "\nSur chaque poste Distant : copiez " << workstationPath
            << " dans le dossier du programme sous le nom Installation.INI (chmod 600 ; jamais " << installPath
            << ", qui reste sur ce poste), puis dans la fenêtre Connexion choisissez Distant, l'adresse "
               "de ce poste ("
            << (host == QLatin1String("127.0.0.1") ? QStringLiteral("son adresse sur le réseau") : host)
            << "), le dossier " << shared.absolutePath() << "/ et l'année.\n";
        out.flush();
        return 0;
    } catch (const Failure& f) {
        err << f.text << '\n';
    } catch (const fb::FbError& e) {
        err << "Le serveur Firebird a refusé : " << e.text() << '\n';
    }
    err.flush();
    return 1;
}

} // namespace sharing
