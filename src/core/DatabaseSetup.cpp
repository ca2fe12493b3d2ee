#include "DatabaseSetup.h"

#include "AppContext.h"
#include "FrmSauvegarde.h"
#include "Schema.h"
#include "platform/fb/SqlText.h"
#include "platform/widgets/Messages.h"
#include "platform/widgets/Pace.h"

#include <QApplication>
#include <QDate>

bool CreateDatabase(AppContext& ctx, const QString& path, QWidget* parent)
{
    bool ok = true;
    QString failure;
    {
        auto cursor = std::make_unique<BusyCursor>();
        FrmSauvegarde wait(parent);
        wait.setWindowTitle(QStringLiteral("Création de la base de données ..."));
        wait.show();
        wait.PBar->setVisible(true);
        static const int steps[][2] = {{20, 2000}, {30, 1000}, {60, 500}, {85, 1000}, {100, 1000}};
        for (const auto& s : steps) {
            wait.PBar->setValue(s[0]);
            pace::wait(s[1]);
        }
        // A connection of its own, not Data: the file is created, then reopened for the script.
        fb::Database db;
        try {
            fb::Database::create(ctx.connectParams(path));
            QApplication::processEvents();
            db.attach(ctx.connectParams(path));
            for (const QString& statement : fb::splitScript(BaseSchemaScript()))
                db.execute(statement);
            db.commit();
        } catch (const fb::FbError& e) {
            ok = false;
            failure = e.text();
        }
        db.detach();
        cursor.reset();
        pace::wait(2000);
    }
    QApplication::processEvents();
    if (!ok) messages::error(parent, failure);
    return ok;
}

bool WriteInitialData(AppContext& ctx, QWidget* parent)
{
    try {
        BusyCursor cursor;
        ctx.Data.execute(QStringLiteral("INSERT INTO USERS (ID_USER,IDENTIFIANT,ETAT) VALUES (1,'MANAGER','Actif')"));
        ctx.Data.execute(QStringLiteral("INSERT INTO HOME (NOM,ANNEE) VALUES ('ORVANEL',:ANNEE)"),
                         {{QStringLiteral("ANNEE"), QString::number(QDate::currentDate().year())}});
        return ctx.CommitChanges(parent);
    } catch (const fb::FbError& e) {
        messages::error(parent, e.text());
        return false;
    }
}

void UpgradeSchema(AppContext& ctx, QWidget* parent)
{
    BusyCursor cursor;
    for (const UpgradeGroup& group : UpgradeGroups()) {
        for (const UpgradeStep& step : group) {
            try {
                ctx.Data.execute(QString::fromUtf8(step.sql));
            } catch (const fb::FbError&) {
                break; // done by an earlier run: the rest of the group is too
            }
            if (step.commitAfter) ctx.CommitChanges(parent);
        }
    }
}
