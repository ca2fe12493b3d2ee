#include "core/FrmAccueil.h"
#include "core/FrmSplash.h"
#include "core/Startup.h"
#include "platform/Formats.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTimer>
#include <QTranslator>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QTranslator qtFrench;
    if (qtFrench.load(QStringLiteral("qtbase_fr"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qtFrench);
    formats::applyToApplication();

    {
        FrmSplash splash;
        splash.run();
    }
    QApplication::setApplicationDisplayName(QString());
    QApplication::setApplicationName(QStringLiteral("ROULIX"));

    FrmAccueil main(resolveAppDir(QApplication::arguments()));
    if (main.startup().stop) return 1;
    main.show();
    // A new database was just made: the program ends as soon as it runs, and the next start
    // logs in on the new file.
    if (main.startup().databaseCreated) QTimer::singleShot(0, &app, &QApplication::quit);
    return app.exec();
}
