#include "Journal.h"

#include "platform/fb/Database.h"

#include <QCryptographicHash>
#include <QHash>

namespace journal {

namespace {
using P = fb::Params;

// One row's content in a fixed order: what its seal is computed over.
QByteArray content(const fb::ResultSet& rs, int r, qint64 rank)
{
    QStringList parts{QString::number(rank)};
    for (const char* c :
         {"ID_JOURNAL", "LE", "TABLE_NOM", "CLE", "ACTION", "CHANGEMENTS", "UTILISATEUR", "POSTE", "COMPTE"}) {
        const fb::Value v = rs.value(r, QLatin1String(c));
        parts << (v.isNull()                               ? QString()
                  : v.kind() == fb::Value::Kind::Timestamp ? v.toVariant().toDateTime().toString(Qt::ISODateWithMs)
                                                           : v.toString());
    }
    return parts.join(QChar(0x1f)).toUtf8();
}

QString chained(const QString& previous, const QByteArray& row)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(previous.toLatin1() + '\n' + row, QCryptographicHash::Sha256).toHex());
}

const QString Columns =
    QStringLiteral("ID_JOURNAL, LE, TABLE_NOM, CLE, ACTION, CHANGEMENTS, UTILISATEUR, POSTE, COMPTE, "
                   "RANG, EMPREINTE");
} // namespace

const std::vector<Table>& tables()
{
    static const std::vector<Table> t{{"CLIENT", "ID_CLIENT"},
                                      {"CHAUFFEUR", "ID_CHAUFFEUR"},
                                      {"VEHICULE", "ID_VEHICULE"},
                                      {"RESERVATION", "ID_RESERVATION"},
                                      {"LOCATION", "ID_LOCATION"},
                                      {"RECU", "ID_RECU"},
                                      {"DEPENSE", "ID_DEPENSE"},
                                      {"PROFORMA", "ID_PROFORMA"},
                                      {"LPROFORMA", "ID_PROFORMA"},
                                      {"USERS", "ID_USER"},
                                      {"HOME", ""},
                                      {"SIGNATURE", "ID_SIGNATURE"}};
    return t;
}

void makeGuard(fb::Database& db)
{
    db.runTyped(
        QStringLiteral(
            R"(CREATE OR ALTER TRIGGER ROULIX_JOURNAL_GARDE FOR JOURNAL ACTIVE BEFORE UPDATE OR DELETE POSITION 0 AS
BEGIN
  IF (DELETING) THEN EXCEPTION ROULIX_JOURNAL_FIGE;
  IF (OLD.RANG IS NOT NULL OR NEW.ID_JOURNAL IS DISTINCT FROM OLD.ID_JOURNAL OR NEW.LE IS DISTINCT FROM OLD.LE OR
      NEW.TABLE_NOM IS DISTINCT FROM OLD.TABLE_NOM OR NEW.CLE IS DISTINCT FROM OLD.CLE OR
      NEW.ACTION IS DISTINCT FROM OLD.ACTION OR NEW.CHANGEMENTS IS DISTINCT FROM OLD.CHANGEMENTS OR
      NEW.UTILISATEUR IS DISTINCT FROM OLD.UTILISATEUR OR NEW.POSTE IS DISTINCT FROM OLD.POSTE OR
      NEW.COMPTE IS DISTINCT FROM OLD.COMPTE) THEN
    EXCEPTION ROULIX_JOURNAL_FIGE;
END)"),
        fb::TypedSql::Any, nullptr);
}

QStringList tablesKeyedBy(const QString& keyField)
{
    QStringList found;
    if (keyField.isEmpty()) return found;
    for (const Table& t : tables())
        if (keyField.compare(QLatin1String(t.key), Qt::CaseInsensitive) == 0) found << QString::fromLatin1(t.name);
    return found;
}

QString tableTitle(const QString& table)
{
    static const QHash<QString, QString> titles{{QStringLiteral("CLIENT"), QStringLiteral("Clients")},
                                                {QStringLiteral("CHAUFFEUR"), QStringLiteral("Chauffeurs")},
                                                {QStringLiteral("VEHICULE"), QStringLiteral("Véhicules")},
                                                {QStringLiteral("RESERVATION"), QStringLiteral("Réservations")},
                                                {QStringLiteral("LOCATION"), QStringLiteral("Contrats")},
                                                {QStringLiteral("RECU"), QStringLiteral("Reçus")},
                                                {QStringLiteral("DEPENSE"), QStringLiteral("Dépenses")},
                                                {QStringLiteral("PROFORMA"), QStringLiteral("Proformas")},
                                                {QStringLiteral("LPROFORMA"), QStringLiteral("Lignes de proforma")},
                                                {QStringLiteral("USERS"), QStringLiteral("Utilisateurs")},
                                                {QStringLiteral("HOME"), QStringLiteral("Société")},
                                                {QStringLiteral("SIGNATURE"), QStringLiteral("Signatures")},
                                                {QStringLiteral("JOURNAL"), QStringLiteral("Journal")}};
    return titles.value(table.trimmed(), table.trimmed());
}

QString actionTitle(const QString& action)
{
    switch (action.isEmpty() ? '\0' : action.at(0).toLatin1()) {
    case 'I':
        return QStringLiteral("Ajout");
    case 'U':
        return QStringLiteral("Modification");
    case 'D':
        return QStringLiteral("Suppression");
    case 'A':
        return QStringLiteral("Nouvel exercice");
    default:
        return action;
    }
}

void makeTriggers(fb::Database& db)
{
    for (const Table& t : tables()) {
        const QString table = QString::fromLatin1(t.name);
        const fb::ResultSet cols = db.select(
            QStringLiteral("SELECT TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE FROM RDB$RELATION_FIELDS RF JOIN "
                           "RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE WHERE RF.RDB$RELATION_NAME = :T "
                           "ORDER BY RF.RDB$FIELD_POSITION"),
            {{QStringLiteral("T"), table}});
        if (cols.isEmpty()) continue; // a table of a later group
        QStringList lines;
        bool hasKey = false;
        for (const auto& c : cols.rows) {
            const QString name = c[0].toString();
            // Column names come from the database's own catalogue, never from outside.
            if (name == QLatin1String(t.key)) hasKey = true;
            const bool opaque = c[1].toInt() == 261 || name == QLatin1String("PW"); // blobs, password hashes
            if (opaque) {
                lines << QStringLiteral("  IF (UPDATING AND NEW.%1 IS DISTINCT FROM OLD.%1) THEN BEGIN T = T || '%1 = "
                                        "(modifié)' || ASCII_CHAR(10); C = 1; END")
                             .arg(name);
                continue;
            }
            lines << QStringLiteral(
                         "  IF (INSERTING AND NEW.%1 IS NOT NULL) THEN T = T || '%1 = ' || NEW.%1 || "
                         "ASCII_CHAR(10);\n"
                         "  ELSE IF (UPDATING AND NEW.%1 IS DISTINCT FROM OLD.%1) THEN BEGIN T = T || '%1 = ' "
                         "|| COALESCE(OLD.%1, '') || ' -> ' || COALESCE(NEW.%1, '') || ASCII_CHAR(10); C = 1; "
                         "END\n"
                         "  ELSE IF (DELETING AND OLD.%1 IS NOT NULL) THEN T = T || '%1 = ' || OLD.%1 || "
                         "ASCII_CHAR(10);")
                         .arg(name);
        }
        const QString key =
            hasKey ? QStringLiteral("CASE WHEN DELETING THEN OLD.%1 ELSE NEW.%1 END").arg(QLatin1String(t.key))
                   : QStringLiteral("NULL");
        // Run as typed: the body's ":T" is the trigger's own variable, not a parameter.
        db.runTyped(
            QStringLiteral(
                "CREATE OR ALTER TRIGGER ROULIX_JRN_%1 FOR %1 ACTIVE AFTER INSERT OR UPDATE OR "
                "DELETE POSITION 10 AS\n  DECLARE T BLOB SUB_TYPE TEXT = '';\n  DECLARE C SMALLINT = 0;\nBEGIN\n%2\n"
                "  IF (UPDATING AND C = 0) THEN EXIT;\n"
                "  INSERT INTO JOURNAL (ID_JOURNAL, LE, TABLE_NOM, CLE, ACTION, CHANGEMENTS, "
                "UTILISATEUR, POSTE, COMPTE) VALUES (NEXT VALUE FOR GENERATOR_ID_JOURNAL, "
                "CURRENT_TIMESTAMP, '%1', %3, CASE WHEN INSERTING THEN 'I' WHEN UPDATING THEN 'U' "
                "ELSE 'D' END, :T, RDB$GET_CONTEXT('USER_SESSION', 'ROULIX_USER'), "
                "COALESCE(RDB$GET_CONTEXT('USER_SESSION', 'ROULIX_POSTE'), "
                "RDB$GET_CONTEXT('SYSTEM', 'CLIENT_ADDRESS')), CURRENT_USER);\nEND")
                .arg(table, lines.join(QLatin1Char('\n')), key),
            fb::TypedSql::Any, nullptr);
    }
}

void tellUser(fb::Database& db, const QString& user, const QString& workstation)
{
    db.select(QStringLiteral("SELECT RDB$SET_CONTEXT('USER_SESSION', 'ROULIX_USER', CAST(:U AS VARCHAR(40))), "
                             "RDB$SET_CONTEXT('USER_SESSION', 'ROULIX_POSTE', CAST(:P AS VARCHAR(60))) FROM "
                             "RDB$DATABASE"),
              {{QStringLiteral("U"), user.left(40)}, {QStringLiteral("P"), workstation.left(60)}});
}

QString tellUserColumns()
{
    return QStringLiteral("RDB$SET_CONTEXT('USER_SESSION', 'ROULIX_USER', CAST(IDENTIFIANT AS VARCHAR(40))) AS "
                          "ROULIX_USER, RDB$SET_CONTEXT('USER_SESSION', 'ROULIX_POSTE', CAST(:ROULIX_POSTE AS "
                          "VARCHAR(60))) AS ROULIX_POSTE");
}

int seal(fb::Database& db)
{
    // The chain's end, locked: a second sealer waits here for the first to commit.
    const fb::ResultSet end =
        db.selectLocked(QStringLiteral("SELECT RANG, EMPREINTE FROM JOURNAL_SCEAU WHERE ID_SCEAU = 1 WITH LOCK"));
    qint64 rank = end.isEmpty() || end.rows[0][0].isNull() ? 0 : end.rows[0][0].toInt();
    QString previous = end.isEmpty() || end.rows[0][1].isNull() ? QString() : end.rows[0][1].toString().trimmed();
    const fb::ResultSet open =
        db.select(QStringLiteral("SELECT %1 FROM JOURNAL WHERE RANG IS NULL ORDER BY ID_JOURNAL").arg(Columns));
    for (int r = 0; r < open.rowCount(); ++r) {
        previous = chained(previous, content(open, r, ++rank));
        db.execute(QStringLiteral("UPDATE JOURNAL SET RANG = :RANG, EMPREINTE = :E WHERE ID_JOURNAL = :ID"),
                   {{QStringLiteral("RANG"), rank},
                    {QStringLiteral("E"), previous},
                    {QStringLiteral("ID"), open.value(r, QStringLiteral("ID_JOURNAL"))}});
    }
    db.execute(QStringLiteral("UPDATE JOURNAL_SCEAU SET RANG = :RANG, EMPREINTE = :E WHERE ID_SCEAU = 1"),
               {{QStringLiteral("RANG"), rank},
                {QStringLiteral("E"), previous.isEmpty() ? fb::Value() : fb::Value(previous)}});
    db.commit();
    return open.rowCount();
}

Carried sealedEnd(fb::Database& db)
{
    const fb::ResultSet end = db.select(QStringLiteral("SELECT RANG, EMPREINTE FROM JOURNAL_SCEAU WHERE ID_SCEAU = 1"));
    Carried c;
    if (!end.isEmpty()) {
        c.rank = end.rows[0][0].isNull() ? 0 : end.rows[0][0].toInt();
        c.hash = end.rows[0][1].isNull() ? QString() : end.rows[0][1].toString().trimmed();
    }
    return c;
}

void startNewYear(fb::Database& db, const QString& previousYear)
{
    // The end as the copy was made: a point of the year before's chain (what the copy wrote since
    // is not that year's).
    const Carried end = sealedEnd(db);
    // The copy's rows (the year before's, and the removals that made this year's file) are the
    // year before's: it keeps them. Only the owner can turn the guard off.
    db.execute(QStringLiteral("ALTER TRIGGER ROULIX_JOURNAL_GARDE INACTIVE"));
    db.commit();
    try {
        db.execute(QStringLiteral("DELETE FROM JOURNAL"));
        db.execute(QStringLiteral("UPDATE JOURNAL_SCEAU SET RANG = 0, EMPREINTE = NULL WHERE ID_SCEAU = 1"));
        db.commit();
    } catch (const fb::FbError&) {
        db.rollback();
        db.execute(QStringLiteral("ALTER TRIGGER ROULIX_JOURNAL_GARDE ACTIVE"));
        db.commit();
        throw;
    }
    db.execute(QStringLiteral("ALTER TRIGGER ROULIX_JOURNAL_GARDE ACTIVE"));
    db.commit();
    db.execute(QStringLiteral("INSERT INTO JOURNAL (ID_JOURNAL, LE, TABLE_NOM, CLE, ACTION, CHANGEMENTS, UTILISATEUR, "
                              "POSTE, COMPTE) VALUES (NEXT VALUE FOR GENERATOR_ID_JOURNAL, CURRENT_TIMESTAMP, "
                              "'JOURNAL', :ANNEE, 'A', :T, RDB$GET_CONTEXT('USER_SESSION', 'ROULIX_USER'), "
                              "RDB$GET_CONTEXT('USER_SESSION', 'ROULIX_POSTE'), CURRENT_USER)"),
               {{QStringLiteral("ANNEE"), previousYear},
                {QStringLiteral("T"), QStringLiteral("EXERCICE = %1\nRANG = %2\nEMPREINTE = %3\n")
                                          .arg(previousYear, QString::number(end.rank), end.hash)}});
    db.commit();
    seal(db);
}

std::optional<Carried> carried(fb::Database& db)
{
    const fb::ResultSet first = db.select(QStringLiteral(
        "SELECT CLE, CHANGEMENTS FROM JOURNAL WHERE RANG = 1 AND ACTION = 'A' AND TABLE_NOM = 'JOURNAL'"));
    if (first.isEmpty()) return std::nullopt;
    Carried c;
    c.year = first.rows[0][0].toString().trimmed();
    for (const QString& line : first.rows[0][1].toString().split(QLatin1Char('\n'))) {
        const QString value = line.section(QStringLiteral(" = "), 1).trimmed();
        if (line.startsWith(QLatin1String("RANG = "))) c.rank = value.toLongLong();
        if (line.startsWith(QLatin1String("EMPREINTE = "))) c.hash = value;
    }
    return c;
}

Check verify(fb::Database& db)
{
    Check c;
    const fb::ResultSet rs =
        db.select(QStringLiteral("SELECT %1 FROM JOURNAL WHERE RANG IS NOT NULL ORDER BY RANG").arg(Columns));
    QString previous;
    for (int r = 0; r < rs.rowCount(); ++r) {
        const qint64 id = rs.value(r, QStringLiteral("ID_JOURNAL")).toInt();
        if (rs.value(r, QStringLiteral("RANG")).toInt() != r + 1) {
            c.brokenAt = id;
            c.why = QStringLiteral("Une ligne manque avant la ligne %1 du journal.").arg(id);
            return c;
        }
        previous = chained(previous, content(rs, r, r + 1));
        if (previous != rs.value(r, QStringLiteral("EMPREINTE")).toString().trimmed()) {
            c.brokenAt = id;
            c.why = QStringLiteral("La ligne %1 du journal a été modifiée en dehors du programme.").arg(id);
            return c;
        }
        ++c.rows;
    }
    return c;
}

} // namespace journal
