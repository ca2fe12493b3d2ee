// A slow link on this machine: listens on a loopback port and passes every connection on to
// another loopback port, each packet held back a given time in each direction (a VPN between two
// branches has tens of milliseconds of round trip). For the benchmark and the tests; never a
// network target other than 127.0.0.1.
//   roulix_slowlink LISTEN_PORT TARGET_PORT DELAY_MS   (LISTEN_PORT 0: any free port)
// Prints "port N" once listening; on SIGUSR1 prints "turns N": the round trips so far (each time a
// client speaks again after the server answered). Stops on SIGTERM or SIGINT.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <deque>
#include <memory>
#include <unistd.h>

namespace {

quint64 turns = 0;

// One direction of one connection: what was read, and when it may be written.
class Delayed : public QObject {
public:
    // `serverSpoke`: shared by both directions of a connection; a request counts a round trip
    // when it follows an answer (or opens the connection).
    Delayed(QTcpSocket* from, QTcpSocket* to, int delayMs, bool toServer, std::shared_ptr<bool> serverSpoke,
            QObject* parent)
        : QObject(parent), m_from(from), m_to(to), m_delay(delayMs)
    {
        m_clock.start();
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, &Delayed::flush);
        connect(from, &QTcpSocket::readyRead, this, [this, toServer, serverSpoke] {
            const QByteArray bytes = m_from->readAll();
            if (bytes.isEmpty()) return;
            if (toServer && *serverSpoke) ++turns;
            *serverSpoke = !toServer;
            m_queue.push_back({m_clock.elapsed() + m_delay, bytes});
            if (!m_timer.isActive()) m_timer.start(int(qMax<qint64>(0, m_queue.front().due - m_clock.elapsed())));
        });
    }
    bool idle() const { return m_queue.empty(); }

private:
    void flush()
    {
        const qint64 now = m_clock.elapsed();
        while (!m_queue.empty() && m_queue.front().due <= now) {
            m_to->write(m_queue.front().bytes);
            m_queue.pop_front();
        }
        if (!m_queue.empty()) m_timer.start(int(m_queue.front().due - now));
    }

    struct Chunk {
        qint64 due;
        QByteArray bytes;
    };
    QTcpSocket *m_from, *m_to;
    int m_delay;
    QElapsedTimer m_clock;
    QTimer m_timer;
    std::deque<Chunk> m_queue;
};

int stopPipe[2];

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage : roulix_slowlink PORT_ECOUTE PORT_CIBLE DELAI_MS\n");
        return 2;
    }
    const quint16 listenPort = quint16(QByteArray(argv[1]).toUInt());
    const quint16 target = quint16(QByteArray(argv[2]).toUInt());
    const int delay = QByteArray(argv[3]).toInt();

    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, listenPort)) {
        std::fprintf(stderr, "écoute impossible sur le port %u : %s\n", listenPort, qPrintable(server.errorString()));
        return 1;
    }
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* client = server.nextPendingConnection()) {
            client->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            auto* upstream = new QTcpSocket(client);
            upstream->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            auto serverSpoke = std::make_shared<bool>(true);
            new Delayed(client, upstream, delay, true, serverSpoke, client);
            new Delayed(upstream, client, delay, false, serverSpoke, client);
            // Either side closing closes the other (after what was already read has gone on).
            QObject::connect(upstream, &QTcpSocket::disconnected, client, [client, delay] {
                QTimer::singleShot(delay + 5, client, [client] { client->disconnectFromHost(); });
            });
            QObject::connect(client, &QTcpSocket::disconnected, upstream, [upstream, delay] {
                QTimer::singleShot(delay + 5, upstream, [upstream] { upstream->disconnectFromHost(); });
            });
            QObject::connect(client, &QTcpSocket::disconnected, client, [client, delay] {
                QTimer::singleShot(2 * delay + 50, client, &QObject::deleteLater);
            });
            upstream->connectToHost(QHostAddress::LocalHost, target);
        }
    });

    // SIGTERM or SIGINT stop it; SIGUSR1 asks for the round trips.
    if (::pipe(stopPipe) == 0) {
        std::signal(SIGTERM, [](int) { (void)!::write(stopPipe[1], "x", 1); });
        std::signal(SIGINT, [](int) { (void)!::write(stopPipe[1], "x", 1); });
        std::signal(SIGUSR1, [](int) { (void)!::write(stopPipe[1], "t", 1); });
        auto* notifier = new QSocketNotifier(stopPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app] {
            char c = 0;
            if (::read(stopPipe[0], &c, 1) == 1 && c == 't') {
                std::printf("turns %llu\n", static_cast<unsigned long long>(turns));
                std::fflush(stdout);
                return;
            }
            app.quit();
        });
    }
    std::printf("port %u\n", server.serverPort());
    std::fflush(stdout);
    return app.exec();
}
