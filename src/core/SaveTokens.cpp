/*
 * Marks each save with a token and, when a commit's answer is lost, finds out whether that token
 * reached the database. The token goes in with the save's own transaction, so both are kept or
 * dropped together. The key and the hook are statics shared by the whole process.
 */
#include "SaveTokens.h"

#include "AppContext.h"
#include "platform/fb/Database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QUuid>

namespace savetokens {

namespace {

std::function<void()>& hook()
{
    static std::function<void()> h;
    return h;
}

// This run's row among the save tokens.
const QString& runKey()
{
    // Made on first use and kept until the program ends: write and resolve must name the same row.
    static const QString key = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return key;
}

} // namespace

void setBeforeCommit(std::function<void()> h)
{
    hook() = std::move(h);
}

void beforeCommit()
{
    if (hook()) hook()();
}

QString write(fb::Database& db)
{
    const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces);
    try {
        // Matching on POSTE replaces the run's previous token, so only the latest save can be
        // looked up afterwards.
        db.execute(QStringLiteral("UPDATE OR INSERT INTO ROULIX_JETON (POSTE, JETON, LE) VALUES (:P, :J, "
                                  "CURRENT_TIMESTAMP) MATCHING (POSTE)"),
                   {{QStringLiteral("P"), runKey()}, {QStringLiteral("J"), token}});
    } catch (const fb::FbError&) {
        return {}; // a database of an earlier release: saved as before, without a token
    }
    return token;
}

Doubt resolve(AppContext& ctx, const QString& token)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 30000) {
        try {
            // Firebird freezes the MON$ tables for the length of a transaction, so the wait needs
            // a new look each time round.
            ctx.connectData(ctx.rt.DbPath);
            // This program's other attachment gone: what it sent is carried out or dropped.
            const fb::ResultSet left =
                ctx.Data.select(QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$REMOTE_PID = :PID AND "
                                               "MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND MON$SYSTEM_FLAG = 0"),
                                {{QStringLiteral("PID"), qint64(QCoreApplication::applicationPid())}});
            // Reading the token while the old attachment lives could miss a commit still being
            // carried out.
            if (left.rows[0][0].toInt() == 0) {
                const fb::ResultSet found =
                    ctx.Data.select(QStringLiteral("SELECT 1 FROM ROULIX_JETON WHERE POSTE = :P AND JETON = :J"),
                                    {{QStringLiteral("P"), runKey()}, {QStringLiteral("J"), token}});
                return found.isEmpty() ? Doubt::NotSaved : Doubt::Saved;
            }
        } catch (const fb::FbError&) {
            // Not back yet.
        }
        QThread::msleep(500);
    }
    return Doubt::Unknown;
}

} // namespace savetokens
