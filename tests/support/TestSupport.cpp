#include "TestSupport.h"

#include "Dialogs.h"
#include "core/FrmAccueil.h"
#include "core/Startup.h"
#include "platform/report/FrmPreview.h"
#include "platform/widgets/Choosers.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QWidget>

MessageSpy::MessageSpy()
{
    messages::setResponder([this](messages::Kind kind, const QString& text) {
        shown.push_back({kind, text});
        if (kind != messages::Kind::Confirmation) return false;
        if (answers.empty()) return false;
        bool a = answers.front();
        answers.pop_front();
        return a;
    });
}

MessageSpy::~MessageSpy()
{
    messages::setResponder({});
}

QStringList MessageSpy::texts() const
{
    QStringList out;
    for (const auto& s : shown)
        out << s.text;
    return out;
}

FreshHome::FreshHome()
{
    MessageSpy spy;
    ctx.rt.AppDir = dir.path() + QLatin1Char('/');
    StartupResult r = StartUp(ctx);
    if (!r.connected || !r.databaseCreated || !spy.shown.empty())
        qFatal("FreshHome: the start-up did not create and open a database: %s", qPrintable(spy.texts().join(" | ")));
}

std::unique_ptr<AppContext> startIn(const QString& appDir)
{
    auto ctx = std::make_unique<AppContext>();
    ctx->rt.AppDir = appDir.endsWith(QLatin1Char('/')) ? appDir : appDir + QLatin1Char('/');
    StartUp(*ctx);
    return ctx;
}

bool logInAsManager(FrmAccueil& main)
{
    main.CmbUtilisateur->setEditText(QStringLiteral("MANAGER"));
    main.EdMotPass->clear();
    main.BitBtn3->click();
    return main.isLoggedIn();
}

void saveScreenshot(QWidget& widget, const QString& name)
{
    const QString dir = qEnvironmentVariable("ROULIX_SCREENSHOTS");
    if (!dir.isEmpty()) widget.grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

QString PrivateServer::connectionString(const QString& path) const
{
    return QStringLiteral("127.0.0.1/%1:%2").arg(port).arg(path);
}

PrivateServer privateServer()
{
    PrivateServer s;
    QFile f(QStringLiteral(FBSERVER_DIR "/server.env"));
    if (!f.open(QIODevice::ReadOnly)) return s;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const int eq = line.indexOf('=');
        if (eq < 0) continue;
        const QByteArray key = line.left(eq), value = line.mid(eq + 1).trimmed();
        if (key == "FB_PORT") s.port = value.toInt();
        if (key == "FB_USER") s.user = QString::fromUtf8(value);
        if (key == "FB_PASSWORD") s.password = QString::fromUtf8(value);
    }
    return s;
}

QString pdfText(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!p.waitForFinished(30000)) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString printedThroughPreview(const std::function<void()>& trigger, QString* status)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    choosers::setHook([&](choosers::Kind, const QString&) { return pdf; });
    bool shown = false;
    onNextDialog([&](QDialog* d) {
        auto* preview = qobject_cast<FrmPreview*>(d);
        if (!preview) return;
        shown = true;
        QTRY_COMPARE(preview->statusText(1), QStringLiteral("Prêt à imprimer"));
        if (status) *status = preview->statusText(0);
        saveScreenshot(*preview, QString::fromUtf8(QTest::currentTestFunction()));
        preview->Pdf->click();
        preview->btnClose->click();
    });
    trigger();
    choosers::setHook({});
    // Kept beside the screenshots, numbered in the order printed, to look at the pages.
    static int printedCount = 0;
    const QString keep = qEnvironmentVariable("ROULIX_SCREENSHOTS");
    if (shown && !keep.isEmpty())
        QFile::copy(pdf, QStringLiteral("%1/%2-%3.pdf")
                             .arg(keep, QString::fromUtf8(QTest::currentTestFunction()))
                             .arg(++printedCount));
    return shown ? pdfText(pdf) : QString();
}
