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

namespace {
bool hasRelation(fb::Database& db, const char* name)
{
    return !db.select(QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :N"),
                      {{QStringLiteral("N"), QString::fromLatin1(name)}})
                .isEmpty();
}
} // namespace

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
    if (!hasRelation(db, "JOURNAL_ATTENTE")) return;
    // A waiting row is never changed; it leaves only into the journal (the role has no right to
    // delete it: only the procedure that moves it has).
    db.runTyped(QStringLiteral("CREATE OR ALTER TRIGGER ROULIX_JOURNAL_ATTENTE_GARDE FOR JOURNAL_ATTENTE ACTIVE BEFORE "
                               "UPDATE POSITION 0 AS\nBEGIN\n  EXCEPTION ROULIX_JOURNAL_FIGE;\nEND"),
                fb::TypedSql::Any, nullptr);
}

void makeMover(fb::Database& db)
{
    if (!hasRelation(db, "JOURNAL_ATTENTE")) return;
    // Oldest first: by transaction, then in the order each transaction wrote them. Run as typed:
    // the body's ":K" and the others are the procedure's own variables.
    db.runTyped(QStringLiteral(R"(CREATE OR ALTER PROCEDURE ROULIX_JOURNAL_VERSER AS
  DECLARE K CHAR(8) CHARACTER SET OCTETS;
  DECLARE V_LE TIMESTAMP;
  DECLARE V_TABLE VARCHAR(31);
  DECLARE V_CLE VARCHAR(40);
  DECLARE V_ACTION CHAR(1);
  DECLARE V_TEXTE VARCHAR(1000);
  DECLARE V_CHANGEMENTS BLOB SUB_TYPE TEXT;
  DECLARE V_UTILISATEUR VARCHAR(40);
  DECLARE V_POSTE VARCHAR(60);
  DECLARE V_COMPTE VARCHAR(63);
BEGIN
  FOR SELECT RDB$DB_KEY, LE, TABLE_NOM, CLE, ACTION, TEXTE, CHANGEMENTS, UTILISATEUR, POSTE, COMPTE
      FROM JOURNAL_ATTENTE ORDER BY TRANSACTION_ID, ORDRE
      INTO :K, :V_LE, :V_TABLE, :V_CLE, :V_ACTION, :V_TEXTE, :V_CHANGEMENTS, :V_UTILISATEUR, :V_POSTE, :V_COMPTE DO
  BEGIN
    INSERT INTO JOURNAL (ID_JOURNAL, LE, TABLE_NOM, CLE, ACTION, CHANGEMENTS, UTILISATEUR, POSTE, COMPTE)
      VALUES (NEXT VALUE FOR GENERATOR_ID_JOURNAL, :V_LE, :V_TABLE, :V_CLE, :V_ACTION,
              COALESCE(:V_CHANGEMENTS, :V_TEXTE), :V_UTILISATEUR, :V_POSTE, :V_COMPTE);
    DELETE FROM JOURNAL_ATTENTE WHERE RDB$DB_KEY = :K;
  END
END)"),
                fb::TypedSql::Any, nullptr);
    for (const char* grant : {"GRANT INSERT ON JOURNAL TO PROCEDURE ROULIX_JOURNAL_VERSER",
                              "GRANT SELECT, DELETE ON JOURNAL_ATTENTE TO PROCEDURE ROULIX_JOURNAL_VERSER",
                              "GRANT USAGE ON SEQUENCE GENERATOR_ID_JOURNAL TO PROCEDURE ROULIX_JOURNAL_VERSER"})
        db.execute(QString::fromLatin1(grant));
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
    // A file made before the journal had its waiting rows writes straight into the journal (a
    // later group of the upgrade makes the waiting table and remakes these).
    const bool waiting = hasRelation(db, "JOURNAL_ATTENTE");
    for (const Table& t : tables()) {
        const QString table = QString::fromLatin1(t.name);
        const fb::ResultSet cols = db.select(
            QStringLiteral("SELECT TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, COALESCE(F.RDB$CHARACTER_LENGTH, "
                           "F.RDB$FIELD_LENGTH) FROM "
                           "RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE WHERE "
                           "RF.RDB$RELATION_NAME = :T ORDER BY RF.RDB$FIELD_POSITION"),
            {{QStringLiteral("T"), table}});
        if (cols.isEmpty()) continue; // a table of a later group
        // The text is built in a string (V), not a blob: each addition to a blob makes a new one,
        // which cost a save more than the rest of the journal. Each column's longest line is known
        // from its width, so the columns go by runs that V holds, each run one expression for each
        // action, and V is poured into the blob (T) between runs; a column too wide for V on its
        // own goes straight into the blob.
        constexpr int Room = 7000;      // characters of V
        constexpr int ShortText = 1000; // of the waiting row's TEXTE
        struct Run {
            bool wide = false;
            QStringList inserted, updated, deleted, names;
        };
        std::vector<Run> runs;
        int used = 0;
        bool hasKey = false;
        for (const auto& c : cols.rows) {
            const QString name = c[0].toString();
            // Column names come from the database's own catalogue, never from outside.
            if (name == QLatin1String(t.key)) hasKey = true;
            const int type = c[1].toInt();
            const bool opaque = type == 261 || name == QLatin1String("PW"); // blobs, password hashes
            const int width = type == 14 || type == 37 ? c[2].toInt() : 48; // texts; numbers and dates
            const int longest = int(name.size()) + 16 + (opaque ? 0 : 2 * width);
            const bool wide = longest > Room;
            if (runs.empty() || wide || runs.back().wide || used + longest > Room) {
                runs.push_back(Run{wide, {}, {}, {}, {}});
                used = 0;
            }
            used += longest;
            Run& run = runs.back();
            run.names << name;
            if (opaque) {
                run.updated << QStringLiteral(
                                   "IIF(NEW.%1 IS DISTINCT FROM OLD.%1, '%1 = (modifié)' || ASCII_CHAR(10), '')")
                                   .arg(name);
                continue;
            }
            run.inserted << QStringLiteral("COALESCE('%1 = ' || NEW.%1 || ASCII_CHAR(10), '')").arg(name);
            run.updated << QStringLiteral(
                               "IIF(NEW.%1 IS DISTINCT FROM OLD.%1, '%1 = ' || COALESCE(OLD.%1, '') || ' -> ' "
                               "|| COALESCE(NEW.%1, '') || ASCII_CHAR(10), '')")
                               .arg(name);
            run.deleted << QStringLiteral("COALESCE('%1 = ' || OLD.%1 || ASCII_CHAR(10), '')").arg(name);
        }
        const bool pours = runs.size() > 1 || runs.front().wide;
        // One action's text: each run's expression, V poured between runs. An update says whether
        // anything changed (C).
        auto textOf = [&](QStringList Run::*pieces, bool updating) {
            QStringList out;
            for (size_t i = 0; i < runs.size(); ++i) {
                const QStringList& p = runs[i].*pieces;
                if (p.isEmpty()) continue;
                const QString expression = p.join(QStringLiteral(" ||\n      "));
                if (runs[i].wide) {
                    out << QStringLiteral("    T = T || V || %1; V = '';").arg(expression);
                    if (updating)
                        out << QStringLiteral("    IF (NEW.%1 IS DISTINCT FROM OLD.%1) THEN C = 1;")
                                   .arg(runs[i].names[0]);
                    continue;
                }
                if (i > 0 && pours) out << QStringLiteral("    T = T || V;");
                out << QStringLiteral("    V = %1;").arg(expression);
                if (updating) out << QStringLiteral("    IF (V <> '') THEN C = 1;");
            }
            if (pours) out << QStringLiteral("    T = T || V;");
            return out.join(QLatin1Char('\n'));
        };
        const QString body =
            QStringLiteral("  IF (INSERTING) THEN BEGIN\n%1\n  END ELSE IF (UPDATING) THEN BEGIN\n%2\n  END "
                           "ELSE BEGIN\n%3\n  END")
                .arg(textOf(&Run::inserted, false), textOf(&Run::updated, true), textOf(&Run::deleted, false));
        const QString key =
            hasKey ? QStringLiteral("CASE WHEN DELETING THEN OLD.%1 ELSE NEW.%1 END").arg(QLatin1String(t.key))
                   : QStringLiteral("NULL");
        // Into the waiting row, a text of up to a thousand characters as a string, a longer one
        // as a blob.
        const QString text = pours ? QStringLiteral(":T") : QStringLiteral(":V");
        const QString waitingText =
            pours ? QStringLiteral("NULL, :T")
                  : QStringLiteral("IIF(CHAR_LENGTH(:V) <= %1, :V, NULL), IIF(CHAR_LENGTH(:V) > %1, :V, NULL)")
                        .arg(ShortText);
        const QString values =
            QStringLiteral("CURRENT_TIMESTAMP, '%1', %2, CASE WHEN INSERTING THEN 'I' WHEN UPDATING THEN 'U' "
                           "ELSE 'D' END, %3, RDB$GET_CONTEXT('USER_SESSION', 'ROULIX_USER'), "
                           "COALESCE(RDB$GET_CONTEXT('USER_SESSION', 'ROULIX_POSTE'), "
                           "RDB$GET_CONTEXT('SYSTEM', 'CLIENT_ADDRESS')), CURRENT_USER")
                .arg(table, key, waiting ? waitingText : text);
        // The row waits in a table with neither key nor index (all a save pays for is its data
        // page), numbered in the order this transaction wrote it; the sealer moves it into the
        // journal. Run as typed: the body's ":T" and ":V" are the trigger's own variables, not parameters.
        const QString insert =
            waiting ? QStringLiteral("  N = COALESCE(CAST(RDB$GET_CONTEXT('USER_TRANSACTION', 'ROULIX_JRN') AS "
                                     "INTEGER), 0) + 1;\n"
                                     "  C = RDB$SET_CONTEXT('USER_TRANSACTION', 'ROULIX_JRN', N);\n"
                                     "  INSERT INTO JOURNAL_ATTENTE (TRANSACTION_ID, ORDRE, LE, TABLE_NOM, CLE, "
                                     "ACTION, TEXTE, CHANGEMENTS, UTILISATEUR, POSTE, COMPTE) VALUES "
                                     "(CURRENT_TRANSACTION, :N, %1);")
                          .arg(values)
                    : QStringLiteral("  INSERT INTO JOURNAL (ID_JOURNAL, LE, TABLE_NOM, CLE, ACTION, CHANGEMENTS, "
                                     "UTILISATEUR, POSTE, COMPTE) VALUES (NEXT VALUE FOR GENERATOR_ID_JOURNAL, %1);")
                          .arg(values);
        db.runTyped(
            QStringLiteral("CREATE OR ALTER TRIGGER ROULIX_JRN_%1 FOR %1 ACTIVE AFTER INSERT OR UPDATE OR "
                           "DELETE POSITION 10 AS\n  DECLARE T BLOB SUB_TYPE TEXT = '';\n  DECLARE V VARCHAR(%4) = "
                           "'';\n  DECLARE C SMALLINT = 0;\n  DECLARE N INTEGER;\nBEGIN\n%2\n  IF (UPDATING AND C = 0) "
                           "THEN EXIT;\n%3\nEND")
                .arg(table, body, insert, QString::number(Room)),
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
    // What the saves wrote since, into the journal in their order.
    db.execute(QStringLiteral("EXECUTE PROCEDURE ROULIX_JOURNAL_VERSER"));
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
        db.execute(QStringLiteral("DELETE FROM JOURNAL_ATTENTE"));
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
