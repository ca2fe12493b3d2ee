#include "DatabaseSetup.h"

#include "AppContext.h"
#include "DbErrors.h"
#include "FrmSauvegarde.h"
#include "Schema.h"
#include "platform/fb/SqlText.h"
#include "platform/widgets/Messages.h"
#include "platform/widgets/Pace.h"

#include <QApplication>
#include <QDate>
#include <QFile>

bool CreateDatabase(AppContext& ctx, const QString& path, QWidget* parent)
{
    const QString work = path + QStringLiteral(".creation");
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
        QFile::remove(work); // left by a creation that was cut off
        try {
            ok = MakeSchema(ctx, work, parent);
            ctx.Data.detach();
            if (ok && !QFile::rename(work, path)) {
                ok = false;
                failure = QStringLiteral("Le fichier %1 n'a pas pu être mis en place.").arg(path);
            }
        } catch (const fb::FbError& e) {
            ok = false;
            failure = databaseErrorMessage(e);
        }
        ctx.Data.detach();
        if (!ok) QFile::remove(work);
        cursor.reset();
        pace::wait(2000);
    }
    QApplication::processEvents();
    if (!ok && !failure.isEmpty())
        messages::error(parent, QStringLiteral("La base de données n'a pas pu être créée.\n\n") + failure);
    return ok;
}

bool MakeSchema(AppContext& ctx, const QString& path, QWidget* parent)
{
    // The file is written by the embedded engine: this workstation's own folder.
    fb::Database::create(ctx.embeddedParams(path));
    QApplication::processEvents();
    {
        // A connection of its own, not Data, for the base script.
        fb::Database db;
        db.attach(ctx.embeddedParams(path));
        for (const QString& statement : fb::splitScript(BaseSchemaScript()))
            db.execute(statement);
        db.commit();
    }
    ctx.Data.attach(ctx.embeddedParams(path));
    if (!WriteInitialData(ctx, parent)) return false;
    UpgradeSchema(ctx, parent);
    return true;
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
        showDatabaseError(parent, e);
        return false;
    }
}

namespace {

// How many upgrade groups the database has been through, kept in a sequence of its own: a
// database already up to date is not sent the (refused) statements again at every start.
const char* const SchemaMarker = "ROULIX_SCHEMA_GROUPS";

qint64 groupsDone(fb::Database& db)
{
    try {
        return db.select(QStringLiteral("SELECT GEN_ID(%1, 0) FROM RDB$DATABASE").arg(QLatin1String(SchemaMarker)))
            .rows[0][0]
            .toInt();
    } catch (const fb::FbError&) {
        return 0; // no marker yet: a database of an earlier release
    }
}

void markGroupsDone(AppContext& ctx, qint64 groups)
{
    for (const QString& sql :
         {QStringLiteral("CREATE SEQUENCE %1").arg(QLatin1String(SchemaMarker)),
          QStringLiteral("ALTER SEQUENCE %1 RESTART WITH %2").arg(QLatin1String(SchemaMarker)).arg(groups)}) {
        try {
            ctx.Data.execute(sql);
            ctx.Data.commit();
        } catch (const fb::FbError&) {
            try {
                ctx.Data.rollback(); // the sequence exists already
            } catch (const fb::FbError&) {
            }
        }
    }
}

} // namespace

void UpgradeSchema(AppContext& ctx, QWidget* parent)
{
    BusyCursor cursor;
    const qint64 groups = qint64(UpgradeGroups().size());
    if (groupsDone(ctx.Data) >= groups) return;
    bool complete = true;
    bool widening = false;
    try {
        widening = keysNeedWidening(ctx.Data);
    } catch (const fb::FbError&) {
    }
    for (const UpgradeGroup& group : UpgradeGroups()) {
        for (const UpgradeStep& step : group) {
            try {
                if (step.sql)
                    ctx.Data.execute(QString::fromUtf8(step.sql));
                else
                    step.action(ctx.Data);
            } catch (const fb::FbError& e) {
                // A statement refused: done by an earlier run, and the rest of the group too. A
                // step of the program's own looks first and does only what is left: its failure
                // is a real one, tried again at the next start.
                if (!step.sql) {
                    complete = false;
                    qWarning("Mise à jour de la base de données inachevée : %s", qUtf8Printable(e.text()));
                    try {
                        ctx.Data.rollback();
                    } catch (const fb::FbError&) {
                    }
                }
                break;
            }
            if (step.commitAfter) ctx.CommitChanges(parent);
        }
    }
    if (complete) markGroupsDone(ctx, groups);
    if (widening) {
        try {
            ctx.Data.reattach(); // the keys' new type, for this connection too
            ctx.dataReattached();
        } catch (const fb::FbError& e) {
            showDatabaseError(parent, e);
        }
    }
}
