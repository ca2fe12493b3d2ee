#include "OutboxService.h"

#include "MailSettings.h"
#include "Outbox.h"
#include "Reminders.h"
#include "core/AppContext.h"
#include "platform/fb/Database.h"

#include <QDate>
#include <QSysInfo>
#include <QTimer>

namespace outbox {

namespace {
Service* g_running = nullptr;
constexpr int RoundSeconds = 60;
} // namespace

// Lives on the service's thread; its attachments are made, used and dropped there.
class Service::Worker : public QObject {
public:
    explicit Worker(std::atomic<bool>& stop) : m_stop(stop) {}

    // What a round needs, read on the main thread: the run-time values are a copy of their own,
    // so that the main thread may change its own meanwhile (a change of year).
    struct Job {
        mailsettings::Settings settings;
        std::shared_ptr<const AppContext> place;
        int server = 0;
        QString dbPath;
        int user = 0;
        QString agencyName;
    };

    // Attaches for the round only: between rounds nothing of the outbox holds the database (a
    // restore, a change of year may replace it).
    Round run(const Job& job)
    {
        struct Drop {
            Worker* w;
            ~Drop() { w->drop(); }
        } dropAfter{this};
        try {
            job.place->attachAs(m_lock, job.server, job.dbPath);
            job.place->attachAs(m_work, job.server, job.dbPath);
            const QDate today = QDate::currentDate();
            if (m_remindersDay != today) {
                reminders::write(
                    m_work, reminders::ofMorning(m_work, today, {job.agencyName, job.settings.fromAddress}), job.user);
                if (m_work.inTransaction()) m_work.commit();
                m_remindersDay = today;
            }
            Sender how;
            how.server = job.settings.server;
            how.fromName = job.settings.fromName;
            how.fromAddress = job.settings.fromAddress;
            how.signature = job.settings.signature;
            how.workstation = QSysInfo::machineHostName();
            return sendRound(m_lock, m_work, how, &m_stop);
        } catch (const fb::FbError& e) {
            // Tried again at the next round.
            qWarning("Boîte d'envoi : %s", qPrintable(e.text()));
            return {};
        }
    }

    void drop()
    {
        for (fb::Database* db : {&m_lock, &m_work})
            try {
                db->detach();
            } catch (const fb::FbError&) {
            }
    }

private:
    std::atomic<bool>& m_stop;
    fb::Database m_lock, m_work;
    QDate m_remindersDay;
};

Service::Service(AppContext& ctx, QObject* parent) : QObject(parent), m_ctx(ctx)
{
    m_worker = new Worker(m_stop);
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, [w = m_worker] {
        w->drop();
        delete w;
    });
    m_thread.setObjectName(QStringLiteral("Boîte d'envoi"));
    m_thread.start();
    m_timer = new QTimer(this);
    m_timer->setInterval(RoundSeconds * 1000);
    connect(m_timer, &QTimer::timeout, this, &Service::startRound);
    m_timer->start();
    g_running = this;
    QTimer::singleShot(0, this, &Service::startRound);
}

Service::~Service()
{
    if (g_running == this) g_running = nullptr;
    m_stop = true;
    m_thread.quit();
    m_thread.wait();
}

Service* Service::running()
{
    return g_running;
}

void Service::kick()
{
    QTimer::singleShot(0, this, &Service::startRound);
}

void Service::startRound()
{
    if (m_busy.exchange(true)) return; // one round at a time; the next tick comes anyway
    Worker::Job job;
    job.settings = mailsettings::read(m_ctx);
    if (!job.settings.configured() || m_ctx.rt.DbPath.isEmpty()) {
        m_busy = false;
        return;
    }
    job.place = std::make_shared<const AppContext>(m_ctx.rt);
    job.server = m_ctx.rt.Server;
    job.dbPath = m_ctx.rt.DbPath;
    job.user = m_ctx.rt.CurrentUserId;
    if (m_ctx.QHome.rowCount() > 0) job.agencyName = m_ctx.QHome.value(0, QStringLiteral("NOM")).toString().trimmed();
    QMetaObject::invokeMethod(m_worker, [this, job] {
        const Round r = m_worker->run(job);
        QMetaObject::invokeMethod(this, [this, r] {
            m_busy = false;
            ++m_rounds;
            emit roundDone(r.sent, r.failed);
        });
    });
}

} // namespace outbox
