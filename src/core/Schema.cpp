#include "Schema.h"

#include "Journal.h"

#include "Passwords.h"
#include "platform/fb/Database.h"

const QString& BaseSchemaScript()
{
    static const QString script = QStringLiteral(R"SQL(
CREATE DOMAIN "BIG CHAR" AS VARCHAR(300);
CREATE DOMAIN "CHAR(100)" AS CHAR(100);
CREATE DOMAIN CURRENCY AS DECIMAL(15,2);
CREATE DOMAIN "LONG CHAR" AS VARCHAR(60);
CREATE DOMAIN "SMALL CHAR" AS VARCHAR(30);
CREATE DOMAIN SMALL_INT AS SMALLINT NOT NULL;
CREATE DOMAIN TINY_CHAR AS VARCHAR(15);

CREATE GENERATOR GENERATOR_ID_CHAUFFEUR;
SET GENERATOR GENERATOR_ID_CHAUFFEUR TO 0;
CREATE GENERATOR GENERATOR_ID_CLIENT;
SET GENERATOR GENERATOR_ID_CLIENT TO 0;
CREATE GENERATOR GENERATOR_ID_DEPENSE;
SET GENERATOR GENERATOR_ID_DEPENSE TO 0;
CREATE GENERATOR GENERATOR_ID_FAMILLE_DEPENSE;
SET GENERATOR GENERATOR_ID_FAMILLE_DEPENSE TO 0;
CREATE GENERATOR GENERATOR_ID_LOCATION;
SET GENERATOR GENERATOR_ID_LOCATION TO 0;
CREATE GENERATOR GENERATOR_ID_MARQUE;
SET GENERATOR GENERATOR_ID_MARQUE TO 0;
CREATE GENERATOR GENERATOR_ID_RESERVATION;
SET GENERATOR GENERATOR_ID_RESERVATION TO 0;
CREATE GENERATOR GENERATOR_ID_TIERS;
SET GENERATOR GENERATOR_ID_TIERS TO 0;
CREATE GENERATOR GENERATOR_ID_USER;
SET GENERATOR GENERATOR_ID_USER TO 1;
CREATE GENERATOR GENERATOR_ID_VEHICULE;
SET GENERATOR GENERATOR_ID_VEHICULE TO 0;
CREATE GENERATOR GENERATOR_ID_WILAYA;
SET GENERATOR GENERATOR_ID_WILAYA TO 0;

CREATE TABLE CHAUFFEUR (
  ID_CHAUFFEUR SMALL_INT,
  ID_CLIENT SMALL_INT,
  NOM "LONG CHAR",
  DATE_NAIS "SMALL CHAR",
  LIEU_NAIS "SMALL CHAR",
  PERMIS "SMALL CHAR",
  DATE_PERMIS "SMALL CHAR",
  LIEU_PERMIS "SMALL CHAR"
);

CREATE TABLE CLIENT (
  ID_CLIENT SMALLINT NOT NULL,
  NOM_CLIENT "LONG CHAR" NOT NULL,
  ADRESSE_CLIENT "LONG CHAR" NOT NULL,
  TEL_CLIENT "SMALL CHAR",
  FAX_CLIENT "SMALL CHAR",
  MOB_CLIENT "SMALL CHAR",
  DATENAIS "SMALL CHAR",
  LIEUNAIS "SMALL CHAR",
  NPIECE "SMALL CHAR",
  PIECE "SMALL CHAR",
  DATEP "LONG CHAR",
  DAIRA "LONG CHAR",
  DATE_C_CLIENT DATE,
  DATE_M_CLIENT DATE,
  ID_USER SMALLINT NOT NULL,
  STATUT TINY_CHAR,
  SITE "LONG CHAR",
  EMAIL "LONG CHAR",
  COMMUNE "LONG CHAR",
  WILAYA_CL "SMALL CHAR",
  ID_WILAYA SMALLINT
);

CREATE TABLE DEPENSE (
  ID_DEPENSE SMALL_INT,
  ID_FAMILLEDEPENSE SMALL_INT,
  ID_TIERS SMALL_INT,
  DATE_DEPENSE DATE,
  NATURE "LONG CHAR",
  MONTANT CURRENCY,
  CHEQUE TINY_CHAR,
  BANQUE "SMALL CHAR",
  MODE_PAY TINY_CHAR,
  DATE_C DATE,
  DATE_M DATE,
  ID_USER SMALL_INT
);

CREATE TABLE FAMILLEDEPENSE (
  ID_FAMILLEDEPENSE SMALL_INT,
  DESIGN "LONG CHAR"
);

CREATE TABLE HOME (
  NOM "LONG CHAR",
  VILLE "SMALL CHAR",
  ADRESSE "BIG CHAR",
  CORDONNEES "BIG CHAR",
  LOGO BLOB SUB_TYPE 0 SEGMENT SIZE 80,
  RC "SMALL CHAR",
  NIF "SMALL CHAR",
  ART "SMALL CHAR",
  NIS "SMALL CHAR",
  AGREMENT "SMALL CHAR",
  STATUT TINY_CHAR,
  GERANT "LONG CHAR",
  FONCTION "SMALL CHAR",
  ANNEE TINY_CHAR
);

CREATE TABLE LOCATION (
  ID_LOCATION SMALL_INT,
  NO_LOCATION TINY_CHAR,
  DATE_LOCATION DATE,
  ID_CLIENT SMALL_INT,
  ID_VEHICULE SMALL_INT,
  DATE_DEPART DATE,
  HEURE_DEPART TIME,
  DATE_RETOUR DATE,
  HEURE_RETOUR TIME,
  CAUTION CURRENCY,
  NBRE_JOUR INTEGER,
  TARIF CURRENCY,
  MONTANT_HT CURRENCY,
  DATE_C DATE,
  DATE_M DATE,
  ID_USER SMALL_INT
);

CREATE TABLE MARQUE (
  ID_MARQUE SMALL_INT,
  MARQUE "LONG CHAR"
);

CREATE TABLE RESERVATION (
  ID_RESERVATION SMALL_INT,
  NO_RESERVATION TINY_CHAR,
  ID_CLIENT SMALL_INT,
  ID_VEHICULE SMALL_INT,
  DATE_RESERVATION DATE,
  DATE_DEPART DATE,
  HEURE_DEPART TIME,
  DATE_RETOUR DATE,
  HEURE_RETOUR TIME,
  NBRE_JOUR INTEGER,
  TARIF CURRENCY,
  AVANCE CURRENCY,
  DATE_C DATE,
  DATE_M DATE,
  ID_USER SMALL_INT
);

CREATE TABLE TIERS (
  ID_TIERS SMALL_INT,
  NOM_T "LONG CHAR",
  STATUT_T TINY_CHAR,
  ADRESSE "CHAR(100)",
  MOBILE "SMALL CHAR",
  EMAIL "LONG CHAR",
  DATE_M DATE,
  DATE_C DATE,
  ID_USER SMALL_INT
);

CREATE TABLE USERS (
  ID_USER SMALL_INT,
  IDENTIFIANT "SMALL CHAR",
  STATUT "SMALL CHAR",
  NOM_USER "SMALL CHAR",
  PRENOM_USER "SMALL CHAR",
  PW "SMALL CHAR",
  ETAT "SMALL CHAR",
  FONCTION "SMALL CHAR"
);

CREATE TABLE VEHICULE (
  ID_VEHICULE SMALL_INT,
  MODEL "SMALL CHAR",
  PUISSANCE TINY_CHAR,
  ENERGIE TINY_CHAR,
  CHASSIS "SMALL CHAR",
  MATRICULE "SMALL CHAR",
  "TYPE" TINY_CHAR,
  KILOMETRAGE CURRENCY,
  PROCH_ENTRE CURRENCY,
  DATE_D_ASSUR DATE,
  DATE_F_ASSUR DATE,
  DISPONIBLE TINY_CHAR,
  TARIF CURRENCY,
  MARQUE "SMALL CHAR"
);

CREATE TABLE WILAYA (
  ID_WILAYA SMALL_INT,
  WILAYA "LONG CHAR"
);

ALTER TABLE VEHICULE ADD CONSTRAINT PK_VEHICULE PRIMARY KEY (ID_VEHICULE);
)SQL");
    return script;
}

namespace {
// Every password still kept in clear (users who never logged in since) becomes its hash.
void hashClearPasswords(fb::Database& db)
{
    const fb::ResultSet users = db.select(QStringLiteral("SELECT ID_USER, PW FROM USERS WHERE PW IS NOT NULL"));
    for (int r = 0; r < users.rowCount(); ++r) {
        const QString pw = users.value(r, QStringLiteral("PW")).toString();
        if (pw.isEmpty() || passwords::isHash(pw)) continue;
        db.execute(QStringLiteral("UPDATE USERS SET PW =:PW WHERE ID_USER =:ID_USER"),
                   {{QStringLiteral("PW"), passwords::hash(pw)},
                    {QStringLiteral("ID_USER"), users.value(r, QStringLiteral("ID_USER"))}});
    }
}
// Keys and references were SMALLINT (the SMALL_INT domain, and three columns of CLIENT typed
// directly): past 32 767 customers every new one was refused. Widened to INTEGER in place
// (Firebird converts no row for it); the vehicle key's primary key is taken off for the change of
// its domain and put back. Each part is looked at first, so a run cut short is finished by the
// next one.
constexpr int SmallintType = 7;

int typeOf(fb::Database& db, const QString& sql, const fb::Params& params)
{
    const fb::ResultSet rs = db.select(sql, params);
    return rs.isEmpty() ? -1 : int(rs.rows[0][0].toInt());
}

bool smallKeysDomain(fb::Database& db)
{
    return typeOf(db, QStringLiteral("SELECT RDB$FIELD_TYPE FROM RDB$FIELDS WHERE RDB$FIELD_NAME = 'SMALL_INT'"), {}) ==
           SmallintType;
}

void widenKeys(fb::Database& db)
{
    if (smallKeysDomain(db)) {
        if (!db.select(QStringLiteral("SELECT 1 FROM RDB$RELATION_CONSTRAINTS WHERE RDB$CONSTRAINT_NAME = 'PK_VEHICULE'"))
                 .isEmpty()) {
            db.execute(QStringLiteral("ALTER TABLE VEHICULE DROP CONSTRAINT PK_VEHICULE"));
            db.commit();
        }
        db.execute(QStringLiteral("ALTER DOMAIN SMALL_INT TYPE INTEGER"));
        db.commit();
    }
    for (const char* column : {"ID_CLIENT", "ID_USER", "ID_WILAYA"}) {
        const int type = typeOf(db, QStringLiteral("SELECT F.RDB$FIELD_TYPE FROM RDB$RELATION_FIELDS R JOIN RDB$FIELDS F ON "
                                               "F.RDB$FIELD_NAME = R.RDB$FIELD_SOURCE WHERE R.RDB$RELATION_NAME = "
                                               "'CLIENT' AND R.RDB$FIELD_NAME = :C"),
                                {{QStringLiteral("C"), QString::fromLatin1(column)}});
        if (type != SmallintType) continue;
        db.execute(QStringLiteral("ALTER TABLE CLIENT ALTER COLUMN %1 TYPE INTEGER").arg(QLatin1String(column)));
        db.commit();
    }
    if (db.select(QStringLiteral("SELECT 1 FROM RDB$RELATION_CONSTRAINTS WHERE RDB$CONSTRAINT_NAME = 'PK_VEHICULE'"))
            .isEmpty()) {
        db.execute(QStringLiteral("ALTER TABLE VEHICULE ADD CONSTRAINT PK_VEHICULE PRIMARY KEY (ID_VEHICULE)"));
        db.commit();
    }
}
} // namespace

bool keysNeedWidening(fb::Database& db)
{
    return smallKeysDomain(db);
}

QString agencyRole()
{
    return QStringLiteral("ROULIX_AGENCE");
}

QString workstationAccount()
{
    return QStringLiteral("ROULIX_POSTE");
}

void grantAgencyRights(fb::Database& db)
{
    // Reading and writing every table and moving every sequence (but the upgrade's own marker):
    // no right on the structure, and none to pass on.
    auto quoted = [](QString name) {
        return QLatin1Char('"') + name.trimmed().replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    };
    for (const auto& r : db.select(QStringLiteral("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE "
                                                  "COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL"))
                             .rows) {
        // The journal is only read and sealed; its rows are added to the waiting table, which
        // the role cannot read, and moved from there by its own procedure.
        const QString table = r[0].toString().trimmed();
        if (table == QLatin1String("JOURNAL") || table == QLatin1String("JOURNAL_ATTENTE")) {
            const bool waiting = db.select(QStringLiteral("SELECT 1 FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = "
                                                          "'ROULIX_JOURNAL_VERSER'"))
                                     .rowCount() > 0;
            if (table == QLatin1String("JOURNAL_ATTENTE"))
                db.execute(QStringLiteral("GRANT INSERT ON TABLE JOURNAL_ATTENTE TO ROLE %1").arg(agencyRole()));
            else
                db.execute(QStringLiteral("GRANT SELECT, %1UPDATE (RANG, EMPREINTE) ON TABLE JOURNAL TO ROLE %2")
                               .arg(waiting ? QString() : QStringLiteral("INSERT, "), agencyRole()));
            if (waiting)
                db.execute(
                    QStringLiteral("GRANT EXECUTE ON PROCEDURE ROULIX_JOURNAL_VERSER TO ROLE %1").arg(agencyRole()));
            // Its guard's refusal is raised on the role's behalf.
            db.execute(QStringLiteral("GRANT USAGE ON EXCEPTION ROULIX_JOURNAL_FIGE TO ROLE %1").arg(agencyRole()));
            continue;
        }
        db.execute(QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE, REFERENCES ON TABLE %1 TO ROLE %2")
                       .arg(quoted(r[0].toString()), agencyRole()));
    }
    for (const auto& r :
         db.select(
               QStringLiteral("SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                              "AND RDB$GENERATOR_NAME <> 'ROULIX_SCHEMA_GROUPS'"))
             .rows)
        db.execute(QStringLiteral("GRANT USAGE ON SEQUENCE %1 TO ROLE %2").arg(quoted(r[0].toString()), agencyRole()));
    db.execute(QStringLiteral("GRANT %1 TO USER %2").arg(agencyRole(), workstationAccount()));
    db.commit();
}

namespace {
// Each trigger of a table the database has so far (a later group makes the others' tables).
void remakeOwnTriggers(fb::Database& db)
{
    for (const OwnTrigger& t : OwnTriggers())
        if (!db.select(QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :T"),
                       {{QStringLiteral("T"), t.table}})
                 .isEmpty())
            db.execute(t.sql);
}
} // namespace

const std::vector<OwnTrigger>& OwnTriggers()
{
    // Each change of these tables, once committed, is told to every workstation listening.
    static const std::vector<OwnTrigger> triggers = [] {
        std::vector<OwnTrigger> t;
        for (const QString& table : toldTables())
            t.push_back({QStringLiteral("ROULIX_EVT_%1").arg(table), table,
                         QStringLiteral("CREATE OR ALTER TRIGGER ROULIX_EVT_%1 FOR %1 ACTIVE AFTER INSERT OR UPDATE "
                                        "OR DELETE POSITION 0 AS BEGIN POST_EVENT '%2'; END")
                             .arg(table, changeEvent(table))});
        return t;
    }();
    return triggers;
}

const QStringList& toldTables()
{
    static const QStringList tables{
        QStringLiteral("CLIENT"), QStringLiteral("VEHICULE"), QStringLiteral("LOCATION"), QStringLiteral("RESERVATION"),
        QStringLiteral("HOME"),   QStringLiteral("DEPENSE"),  QStringLiteral("RECU"),     QStringLiteral("MESSAGE")};
    return tables;
}

QString changeEvent(const QString& table)
{
    return QStringLiteral("ROULIX_") + table;
}

const std::vector<UpgradeGroup>& UpgradeGroups()
{
    static const std::vector<UpgradeGroup> groups = {
        {{R"(ALTER TABLE VEHICULE ADD SOCIETE "SMALL CHAR")", false},
         {R"(ALTER TABLE VEHICULE ADD POLICE "SMALL CHAR")", false},
         {R"(ALTER TABLE VEHICULE ADD CONTROLE DATE)", false},
         {R"(ALTER TABLE VEHICULE ADD KM_AUTORISE "CURRENCY")", true}},
        {{R"(ALTER TABLE LOCATION ADD KM_DEPART "CURRENCY")", false},
         {R"(ALTER TABLE LOCATION ADD KM_ARRIVEE "CURRENCY")", false},
         {R"(ALTER TABLE LOCATION ADD KM_AUTORISE "CURRENCY")", true}},
        {{R"(ALTER TABLE HOME ADD KM_AUTORISE "CURRENCY")", false},
         {R"(ALTER TABLE HOME ADD ALERT_ASS   "CURRENCY")", false},
         {R"(ALTER TABLE HOME ADD ALERT_TECH  "CURRENCY")", false},
         {R"(ALTER TABLE HOME ADD ALERT_VIDANGE  "CURRENCY")", true}},
        {{R"(ALTER TABLE HOME ADD PRIX_KMP "CURRENCY")", true}},
        {{R"(ALTER TABLE VEHICULE ADD PRIX_KMP "CURRENCY")", true}},
        {{R"(ALTER TABLE HOME ADD AGE_MIN INTEGER)", true}},
        {{R"(ALTER TABLE LOCATION ADD TVA "CURRENCY")", true}, {R"(UPDATE LOCATION SET TVA=0)", true}},
        {{R"(ALTER TABLE LOCATION ADD MONTANT_TVA "CURRENCY")", true}, {R"(UPDATE  LOCATION SET MONTANT_TVA=0)", true}},
        {{R"(ALTER TABLE LOCATION ADD MONTANT_TTC "CURRENCY")", true},
         {R"(UPDATE  LOCATION SET MONTANT_TTC=MONTANT_HT)", true}},
        {{R"(ALTER TABLE LOCATION ADD TIMBRE "CURRENCY")", true}, {R"(UPDATE  LOCATION SET TIMBRE =0)", true}},
        {{R"(ALTER TABLE CLIENT ADD RC "SMALL CHAR")", false},
         {R"(ALTER TABLE CLIENT ADD NIF "SMALL CHAR")", false},
         {R"(ALTER TABLE CLIENT ADD ART "SMALL CHAR")", false},
         {R"(ALTER TABLE CLIENT ADD NIS "SMALL CHAR")", true}},
        {{R"(ALTER TABLE LOCATION ADD MODE INTEGER)", true},
         {R"(ALTER TABLE LOCATION ADD BANQUE "SMALL CHAR")", true},
         {R"(ALTER TABLE LOCATION ADD CHEQUE "SMALL CHAR")", true},
         {R"(UPDATE LOCATION SET MODE=1)", true}},
        {{R"(ALTER TABLE LOCATION ADD SUPPLIMENT "CURRENCY")", true}, {R"(UPDATE LOCATION SET SUPPLIMENT =0)", true}},
        {{R"(ALTER TABLE LOCATION ADD TOTAL_KMAUTORISE "CURRENCY")", true},
         {R"(UPDATE  LOCATION SET TOTAL_KMAUTORISE =KM_AUTORISE*NBRE_JOUR)", true}},
        {{R"(ALTER TABLE LOCATION ADD KM_PLUS "CURRENCY")", true},
         {R"(UPDATE  LOCATION SET KM_PLUS=KM_ARRIVEE-TOTAL_KMAUTORISE)", true}},
        {{R"(ALTER TABLE LOCATION ADD PRIXKM_PLUS "CURRENCY")", true}, {R"(UPDATE  LOCATION SET PRIXKM_PLUS=0)", true}},
        {{R"(ALTER TABLE VEHICULE ADD CACHER INTEGER)", true}, {R"(UPDATE VEHICULE SET CACHER=0)", true}},
        {{R"(ALTER TABLE VEHICULE ADD ETAT "SMALL CHAR")", true}, {R"(UPDATE VEHICULE SET ETAT='Libre')", true}},
        {{R"(ALTER TABLE VEHICULE ADD CHAINE "CURRENCY")", true}, {R"(UPDATE VEHICULE SET CHAINE=KILOMETRAGE)", true}},
        {{R"(ALTER TABLE VEHICULE ADD PHOTO BLOB SUB_TYPE 0 SEGMENT SIZE 80)", true}},
        {{R"(ALTER TABLE VEHICULE ADD NOM_PHOTO "LONG CHAR")", true}},
        {{R"(ALTER TABLE HOME ADD ALERT_CHAINE "CURRENCY")", true}, {R"(UPDATE HOME SET ALERT_CHAINE=5000)", true}},
        {{R"(ALTER TABLE VEHICULE ADD ALERT_ASSURANCE DATE)", true},
         {R"(UPDATE VEHICULE SET ALERT_ASSURANCE = DATE_F_ASSUR-15)", true},
         {R"(ALTER TABLE VEHICULE ADD ALERT_CONTROLE DATE)", true},
         {R"(UPDATE VEHICULE SET ALERT_CONTROLE=CONTROLE-15)", true}},
        {{R"(ALTER TABLE HOME ADD NOM_PHOTO "LONG CHAR")", true}, {R"(UPDATE HOME SET NOM_PHOTO= 'LOGO')", true}},
        {{R"(ALTER TABLE LOCATION ADD RESTITUER INTEGER)", true}, {R"(UPDATE LOCATION SET RESTITUER = 1)", true}},
        {{R"(CREATE INDEX INDEX_LOCATION ON LOCATION (ID_LOCATION))", true}},
        {{R"(CREATE INDEX INDEX_CLIENT ON CLIENT (ID_CLIENT))", true}},
        {{R"(ALTER TABLE LOCATION ADD REGLER INTEGER)", true}, {R"(UPDATE LOCATION SET REGLER = 1)", true}},
        {{R"(CREATE TABLE PROFORMA (
  ID_PROFORMA INTEGER,
  ID_CLIENT INTEGER,
  NO_PROFORMA "TINY_CHAR",
  DATE_PRO DATE,
  HEURE_PRO TIME,
  PRIX_HT "CURRENCY",
  QTE "CURRENCY",
  MONTHT "CURRENCY",
  MONTTVA "CURRENCY",
  MONTTTC "CURRENCY",
  DATE_C DATE,
  DATE_M DATE,
  ID_USER INTEGER,
  NOTE "LONG CHAR",
  DATE_V DATE,
  MONTBRUT "CURRENCY",
  REMISE "CURRENCY",
  VERROUILLER INTEGER,
  OBJET "LONG CHAR"
))",
          true}},
        {{R"(CREATE SEQUENCE GENERATOR_ID_PROFORMA )", true}},
        // The lines of a pro-forma are deleted with it; the table must exist for that delete.
        {{R"(CREATE TABLE LPROFORMA (ID_PROFORMA INTEGER))", true}},
        // Passwords are kept as salted hashes, longer than the 30 characters of "SMALL CHAR". The
        // domain marks the step as done: a second run is refused at once and changes nothing.
        {{R"(CREATE DOMAIN "PASSWORD HASH" AS VARCHAR(128))", true},
         {R"(ALTER TABLE USERS ALTER COLUMN PW TYPE "PASSWORD HASH")", true},
         {nullptr, true, hashClearPasswords}},
        // The planning reads the bookings that reach into the days it shows.
        {{R"(CREATE INDEX INDEX_RESERVATION_RETOUR ON RESERVATION (DATE_RETOUR))", true}},
        // The customer and contract lists read newest first: walking an index in that order
        // spares the server a sort of the whole table.
        {{R"(CREATE DESCENDING INDEX INDEX_CLIENT_DESC ON CLIENT (ID_CLIENT))", true}},
        {{R"(CREATE DESCENDING INDEX INDEX_LOCATION_NO_DESC ON LOCATION (NO_LOCATION))", true}},
        // The day board, the planning and the overlap checks read only the days and the vehicle
        // they look at, however long the history; the contracts not returned are few.
        {{R"(CREATE INDEX INDEX_LOCATION_DEPART ON LOCATION (DATE_DEPART))", true}},
        {{R"(CREATE INDEX INDEX_LOCATION_RETOUR ON LOCATION (DATE_RETOUR))", true}},
        {{R"(CREATE INDEX INDEX_RESERVATION_DEPART ON RESERVATION (DATE_DEPART))", true}},
        {{R"(CREATE INDEX INDEX_LOCATION_NON_RENDU ON LOCATION COMPUTED BY (COALESCE(RESTITUER, 0)))", true}},
        {{R"(CREATE INDEX INDEX_LOCATION_VEHICULE ON LOCATION (ID_VEHICULE))", true}},
        {{R"(CREATE INDEX INDEX_RESERVATION_VEHICULE ON RESERVATION (ID_VEHICULE))", true}},
        // Changes told to the other workstations (the first trigger marks the group as done).
        {{R"(CREATE TRIGGER ROULIX_EVT_CLIENT FOR CLIENT ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 0 AS BEGIN POST_EVENT 'ROULIX_CLIENT'; END)",
          true},
         {nullptr, true, remakeOwnTriggers}},
        // Keys past 32 767.
        {{nullptr, true, widenKeys}},
        // A customer the agency warns about: why, by whom, since when.
        {{R"(ALTER TABLE CLIENT ADD SIGNALE INTEGER)", false},
         {R"(ALTER TABLE CLIENT ADD SIGNALE_MOTIF VARCHAR(200))", false},
         {R"(ALTER TABLE CLIENT ADD SIGNALE_PAR "SMALL CHAR")", false},
         {R"(ALTER TABLE CLIENT ADD SIGNALE_LE DATE)", true}},
        // The car's condition at departure and at return: fuel, marks on the drawing, photos; and
        // the part of the deposit kept at return.
        {{R"(CREATE TABLE ETAT_VEHICULE (
  ID_LOCATION INTEGER NOT NULL,
  MOMENT CHAR(1) NOT NULL,
  CARBURANT INTEGER,
  OBSERVATION VARCHAR(200),
  SAISI_PAR "SMALL CHAR",
  SAISI_LE TIMESTAMP,
  CONSTRAINT PK_ETAT_VEHICULE PRIMARY KEY (ID_LOCATION, MOMENT)
))",
          true},
         {R"(CREATE TABLE ETAT_MARQUE (
  ID_LOCATION INTEGER NOT NULL,
  MOMENT CHAR(1) NOT NULL,
  NUMERO INTEGER NOT NULL,
  GENRE VARCHAR(30),
  X INTEGER,
  Y INTEGER,
  NOTE VARCHAR(100),
  CONSTRAINT PK_ETAT_MARQUE PRIMARY KEY (ID_LOCATION, MOMENT, NUMERO)
))",
          true},
         {R"(CREATE TABLE ETAT_PHOTO (
  ID_LOCATION INTEGER NOT NULL,
  MOMENT CHAR(1) NOT NULL,
  NUMERO INTEGER NOT NULL,
  PHOTO BLOB SUB_TYPE 0,
  CONSTRAINT PK_ETAT_PHOTO PRIMARY KEY (ID_LOCATION, MOMENT, NUMERO)
))",
          true},
         {R"(ALTER TABLE LOCATION ADD CAUTION_RETENUE "CURRENCY")", false},
         {R"(ALTER TABLE LOCATION ADD CAUTION_MOTIF VARCHAR(200))", true}},
        // Each account's wrong passwords in a row and the last one's time: the wait before the
        // next try holds across restarts and workstations.
        {{R"(ALTER TABLE USERS ADD ECHECS INTEGER)", false},
         {R"(ALTER TABLE USERS ADD DERNIER_ECHEC TIMESTAMP)", true}},
        // The workstations' role on a shared server: the agency's rows, not the structure. A
        // later group that adds a table or a sequence runs grantAgencyRights again.
        {{R"(CREATE ROLE ROULIX_AGENCE)", true}, {nullptr, true, grantAgencyRights}},
        // A token of each workstation's last save, written in the same transaction: a commit whose
        // answer was lost is found saved or not once the connection is back.
        {{R"(CREATE TABLE ROULIX_JETON (POSTE VARCHAR(40) NOT NULL PRIMARY KEY, JETON VARCHAR(40), LE TIMESTAMP))",
          true},
         {nullptr, true, grantAgencyRights}},
        // The search by name (accents and case aside) reads only the names that start with what is
        // typed, however many customers there are.
        {{R"(CREATE INDEX INDEX_CLIENT_NOM_AI ON CLIENT COMPUTED BY (NOM_CLIENT COLLATE UNICODE_CI_AI))", true}},
        // Every sum received or paid back, never changed nor deleted (a reversal names the first),
        // and the stamp duty's scales with their dates of effect.
        {{R"(CREATE TABLE RECU (
  ID_RECU INTEGER NOT NULL,
  NO_RECU VARCHAR(15) NOT NULL,
  LE TIMESTAMP NOT NULL,
  ID_LOCATION INTEGER,
  GENRE SMALLINT NOT NULL,
  MODE SMALLINT NOT NULL,
  MONTANT "CURRENCY" NOT NULL,
  TIMBRE "CURRENCY" NOT NULL,
  BANQUE "SMALL CHAR",
  PIECE "SMALL CHAR",
  ANNULE INTEGER,
  MOTIF VARCHAR(200),
  ID_USER INTEGER,
  POSTE VARCHAR(40),
  CONSTRAINT PK_RECU PRIMARY KEY (ID_RECU)
))",
          true},
         {R"(CREATE SEQUENCE GENERATOR_ID_RECU)", true},
         {R"(CREATE INDEX INDEX_RECU_LOCATION ON RECU (ID_LOCATION))", true},
         {R"(CREATE INDEX INDEX_RECU_LE ON RECU (LE))", true},
         {R"(CREATE TABLE TIMBRE_BAREME (
  DATE_EFFET DATE NOT NULL,
  SEUIL "CURRENCY" NOT NULL,
  INCLUS SMALLINT NOT NULL,
  TAUX "CURRENCY" NOT NULL,
  MINIMUM "CURRENCY" NOT NULL,
  CONSTRAINT PK_TIMBRE_BAREME PRIMARY KEY (DATE_EFFET, SEUIL)
))",
          true},
         {nullptr, true, grantAgencyRights}},
        // The day board reads the few contracts not paid, however long the history.
        {{R"(CREATE INDEX INDEX_LOCATION_NON_REGLE ON LOCATION COMPUTED BY (COALESCE(REGLER, 0)))", true}},
        // The cash desk's second part: charges found at the return (and fines the agency paid) added
        // to what a contract owes, with the prices they are worked from; traffic fines tied to the
        // contract that held the vehicle; each user's day closed with its cash counted.
        {{R"(CREATE TABLE FRAIS (
  ID_LOCATION INTEGER NOT NULL,
  NUMERO INTEGER NOT NULL,
  GENRE SMALLINT NOT NULL,
  LIBELLE VARCHAR(100),
  QUANTITE "CURRENCY",
  PRIX "CURRENCY",
  MONTANT "CURRENCY" NOT NULL,
  ID_AMENDE INTEGER,
  CONSTRAINT PK_FRAIS PRIMARY KEY (ID_LOCATION, NUMERO)
))",
          true},
         {R"(ALTER TABLE VEHICULE ADD RESERVOIR INTEGER)", false},
         {R"(ALTER TABLE HOME ADD PRIX_ESSENCE "CURRENCY")", false},
         {R"(ALTER TABLE HOME ADD PRIX_DIESEL "CURRENCY")", false},
         {R"(ALTER TABLE HOME ADD FRAIS_MARQUE "CURRENCY")", false},
         {R"(ALTER TABLE HOME ADD GRACE_RETARD INTEGER)", true},
         {R"(CREATE TABLE AMENDE (
  ID_AMENDE INTEGER NOT NULL,
  ID_VEHICULE INTEGER NOT NULL,
  LE TIMESTAMP NOT NULL,
  LIEU VARCHAR(100),
  GENRE VARCHAR(60),
  MONTANT "CURRENCY" NOT NULL,
  REFERENCE VARCHAR(40),
  ID_LOCATION INTEGER,
  ETAT SMALLINT NOT NULL,
  NOTE VARCHAR(200),
  ID_USER INTEGER,
  DATE_C DATE,
  CONSTRAINT PK_AMENDE PRIMARY KEY (ID_AMENDE)
))",
          true},
         {R"(CREATE SEQUENCE GENERATOR_ID_AMENDE)", true},
         {R"(CREATE INDEX INDEX_AMENDE_VEHICULE ON AMENDE (ID_VEHICULE))", true},
         {R"(CREATE INDEX INDEX_AMENDE_LOCATION ON AMENDE (ID_LOCATION))", true},
         {R"(CREATE TABLE CLOTURE (
  ID_CLOTURE INTEGER NOT NULL,
  JOUR DATE NOT NULL,
  ID_USER INTEGER NOT NULL,
  ATTENDU "CURRENCY",
  COMPTE "CURRENCY",
  ECART "CURRENCY",
  MOTIF VARCHAR(200),
  DETAIL VARCHAR(400),
  CLOS_LE TIMESTAMP,
  POSTE VARCHAR(40),
  ROUVERTE INTEGER,
  ROUVERT_PAR VARCHAR(40),
  ROUVERT_LE TIMESTAMP,
  ROUVERT_MOTIF VARCHAR(200),
  CONSTRAINT PK_CLOTURE PRIMARY KEY (ID_CLOTURE)
))",
          true},
         {R"(CREATE SEQUENCE GENERATOR_ID_CLOTURE)", true},
         {R"(CREATE INDEX INDEX_CLOTURE_JOUR ON CLOTURE (JOUR, ID_USER))", true},
         {R"(CREATE INDEX INDEX_RECU_USER ON RECU (ID_USER, LE))", true},
         {R"(CREATE INDEX INDEX_DEPENSE_JOUR ON DEPENSE (DATE_DEPENSE))", true},
         {R"(ALTER TABLE RECU ADD ID_REPORT INTEGER)", true},
         {R"(CREATE INDEX INDEX_RECU_REPORT ON RECU (ID_REPORT))", true},
         {R"(CREATE TABLE SOLDE_REPORTE (
  ID_REPORT INTEGER NOT NULL,
  ANNEE VARCHAR(4),
  ID_LOCATION_ORIGINE INTEGER,
  NO_LOCATION VARCHAR(15),
  DATE_LOCATION DATE,
  ID_CLIENT INTEGER,
  ID_VEHICULE INTEGER,
  RESTE "CURRENCY",
  CAUTION "CURRENCY",
  CONSTRAINT PK_SOLDE_REPORTE PRIMARY KEY (ID_REPORT)
))",
          true},
         {nullptr, true, grantAgencyRights}},
        // The dashboard: expenses by vehicle, the vehicles' years and spans out of service; the
        // expenses and the receipts told to the other workstations like the rest.
        {{R"(ALTER TABLE DEPENSE ADD ID_VEHICULE INTEGER)", false},
         {R"(ALTER TABLE VEHICULE ADD ANNEE INTEGER)", false},
         {R"(CREATE TABLE HORS_SERVICE (
  ID_VEHICULE INTEGER NOT NULL,
  DU DATE NOT NULL,
  AU DATE,
  CONSTRAINT PK_HORS_SERVICE PRIMARY KEY (ID_VEHICULE, DU)
))",
          true},
         {R"(CREATE INDEX INDEX_DEPENSE_VEHICULE ON DEPENSE (ID_VEHICULE))", false},
         // A vehicle marked out of service before the spans were kept is out from now on.
         {R"(INSERT INTO HORS_SERVICE (ID_VEHICULE, DU) SELECT ID_VEHICULE, CURRENT_DATE FROM VEHICULE WHERE ETAT = 'Hors service')",
          true},
         {nullptr, true, remakeOwnTriggers},
         {nullptr, true, grantAgencyRights}},
        // The outbox: each message to send with where it stands; the one row every sending
        // workstation locks while it sends; the customers who refuse reminders.
        {{R"(CREATE TABLE MESSAGE (
  ID_MESSAGE INTEGER NOT NULL,
  GENRE VARCHAR(20) NOT NULL,
  ETAT VARCHAR(10) NOT NULL,
  DESTINATAIRE VARCHAR(254) NOT NULL,
  NOM_DESTINATAIRE VARCHAR(100),
  SUJET VARCHAR(250) NOT NULL,
  TEXTE BLOB SUB_TYPE TEXT,
  PIECE_NOM VARCHAR(120),
  PIECE BLOB,
  MESSAGE_ID VARCHAR(120) NOT NULL,
  ID_CLIENT INTEGER,
  CLE VARCHAR(80),
  ESSAIS INTEGER DEFAULT 0 NOT NULL,
  PARTI SMALLINT DEFAULT 0 NOT NULL,
  CREE_LE TIMESTAMP NOT NULL,
  ID_USER INTEGER,
  PROCHAIN TIMESTAMP,
  DERNIER_ESSAI TIMESTAMP,
  ENVOYE_LE TIMESTAMP,
  POSTE VARCHAR(60),
  CAUSE VARCHAR(300),
  CONSTRAINT PK_MESSAGE PRIMARY KEY (ID_MESSAGE)
))",
          true},
         {R"(CREATE SEQUENCE GENERATOR_ID_MESSAGE)", true},
         {R"(CREATE INDEX INDEX_MESSAGE_ETAT ON MESSAGE (ETAT, PROCHAIN))", true},
         {R"(CREATE UNIQUE INDEX INDEX_MESSAGE_CLE ON MESSAGE (CLE))", true},
         {R"(CREATE TABLE MESSAGERIE (
  ID_MESSAGERIE INTEGER NOT NULL,
  POSTE VARCHAR(60),
  DEPUIS TIMESTAMP,
  CONSTRAINT PK_MESSAGERIE PRIMARY KEY (ID_MESSAGERIE)
))",
          true},
         {R"(INSERT INTO MESSAGERIE (ID_MESSAGERIE) VALUES (1))", true},
         {R"(ALTER TABLE CLIENT ADD SANS_RAPPEL SMALLINT)", true},
         {nullptr, true, remakeOwnTriggers},
         {nullptr, true, grantAgencyRights}},
        // The journal of changes, its guard and the end of its chain; each journaled table's
        // trigger. A later group that adds a column to one of those tables remakes them too.
        {{R"(CREATE TABLE JOURNAL (
  ID_JOURNAL BIGINT NOT NULL,
  LE TIMESTAMP NOT NULL,
  TABLE_NOM VARCHAR(31) NOT NULL,
  CLE VARCHAR(40),
  ACTION CHAR(1) NOT NULL,
  CHANGEMENTS BLOB SUB_TYPE TEXT,
  UTILISATEUR VARCHAR(40),
  POSTE VARCHAR(60),
  COMPTE VARCHAR(63),
  RANG BIGINT,
  EMPREINTE CHAR(64),
  CONSTRAINT PK_JOURNAL PRIMARY KEY (ID_JOURNAL)
))",
          true},
         {R"(CREATE SEQUENCE GENERATOR_ID_JOURNAL)", true},
         {R"(CREATE UNIQUE INDEX INDEX_JOURNAL_RANG ON JOURNAL (RANG))", true},
         {R"(CREATE INDEX INDEX_JOURNAL_CLE ON JOURNAL (TABLE_NOM, CLE))", true},
         {R"(CREATE TABLE JOURNAL_SCEAU (
  ID_SCEAU INTEGER NOT NULL,
  RANG BIGINT,
  EMPREINTE CHAR(64),
  CONSTRAINT PK_JOURNAL_SCEAU PRIMARY KEY (ID_SCEAU)
))",
          true},
         {R"(INSERT INTO JOURNAL_SCEAU (ID_SCEAU, RANG) VALUES (1, 0))", true},
         {R"(CREATE EXCEPTION ROULIX_JOURNAL_FIGE 'Le journal des modifications ne peut être ni modifié ni effacé.')",
          true},
         {nullptr, true, journal::makeGuard},
         {nullptr, true, journal::makeTriggers},
         {nullptr, true, grantAgencyRights}},
        // The customer's signatures on a contract's documents, each with the hash of what it
        // covered; the journal read newest first.
        {{R"(CREATE TABLE SIGNATURE (
  ID_SIGNATURE INTEGER NOT NULL,
  DOCUMENT VARCHAR(10) NOT NULL,
  ID_LOCATION INTEGER NOT NULL,
  NUMERO VARCHAR(20),
  ANNEE VARCHAR(4),
  EMPREINTE CHAR(64) NOT NULL,
  CONTENU BLOB SUB_TYPE TEXT,
  TRAITS BLOB,
  IMAGE BLOB,
  SIGNE_LE TIMESTAMP NOT NULL,
  ID_USER INTEGER,
  UTILISATEUR VARCHAR(40),
  POSTE VARCHAR(60),
  ETAT CHAR(1) DEFAULT 'V' NOT NULL,
  ANNULEE_LE TIMESTAMP,
  ANNULEE_PAR VARCHAR(40),
  MOTIF VARCHAR(200),
  CONSTRAINT PK_SIGNATURE PRIMARY KEY (ID_SIGNATURE)
))",
          true},
         {R"(CREATE SEQUENCE GENERATOR_ID_SIGNATURE)", true},
         {R"(CREATE INDEX INDEX_SIGNATURE_LOCATION ON SIGNATURE (ID_LOCATION, DOCUMENT))", true},
         {R"(CREATE INDEX INDEX_SIGNATURE_NUMERO ON SIGNATURE (NUMERO, DOCUMENT))", true},
         {R"(CREATE DESCENDING INDEX INDEX_JOURNAL_RECENT ON JOURNAL (ID_JOURNAL))", true},
         {nullptr, true, journal::makeTriggers},
         {nullptr, true, grantAgencyRights}},
        // The language a customer's documents are printed in, and the name and address in Arabic
        // that documents in Arabic print.
        {{R"(ALTER TABLE CLIENT ADD LANGUE_DOC VARCHAR(5))", true},
         {R"(ALTER TABLE CLIENT ADD NOM_AR VARCHAR(100))", true},
         {R"(ALTER TABLE CLIENT ADD ADRESSE_AR VARCHAR(200))", true},
         {nullptr, true, journal::makeTriggers}},
        // A save's journal rows wait in a table of their own, with neither key nor index, until
        // the sealer moves them into the journal: the role may only add them there. Their text
        // is a short string when it fits one (a blob would be one more page to write, and a long
        // string is stored at its whole width), else a blob.
        {{R"(CREATE TABLE JOURNAL_ATTENTE (
  TRANSACTION_ID BIGINT NOT NULL,
  ORDRE INTEGER NOT NULL,
  LE TIMESTAMP NOT NULL,
  TABLE_NOM VARCHAR(31) NOT NULL,
  CLE VARCHAR(40),
  ACTION CHAR(1) NOT NULL,
  TEXTE VARCHAR(1000),
  CHANGEMENTS BLOB SUB_TYPE TEXT,
  UTILISATEUR VARCHAR(40),
  POSTE VARCHAR(60),
  COMPTE VARCHAR(63)
))",
          true},
         {nullptr, true, journal::makeGuard},
         {nullptr, true, journal::makeMover},
         {nullptr, true, journal::makeTriggers},
         {R"(REVOKE INSERT ON TABLE JOURNAL FROM ROLE ROULIX_AGENCE)", true},
         {nullptr, true, grantAgencyRights}},
        // The search by name ignores a tatweel (a stretch of the line between Arabic letters)
        // in the stored name as in what is typed: its index reads the name without it.
        {{"CREATE INDEX INDEX_CLIENT_NOM_RECHERCHE ON CLIENT COMPUTED BY (REPLACE(NOM_CLIENT, '\u0640', '') "
          "COLLATE UNICODE_CI_AI)",
          true},
         {R"(DROP INDEX INDEX_CLIENT_NOM_AI)", true}},
    };
    return groups;
}
