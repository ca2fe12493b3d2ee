/*
 * Runs the application log for real: a test starts applog on a temporary folder, writes through
 * Qt's logging macros or the message boxes, then reads the files back as text. The log belongs to
 * the whole process, so cleanup() stops it between tests and the next one can start it on another
 * folder.
 */
#include "platform/Log.h"
#include "platform/widgets/Messages.h"

#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
QString read(const QString& path)
{
    // A file that cannot be opened reads as an empty text, so a "does not contain" check proves
    // something only beside one that finds expected text.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
} // namespace

class TstLog : public QObject {
    Q_OBJECT
private slots:
    // Runs after a failed test too, as a failing check returns from its slot at once.
    void cleanup() { applog::stop(); }

    // A few files of bounded size in turn: the newest lines in roulix.log, the oldest dropped.
    void filesAreKeptInTurn()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath("state/roulix");
        // Neither folder level exists yet, so start() has to create both; the 3 counts the current
        // file with its two predecessors.
        QVERIFY(applog::start(folder, 400, 3));
        QCOMPARE(applog::path(), QDir(folder).filePath("roulix.log"));
        QCOMPARE(QFile::permissions(folder) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        // A line takes at least 46 bytes, so 60 lines exceed 2700, while three files of 400 hold
        // 1200: the first lines have to go.
        for (int i = 0; i < 60; ++i)
            qInfo("ligne %02d du journal", i);
        const QDir d(folder);
        QCOMPARE(d.entryList({"roulix.log*"}, QDir::Files, QDir::Name),
                 (QStringList{"roulix.log", "roulix.log.1", "roulix.log.2"}));
        for (const QString& name : d.entryList({"roulix.log*"}, QDir::Files))
            QVERIFY2(QFileInfo(d.filePath(name)).size() <= 400, qPrintable(name));
        const QString newest = read(d.filePath("roulix.log"));
        QVERIFY(newest.contains(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d \\[info\\] ligne",
                                                   QRegularExpression::MultilineOption)));
        QVERIFY(newest.contains("ligne 59"));
        QVERIFY(read(d.filePath("roulix.log.1")).contains("ligne"));
        QVERIFY(!read(d.filePath("roulix.log.2")).contains("ligne 00")); // dropped with the oldest file
    }

    // Every error box goes to the log with the database's words; a password never does.
    void errorsShownAreKeptWithoutSecrets()
    {
        QTemporaryDir dir;
        QVERIFY(applog::start(dir.path()));
        bool answered = false;
        // Answers in place of the box, which would otherwise wait for a click.
        messages::setResponder([&](messages::Kind, const QString&) { return answered = true; });
        messages::error(nullptr, "La base de données a refusé l'opération.", "deadlock; update conflicts");
        messages::error(nullptr, "Erreur dans CREATE USER COMPTABLE PASSWORD 'Sésame 1''x' : refusé");
        messages::information(nullptr, "La sauvegarde est terminée");
        // The responder refers to a local variable, so it is removed before any check can leave
        // the function.
        messages::setResponder({});
        QVERIFY(answered);
        qWarning("DbPassword=tr0pSecret et l'empreinte $argon2id$v=19$m=65536,t=2,p=1$c2VsZA$aGFzaA");
        // The engine echoes statements as they were typed, quoted or not.
        qWarning("Erreur : ALTER USER SYSDBA PASSWORD Secr3tA; CREATE USER ZED PASSWORD \"Secr3tB\" refusé");
        // An unquoted password may hold a blank: the second word has to disappear as well.
        qWarning("DbPassword=deux mots");
        const QString log = read(applog::path());
        QVERIFY2(log.contains("[avertissement] Message affiché : La base de données a refusé l'opération. — détails : "
                              "deadlock; update conflicts"),
                 qPrintable(log));
        QVERIFY(!log.contains("sauvegarde est terminée")); // information is not an error
        for (const char* secret : {"Sésame", "1''x", "tr0pSecret", "argon2", "aGFzaA", "Secr3tA", "Secr3tB", "mots"})
            QVERIFY2(!log.contains(QString::fromUtf8(secret)), secret);
        QVERIFY(log.contains("PASSWORD '***'"));
    }
};

QTEST_MAIN(TstLog)
#include "tst_log.moc"
