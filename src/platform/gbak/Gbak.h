#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// Firebird's backup program, run as a child process with an argument list (no shell), an empty
// standard input (so it can never wait for an answer), and the credentials only in the child's
// environment. Its exit code is the only signal trusted: 0 success, anything else failure.
namespace gbak {

// The program beside ours first, then on the PATH; empty when there is none.
QString locate(const QString& appDir);

struct Job {
    QString program;
    QStringList arguments;
    QString user, password; // ISC_USER / ISC_PASSWORD of the child; never written anywhere
    QString logPath;        // output appended here (kept to a sensible size); empty: not kept
    // The backup file a verbose backup (-b -v) writes: gbak ends with the number of bytes it
    // wrote, and the file must hold that many (gbak does not notice a full disk by itself).
    QString writes;
};

struct Outcome {
    bool started = false;
    int exitCode = -1;
    QStringList lastLines;   // the last lines it wrote, oldest first
    bool incomplete = false; // the backup file is shorter than gbak says it wrote
    bool succeeded() const { return started && exitCode == 0 && !incomplete; }
    // What it said about its failure: its last "ERROR" line, else its last line.
    QString reason() const;
};

// Runs the job to its end while the event loop keeps turning (the windows repaint); `onLine` is
// given each line of output as it comes.
Outcome run(const Job& job, const std::function<void(const QString& line)>& onLine = {});

} // namespace gbak
