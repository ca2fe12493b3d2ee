/*
 * Puts itself in Qt's message chain and appends each message to a log file. start() opens the file
 * and installs handler(), which scrubs the text, writes one line and then passes the message to
 * the handler found before it; stop() undoes both. One State holds the file, the limits and that
 * earlier handler, with a mutex for the file work. Nothing reaches the file until start() has
 * succeeded.
 */
#include "Log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>

#include <cstdio>

namespace applog {

namespace {

struct State {
    QMutex mutex;
    QString folder;
    qint64 maxBytes = 0;
    int files = 0;
    QFile file;
    QtMessageHandler previous = nullptr;
};

State& state()
{
    static State s;
    return s;
}

QString fileName(int turn)
{
    return turn == 0 ? QStringLiteral("roulix.log") : QStringLiteral("roulix.log.%1").arg(turn);
}

// Moves roulix.log aside (roulix.log.1, .2, ...) and starts a new one. Holds the mutex.
void turnOver(State& s)
{
    s.file.close();
    const QDir dir(s.folder);
    // The oldest file goes first, because QFile::rename() does not replace an existing one. With
    // files = 4: .3 is removed, then .2 becomes .3, .1 becomes .2 and roulix.log becomes .1.
    QFile::remove(dir.filePath(fileName(s.files - 1)));
    for (int turn = s.files - 2; turn >= 0; --turn)
        QFile::rename(dir.filePath(fileName(turn)), dir.filePath(fileName(turn + 1)));
    s.file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
}

const char* levelName(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return "debug";
    case QtInfoMsg:
        return "info";
    case QtWarningMsg:
        return "avertissement";
    case QtCriticalMsg:
        return "erreur";
    case QtFatalMsg:
        return "fatal";
    }
    return "";
}

void handler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    State& s = state();
    {
        QMutexLocker lock(&s.mutex);
        if (s.file.isOpen()) {
            // Scrubbing comes before the line breaks are joined: the settings pattern blots to the
            // end of a line, so joining first would lose the rest of a longer message.
            const QByteArray line = (QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
                                     QStringLiteral(" [%1] ").arg(QLatin1String(levelName(type))) +
                                     scrubbed(message).replace(QLatin1Char('\n'), QStringLiteral(" | ")) +
                                     QLatin1Char('\n'))
                                        .toUtf8();
            // An empty file takes a line of any length, so a single line over maxBytes does not
            // turn the files over for nothing.
            if (s.file.size() + line.size() > s.maxBytes && s.file.size() > 0) turnOver(s);
            s.file.write(line);
            s.file.flush();
        }
    }
    if (s.previous)
        s.previous(type, context, scrubbed(message));
    else
        std::fprintf(stderr, "%s\n", qUtf8Printable(scrubbed(message)));
}

} // namespace

QString defaultFolder()
{
    // Qt has no state location of its own: the XDG variable, else its default.
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base)) base = QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/roulix");
}

bool start(const QString& folder, qint64 maxBytes, int files)
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    if (!QDir().mkpath(folder)) return false;
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    s.file.close();
    s.folder = folder;
    s.maxBytes = maxBytes;
    // At least two, so turnOver() has an older file to move the current one to.
    s.files = qMax(2, files);
    s.file.setFileName(QDir(folder).filePath(fileName(0)));
    if (!s.file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) return false;
    const QtMessageHandler before = qInstallMessageHandler(handler);
    // On a second start() the handler found is this one; keeping it as `previous` would make
    // handler() call itself without end.
    if (before != handler) s.previous = before;
    return true;
}

void stop()
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    s.file.close();
    qInstallMessageHandler(s.previous);
    s.previous = nullptr;
}

QString path()
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    return s.file.isOpen() ? s.file.fileName() : QString();
}

QString scrubbed(const QString& line)
{
    // "PASSWORD 'secret'", "PASSWORD \"secret\"" or "PASSWORD secret" as SQL writes it,
    // "password=secret words" as settings do (to the end of the line), and argon2 hashes.
    static const QRegularExpression sql(QStringLiteral("(PASSWORD\\s+)(?:'(?:[^']|'')*'|\"(?:[^\"]|\"\")*\"|[^\\s;]+)"),
                                        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression setting(QStringLiteral("(PASSWORD\\s*[=:]\\s*)[^\\r\\n]*"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression hash(QStringLiteral("\\$argon2[a-z]*\\$\\S+"));
    QString out = line;
    // Doubled quotes inside a quoted password belong to it, so 'a''b' is blotted out whole; the
    // replacement is quoted whichever form was found.
    out.replace(sql, QStringLiteral("\\1'***'"));
    out.replace(setting, QStringLiteral("\\1***"));
    out.replace(hash, QStringLiteral("***"));
    return out;
}

} // namespace applog
