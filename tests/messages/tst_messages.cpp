// The outbox against a real SMTP server on loopback (aiosmtpd, STARTTLS on a certificate made
// here, with an account): a contract sent from its preview with its PDF, a server away then
// back, a wrong password, a sender killed in the middle of a send, two workstations sending
// through one database; and the morning's reminders, the phone numbers and the WhatsApp link.
#include "support/Dialogs.h"
#include "support/TestSupport.h"

#include "core/Phones.h"
#include "messages/FrmEnvoiMail.h"
#include "messages/FrmMessages.h"
#include "messages/MailSettings.h"
#include "messages/MailSettingsPage.h"
#include "messages/Outbox.h"
#include "messages/OutboxService.h"
#include "messages/Register.h"
#include "messages/Reminders.h"
#include "platform/fb/Database.h"
#include "platform/report/FrmPreview.h"
#include "platform/widgets/Desktop.h"
#include "rentals/DayBoard.h"
#include "rentals/FrmLocation.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrlQuery>
#include <QtTest>
#include <atomic>
#include <future>

namespace {

const QString User = QStringLiteral("agence");
const QString Password = QStringLiteral("Pa55-secret-SMTP");

// A certificate for 127.0.0.1, made once for the whole run.
struct Certificate {
    // Declared before cert and key because members are built in declaration order and both paths
    // are taken from this folder. The folder and the two files in it go when the single static
    // instance is destroyed at the end of the run.
    QTemporaryDir dir;
    QString cert = dir.filePath(QStringLiteral("cert.pem")), key = dir.filePath(QStringLiteral("key.pem"));
    bool made = false;
    Certificate()
    {
        QProcess p;
        p.start(QStringLiteral("openssl"),
                {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert, "-days", "2", "-subj",
                 "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
        // Three things must hold: openssl ended within 60 seconds, it did not crash, and it
        // returned 0. A program that could not be started fails the first test. The constructor
        // only warns; initTestCase reads the flag and turns it into a failure.
        made = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        if (!made) qWarning("%s", p.readAllStandardError().constData());
    }
};
Certificate& certificate()
{
    // Built at the first call, then shared by the servers and the senders. The language makes the
    // first initialisation of a local static safe between threads, and initTestCase has already
    // forced it before a test starts threads that reach it through senderTo.
    static Certificate c;
    return c;
}

// The tests' SMTP server: listens on its own port (the same after a restart) and keeps every
// message it accepts in its mailbox folder. `holdAt` "rcpt" or "data": while holdFile exists, it
// holds its answer there (for data, after storing the message).
class SmtpServer {
public:
    // The port is chosen once, when the object is built, and not in start(). A test can therefore
    // address a server that is not running yet, and find it at the same place once it is started.
    explicit SmtpServer(const QString& holdAt = QStringLiteral("none"), double dataDelay = 0)
        : port(closedPort()), m_holdAt(holdAt), m_dataDelay(dataDelay)
    {
        // Only the name is fixed here. The file does not exist until a test creates it, so a
        // server given a hold point answers normally as long as nobody has done so. It lies beside
        // the mailbox folder and not in it, so files() does not meet it.
        holdFile = m_box.filePath(QStringLiteral("tenir"));
        QDir(m_box.path()).mkdir(QStringLiteral("boite"));
    }
    // Runs before the members are destroyed, so the process has ended by the time the temporary
    // folder holding its mailbox is removed.
    ~SmtpServer() { stop(); }
    bool start()
    {
        // A new process object for each start, on the unchanged port and mailbox folder: messages
        // accepted before a stop() are still listed after a restart.
        m_process = std::make_unique<QProcess>();
        // The server's error output goes straight to the test's own, where it helps to explain a
        // failure. Its standard output stays readable here, which the wait for the ready line
        // below depends on.
        m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process->start(QStringLiteral("/usr/bin/python3"),
                         {QStringLiteral(SMTP_SERVER_SCRIPT), "--port", QString::number(port), "--cert",
                          certificate().cert, "--key", certificate().key, "--user", User, "--password", Password,
                          "--mailbox", m_box.filePath(QStringLiteral("boite")), "--hold-at", m_holdAt, "--hold-file",
                          holdFile, "--data-delay", QString::number(m_dataDelay)});
        if (!m_process->waitForStarted(5000)) return false;
        // A started process is not yet a listening one. The loop waits up to 15 seconds, in slices
        // of 200 ms, for one whole line, and the server counts as started only if that line begins
        // with the expected word. On a timeout the line read does not match and start() returns
        // false.
        QElapsedTimer t;
        t.start();
        while (!m_process->canReadLine() && t.elapsed() < 15000)
            m_process->waitForReadyRead(200);
        return m_process->readLine().startsWith("prêt");
    }
    void stop()
    {
        // Nothing to do when the server was not started or was already stopped, so the destructor
        // can call this in every case. The kill is followed by a wait, so that the process has let
        // go of the port before the object is dropped.
        if (!m_process) return;
        m_process->kill();
        m_process->waitForFinished(5000);
        m_process.reset();
    }
    // Full paths of the stored messages, sorted by file name. Files with another extension are
    // left out. The folder is read again at each call, so the count follows what the running
    // server stores.
    QStringList files() const
    {
        QStringList out;
        for (const QString& f :
             QDir(m_box.filePath(QStringLiteral("boite"))).entryList({"*.eml"}, QDir::Files, QDir::Name))
            out << m_box.filePath(QStringLiteral("boite/") + f);
        return out;
    }
    // One stored message as the tests' reader sees it.
    static QJsonObject read(const QString& file)
    {
        // The same script in its reading mode parses the file and prints JSON, which keeps the
        // check independent of the program's own mail code. If the script fails or prints
        // something else, the result is an empty object, and the caller's comparison with the
        // expected subject or identifier then fails.
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(SMTP_SERVER_SCRIPT), "--read", file});
        p.waitForFinished(10000);
        return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    }
    // The server process and the test share no channel for this, so the signal is a file next to
    // the hold file. Its presence means that a client is now waiting at the hold point, the moment
    // at which the sender can be killed.
    bool reachedHold() const { return QFile::exists(holdFile + QStringLiteral(".atteint")); }

    int port;
    QString holdFile;

private:
    QTemporaryDir m_box;
    QString m_holdAt;
    double m_dataDelay;
    std::unique_ptr<QProcess> m_process;
};

// A complete sender for the given server, with the account the server was started with. The
// certificate is passed as the authority because no system store knows it. The password is a
// parameter so that a test can send a wrong one while everything else stays right.
outbox::Sender senderTo(const SmtpServer& server, const QString& password = Password)
{
    outbox::Sender how;
    how.server.host = QStringLiteral("127.0.0.1");
    how.server.port = server.port;
    how.server.caFile = certificate().cert;
    how.server.user = User;
    how.server.password = password;
    how.server.timeoutSeconds = 10;
    how.fromName = QStringLiteral("Auto Location du Port");
    how.fromAddress = QStringLiteral("agence@exemple.dz");
    how.workstation = QStringLiteral("poste-test");
    return how;
}

// Writes one message and commits it. The commit matters: the rounds read through other
// connections, which do not see the row before it. With an empty pdf the attachment fields are
// left unset, so the message goes as text alone. The identifier returned is what stateOf and
// columnOf take.
qint64 queueOne(fb::Database& db, const QString& subject, const QByteArray& pdf = {})
{
    outbox::Item item;
    item.to = QStringLiteral("client@exemple.dz");
    item.subject = subject;
    item.text = QStringLiteral("Bonjour,\nvoici le document.");
    if (!pdf.isEmpty()) {
        item.attachmentName = QStringLiteral("Document.pdf");
        item.attachment = pdf;
    }
    const qint64 id = outbox::queue(db, item);
    db.commit();
    return id;
}

QString stateOf(fb::Database& db, qint64 id)
{
    return db.select(QStringLiteral("SELECT ETAT FROM MESSAGE WHERE ID_MESSAGE = :ID"), {{"ID", id}})
        .value(0, QStringLiteral("ETAT"))
        .toString();
}

// A column name cannot be a bound parameter, so it is put into the SQL text; the callers pass
// literals only. The identifier is bound. The raw value is returned, not a string, so that a
// caller can tell null from empty, as the check on PROCHAIN does.
fb::Value columnOf(fb::Database& db, qint64 id, const char* column)
{
    return db
        .select(QStringLiteral("SELECT %1 FROM MESSAGE WHERE ID_MESSAGE = :ID").arg(QLatin1String(column)),
                {{"ID", id}})
        .rows.at(0)
        .at(0);
}

// A copy of a fresh year's database where the private server can open it.
QString serverDatabase(QTemporaryDir& keep)
{
    // The home lives only as long as this function, so the database is copied into the caller's
    // folder. It is detached first, so that the copy is taken from a file that this process no
    // longer has open. An empty string means the copy failed; the callers check for it before
    // attaching.
    FreshHome home;
    home.ctx.Data.detach();
    const QString file = keep.path() + QStringLiteral("/Base.FDB");
    return QFile::copy(home.dbPath(), file) ? file : QString();
}

// Rounds until one takes the lock (a killed sender's lock goes when the server sees its end).
outbox::Round roundTakingTheLock(fb::Database& lock, fb::Database& work, const outbox::Sender& how)
{
    // At least one round is run. Between tries the wait of 200 ms lets events through, and after
    // 20 seconds the last round is returned even if it did not get the lock, so the caller still
    // has to check tookLock.
    QElapsedTimer t;
    t.start();
    outbox::Round r;
    do {
        r = outbox::sendRound(lock, work, how);
        if (!r.tookLock) QTest::qWait(200);
    } while (!r.tookLock && t.elapsed() < 20000);
    return r;
}

} // namespace

// Each test builds its own home and, where mail leaves, its own server, so none depends on
// another's data. Most rounds are run by hand through outbox::sendRound with two further
// connections, one for the lock and one for the work, which lets a test look at the database
// between two rounds. Only the service test leaves the rounds to the program's own thread. A
// function ending in _data supplies the rows for the test of the same name.
class TstMessages : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before the other tests and runs none of them if it fails, so a machine
    // without a usable openssl gives one clear failure and not a series of refused connections.
    void initTestCase()
    {
        QVERIFY2(certificate().made, "openssl could not make the test certificate");
        registerMessagesWindows();
    }

    void phoneNumbers_data()
    {
        // Each row gives a number as typed and the form expected. For a national number the
        // leading 0 gives way to +213: "0550 12 34 56" loses its spaces, then its 0, and becomes
        // +213550123456. Spaces, dots, dashes and brackets are dropped; letters make the number
        // refused.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("international"); // empty: refused
        QTest::newRow("mobile") << "0550 12 34 56"
                                << "+213550123456";
        QTest::newRow("mobile with dots") << "07.70.11.22.33"
                                          << "+213770112233";
        QTest::newRow("fixed line") << "021 23-45-67"
                                    << "+21321234567";
        QTest::newRow("mobile without its 0") << "661234567"
                                              << "+213661234567";
        // Without a plus, the leading 213 has to be recognised as the country code already
        // present; adding it again would give +213213550123456.
        QTest::newRow("country code, no plus") << "213550123456"
                                               << "+213550123456";
        QTest::newRow("00 prefix") << "00213 550 12 34 56"
                                   << "+213550123456";
        // The 0 in brackets belongs to the national form and has no place after the country code.
        // Keeping it would give +2130550123456, with one digit too many.
        QTest::newRow("plus, national 0 kept") << "+213 (0)550 12 34 56"
                                               << "+213550123456";
        QTest::newRow("France") << "+33 6 12 34 56 78"
                                << "+33612345678";
        QTest::newRow("letters") << "0550 ABC 456"
                                 << "";
        QTest::newRow("too short") << "12345"
                                   << "";
        // Eight digits follow the country code here. That is enough for the fixed line above
        // (21234567) but not for a number starting with 5, which has nine, so the length expected
        // depends on the first digit.
        QTest::newRow("Algerian, a digit short") << "+213 550 12 34 5"
                                                 << "";
        // Sixteen digits after the plus; an international number has at most fifteen.
        QTest::newRow("too long") << "+1234567890123456"
                                  << "";
        // No country code begins with 0, so a plus in front of a national number is refused and
        // not repaired.
        QTest::newRow("plus then 0") << "+0550123456"
                                     << "";
        QTest::newRow("empty") << "  "
                               << "";
    }
    void phoneNumbers()
    {
        QFETCH(QString, typed);
        QFETCH(QString, international);
        QString why;
        QCOMPARE(phones::international(typed, &why), international);
        // Both sides are true for an accepted number and both false for a refused one. The check
        // therefore catches a refusal without a reason as well as a reason given with a valid
        // number.
        QCOMPARE(why.isEmpty(), !international.isEmpty()); // a refusal always says why
    }

    void whatsappLinkCarriesTheEncodedText()
    {
        // The text holds the characters that would break a link if left as they are: "&" would end
        // the text parameter, "#" would start a fragment, and "%" would be read as the start of an
        // escape. They must come out as %26, %23 and %25, the line break as %0A, and accented
        // letters as their UTF-8 bytes.
        const QUrl link = phones::whatsappLink(QStringLiteral("0550 12 34 56"),
                                               QStringLiteral("Bonjour Mme Ça, 50 % & co ?\nN° 12#"));
        QCOMPARE(
            link.toString(QUrl::FullyEncoded),
            QStringLiteral("https://wa.me/213550123456?text=Bonjour%20Mme%20%C3%87a%2C%2050%20%25%20%26%20co%20%3F%"
                           "0AN%C2%B0%2012%23"));
        // The other direction: what the receiving page decodes must be the text as written, line
        // break included.
        QCOMPARE(QUrlQuery(link).queryItemValue("text", QUrl::FullyDecoded),
                 QStringLiteral("Bonjour Mme Ça, 50 % & co ?\nN° 12#"));
        QString why;
        QVERIFY(!phones::whatsappLink(QStringLiteral("pas un numéro"), QStringLiteral("x"), &why).isValid());
        QVERIFY(why.contains(QStringLiteral("autre chose que des chiffres")));
    }

    void addressesChecked()
    {
        for (const char* good : {"client@exemple.dz", "a.b-c+d@sous.domaine.com"})
            QVERIFY2(mail::validAddress(QString::fromLatin1(good)), good);
        // Each entry breaks one rule: a missing part, a space, a domain without a dot, two dots in
        // a row, a label starting with a dash. In the one with a line break, the part after it
        // would become a header line of its own if it reached the message.
        for (const char* bad : {"", "client", "client@", "@exemple.dz", "cl ient@exemple.dz", "client@exemple",
                                "a..b@exemple.dz", "client@exemple.dz\r\nBcc: x@y.dz", "x@-exemple.dz"})
            QVERIFY2(!mail::validAddress(QString::fromLatin1(bad)), bad);
        // Queueing checks the address too, whatever the window before it did. A line break in a
        // recipient would end one SMTP command and begin another, so the call throws and the test
        // expects exactly that.
        FreshHome home;
        outbox::Item item;
        item.to = QStringLiteral("client@exemple.dz>\r\nRCPT TO:<autre@exemple.dz");
        item.subject = QStringLiteral("x");
        QVERIFY_THROWS_EXCEPTION(fb::FbError, outbox::queue(home.ctx.Data, item));
    }

    // The settings' password goes to the installation file, kept from the others, never to the
    // settings file; read back as written.
    void settingsKeepThePasswordApart()
    {
        FreshHome home;
        mailsettings::Settings s;
        s.server.host = QStringLiteral("smtp.exemple.dz");
        s.server.port = 465;
        s.server.security = mail::Security::Tls;
        s.server.user = User;
        s.server.password = Password;
        s.fromAddress = QStringLiteral("agence@exemple.dz");
        s.signature = QStringLiteral("L'agence\nTél. 021 23 45 67");
        // An empty string means success; otherwise the text says what went wrong. The settings are
        // then reread from the files, so that the comparison below bears on what was stored and
        // not on values still held in memory.
        QCOMPARE(mailsettings::write(home.ctx, s), QString());
        home.ctx.rereadSettings();
        const mailsettings::Settings back = mailsettings::read(home.ctx);
        QCOMPARE(back.server.password, Password);
        QCOMPARE(back.server.port, 465);
        QCOMPARE(back.server.security, mail::Security::Tls);
        QCOMPARE(back.signature, s.signature);
        QVERIFY(back.configured());
        // The file is searched as raw bytes, under any key and in any section, for the password in
        // UTF-8. A password moved to another entry of this file would therefore still be found.
        QFile ini(home.home() + QStringLiteral("Paramètres.INI"));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QVERIFY(!ini.readAll().contains(Password.toUtf8()));
        const QString install = home.home() + QStringLiteral("Installation.INI");
        // Masks the four read and write bits of the group and of the others and expects none of
        // them set. The owner's own rights are not looked at.
        QCOMPARE(QFile::permissions(install) &
                     (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                 QFile::Permissions());
    }

    // The settings tab as the clerk fills it: "Envoyer un essai" reaches the server at once and
    // says so; the password typed is kept, and never put back in its box.
    void settingsTabSendsATrial()
    {
        SmtpServer server;
        QVERIFY(server.start());
        FreshHome home;
        // The page fields filled below hold no certificate path, so it is written to the settings
        // directly. Without it the trial could not verify the server's certificate.
        home.ctx.settings().writeString("Messagerie", "Certificats", certificate().cert);
        MessageSpy spy;
        MailSettingsPage page(home.ctx);
        page.EdSmtpServeur->setText("127.0.0.1");
        page.SpSmtpPort->setValue(server.port);
        page.EdSmtpCompte->setText(User);
        page.EdSmtpMotDePasse->setText(Password);
        page.EdExpediteurAdresse->setText("agence@exemple.dz");
        // The trial uses what is typed in the boxes: it succeeds before save() is called. The
        // message goes to the sender's own address, the one the confirmation names.
        page.BtnEssai->click();
        QCOMPARE(spy.texts(), QStringList{"Le message d'essai est parti vers agence@exemple.dz."});
        QCOMPARE(server.files().size(), 1);
        QCOMPARE(SmtpServer::read(server.files()[0])["subject"].toString(), QStringLiteral("ROULIX : message d'essai"));
        QCOMPARE(page.save(), QString());
        // A second page is built from the saved settings. Its password box is empty and only the
        // placeholder tells that one is stored; the stored password is read through mailsettings
        // to show that it is there.
        MailSettingsPage again(home.ctx);
        QVERIFY(again.EdSmtpMotDePasse->text().isEmpty());
        QCOMPARE(again.EdSmtpMotDePasse->placeholderText(), QStringLiteral("(enregistré, inchangé)"));
        QCOMPARE(mailsettings::read(home.ctx).server.password, Password);
        // A wrong password: the trial says why, in French.
        spy.clear();
        // Typed but not saved, so the trial must prefer the box to the stored password, which
        // would have been accepted.
        again.EdSmtpMotDePasse->setText("faux");
        again.BtnEssai->click();
        QCOMPARE(spy.texts(), QStringList{"Le message d'essai n'est pas parti : Le serveur de messagerie a refusé le "
                                          "compte ou le mot de passe."});
        page.EdExpediteurAdresse->setText("pas une adresse");
        QCOMPARE(page.problem(), QStringLiteral("Donnez une adresse électronique valable pour l'expéditeur."));
    }

    // The day board's late line: WhatsApp opens on the customer's mobile in the international
    // form with the message of a late car; a number that is none is refused with its reason.
    void whatsappFromTheDayBoard()
    {
        FreshHome home;
        QVERIFY(seedReturnedContracts(home.ctx));
        fb::Database& db = home.ctx.Data;
        db.execute("UPDATE CLIENT SET MOB_CLIENT = '0550 12 34 56' WHERE ID_CLIENT = 1");
        // Contract 2 is put back on the road with a return due on 8 March 2027. The board is told
        // that today is 10 March, so the car is two days late whatever the real date is.
        db.execute("UPDATE LOCATION SET RESTITUER = 0, DATE_RETOUR = DATE '2027-03-08' WHERE ID_LOCATION = 2");
        QVERIFY(home.ctx.CommitChanges());
        MessageSpy spy;
        DayBoard board(home.ctx);
        board.setToday(QDate(2027, 3, 10));
        board.showDay(QDate(2027, 3, 10));
        QCOMPARE(board.LstRetard->topLevelItemCount(), 1);
        QTreeWidgetItem* late = board.LstRetard->topLevelItem(0);
        QUrl opened;
        // The hook takes the link in place of a browser. It refers to the local variable above, so
        // it must be removed before the function ends.
        desktop::setUrlHook([&](const QUrl& u) { opened = u; });
        board.openWhatsApp(board.LstRetard, late);
        QCOMPARE(opened.host(), QStringLiteral("wa.me"));
        QCOMPARE(opened.path(), QStringLiteral("/213550123456"));
        const QString text = QUrlQuery(opened).queryItemValue("text", QUrl::FullyDecoded);
        QVERIFY2(
            text.startsWith(QStringLiteral("Bonjour DUPONT, le véhicule RENAULT CLIO 01234-119-16 de votre contrat "
                                           "n° 0002 n'est pas encore rendu")),
            qPrintable(text));
        // Emptied so that the later check proves that the second call opened nothing, and not
        // merely that the address is unchanged.
        opened.clear();
        // With no mobile left, the remaining number has four digits and is refused. The list is
        // not refilled between the two calls, so the number has to be read when the link is asked
        // for, not when the line is drawn.
        db.execute("UPDATE CLIENT SET MOB_CLIENT = NULL, TEL_CLIENT = '12 34' WHERE ID_CLIENT = 1");
        db.commit();
        board.openWhatsApp(board.LstRetard, late);
        desktop::setUrlHook({});
        QVERIFY(opened.isEmpty());
        QCOMPARE(spy.texts().size(), 1);
        QVERIFY(spy.texts()[0].contains(QStringLiteral("n'est pas un numéro de téléphone")));
    }

    // The "Messages" window: a message with its state and its text in the subject's bubble;
    // cancelled, then sent again; the reminders to review let go.
    void messagesWindow()
    {
        FreshHome home;
        fb::Database& db = home.ctx.Data;
        const qint64 id = queueOne(db, QStringLiteral("Votre facture"));
        outbox::Item reminder;
        reminder.kind = outbox::Reminder;
        reminder.to = QStringLiteral("amine@exemple.dz");
        reminder.subject = QStringLiteral("Rappel");
        reminder.text = QStringLiteral("Bonjour AMINE, votre véhicule est à rendre demain.");
        // The key identifies a reminder by its kind, the contract and a date; the reminders module
        // relies on such keys to write each one once.
        reminder.key = QStringLiteral("RETOUR:1:2027-01-04");
        outbox::queue(db, reminder, QString::fromLatin1(outbox::ToReview));
        db.commit();
        MessageSpy spy;
        FrmMessages w(home.ctx);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The newest message comes first: the reminder, queued second, is row 0 and the invoice is
        // row 1. The row numbers used below depend on this order.
        QCOMPARE(w.GrdMessages->rowCount(), 2);
        QCOMPARE(w.GrdMessages->item(0, 4)->text(), QStringLiteral("À relire"));
        QCOMPARE(w.GrdMessages->item(0, 3)->toolTip(), reminder.text);
        QCOMPARE(w.LTotal->text(), QStringLiteral("2 message(s), 1 en attente, 1 à relire"));
        w.GrdMessages->selectRow(1);
        w.BtnAnnuler->click();
        QCOMPARE(stateOf(db, id), QStringLiteral("ANNULE"));
        QCOMPARE(w.GrdMessages->item(1, 4)->text(), QStringLiteral("Annulé"));
        // The row is selected again before sending, so the test does not rely on the selection
        // surviving the refresh after the cancellation. Sending again puts the same message back
        // to waiting; no second row is made.
        w.GrdMessages->selectRow(1);
        w.BtnRenvoyer->click();
        QCOMPARE(stateOf(db, id), QStringLiteral("ATTENTE"));
        QVERIFY(w.BtnLaisserPartir->isEnabled());
        w.BtnLaisserPartir->click();
        QVERIFY(!w.BtnLaisserPartir->isEnabled());
        // The two are the invoice put back in the queue and the reminder just released. The button
        // went off with the last message to review.
        QCOMPARE(db.select("SELECT COUNT(*) FROM MESSAGE WHERE ETAT = 'ATTENTE'").rows[0][0].toInt(), 2);
        QVERIFY2(spy.texts().isEmpty(), qPrintable(spy.texts().join('\n')));
    }

    void templatesFilled()
    {
        // The amount is given already formatted and without its currency; "DA" comes from the
        // template with the rest of the phrase, so a document without an amount does not leave a
        // stray currency behind.
        mailing::Document d{QStringLiteral("Facture"), QStringLiteral("la facture du contrat"), QStringLiteral("0007")};
        d.from = QDate(2027, 1, 4);
        d.to = QDate(2027, 1, 7);
        d.amount = QStringLiteral("12 500.00");
        const auto f = messagesmail::fields(d, QStringLiteral("DUPONT"), QStringLiteral("AUTO LOCATION"));
        QCOMPARE(mailsettings::fill(mailsettings::defaultSubject(), f),
                 QStringLiteral("Facture n° 0007 - AUTO LOCATION"));
        QCOMPARE(
            mailsettings::fill(mailsettings::defaultText(), f),
            QStringLiteral("Bonjour DUPONT,\n\nVeuillez trouver ci-joint la facture du contrat n° 0007 du 04/01/2027 "
                           "au 07/01/2027, d'un montant de 12 500.00 DA.\n\nMerci de votre confiance.\n\nAUTO "
                           "LOCATION"));
        // With no fields at all, an unknown name and known ones alike are replaced by nothing: a
        // customer does not get to read a name in braces.
        QCOMPARE(mailsettings::fill(QStringLiteral("{inconnu}{numero}{montant_phrase}"), {}), QString());
    }

    // From the contract list's print menu to the server's mailbox: the preview's "E-mail", the
    // customer's address proposed, the message written to the outbox with the PDF; one round
    // sends it, and the server holds the same PDF bytes, the subject and the text.
    void contractSentWithItsPdf()
    {
        SmtpServer server;
        QVERIFY(server.start());
        FreshHome home;
        QVERIFY(seedReturnedContracts(home.ctx));
        home.ctx.Data.execute("UPDATE CLIENT SET EMAIL = 'dupont@exemple.dz' WHERE ID_CLIENT = 1");
        home.ctx.Data.execute("UPDATE HOME SET NOM = 'AUTO LOCATION DU PORT'");
        QVERIFY(home.ctx.CommitChanges());
        // The context keeps the result of an earlier query, which the UPDATE above does not
        // change. It is read again so that the new agency name reaches the subject checked below.
        home.ctx.QHome = home.ctx.Data.select("SELECT * FROM HOME");
        MessageSpy spy;
        FrmLocation w(home.ctx);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.grid->selectRow(0);
        const QString number = w.current("NO_LOCATION").toString().trimmed();
        // The checks inside the two callbacks run only if the expected dialog opens, and a failed
        // one leaves just its callback. These flags prove that both windows were really reached.
        bool composed = false, previewed = false;
        // Prepared before the menu action is triggered, because the preview runs inside that call
        // and nothing after it executes until the preview closes. The compose window is prepared
        // inside in the same way, before the button that opens it is clicked. Closing the preview
        // at the end lets trigger() return.
        onNextDialog([&](QDialog* d) {
            auto* preview = qobject_cast<FrmPreview*>(d);
            if (!preview) return;
            previewed = true;
            QTRY_COMPARE(preview->statusText(1), QStringLiteral("Prêt à imprimer"));
            QVERIFY(preview->Mail->isVisible());
            onNextDialog([&](QDialog* m) {
                auto* compose = qobject_cast<FrmEnvoiMail*>(m);
                if (!compose) return;
                composed = true;
                QCOMPARE(compose->EdA->text(), QStringLiteral("dupont@exemple.dz"));
                QCOMPARE(compose->EdObjet->text(), QStringLiteral("Contrat n° %1 - AUTO LOCATION DU PORT").arg(number));
                compose->BtnEnvoyer->click();
            });
            preview->Mail->click();
            preview->btnClose->click();
        });
        w.Modelavecconditions1->trigger();
        QVERIFY(previewed);
        QVERIFY(composed);
        QVERIFY2(spy.texts().join(' ').contains("boîte d'envoi"), qPrintable(spy.texts().join('\n')));

        fb::Database& db = home.ctx.Data;
        const fb::ResultSet rs = db.select("SELECT ID_MESSAGE, ETAT, PIECE_NOM, PIECE, MESSAGE_ID FROM MESSAGE");
        QCOMPARE(rs.rowCount(), 1);
        QCOMPARE(rs.value(0, "ETAT").toString(), QStringLiteral("ATTENTE"));
        QCOMPARE(rs.value(0, "PIECE_NOM").toString(), QStringLiteral("Contrat %1.pdf").arg(number));
        const QByteArray pdf = rs.value(0, "PIECE").toBytes();
        QVERIFY(pdf.startsWith("%PDF"));

        // Two connections of their own, as a sending workstation has: one for the lock that keeps
        // other senders out, the other for reading and updating the messages. The test's own
        // connection stays a plain observer.
        fb::Database lock, work;
        lock.attach({home.dbPath()});
        work.attach({home.dbPath()});
        const outbox::Round r = outbox::sendRound(lock, work, senderTo(server));
        QVERIFY(r.tookLock);
        QCOMPARE(r.sent, 1);
        QCOMPARE(stateOf(db, rs.value(0, "ID_MESSAGE").toInt()), QStringLiteral("ENVOYE"));
        const QStringList files = server.files();
        QCOMPARE(files.size(), 1);
        const QJsonObject got = SmtpServer::read(files[0]);
        QCOMPARE(got["subject"].toString(), QStringLiteral("Contrat n° %1 - AUTO LOCATION DU PORT").arg(number));
        QCOMPARE(got["to"].toString(), QStringLiteral("dupont@exemple.dz"));
        // The identifier was stored when the message was queued and must arrive unchanged. That
        // makes it possible to recognise one message among those received, as the test with two
        // workstations does.
        QCOMPARE(got["message_id"].toString(), rs.value(0, "MESSAGE_ID").toString());
        QVERIFY2(got["text"].toString().contains(
                     QStringLiteral("Bonjour DUPONT,\n\nVeuillez trouver ci-joint le contrat de location n° %1")
                         .arg(number)),
                 qPrintable(got["text"].toString()));
        const QJsonArray parts = got["attachments"].toArray();
        QCOMPARE(parts.size(), 1);
        QCOMPARE(parts[0].toObject()["name"].toString(), QStringLiteral("Contrat %1.pdf").arg(number));
        QCOMPARE(parts[0].toObject()["type"].toString(), QStringLiteral("application/pdf"));
        // Comparing digests of the stored bytes and of the received attachment shows any change
        // made by encoding or transport, which the file name and type would not reveal.
        QCOMPARE(parts[0].toObject()["sha256"].toString(),
                 QString::fromLatin1(QCryptographicHash::hash(pdf, QCryptographicHash::Sha256).toHex()));
    }

    // The sending behind the windows, as the program runs it after a login: a message written is
    // sent within the round that the writing asks for, on the service's own thread and
    // attachments; the morning's reminders are written by the same round, to review.
    void serviceSendsBehindTheWindows()
    {
        SmtpServer server;
        QVERIFY(server.start());
        FreshHome home;
        QVERIFY(seedReturnedContracts(home.ctx));
        fb::Database& db = home.ctx.Data;
        db.execute("UPDATE CLIENT SET EMAIL = 'dupont@exemple.dz' WHERE ID_CLIENT = 1");
        // Counted from the database's current date, because here the service decides by itself
        // what day it is and the test cannot hand it one.
        db.execute(
            "UPDATE LOCATION SET RESTITUER = 0, DATE_RETOUR = DATEADD(-2 DAY TO CURRENT_DATE) WHERE ID_LOCATION = 2");
        db.commit();
        mailsettings::Settings s;
        s.server.host = QStringLiteral("127.0.0.1");
        s.server.port = server.port;
        s.server.caFile = certificate().cert;
        s.server.user = User;
        s.server.password = Password;
        s.fromAddress = QStringLiteral("agence@exemple.dz");
        QCOMPARE(mailsettings::write(home.ctx, s), QString());
        home.ctx.settings().writeString("Messagerie", "Certificats", certificate().cert);
        const qint64 id = queueOne(db, QStringLiteral("Votre contrat"), "%PDF-1.4 service");
        {
            // The inner block sets the service's lifetime: it registers itself as the running one
            // while it exists, and leaving the block ends it before the counts are checked, so no
            // later round can alter them.
            outbox::Service service(home.ctx);
            QCOMPARE(outbox::Service::running(), &service);
            QSignalSpy rounds(&service, &outbox::Service::roundDone);
            service.kick();
            // The wait keeps the event loop turning. The state in the database and the signal come
            // from another thread and need not be seen together, so each has its own wait.
            QTRY_VERIFY_WITH_TIMEOUT(stateOf(db, id) == QLatin1String("ENVOYE"), 20000);
            QTRY_VERIFY_WITH_TIMEOUT(rounds.count() > 0, 5000);
        }
        QVERIFY(outbox::Service::running() == nullptr);
        QCOMPARE(server.files().size(), 1);
        // The end of the key is a date that changes from day to day, hence the comparison on its
        // beginning. The reminder is still to review, which is why the server above holds one
        // message and not two.
        QCOMPARE(db.select("SELECT COUNT(*) FROM MESSAGE WHERE ETAT = 'RELIRE' AND CLE STARTING WITH 'RETARD:2:'")
                     .rows[0][0]
                     .toInt(),
                 1);
    }

    // No server: the message waits with its cause and its next attempt; tried again before that
    // it is not due; once the server is back and the time has come, it leaves once.
    void serverAwayThenBack()
    {
        SmtpServer server; // not started yet: its port refuses
        FreshHome home;
        fb::Database& db = home.ctx.Data;
        const qint64 id = queueOne(db, QStringLiteral("Votre facture"), "%PDF-1.4 petit");
        fb::Database lock, work;
        lock.attach({home.dbPath()});
        work.attach({home.dbPath()});
        outbox::Round r = outbox::sendRound(lock, work, senderTo(server));
        QCOMPARE(r.deferred, 1);
        QCOMPARE(stateOf(db, id), QStringLiteral("ATTENTE"));
        QVERIFY2(columnOf(db, id, "CAUSE").toString().contains(QStringLiteral("ne répond pas")),
                 qPrintable(columnOf(db, id, "CAUSE").toString()));
        QVERIFY(!columnOf(db, id, "PROCHAIN").isNull());
        // The first round set the time of the next attempt, and this one comes before it. The
        // message is neither sent nor deferred again, and the count of attempts stays at 1: a
        // round that passes over it does not lengthen the delay.
        r = outbox::sendRound(lock, work, senderTo(server));
        QCOMPARE(r.deferred + r.sent, 0); // not due yet
        QCOMPARE(columnOf(db, id, "ESSAIS").toInt(), 1);

        QVERIFY(server.start());
        // Moves the appointed time into the past so the test need not wait. It is committed
        // because the round reads through another connection.
        db.execute("UPDATE MESSAGE SET PROCHAIN = DATEADD(-1 MINUTE TO LOCALTIMESTAMP)"); // its time has come
        db.commit();
        r = outbox::sendRound(lock, work, senderTo(server));
        QCOMPARE(r.sent, 1);
        r = outbox::sendRound(lock, work, senderTo(server));
        QCOMPARE(r.sent, 0);
        QCOMPARE(stateOf(db, id), QStringLiteral("ENVOYE"));
        QCOMPARE(server.files().size(), 1);
        // The delay starts at one minute and reaches eight at the fourth attempt, as doubling
        // gives (1, 2, 4, 8). It stops at sixty: thirty attempts do not push the next one out of
        // reach.
        QCOMPARE(outbox::retryMinutes(1), 1);
        QCOMPARE(outbox::retryMinutes(4), 8);
        QCOMPARE(outbox::retryMinutes(30), 60);
    }

    // A wrong password: "Échec" with a French cause, the next message left for a later round, and
    // the password nowhere in what was logged or stored.
    void wrongPasswordFails()
    {
        SmtpServer server;
        QVERIFY(server.start());
        FreshHome home;
        fb::Database& db = home.ctx.Data;
        const qint64 first = queueOne(db, QStringLiteral("Un"));
        const qint64 second = queueOne(db, QStringLiteral("Deux"));
        // A message handler is a plain function pointer, so the lambda cannot capture a local
        // variable and writes to a static one. Being static it outlives the call, hence the
        // clear().
        static QStringList logged;
        logged.clear();
        const QtMessageHandler previous =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) { logged << text; });
        fb::Database lock, work;
        lock.attach({home.dbPath()});
        work.attach({home.dbPath()});
        const QString wrong = QStringLiteral("mauvais-MotDePasse-42");
        const outbox::Round r = outbox::sendRound(lock, work, senderTo(server, wrong));
        // The former handler is put back before the first check, since a failing check returns at
        // once and would leave this one installed for the following tests.
        qInstallMessageHandler(previous);
        QVERIFY2(r.failed == 1, qPrintable(columnOf(db, first, "CAUSE").toString()));
        QCOMPARE(stateOf(db, first), QStringLiteral("ECHEC"));
        QCOMPARE(outbox::stateText(stateOf(db, first)), QStringLiteral("Échec"));
        const QString cause = columnOf(db, first, "CAUSE").toString();
        QCOMPARE(cause, QStringLiteral("Le serveur de messagerie a refusé le compte ou le mot de passe."));
        // The refusal concerns the account, not the message, so the second one would meet it as
        // well. The round leaves it waiting with no attempt counted, and it can go once the
        // password is right.
        QCOMPARE(stateOf(db, second), QStringLiteral("ATTENTE"));
        QCOMPARE(columnOf(db, second, "ESSAIS").toInt(), 0);
        QVERIFY(server.files().isEmpty());
        for (const QString& l : logged)
            QVERIFY2(!l.contains(wrong), qPrintable(l));
        // Every column of every row is searched, not only the cause, so the check also covers
        // columns added to the table later.
        const fb::ResultSet all = db.select("SELECT * FROM MESSAGE");
        for (int row = 0; row < all.rowCount(); ++row)
            for (const fb::Column& c : all.columns)
                QVERIFY(!all.value(row, c.name).toString().contains(wrong));
    }

    // A sending workstation killed in the middle of a send, through the private server: killed
    // before the message had gone whole (the server holding its answer to RCPT), it leaves at the
    // next round; killed after (the server has stored it and holds its answer), it is "Incertain"
    // and never sent again by itself. Either way the server holds it once.
    void killedDuringASend_data()
    {
        QTest::addColumn<QString>("holdAt");
        QTest::addColumn<QString>("state");
        QTest::newRow("before the end") << "rcpt"
                                        << "ENVOYE";
        QTest::newRow("after the end") << "data"
                                       << "DOUTE";
    }
    void killedDuringASend()
    {
        QFETCH(QString, holdAt);
        QFETCH(QString, state);
        // The sender is another process with the same database open as this test, so both go
        // through a database server and not through the file directly.
        const PrivateServer fbserver = privateServer();
        QVERIFY2(fbserver.port > 0, "the private Firebird server is not running");
        QTemporaryDir keep;
        const QString file = serverDatabase(keep);
        QVERIFY(!file.isEmpty());
        const fb::ConnectParams params{fbserver.connectionString(file), fbserver.user, fbserver.password};
        fb::Database db;
        db.attach(params);
        const qint64 id = queueOne(db, QStringLiteral("Contrat"), "%PDF-1.4 contrat");

        SmtpServer server(holdAt);
        // Creates the empty hold file before the server starts, so that the first message is
        // already held; the temporary object closes it at once.
        QFile(server.holdFile).open(QIODevice::WriteOnly);
        QVERIFY(server.start());
        QProcess sender;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The accounts go through the environment and not as arguments, which other programs can
        // see in the list of processes.
        env.insert("ROULIX_DB_USER", fbserver.user);
        env.insert("ROULIX_DB_PASSWORD", fbserver.password);
        env.insert("ROULIX_SMTP_USER", User);
        env.insert("ROULIX_SMTP_PASSWORD", Password);
        sender.setProcessEnvironment(env);
        sender.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        sender.start(QStringLiteral(SENDER_BINARY),
                     {params.database, QString::number(server.port), certificate().cert});
        QVERIFY(sender.waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(server.reachedHold(), 20000);
        // Confirms on which side of the delivery the kill falls: held at "data" the server has
        // already stored the message, held at "rcpt" it has received none.
        QCOMPARE(server.files().size(), holdAt == QLatin1String("data") ? 1 : 0);
        sender.kill(); // SIGKILL: nothing of it runs after this
        QVERIFY(sender.waitForFinished(5000));
        // Removed before the next round, which would otherwise be held at the same place.
        QFile::remove(server.holdFile);
        // The state "being sent" was committed before the exchange with the server, so it survives
        // the kill. It is the trace that lets the next round see that a send was cut short.
        QCOMPARE(stateOf(db, id), QStringLiteral("ENVOI"));

        fb::Database lock, work;
        lock.attach(params);
        work.attach(params);
        const outbox::Round r = roundTakingTheLock(lock, work, senderTo(server));
        QVERIFY(r.tookLock);
        // One message left over from the dead sender was found. In the "rcpt" case the same round
        // also sends it; in the "data" case it is set aside as doubtful, since a second copy might
        // reach the customer.
        QCOMPARE(r.recovered, 1);
        QCOMPARE(stateOf(db, id), state);
        outbox::sendRound(lock, work, senderTo(server)); // and again: nothing more leaves
        QCOMPARE(stateOf(db, id), state);
        // One copy in both cases, but by different ways: after "rcpt" it came from the second
        // sender, after "data" from the one that was killed.
        QCOMPARE(server.files().size(), 1);
        if (state == QLatin1String("DOUTE"))
            QVERIFY(columnOf(db, id, "CAUSE").toString().contains(QStringLiteral("peut-être")));
    }

    // Two workstations send through one database at the same moment: one holds the lock, the
    // other leaves the messages alone until it is free; every message reaches the server once.
    void twoWorkstationsSendEachOnce()
    {
        const PrivateServer fbserver = privateServer();
        QVERIFY2(fbserver.port > 0, "the private Firebird server is not running");
        QTemporaryDir keep;
        const QString file = serverDatabase(keep);
        QVERIFY(!file.isEmpty());
        const fb::ConnectParams params{fbserver.connectionString(file), fbserver.user, fbserver.password};
        fb::Database db;
        db.attach(params);
        const int count = 6;
        for (int i = 0; i < count; ++i)
            queueOne(db, QStringLiteral("Message %1").arg(i));
        // The delay makes each send last long enough for the two workstations to overlap. Without
        // it one could empty the queue before the other tried, and the check that the lock was met
        // would fail by chance.
        SmtpServer server(QStringLiteral("none"), 0.15);
        QVERIFY(server.start());

        // A meeting point: each thread opens its connections, counts itself in and spins until
        // both have arrived, so that the time taken to attach does not give one of them a head
        // start.
        std::atomic<int> ready{0};
        auto workstation = [&] {
            // Each thread opens its own pair and shares none with the other, as two separate
            // machines would.
            fb::Database lock, work;
            lock.attach(params);
            work.attach(params);
            ++ready;
            while (ready.load() < 2)
                std::this_thread::yield();
            int sent = 0, refused = 0;
            QElapsedTimer t;
            t.start();
            // Rounds follow one another until no message is left in a state other than sent, or
            // for 30 seconds. The thread refused the lock also leaves by this test, once the other
            // has finished the work.
            while (t.elapsed() < 30000) {
                const outbox::Round r = outbox::sendRound(lock, work, senderTo(server));
                sent += r.sent;
                if (!r.tookLock) ++refused;
                if (work.select("SELECT COUNT(*) FROM MESSAGE WHERE ETAT <> 'ENVOYE'").rows[0][0].toInt() == 0) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            return std::make_pair(sent, refused);
        };
        // The explicit policy forces real threads. Left to the library, the first task could be
        // deferred until get() and would then wait at the meeting point for a second one not yet
        // running.
        auto a = std::async(std::launch::async, workstation);
        auto b = std::async(std::launch::async, workstation);
        const auto [sentA, refusedA] = a.get();
        const auto [sentB, refusedB] = b.get();
        QCOMPARE(sentA + sentB, count);
        QVERIFY(refusedA + refusedB > 0); // the lock was met
        const QStringList files = server.files();
        QCOMPARE(files.size(), count);
        // The number of files alone would not be enough: one message sent twice and another lost
        // still make six. Distinct identifiers would then be five, and the comparison fails.
        QSet<QString> ids;
        for (const QString& f : files)
            ids.insert(SmtpServer::read(f)["message_id"].toString());
        QCOMPARE(ids.size(), count);
        QCOMPARE(db.select("SELECT COUNT(*) FROM MESSAGE WHERE ETAT = 'ENVOYE'").rows[0][0].toInt(), count);
    }

    // A morning's reminders from a small agency: who gets what; a customer who refuses them, or
    // without an address, gets none; written twice, each is written once.
    void morningReminders()
    {
        FreshHome home;
        fb::Database& db = home.ctx.Data;
        const QDate today(2027, 3, 10);
        // The insurance ends two days after the morning tested, within the five days of notice set
        // below, so this vehicle belongs in the agency's own reminder. The second one ends in 2028
        // and must stay out of it.
        db.execute("INSERT INTO VEHICULE (ID_VEHICULE, MARQUE, MODEL, MATRICULE, KILOMETRAGE, TARIF, CACHER, "
                   "DATE_F_ASSUR) VALUES (1, 'RENAULT', 'CLIO', '111-16', 1000, 2500, 0, DATE '2027-03-12')");
        db.execute("INSERT INTO VEHICULE (ID_VEHICULE, MARQUE, MODEL, MATRICULE, KILOMETRAGE, TARIF, CACHER, "
                   "DATE_F_ASSUR) VALUES (2, 'DACIA', 'LOGAN', '222-16', 1000, 2500, 0, DATE '2028-01-01')");
        db.execute("UPDATE HOME SET ALERT_ASS = 5");
        struct C {
            int id;
            const char* name;
            const char* mail;
            int refuses;
        };
        for (const C& c : {C{1, "AMINE", "amine@exemple.dz", 0}, C{2, "BILAL", "bilal@exemple.dz", 1},
                           C{3, "CHERIF", "", 0}, C{4, "DALILA", "dalila@exemple.dz", 0},
                           C{5, "ELIAS", "pas-une-adresse", 0}, C{6, "FARID", "farid@exemple.dz", 0}})
            db.execute("INSERT INTO CLIENT (ID_CLIENT, NOM_CLIENT, ADRESSE_CLIENT, EMAIL, SANS_RAPPEL, ID_USER) "
                       "VALUES (:ID, :NOM, 'ORAN', :MAIL, :REFUSE, 1)",
                       {{"ID", c.id}, {"NOM", c.name}, {"MAIL", c.mail}, {"REFUSE", c.refuses}});
        struct L {
            int id, customer;
            QDate back;
            int returned;
        };
        // Amine's car is due tomorrow; Bilal's too (he refuses reminders); Cherif and Dalila are
        // late; Elias's address is not one; Farid's car came back, late.
        for (const L& l : {L{1, 1, today.addDays(1), 0}, L{2, 2, today.addDays(1), 0}, L{3, 3, today.addDays(-2), 0},
                           L{4, 4, today.addDays(-1), 0}, L{5, 5, today.addDays(-1), 0}, L{6, 6, today.addDays(-3), 1}})
            db.execute("INSERT INTO LOCATION (ID_LOCATION, NO_LOCATION, DATE_LOCATION, ID_CLIENT, ID_VEHICULE, "
                       "DATE_DEPART, HEURE_DEPART, DATE_RETOUR, HEURE_RETOUR, NBRE_JOUR, RESTITUER, ID_USER) VALUES "
                       "(:ID, :NO, :D, :C, 2, :D, TIME '09:00:00', :R, TIME '18:30:00', 3, :RET, 1)",
                       {{"ID", l.id},
                        {"NO", QStringLiteral("000%1").arg(l.id)},
                        {"D", l.back.addDays(-3)},
                        {"C", l.customer},
                        {"R", l.back},
                        {"RET", l.returned}});
        // Farid's contract is closed and gives no reminder, but he has a booking that starts the
        // next day. He must get that one alone.
        db.execute("INSERT INTO RESERVATION (ID_RESERVATION, NO_RESERVATION, ID_CLIENT, ID_VEHICULE, DATE_DEPART, "
                   "HEURE_DEPART, DATE_RETOUR, ID_USER) VALUES (1, 'R01', 6, 1, :D, TIME '10:00:00', :R, 1)",
                   {{"D", today.addDays(1)}, {"R", today.addDays(4)}});
        db.commit();

        const auto list =
            reminders::ofMorning(db, today, {QStringLiteral("AUTO LOCATION"), QStringLiteral("agence@exemple.dz")});
        QStringList got;
        for (const auto& r : list)
            got << r.key + QLatin1Char(' ') + r.to;
        // Of six customers three remain, plus the agency itself. The date in the key differs by
        // kind: RETOUR carries the day the car is due, 11 March, while RETARD carries the morning
        // itself, 10 March, and not the missed day, the 9th. A car still out thus gets a new key,
        // and a new reminder, the next morning.
        QCOMPARE(got,
                 (QStringList{"RETOUR:1:2027-03-11 amine@exemple.dz", "RETARD:4:2027-03-10 dalila@exemple.dz",
                              "RESERVATION:1:2027-03-11 farid@exemple.dz", "AGENCE:2027-03-10 agence@exemple.dz"}));
        QCOMPARE(list[0].text,
                 QStringLiteral("Bonjour AMINE,\n\nNous vous rappelons que le véhicule DACIA LOGAN 222-16 de "
                                "votre contrat n° 0001 est à rendre demain, le 11/03/2027 à 18:30.\n\nAUTO "
                                "LOCATION"));
        QVERIFY(list[1].text.contains(QStringLiteral("devait être rendu le 09/03/2027")));
        QVERIFY(list[3].text.contains(QStringLiteral("Assurance :\n  - RENAULT CLIO 111-16")));
        QVERIFY(!list[3].text.contains(QStringLiteral("222-16")));

        QCOMPARE(reminders::write(db, list, 1), 4);
        db.commit();
        // The same morning worked out a second time, as a second workstation would do it. The keys
        // are already in the table, so nothing is added and the count is 0.
        QCOMPARE(
            reminders::write(
                db,
                reminders::ofMorning(db, today, {QStringLiteral("AUTO LOCATION"), QStringLiteral("agence@exemple.dz")}),
                1),
            0);
        db.commit();
        // To review before they leave: a round sends none of them until they are let go.
        QCOMPARE(db.select("SELECT COUNT(*) FROM MESSAGE WHERE ETAT = 'RELIRE'").rows[0][0].toInt(), 4);
        SmtpServer server;
        QVERIFY(server.start());
        fb::Database lock, work;
        lock.attach({home.dbPath()});
        work.attach({home.dbPath()});
        QCOMPARE(outbox::sendRound(lock, work, senderTo(server)).sent, 0);
        // Gives the number of messages moved from "to review" to waiting. The commit that follows
        // is needed before the round, which works through other connections.
        QCOMPARE(outbox::release(db), 4);
        db.commit();
        QCOMPARE(outbox::sendRound(lock, work, senderTo(server)).sent, 4);
        QCOMPARE(server.files().size(), 4);
    }
};

// Makes an application object with widgets, which the windows tested here need, and runs the
// slots. The generated file is included after it because the test class is declared in this source
// and not in a header.
QTEST_MAIN(TstMessages)
#include "tst_messages.moc"
