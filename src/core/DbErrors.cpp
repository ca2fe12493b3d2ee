#include "DbErrors.h"

#include "platform/fb/Database.h"
#include "platform/widgets/Messages.h"

#include <QRegularExpression>

namespace {
// Firebird error codes the users meet.
constexpr long NotValid = 335544347; // NOT NULL and domain checks
constexpr long UniqueKey = 335544665;
constexpr long LockConflict = 335544345;
constexpr long Deadlock = 335544336;
constexpr long UpdateConflict = 335544451;
constexpr long ConversionError = 335544334;
constexpr long IoError = 335544344;
constexpr long Unavailable = 335544375;
constexpr long ConnectRejected = 335544421;
constexpr long Shutdown = 335544528;
constexpr long ConnectionLost = 335544648;
constexpr long NetworkError = 335544721;
constexpr long NetConnectError = 335544722;
constexpr long NetReadError = 335544726;
constexpr long NetWriteError = 335544727;
constexpr long LostDbConnection = 335544741;
constexpr long AttachmentShutdown = 335544856;
} // namespace

QString databaseErrorMessage(const fb::FbError& error)
{
    if (error.gdsCode() == 0) return error.text();
    return databaseErrorSentence(error) + QStringLiteral("\n\n") + error.text();
}

namespace {
std::function<void(QWidget*, const fb::FbError&)>& lostHandler()
{
    static std::function<void(QWidget*, const fb::FbError&)> handler;
    return handler;
}
} // namespace

void setConnectionLostHandler(std::function<void(QWidget*, const fb::FbError&)> handler)
{
    lostHandler() = std::move(handler);
}

bool isConnectionLost(const fb::FbError& error)
{
    if (error.text() == fb::Database::stalledText()) return true;
    switch (error.gdsCode()) {
    case Shutdown:
    case ConnectionLost:
    case NetworkError:
    case NetReadError:
    case NetWriteError:
    case LostDbConnection:
    case AttachmentShutdown:
        return true;
    default:
        return false;
    }
}

void showDatabaseError(QWidget* parent, const fb::FbError& error)
{
    // A detached connection goes to the handler too: a window left open after the connection was
    // found gone (and not taken again) attaches it again at its next action.
    if ((isConnectionLost(error) || error.text() == fb::Database::notConnectedText()) && lostHandler())
        lostHandler()(parent, error);
    else
        messages::error(parent, databaseErrorSentence(error), databaseErrorDetails(error));
}

QString databaseErrorDetails(const fb::FbError& error)
{
    return error.gdsCode() == 0 ? QString() : error.text();
}

QString databaseErrorSentence(const fb::FbError& error)
{
    if (error.gdsCode() == 0) return error.text();
    const QString text = error.text();
    QString sentence = QStringLiteral("La base de données a refusé l'opération.");
    static const QRegularExpression lengths(QStringLiteral("expected length (\\d+), actual (\\d+)"));
    static const QRegularExpression column(QStringLiteral("column \"?([A-Z_0-9]+)\"?\\.\"?([A-Z_0-9]+)\"?"));
    // The same refusal comes under several codes (a parameter too long is a "Dynamic SQL Error"):
    // the database's text says which it is.
    if (const auto m = lengths.match(text); m.hasMatch()) {
        sentence = QStringLiteral("Un texte est trop long : %1 caractères au plus sont permis, %2 ont été saisis.")
                       .arg(m.captured(1), m.captured(2));
    } else if (text.contains(QLatin1String("string right truncation"))) {
        sentence = QStringLiteral("Un texte est trop long pour sa zone.");
    } else if (text.contains(QLatin1String("numeric overflow")) || text.contains(QLatin1String("out of range"))) {
        sentence = QStringLiteral("Un nombre dépasse la capacité de sa zone.");
    } else if (text.contains(QLatin1String("already opened with engine instance"), Qt::CaseInsensitive)) {
        // The embedded engine of another program holds the year's file on this workstation.
        sentence = QStringLiteral("ROULIX est déjà ouvert sur ce poste : la base de données est utilisée par un "
                                  "autre programme. Fermez-le, ou utilisez la fenêtre déjà ouverte.");
    } else if (text.contains(QLatin1String("Failed to establish a connection"), Qt::CaseInsensitive) ||
               text.contains(QLatin1String("timed out"), Qt::CaseInsensitive) ||
               text.contains(QLatin1String("timeout"), Qt::CaseInsensitive)) {
        // A server that takes the call and never answers has refused nothing: it does not answer.
        sentence = QStringLiteral("Le serveur de la base de données ne répond pas.");
    } else {
        switch (error.gdsCode()) {
        case NotValid: {
            const auto m = column.match(text);
            sentence = m.hasMatch() ? QStringLiteral("Une valeur obligatoire manque (%1).").arg(m.captured(2))
                                    : QStringLiteral("Une valeur obligatoire manque.");
            break;
        }
        case UniqueKey:
            sentence = QStringLiteral("Cette valeur existe déjà.");
            break;
        case LockConflict:
        case Deadlock:
        case UpdateConflict:
            sentence = QStringLiteral("Ces informations sont modifiées en ce moment sur un autre poste. Réessayez.");
            break;
        case ConversionError:
            sentence = QStringLiteral("Une valeur ne correspond pas au type de sa zone.");
            break;
        case IoError:
            sentence = QStringLiteral("Le fichier de la base de données ne peut pas être lu ou écrit.");
            break;
        case Unavailable:
        case NetConnectError:
        case ConnectRejected: // a server that took the call and never answered it
            sentence = QStringLiteral("Le serveur de la base de données ne répond pas.");
            break;
        default:
            // One list of the codes that mean the connection is gone, the handler's too.
            if (isConnectionLost(error)) sentence = QStringLiteral("La connexion à la base de données est perdue.");
            break;
        }
    }
    return sentence;
}
