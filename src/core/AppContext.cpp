#include "AppContext.h"

#include "Helpers.h"
#include "platform/Formats.h"
#include "platform/widgets/Messages.h"

#include <QCoreApplication>
#include <QRegularExpression>

AppContext::AppContext(RunTimeValues values) : rt(std::move(values)) {}

QString AppContext::settingsPath() const
{
    return rt.AppDir + QStringLiteral("Paramètres.INI");
}

IniFile& AppContext::settings()
{
    if (!m_settings || m_settings->path() != settingsPath()) m_settings = std::make_unique<IniFile>(settingsPath());
    return *m_settings;
}

fb::ConnectParams AppContext::connectParams(const QString& database) const
{
    return {database, rt.DbUser, rt.DbPassword};
}

bool AppContext::CommitChanges(QWidget* parent)
{
    bool ok = true;
    try {
        Data.commit();
    } catch (const fb::FbError&) {
        ok = false;
        try {
            Data.rollback();
        } catch (const fb::FbError&) {
            // The connection is gone; the next statement reports it.
        }
        messages::error(parent,
                        QStringLiteral("Les informations n'ont pas été enregistrées ! Elles ont été restaurées."));
    }
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return ok;
}

int AppContext::NextNumber(const QString& table, const QString& column)
{
    static const QRegularExpression ident(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    Q_ASSERT(ident.match(table).hasMatch() && ident.match(column).hasMatch());
    if (!ident.match(table).hasMatch() || !ident.match(column).hasMatch())
        throw fb::FbError(QStringLiteral("Nom de table ou de colonne invalide."));
    int result = 1;
    fb::ResultSet rs = Data.select(QStringLiteral("SELECT MAX(%1) AS NEXT_NUM FROM %2").arg(column, table));
    if (!rs.isEmpty()) {
        const QString text = rs.rows[0][0].toString().trimmed();
        if (IsNumber(text)) {
            bool ok = false;
            const qint64 n = text.toLongLong(&ok);
            if (ok && n >= 0 && n < std::numeric_limits<int>::max()) result = int(n) + 1;
        }
    }
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return result;
}

QString AppContext::ServerDate()
{
    fb::ResultSet rs = Data.select(QStringLiteral("SELECT (CAST('NOW' AS DATE)) AS FB_DATE  FROM RDB$DATABASE "));
    return rs.isEmpty() ? QString() : formats::date(rs.rows[0][0].toDate());
}

void AppContext::refreshHome()
{
    QHome = Data.select(QStringLiteral("SELECT * FROM HOME"));
}

fb::Value AppContext::homeValue(const QString& column)
{
    if (QHome.isEmpty()) refreshHome();
    const int c = QHome.columnIndex(column);
    return QHome.isEmpty() || c < 0 ? fb::Value() : QHome.rows[0][size_t(c)];
}
