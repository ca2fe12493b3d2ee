#include "admin/Register.h"
#include "core/FrmAccueil.h"
#include "core/FrmSplash.h"
#include "core/Passwords.h"
#include "core/Sharing.h"
#include "core/Startup.h"
#include "finance/Register.h"
#include "messages/Register.h"
#include "platform/Formats.h"
#include "platform/Log.h"
#include "platform/StopSignals.h"
#include "platform/fb/Database.h"
#include "platform/widgets/DropDowns.h"
#include "platform/widgets/FocusHighlight.h"
#include "platform/widgets/Messages.h"
#include "platform/widgets/Pace.h"
#include "reference/Register.h"
#include "rentals/DayBoard.h"
#include "rentals/Register.h"

#include <QApplication>
#include <QTextStream>
#include <QIcon>
#include <QTimer>

#include <cstdio>
#include <sys/stat.h>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

namespace {
// For the benchmark (ROULIX_TELL_FIRST_PAINT set): "peint" on the output once the login panel is
// first painted, then the end.
class TellFirstPaint : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            std::printf("peint\n");
            std::fflush(stdout);
            parent()->removeEventFilter(this);
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); }); // no close question
        }
        return false;
    }
};
} // namespace

int main(int argc, char* argv[])
{
    StopSignals::block(); // before any thread starts
    // What the program writes (backups, exports, the year's files) is never for other local
    // accounts: they hold every password hash and the customers' papers. The group keeps its
    // rights, for a shared set-up whose server runs under it.
    ::umask(S_IRWXO);
    fb::Database::useOwnLockFolder();

    // What needs no window: the version, the help, a password's hash.
    if (argc == 2 && (std::strcmp(argv[1], "--version") == 0 || std::strcmp(argv[1], "-v") == 0)) {
        std::cout << "ROULIX " << ROULIX_VERSION << std::endl;
        return 0;
    }
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::cout << commandLineHelp().toStdString();
        return 0;
    }
    // "roulix --partager ...": the machine's Firebird server made ready to share the year files.
    if (argc >= 2 && std::strcmp(argv[1], "--partager") == 0) {
        QCoreApplication app(argc, argv);
        QTextStream out(stdout), err(stderr);
        sharing::Options options;
        if (const QString problem = sharing::parse(QCoreApplication::arguments().mid(2), &options); !problem.isEmpty()) {
            err << problem << '\n' << sharing::usage();
            return 2;
        }
        return sharing::run(options, out, err);
    }
    // "roulix --hash-password" reads a password on its input and prints its hash, for the
    // MasterPassword line of the installation file.
    if (argc == 2 && std::strcmp(argv[1], "--hash-password") == 0) {
        std::string line;
        std::getline(std::cin, line);
        std::cout << passwords::hash(QString::fromStdString(line)).toStdString() << std::endl;
        return 0;
    }

    QApplication app(argc, argv);
    QIcon icon;
    for (int size : {32, 48, 256})
        icon.addFile(QStringLiteral(":/icons/roulix-%1.png").arg(size), QSize(size, size));
    QApplication::setWindowIcon(icon);
    QGuiApplication::setDesktopFileName(QStringLiteral("roulix"));
    applog::start();
    qInfo("Démarrage de ROULIX %s", ROULIX_VERSION);
    // The system is ending the program (log-out, service stop, Ctrl+C): what was not committed
    // is rolled back, the database is left closed and clean, and the program ends at once,
    // without the quit question. Honoured from here on, start-up windows included; if the
    // user-interface thread cannot act (a server that stopped answering), the program ends
    // within a few seconds all the same.
    FrmAccueil* mainWindow = nullptr;
    StopSignals stopSignals;
    QObject::connect(&stopSignals, &StopSignals::stopRequested, &app, [&mainWindow] {
        StopSignals::endNow(mainWindow ? &mainWindow->context().Data : nullptr);
    });
    formats::applyToApplication();
    dropdowns::keepKeyedChoices();
    ringFocusedToolButtons();
    registerReferenceWindows();
    registerRentalWindows();
    registerFinanceWindows();
    registerAdminWindows();
    registerMessagesWindows();

    // The splash shows for its paced moment; at full speed (no pacing) nobody would see it.
    if (pace::scale() > 0) {
        FrmSplash splash;
        splash.run();
    }
    QApplication::setApplicationDisplayName(QString());
    QApplication::setApplicationName(QStringLiteral("ROULIX"));

    FrmAccueil main(resolveAppDir(QApplication::arguments()));
    mainWindow = &main;
    if (main.startup().stop) {
        qInfo("Arrêt de ROULIX : aucune base de données");
        return 1;
    }
    DayBoard::install(main);
    if (qEnvironmentVariableIsSet("ROULIX_TELL_FIRST_PAINT")) main.installEventFilter(new TellFirstPaint(&main));
    main.show();
    // A new database was just made: the user is told so (a first start that ended silently
    // looked like a crash) and goes on to the login panel.
    if (main.startup().databaseCreated)
        QTimer::singleShot(0, &main, [&main] {
            const QString text = QStringLiteral("La base de données de l'exercice %1 a été créée :\n%2\n\n"
                                                "Identifiez-vous avec le compte MANAGER (sans mot de passe) "
                                                "pour commencer.")
                                     .arg(main.context().rt.CurrentYear, main.context().rt.DbPath);
            qInfo("Base de données créée : %s", qUtf8Printable(main.context().rt.DbPath));
            messages::information(&main, text);
        });
    const int status = app.exec();
    qInfo("Arrêt de ROULIX");
    return status;
}
