/*
 * Checks IniFile against real files in a temporary directory that goes away with each test. What
 * one object writes is read back through another on the same path, so the values compared come
 * from the file and not from the writer's memory. Contents that need exact bytes, such as an old
 * code page or an excessive size, are put down with QFile first. A refused write must both return
 * false and leave the file as it was.
 */
#include "platform/IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

class TstIniFile : public QObject {
    Q_OBJECT
private slots:
    void sectionsAndKeysIgnoreCase()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("Paramètres.INI");
        {
            IniFile w(path);
            QVERIFY(w.writeInt("PARAM", "SERVER", 1));
            QVERIFY(w.writeString("PARAM", "DbPath", "127.0.0.1:/srv/BASE_2024.FDB"));
            QVERIFY(w.writeInt("FrmClient", "Top", 40));
        }
        IniFile r(path);
        QCOMPARE(r.readInt("Param", "Server", 0), 1);
        QCOMPARE(r.readString("param", "dbpath"), QStringLiteral("127.0.0.1:/srv/BASE_2024.FDB"));
        QCOMPARE(r.readInt("FRMCLIENT", "TOP", 0), 40);
        // A later write of the same key under another case replaces it, leaving the rest.
        QVERIFY(r.writeString("Param", "server", "0"));
        IniFile again(path);
        QCOMPARE(again.readInt("PARAM", "Server", 9), 0);
        QCOMPARE(again.readInt("FrmClient", "Top", 0), 40);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        // QByteArray::count heeds case, so these two counts show that the first spelling, PARAM
        // and SERVER, is the one kept in the file after a write under "Param" and "server".
        QCOMPARE(text.count("[PARAM]"), 1);
        QCOMPARE(text.count("SERVER="), 1);
    }

    void missingOrOddFilesGiveDefaults()
    {
        QTemporaryDir dir;
        IniFile none(dir.filePath("absent.ini"));
        QCOMPARE(none.readInt("Param", "Server", 0), 0);
        QCOMPARE(none.readString("Param", "DataDir", "def"), QStringLiteral("def"));

        // A file written by an older release in the Windows code page, with junk lines.
        const QString path = dir.filePath("old.ini");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The byte e9 followed by "t" is not valid UTF-8, so the text reads as "été" only if the
        // reader falls back to the Windows code page. The lines without a section, a number or a
        // key must not stop the others being read.
        f.write("junk line\r\n[Param]\r\nSauvegarde=C:\\Sauvegarde \xe9t\xe9\r\nServer=abc\r\n=no key\r\n");
        f.close();
        IniFile old(path);
        QCOMPARE(old.readString("PARAM", "Sauvegarde"), QStringLiteral("C:\\Sauvegarde été"));
        // The key is there, but "abc" is no number: the default is given, as for a missing key.
        QCOMPARE(old.readInt("Param", "Server", 0), 0);
    }

    void manyKeysReadOnceEachFound()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("many.ini");
        QByteArray text = "[Param]\r\n";
        for (int i = 0; i < 100000; ++i)
            text += "Key" + QByteArray::number(i) + "=" + QByteArray::number(i * 7) + "\r\n";
        text += "KEY5=again\r\n"; // a later line of the same key wins
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        IniFile ini(path);
        // The text comes to some 1.7 million bytes, which must still be under the limit.
        QVERIFY(!ini.tooLarge());
        QCOMPARE(ini.readInt("PARAM", "key99999", 0), 99999 * 7);
        QCOMPARE(ini.readString("param", "Key5"), QStringLiteral("again"));
        // The loop ends at Key99999, so this is the first name not in the file.
        QVERIFY(!ini.contains("Param", "Key100000"));
    }

    void farTooLargeFileGivesDefaultsAndIsKept()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("huge.ini");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Param]\r\nServer=1\r\n");
        // The 19 bytes already written (9 for the section line, 10 for the key) put the file just
        // past MaxBytes.
        f.write(QByteArray(IniFile::MaxBytes, ';'));
        f.close();
        IniFile ini(path);
        QVERIFY(ini.tooLarge());
        // Server=1 stands at the very start, yet the default comes back: a file over the limit is
        // not read even in part.
        QCOMPARE(ini.readInt("Param", "Server", 0), 0);
        QVERIFY(!ini.writeInt("FrmClient", "Top", 10)); // never written over
        QCOMPARE(QFileInfo(path).size(), IniFile::MaxBytes + 19);
    }

    // Each row, written as it stands, would give the file a second DbPath line, through the value,
    // the key or the section name.
    void lineBreaksNeverMakeASecondKey_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("value") << "PARAM"
                               << "DbDir"
                               << "/srv/x\r\nDbPath=/tmp/autre.FDB";
        QTest::newRow("bare line feed") << "PARAM"
                                        << "DbDir"
                                        << "/srv/x\nDbPath=/tmp/autre.FDB";
        QTest::newRow("key") << "PARAM"
                             << "DbDir\nDbPath"
                             << "/tmp/autre.FDB";
        // No line break is needed here: the line would be "DbPath=/tmp/autre.FDB;x=1", which
        // splits at its first "=" into the key DbPath.
        QTest::newRow("key with =") << "PARAM"
                                    << "DbPath=/tmp/autre.FDB;x"
                                    << "1";
        QTest::newRow("section") << "PARAM]\r\n[PARAM"
                                 << "DbPath"
                                 << "/tmp/autre.FDB";
    }
    void lineBreaksNeverMakeASecondKey()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QTemporaryDir dir;
        const QString path = dir.filePath("Paramètres.INI");
        IniFile ini(path);
        // Stored first so that a second DbPath would show: the later line of a key wins on
        // reading, and would replace this value.
        QVERIFY(ini.writeString("PARAM", "DbPath", "/srv/BASE_2026.FDB"));
        QVERIFY(!ini.writeString(section, key, value));
        IniFile again(path);
        QCOMPARE(again.readString("Param", "DbPath"), QStringLiteral("/srv/BASE_2026.FDB"));
        // The write is refused whole: not even the harmless first part, DbDir=/srv/x, may reach
        // the file.
        QVERIFY(!again.contains("Param", "DbDir"));
    }
};

QTEST_APPLESS_MAIN(TstIniFile)
#include "tst_inifile.moc"
