/*
 * Describes a Firebird database's structure as texts under keys, then compares two such
 * descriptions and words the differences in French. read fills the map from the system tables;
 * difference sets a file's map against the reference one, so a change of wording in read must
 * apply to both. Inside read the order counts: the tables give the owner that the grants need, and
 * index segments feed the index descriptions, which in turn feed the constraints. The " | " that
 * read puts between type and code is what difference splits on.
 */
#include "SchemaCheck.h"

#include "platform/fb/Database.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace schemacheck {

namespace {

// simplified() also removes the blanks that pad the names in the system tables, so they can serve
// as keys and be compared with literals. Source texts come as blobs and are read as UTF-8.
QString text(const fb::Value& v)
{
    if (v.kind() == fb::Value::Kind::Blob) return QString::fromUtf8(v.toBytes()).simplified();
    return v.toString().simplified();
}

// A source text as compared: spaces gathered, so a body typed on other lines reads the same.
QString source(const fb::Value& v)
{
    // A missing source and an empty one read the same.
    return v.isNull() ? QString() : text(v);
}

// Objects of the user's own kind listed by one statement: key prefix, then the statement giving
// the name and what describes it.
struct Listed {
    const char* kind;
    const char* sql;
};

// Generators are described by their increment and not by their current value, which moves with
// each new row and would make any database in use differ.
const Listed listedObjects[] = {
    {"procédure", "SELECT RDB$PROCEDURE_NAME, RDB$PACKAGE_NAME, RDB$PROCEDURE_SOURCE FROM RDB$PROCEDURES "
                  "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"},
    {"fonction", "SELECT RDB$FUNCTION_NAME, RDB$PACKAGE_NAME, RDB$MODULE_NAME, RDB$ENTRYPOINT, RDB$FUNCTION_SOURCE "
                 "FROM RDB$FUNCTIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"},
    {"paquet", "SELECT RDB$PACKAGE_NAME, RDB$PACKAGE_HEADER_SOURCE, RDB$PACKAGE_BODY_SOURCE FROM RDB$PACKAGES "
               "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"},
    {"rôle", "SELECT RDB$ROLE_NAME FROM RDB$ROLES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"},
    {"exception", "SELECT RDB$EXCEPTION_NAME, RDB$MESSAGE FROM RDB$EXCEPTIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"},
    {"générateur", "SELECT RDB$GENERATOR_NAME, RDB$GENERATOR_INCREMENT FROM RDB$GENERATORS "
                   "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"},
    {"filtre", "SELECT RDB$FUNCTION_NAME, RDB$MODULE_NAME, RDB$ENTRYPOINT FROM RDB$FILTERS "
               "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"},
    {"correspondance", "SELECT RDB$MAP_NAME, RDB$MAP_USING, RDB$MAP_PLUGIN, RDB$MAP_FROM, RDB$MAP_TO FROM "
                       "RDB$AUTH_MAPPING WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"},
    {"jeu de caractères",
     "SELECT RDB$CHARACTER_SET_NAME FROM RDB$CHARACTER_SETS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"},
    {"collation", "SELECT RDB$COLLATION_NAME, RDB$BASE_COLLATION_NAME, RDB$SPECIFIC_ATTRIBUTES FROM RDB$COLLATIONS "
                  "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"},
};

// When a trigger of the database itself (not of a table) runs.
QString databaseEvent(qint64 type)
{
    // Firebird numbers the triggers on connection and transaction events from 8192 up. Other
    // values, among them the wide bit masks of triggers on structure changes and the 0 passed for
    // a null type, get the last wording.
    switch (type) {
    case 8192:
        return QStringLiteral("de la base, à chaque connexion,");
    case 8193:
        return QStringLiteral("de la base, à chaque déconnexion,");
    case 8194:
        return QStringLiteral("de la base, à chaque début de transaction,");
    case 8195:
        return QStringLiteral("de la base, à chaque validation,");
    case 8196:
        return QStringLiteral("de la base, à chaque annulation,");
    default:
        return QStringLiteral("de la base, à chaque changement de structure,");
    }
}

} // namespace

Metadata read(fb::Database& db)
{
    Metadata m;
    // Many keys carry an empty description, so a second copy would leave no trace without the
    // mark: three alike end as " + +", which differs from the "" of a single one.
    auto add = [&m](const QString& key, const QString& what) {
        // The same key twice (two identical unnamed constraints) counts.
        if (m.items.contains(key))
            m.items[key] += QStringLiteral(" +");
        else
            m.items.insert(key, what);
    };

    // Tables and views, with their owners.
    QSet<QString> owners;
    for (const auto& r :
         db.select(QStringLiteral("SELECT RDB$RELATION_NAME, RDB$VIEW_SOURCE, RDB$EXTERNAL_FILE, RDB$RELATION_TYPE, "
                                  "RDB$OWNER_NAME FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"))
             .rows) {
        // Only a view has a view source. Both kinds share the "table " key below, so a view that
        // takes the name of a table shows as a changed item, not as a new one.
        QString what = r[1].isNull() ? QStringLiteral("table") : QStringLiteral("vue ") + source(r[1]);
        if (!r[2].isNull()) what += QStringLiteral(" externe ") + text(r[2]);
        // Null and 0 both mean an ordinary table and add nothing, so the two spellings compare
        // equal.
        if (!r[3].isNull() && r[3].toInt() != 0) what += QStringLiteral(" de type %1").arg(r[3].toInt());
        add(QStringLiteral("table ") + text(r[0]), what);
        owners.insert(text(r[4]));
    }
    // With no table or several owners this stays empty: difference then reports it, and the grants
    // loop below skips nobody as owner.
    m.owner = owners.size() == 1 ? *owners.begin() : QString();

    // Columns: their type, and apart what runs (computed, checked, defaulted), after a "|".
    for (const auto& r :
         db.select(QStringLiteral("SELECT RF.RDB$RELATION_NAME, RF.RDB$FIELD_NAME, F.RDB$FIELD_TYPE, "
                                  "COALESCE(F.RDB$FIELD_SUB_TYPE, 0), F.RDB$FIELD_LENGTH, "
                                  "COALESCE(F.RDB$FIELD_SCALE, 0), COALESCE(F.RDB$CHARACTER_LENGTH, 0), "
                                  "COALESCE(F.RDB$CHARACTER_SET_ID, 0), "
                                  "COALESCE(RF.RDB$COLLATION_ID, F.RDB$COLLATION_ID, 0), "
                                  "COALESCE(RF.RDB$NULL_FLAG, F.RDB$NULL_FLAG, 0), F.RDB$COMPUTED_SOURCE, "
                                  "F.RDB$VALIDATION_SOURCE, COALESCE(RF.RDB$DEFAULT_SOURCE, F.RDB$DEFAULT_SOURCE) "
                                  "FROM RDB$RELATION_FIELDS RF JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = "
                                  "RF.RDB$RELATION_NAME LEFT JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = "
                                  "RF.RDB$FIELD_SOURCE WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0"))
             .rows) {
        // The COALESCE pairs let a column's own collation, null flag or default win over its
        // domain's. The domain's name is left out, only what it amounts to is kept: a SMALL_INT
        // column reads "type 7/0 longueur 2" before the keys are widened and "type 8/0 longueur 4"
        // after.
        const QString type =
            QStringLiteral("type %1/%2 longueur %3 échelle %4 caractères %5 jeu %6 collation %7 %8")
                .arg(text(r[2]), text(r[3]), text(r[4]), text(r[5]), text(r[6]), text(r[7]), text(r[8]),
                     r[9].isNull() || r[9].toInt() == 0 ? QStringLiteral("null") : QStringLiteral("non null"));
        // arg() with several arguments fills all the markers in one pass. Chained calls would also
        // replace a "%2" that happens to stand inside a source text.
        const QString code =
            QStringLiteral("calculée %1 contrôle %2 défaut %3").arg(source(r[10]), source(r[11]), source(r[12]));
        add(QStringLiteral("colonne %1.%2").arg(text(r[0]), text(r[1])), type + QStringLiteral(" | ") + code);
    }

    // Indexes: named ones by name, those the engine names for a constraint by what they index.
    QMap<QString, QStringList> segments;
    // Sorted by position because the column order is part of an index: (A,B) and (B,A) must read
    // differently. An index on an expression has no segments and keeps empty parentheses; its
    // expression is added below.
    for (const auto& r : db.select(QStringLiteral("SELECT S.RDB$INDEX_NAME, S.RDB$FIELD_NAME FROM RDB$INDEX_SEGMENTS S "
                                                  "JOIN RDB$INDICES I ON I.RDB$INDEX_NAME = S.RDB$INDEX_NAME WHERE "
                                                  "COALESCE(I.RDB$SYSTEM_FLAG, 0) = 0 ORDER BY S.RDB$INDEX_NAME, "
                                                  "S.RDB$FIELD_POSITION"))
                             .rows)
        segments[text(r[0])] << text(r[1]);
    // Kept by index name for the constraints further down, which know their index only by that
    // name.
    QMap<QString, QString> indexDescription;
    for (const auto& r :
         db.select(QStringLiteral("SELECT RDB$INDEX_NAME, RDB$RELATION_NAME, RDB$UNIQUE_FLAG, RDB$INDEX_TYPE, "
                                  "RDB$EXPRESSION_SOURCE, RDB$FOREIGN_KEY, RDB$INDEX_INACTIVE FROM RDB$INDICES WHERE "
                                  "COALESCE(RDB$SYSTEM_FLAG, 0) = 0"))
             .rows) {
        const QString name = text(r[0]);
        QString what = QStringLiteral("sur %1 (%2)").arg(text(r[1]), segments.value(name).join(QLatin1Char(',')));
        if (!r[2].isNull() && r[2].toInt() == 1) what += QStringLiteral(" unique");
        if (!r[3].isNull() && r[3].toInt() == 1) what += QStringLiteral(" descendant");
        if (!r[4].isNull()) what += QStringLiteral(" calculé ") + source(r[4]);
        if (!r[6].isNull() && r[6].toInt() == 1) what += QStringLiteral(" inactif");
        indexDescription.insert(name, what);
        // The engine's names carry a running number that depends on the order of creation, so two
        // equal databases can differ in them. The description becomes the key instead: the primary
        // key of ROULIX_JETON gives "index sur ROULIX_JETON (POSTE) unique", whereas PK_VEHICULE
        // keeps its name as key.
        if (name.startsWith(QLatin1String("RDB$")))
            add(QStringLiteral("index ") + what, QString());
        else
            add(QStringLiteral("index ") + name, what);
    }

    // Constraints, by what they hold (the engine numbers their names).
    for (const auto& r :
         db.select(QStringLiteral("SELECT RC.RDB$RELATION_NAME, RC.RDB$CONSTRAINT_TYPE, RC.RDB$INDEX_NAME, "
                                  "REF.RDB$CONST_NAME_UQ, REF.RDB$UPDATE_RULE, REF.RDB$DELETE_RULE FROM "
                                  "RDB$RELATION_CONSTRAINTS RC JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = "
                                  "RC.RDB$RELATION_NAME LEFT JOIN RDB$REF_CONSTRAINTS REF ON REF.RDB$CONSTRAINT_NAME = "
                                  "RC.RDB$CONSTRAINT_NAME WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 AND "
                                  "RC.RDB$CONSTRAINT_TYPE IN ('PRIMARY KEY', 'UNIQUE', 'FOREIGN KEY')"))
             .rows) {
        // The vehicle key reads "PRIMARY KEY sur VEHICULE (ID_VEHICULE) unique". NOT NULL and
        // CHECK constraints are not selected here: the first show in the column's type, the second
        // among the triggers.
        QString what = text(r[1]) + QLatin1Char(' ') + indexDescription.value(text(r[2]));
        if (!r[3].isNull()) what += QStringLiteral(" vers %1 (%2, %3)").arg(text(r[3]), text(r[4]), text(r[5]));
        // The referenced constraint's own name is the engine's: what it indexes says more.
        add(QStringLiteral("contrainte ") +
                what.replace(QRegularExpression(QStringLiteral("INTEG_[0-9]+")), QStringLiteral("INTEG")),
            QString());
    }

    // Triggers: the user's by name with their table, type and body; the engine's checks (CHECK
    // constraints) by their condition. Only the engine's own system triggers are left out.
    for (const auto& r : db.select(QStringLiteral("SELECT RDB$TRIGGER_NAME, RDB$RELATION_NAME, RDB$TRIGGER_TYPE, "
                                                  "RDB$TRIGGER_INACTIVE, RDB$TRIGGER_SOURCE, RDB$SYSTEM_FLAG, "
                                                  "RDB$ENGINE_NAME, RDB$ENTRYPOINT FROM RDB$TRIGGERS WHERE "
                                                  "COALESCE(RDB$SYSTEM_FLAG, 0) <> 1"))
                             .rows) {
        // A null relation means the trigger belongs to the database and not to a table.
        const QString on = r[1].isNull() ? databaseEvent(r[2].isNull() ? 0 : r[2].toInt()) : text(r[1]);
        const QString body =
            source(r[4]) +
            (r[6].isNull() ? QString() : QStringLiteral(" externe ") + text(r[6]) + QLatin1Char(' ') + text(r[7]));
        // Flag 1 is already filtered out by the statement, so a nonzero flag here is a trigger the
        // engine made and numbered itself. Its name stays out of the key for that reason. The type
        // stays in, as one CHECK makes a trigger for inserting and another for updating.
        if (!r[5].isNull() && r[5].toInt() != 0)
            add(QStringLiteral("contrôle sur %1 (%2) %3").arg(on, text(r[2]), body), QString());
        else
            add(QStringLiteral("déclencheur ") + text(r[0]),
                QStringLiteral("%1 type %2%3 | %4")
                    .arg(r[1].isNull() ? on : QStringLiteral("sur ") + on, text(r[2]),
                         !r[3].isNull() && r[3].toInt() == 1 ? QStringLiteral(" inactif") : QString(), body));
    }

    // Domains named by the user (a column's own type is described with its column): their type,
    // and apart what runs.
    for (const auto& r :
         db.select(QStringLiteral("SELECT RDB$FIELD_NAME, RDB$FIELD_TYPE, COALESCE(RDB$FIELD_SUB_TYPE, 0), "
                                  "RDB$FIELD_LENGTH, COALESCE(RDB$FIELD_SCALE, 0), COALESCE(RDB$NULL_FLAG, 0), "
                                  "RDB$VALIDATION_SOURCE, RDB$COMPUTED_SOURCE, RDB$DEFAULT_SOURCE FROM RDB$FIELDS "
                                  "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$FIELD_NAME NOT STARTING WITH 'RDB$'"))
             .rows)
        add(QStringLiteral("domaine ") + text(r[0]),
            QStringLiteral("type %1/%2 longueur %3 échelle %4 %5 | contrôle %6 calculé %7 défaut %8")
                .arg(text(r[1]), text(r[2]), text(r[3]), text(r[4]),
                     r[5].toInt() == 0 ? QStringLiteral("null") : QStringLiteral("non null"), source(r[6]),
                     source(r[7]), source(r[8])));

    for (const Listed& l : listedObjects) {
        for (const auto& r : db.select(QString::fromUtf8(l.sql)).rows) {
            QStringList what;
            // A null column still adds an empty entry, so the later values keep their place in the
            // joined text.
            for (size_t i = 1; i < r.size(); ++i)
                what << source(r[i]);
            add(QString::fromUtf8(l.kind) + QLatin1Char(' ') + text(r[0]), what.join(QLatin1Char(' ')));
        }
    }

    // Grants, but for the owner's own (the owner holds every right on what it owns) and the
    // engine's reading rights on its system tables.
    for (const auto& r :
         db.select(QStringLiteral("SELECT RDB$USER, RDB$USER_TYPE, RDB$PRIVILEGE, RDB$RELATION_NAME, RDB$FIELD_NAME, "
                                  "RDB$OBJECT_TYPE, RDB$GRANT_OPTION, RDB$GRANTOR FROM RDB$USER_PRIVILEGES"))
             .rows) {
        const QString user = text(r[0]);
        // 8 is Firebird's code for a user, 13 for a role; a null type is taken as a user.
        const int userType = r[1].isNull() ? 8 : int(r[1].toInt());
        const QString object = text(r[3]);
        // Testing the type as well keeps a role that bears the owner's name in the list. The owner
        // is the one read from this same database, so files owned by different accounts can still
        // match.
        if (userType == 8 && user == m.owner && !m.owner.isEmpty()) continue;
        if (r[7].isNull() && user == QLatin1String("PUBLIC") && text(r[2]) == QLatin1String("S") &&
            (object.startsWith(QLatin1String("RDB$")) || object.startsWith(QLatin1String("MON$")) ||
             object.startsWith(QLatin1String("SEC$"))))
            continue;
        // Those given automatically to the one who created an object, when it is not the owner
        // of the tables (a file restored by another account).
        if (r[7].isNull() && userType == 8 && user != QLatin1String("PUBLIC")) continue;
        // The whole grant is the key, with nothing in the description, so it is either present or
        // not, in both modes. Reading CLIENT granted to the agency's role gives "droit S sur
        // CLIENT (objet 0) à ROULIX_AGENCE (13)".
        add(QStringLiteral("droit %1 sur %2%3 (objet %4) à %5 (%6)%7")
                .arg(text(r[2]), object, r[4].isNull() ? QString() : QLatin1Char('.') + text(r[4]), text(r[5]), user,
                     QString::number(userType),
                     !r[6].isNull() && r[6].toInt() != 0 ? QStringLiteral(" avec transmission") : QString()),
            QString());
    }
    return m;
}

// An empty result means the file is accepted. What the file has beyond ours is reported in both
// modes, what it lacks only in Current.
QString difference(const Metadata& file, const Metadata& ours, Mode mode)
{
    QStringList found;
    if (file.owner.isEmpty()) found << QStringLiteral("ses tables n'ont pas un seul propriétaire");
    for (auto it = file.items.cbegin(); it != file.items.cend(); ++it) {
        const auto mine = ours.items.constFind(it.key());
        if (mine == ours.items.cend()) {
            // trimmed() drops the space left when the description is empty.
            found << QStringLiteral("%1 %2").arg(it.key(), it.value()).trimmed();
            continue;
        }
        if (*mine == it.value()) continue;
        if (mode == Mode::Earlier) {
            // A column of an earlier release may have a narrower type, never other code; a
            // trigger of ours is remade from the program's text, on its own table and event.
            const QString fileKind = it.value().section(QStringLiteral(" | "), 0, 0);
            // Takes everything after the first separator, so code that contains " | " itself stays
            // whole. A description without a separator gives an empty code and is all kind.
            const QString fileCode = it.value().section(QStringLiteral(" | "), 1);
            const QString ourKind = mine->section(QStringLiteral(" | "), 0, 0);
            const QString ourCode = mine->section(QStringLiteral(" | "), 1);
            // LOCATION.ID_LOCATION as "type 7/0" against our "type 8/0" passes when the computed,
            // check and default texts are equal; a default added to it does not.
            if ((it.key().startsWith(QLatin1String("colonne ")) || it.key().startsWith(QLatin1String("domaine "))) &&
                fileCode == ourCode)
                continue;
            // The kind part includes " inactif", so a switched-off trigger is still reported,
            // while a different body alone is not.
            if (it.key().startsWith(QLatin1String("déclencheur ")) && fileKind == ourKind) continue;
        }
        found << QStringLiteral("%1 : %2").arg(it.key(), it.value());
    }
    // An earlier release naturally lacks what the upgrade has yet to add.
    if (mode == Mode::Current)
        for (auto it = ours.items.cbegin(); it != ours.items.cend(); ++it)
            if (!file.items.contains(it.key())) found << QStringLiteral("%1 manque").arg(it.key());
    if (found.isEmpty()) return {};
    // With seven differences, five are listed and the last line says two more. The owner's line
    // comes first and missing items last, so the latter are the first to be cut.
    const int shown = 5;
    QString list = found.mid(0, shown).join(QStringLiteral(" ;\n"));
    if (found.size() > shown) list += QStringLiteral(" ;\n... et %1 autre(s) différence(s)").arg(found.size() - shown);
    return QStringLiteral("Ce fichier n'est pas une base de ROULIX telle que ROULIX la crée ; il est refusé. Ce qui "
                          "diffère :\n") +
           list;
}

} // namespace schemacheck
