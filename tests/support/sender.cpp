// A sending workstation in its own process, for the tests that stop one in the middle of a send:
// attaches twice to the database it is given (through a server when ROULIX_DB_USER is set) and
// runs one round of the outbox through the SMTP server on loopback port argv[2], trusting the
// certificates of argv[3], with the account ROULIX_SMTP_USER / ROULIX_SMTP_PASSWORD.
#include "messages/Outbox.h"
#include "platform/fb/Database.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 4) return 2;
    try {
        const fb::ConnectParams p{QString::fromLocal8Bit(argv[1]), qEnvironmentVariable("ROULIX_DB_USER"),
                                  qEnvironmentVariable("ROULIX_DB_PASSWORD")};
        fb::Database lock, work;
        lock.attach(p);
        work.attach(p);
        outbox::Sender how;
        how.server.host = QStringLiteral("127.0.0.1");
        how.server.port = QString::fromLocal8Bit(argv[2]).toInt();
        how.server.caFile = QString::fromLocal8Bit(argv[3]);
        how.server.user = qEnvironmentVariable("ROULIX_SMTP_USER");
        how.server.password = qEnvironmentVariable("ROULIX_SMTP_PASSWORD");
        how.fromAddress = QStringLiteral("agence@exemple.dz");
        how.workstation = QStringLiteral("poste-enfant");
        std::printf("envoi\n");
        std::fflush(stdout);
        const outbox::Round r = outbox::sendRound(lock, work, how);
        std::printf("fini %d\n", r.sent);
    } catch (const fb::FbError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}
