#include "platform/IniFile.h"

#include <QFile>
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
        f.write("junk line\r\n[Param]\r\nSauvegarde=C:\\Sauvegarde \xe9t\xe9\r\nServer=abc\r\n=no key\r\n");
        f.close();
        IniFile old(path);
        QCOMPARE(old.readString("PARAM", "Sauvegarde"), QStringLiteral("C:\\Sauvegarde été"));
        QCOMPARE(old.readInt("Param", "Server", 0), 0);
    }
};

QTEST_APPLESS_MAIN(TstIniFile)
#include "tst_inifile.moc"
