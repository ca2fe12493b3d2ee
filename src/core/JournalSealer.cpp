#include "JournalSealer.h"

#include <algorithm>

#include "AppContext.h"
#include "Journal.h"

#include <QTimer>
#include <memory>

namespace journal {

Sealer::Sealer(AppContext& ctx, int seconds, QObject* parent) : QObject(parent), m_ctx(ctx), m_worker(new QObject)
{
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.setObjectName(QStringLiteral("Journal"));
    m_thread.start();
    m_timer = new QTimer(this);
    m_timer->setInterval(seconds * 1000);
    connect(m_timer, &QTimer::timeout, this, &Sealer::sealSoon);
    m_timer->start();
    connect(&ctx.changes(), &fb::EventWatch::posted, this,
            [this] { QTimer::singleShot(500, this, &Sealer::sealSoon); });
    // The first round a while after the login: nothing a login waits for.
    QTimer::singleShot(std::min(seconds, 30) * 1000, this, &Sealer::sealSoon);
}

Sealer::~Sealer()
{
    m_thread.quit();
    m_thread.wait();
}

void Sealer::sealSoon()
{
    if (m_ctx.rt.DbPath.isEmpty() || m_busy.exchange(true)) return;
    // A copy of the run-time values: the main thread may change its own meanwhile.
    auto place = std::make_shared<const AppContext>(m_ctx.rt);
    const int server = m_ctx.rt.Server;
    const QString path = m_ctx.rt.DbPath;
    QMetaObject::invokeMethod(m_worker, [this, place, server, path] {
        int rows = 0;
        try {
            fb::Database db;
            place->attachAs(db, server, path);
            rows = seal(db);
        } catch (const fb::FbError& e) {
            qWarning("Journal : %s", qUtf8Printable(e.text())); // sealed at a later round
        }
        QMetaObject::invokeMethod(this, [this, rows] {
            m_busy = false;
            emit sealed(rows);
        });
    });
}

} // namespace journal
