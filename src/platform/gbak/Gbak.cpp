/*
 * Finds the gbak program, runs it to its end and reports how it went. run() passes the child's
 * output through one lambda, take(), which splits it into lines for the log, for the caller and
 * for lastLines; reason() then looks for the cause in those last lines. A failed start or a backup
 * file of the wrong size is added there as a line too, so that reason() can give it.
 */
#include "Gbak.h"

#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>

namespace gbak {

namespace {

const int KeptLines = 20;
const qint64 LogLimit = 1024 * 1024; // the log is cut back to its last quarter beyond this
const qint64 LogKept = LogLimit / 4;

void keepLogSmall(const QString& path)
{
    QFile log(path);
    if (log.size() <= LogLimit || !log.open(QIODevice::ReadOnly)) return;
    log.seek(log.size() - LogKept);
    QByteArray tail = log.readAll();
    log.close();
    const qsizetype firstLine = tail.indexOf('\n');
    // The cut may fall inside a line, so everything up to the first newline goes.
    if (firstLine >= 0) tail.remove(0, firstLine + 1);
    if (log.open(QIODevice::WriteOnly | QIODevice::Truncate)) log.write(tail);
}

} // namespace

// A copy beside the application wins over one in PATH; the result is empty when neither is found.
QString locate(const QString& appDir)
{
    for (const QString& name : {QStringLiteral("gbak"), QStringLiteral("GBAK"), QStringLiteral("gbak.exe")}) {
        const QFileInfo beside(QDir(appDir).filePath(name));
        if (beside.isFile() && beside.isExecutable()) return beside.absoluteFilePath();
    }
    return QStandardPaths::findExecutable(QStringLiteral("gbak"));
}

QString Outcome::reason() const
{
    // The line that names the cause, never gbak's closing "Exiting before completion due to errors".
    for (auto it = lastLines.crbegin(); it != lastLines.crend(); ++it)
        if (it->contains(QLatin1String("ERROR"), Qt::CaseInsensitive) &&
            !it->contains(QLatin1String("Exiting before completion"), Qt::CaseInsensitive)) {
            QString line = it->trimmed();
            const qsizetype colon = line.indexOf(QLatin1String("ERROR:"), 0, Qt::CaseInsensitive);
            // Six is the length of "ERROR:", so "gbak: ERROR:no permission" gives "no permission".
            return colon >= 0 ? line.mid(colon + 6).trimmed() : line;
        }
    if (!lastLines.isEmpty()) return lastLines.last().trimmed();
    return started ? QStringLiteral("code de sortie %1").arg(exitCode) : QString();
}

Outcome run(const Job& job, const std::function<void(const QString& line)>& onLine)
{
    Outcome out;
    QFile log(job.logPath);
    if (!job.logPath.isEmpty()) {
        // Done before the log is opened below, since it rewrites the same file. If the log cannot
        // be opened, the run goes on without it.
        keepLogSmall(job.logPath);
        if (log.open(QIODevice::WriteOnly | QIODevice::Append))
            log.write(QStringLiteral("---- %1 gbak %2\n")
                          .arg(QDateTime::currentDateTime().toString(Qt::ISODate), job.arguments.join(QLatin1Char(' ')))
                          .toUtf8());
    }

    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Inherited credentials are removed first, so that these variables hold only what the job
    // gives.
    env.remove(QStringLiteral("ISC_USER"));
    env.remove(QStringLiteral("ISC_PASSWORD"));
    if (!job.user.isEmpty()) env.insert(QStringLiteral("ISC_USER"), job.user);
    if (!job.password.isEmpty()) env.insert(QStringLiteral("ISC_PASSWORD"), job.password);
    process.setProcessEnvironment(env);
    // A prompt reads end of file instead of waiting for an answer.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::MergedChannels);

    QByteArray pending;
    // Without all, an unfinished line stays in pending until the rest arrives; with all, the
    // remainder counts as a line. Decoding whole lines keeps a multi-byte character from being
    // split between two reads.
    auto take = [&](bool all) {
        pending += process.readAll();
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0 || (all && !pending.isEmpty())) {
            const QByteArray raw = end >= 0 ? pending.left(end) : pending;
            pending.remove(0, end >= 0 ? end + 1 : pending.size());
            if (log.isOpen()) log.write(raw + '\n');
            const QString line = QString::fromLocal8Bit(raw).trimmed();
            if (line.isEmpty()) continue;
            out.lastLines << line;
            if (out.lastLines.size() > KeptLines) out.lastLines.removeFirst();
            if (onLine) onLine(line);
        }
    };

    // The calling thread still handles its events while this waits, so its other handlers may run
    // before run() returns.
    QEventLoop loop;
    QObject::connect(&process, &QProcess::readyRead, &loop, [&] { take(false); });
    QObject::connect(&process, &QProcess::finished, &loop, [&] { loop.quit(); });
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart) loop.quit();
    });
    process.start(job.program, job.arguments);
    // A start that failed at once has already called quit(), which has no effect before exec():
    // the loop would then never end.
    if (process.state() != QProcess::NotRunning || process.error() != QProcess::FailedToStart) loop.exec();
    if (process.error() == QProcess::FailedToStart) {
        out.lastLines << QStringLiteral("%1 : %2").arg(job.program, process.errorString());
        if (log.isOpen()) log.write(out.lastLines.last().toUtf8() + '\n');
        return out;
    }
    process.waitForFinished(-1);
    take(true);
    out.started = true;
    // A crash has no meaningful exit code and counts as -1.
    out.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    if (out.exitCode == 0 && !job.writes.isEmpty()) {
        static const QRegularExpression written(QStringLiteral("(\\d+) bytes written"));
        for (auto it = out.lastLines.crbegin(); it != out.lastLines.crend(); ++it) {
            const QRegularExpressionMatch m = written.match(*it);
            if (!m.hasMatch()) continue;
            const qint64 said = m.captured(1).toLongLong(), found = QFileInfo(job.writes).size();
            // The exit code stays 0, so a caller must test incomplete as well. If gbak said 1000
            // and the file holds 400, the line added starts with "ERROR:" for reason() to find.
            if (said != found) {
                out.incomplete = true;
                out.lastLines << QStringLiteral(
                                     "ERROR: sauvegarde incomplète, %1 octets écrits sur %2 (disque plein ?)")
                                     .arg(found)
                                     .arg(said);
                if (log.isOpen()) log.write(out.lastLines.last().toUtf8() + '\n');
            }
            break;
        }
    }
    if (log.isOpen()) log.write(QStringLiteral("---- code de sortie %1\n").arg(out.exitCode).toUtf8());
    return out;
}

} // namespace gbak
