/*
 * Exercises the start of the program from two sides. Some tests run the real binary as a child
 * process on a temporary home folder, follow it through its log and its exit code, then open the
 * database file it left behind. Others build FrmAccueil, a context or a single start-up function
 * inside the test process and read the runtime values and the captured messages. The helpers in
 * the anonymous namespace prepare the child's environment, wait for the year's database to be made
 * and log MANAGER in on the result. Where a child process and the test use the same year file, one
 * lets go of it before the other opens it.
 */
#include "core/DatabaseSetup.h"
#include "core/DbErrors.h"
#include "core/FrmAccueil.h"
#include "core/Helpers.h"
#include "core/InstallSettings.h"
#include "core/Startup.h"
#include "support/Dialogs.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

#include <functional>

#include <csignal>

namespace {

// The varying part of the year file's name, read from the local clock at each call: in 2031 the
// tests look for Data/Base_2031.FDB.
QString thisYear()
{
    return QString::number(QDate::currentDate().year());
}

// Every user column of the database, table by table in creation order of their columns:
// "TABLE: COLUMN TYPE, ..." where TYPE is the domain, or the plain type for columns without one.
QStringList schemaOf(fb::Database& db)
{
    // System names are padded, hence the TRIM. The order by table name keeps the rows of one table
    // together, which the loop below relies on to cut its lines. The NULL flag is the column's own
    // and not its domain's: ID_CLIENT of LOCATION prints as a plain SMALL_INT although that domain
    // itself refuses NULL.
    fb::ResultSet rs = db.select(R"(
        SELECT TRIM(RF.RDB$RELATION_NAME), TRIM(RF.RDB$FIELD_NAME), TRIM(RF.RDB$FIELD_SOURCE),
               F.RDB$FIELD_TYPE, F.RDB$FIELD_SUB_TYPE, COALESCE(RF.RDB$NULL_FLAG, 0)
        FROM RDB$RELATION_FIELDS RF JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME
        JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE
        WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0
        ORDER BY RF.RDB$RELATION_NAME, RF.RDB$FIELD_POSITION)");
    QStringList out;
    QString table, line;
    for (const auto& row : rs.rows) {
        // A change of table name closes the line being built and opens the next one. On the very
        // first row `table` is still empty, so the name differs, but `line` is empty too and
        // nothing is added to the result.
        if (row[0].toString() != table) {
            if (!line.isEmpty()) out << line;
            table = row[0].toString();
            line = table + ":";
        } else {
            line += ",";
        }
        QString type = row[2].toString();
        // A column declared without a domain gets one that Firebird names itself, RDB$ and a
        // number. That number depends on the order of creation, so it is replaced by the type to
        // keep the text comparable from one database to another.
        if (type.startsWith("RDB$")) {
            switch (row[3].toInt()) {
            case 7:
                type = "SMALLINT";
                break;
            case 8:
                type = "INTEGER";
                break;
            case 12:
                type = "DATE";
                break;
            case 13:
                type = "TIME";
                break;
            case 261:
                // The sub-type is kept because it tells binary blobs from text ones: PHOTO prints
                // as BLOB0 and CHANGEMENTS as BLOB1.
                type = "BLOB" + row[4].toString();
                break;
            default:
                // Other types keep their numeric code, without a length: a VARCHAR prints as
                // TYPE37 whether it holds 10 characters or 200, so a changed length on a column
                // without a domain does not show in this text.
                type = "TYPE" + row[3].toString();
            }
        }
        line += " " + row[1].toString() + " " + type + (row[5].toInt() ? " NOT NULL" : "");
    }
    // The loop adds a line only when the next table begins, so the last table is added here. The
    // test on `line` keeps a database without user tables from giving one empty entry.
    if (!line.isEmpty()) out << line;
    return out;
}

// Compared as a whole with what schemaOf returns, so the order counts as much as the words: tables
// by name, columns by position. A column added to the program's schema goes here at the place it
// takes in its table. Adjacent literals are joined by the compiler and only a comma after a
// closing quote ends an entry; a space missing at a cut joins two words, and a missing comma joins
// two tables.
const QStringList expectedSchema = {
    "AMENDE: ID_AMENDE INTEGER NOT NULL, ID_VEHICULE INTEGER NOT NULL, LE TYPE35 NOT NULL, LIEU TYPE37, GENRE "
    "TYPE37, MONTANT CURRENCY NOT NULL, REFERENCE TYPE37, ID_LOCATION INTEGER, ETAT SMALLINT NOT NULL, NOTE TYPE37, "
    "ID_USER INTEGER, DATE_C DATE",
    "CHAUFFEUR: ID_CHAUFFEUR SMALL_INT, ID_CLIENT SMALL_INT, NOM LONG CHAR, DATE_NAIS SMALL CHAR, LIEU_NAIS SMALL "
    "CHAR, PERMIS SMALL CHAR, DATE_PERMIS SMALL CHAR, LIEU_PERMIS SMALL CHAR",
    "CLIENT: ID_CLIENT INTEGER NOT NULL, NOM_CLIENT LONG CHAR NOT NULL, ADRESSE_CLIENT LONG CHAR NOT NULL, TEL_CLIENT "
    "SMALL CHAR, FAX_CLIENT SMALL CHAR, MOB_CLIENT SMALL CHAR, DATENAIS SMALL CHAR, LIEUNAIS SMALL CHAR, NPIECE SMALL "
    "CHAR, PIECE SMALL CHAR, DATEP LONG CHAR, DAIRA LONG CHAR, DATE_C_CLIENT DATE, DATE_M_CLIENT DATE, ID_USER "
    "INTEGER NOT NULL, STATUT TINY_CHAR, SITE LONG CHAR, EMAIL LONG CHAR, COMMUNE LONG CHAR, WILAYA_CL SMALL CHAR, "
    "ID_WILAYA INTEGER, RC SMALL CHAR, NIF SMALL CHAR, ART SMALL CHAR, NIS SMALL CHAR, SIGNALE INTEGER, "
    "SIGNALE_MOTIF TYPE37, SIGNALE_PAR SMALL CHAR, SIGNALE_LE DATE, SANS_RAPPEL SMALLINT, LANGUE_DOC TYPE37, NOM_AR "
    "TYPE37, "
    "ADRESSE_AR TYPE37",
    "CLOTURE: ID_CLOTURE INTEGER NOT NULL, JOUR DATE NOT NULL, ID_USER INTEGER NOT NULL, ATTENDU CURRENCY, COMPTE "
    "CURRENCY, ECART CURRENCY, MOTIF TYPE37, DETAIL TYPE37, CLOS_LE TYPE35, POSTE TYPE37, ROUVERTE INTEGER, "
    "ROUVERT_PAR TYPE37, ROUVERT_LE TYPE35, ROUVERT_MOTIF TYPE37",
    "DEPENSE: ID_DEPENSE SMALL_INT, ID_FAMILLEDEPENSE SMALL_INT, ID_TIERS SMALL_INT, DATE_DEPENSE DATE, NATURE LONG "
    "CHAR, MONTANT CURRENCY, CHEQUE TINY_CHAR, BANQUE SMALL CHAR, MODE_PAY TINY_CHAR, DATE_C DATE, DATE_M DATE, "
    "ID_USER SMALL_INT, ID_VEHICULE INTEGER",
    "ETAT_MARQUE: ID_LOCATION INTEGER NOT NULL, MOMENT TYPE14 NOT NULL, NUMERO INTEGER NOT NULL, GENRE TYPE37, "
    "X INTEGER, Y INTEGER, NOTE TYPE37",
    "ETAT_PHOTO: ID_LOCATION INTEGER NOT NULL, MOMENT TYPE14 NOT NULL, NUMERO INTEGER NOT NULL, PHOTO BLOB0",
    "ETAT_VEHICULE: ID_LOCATION INTEGER NOT NULL, MOMENT TYPE14 NOT NULL, CARBURANT INTEGER, OBSERVATION TYPE37, "
    "SAISI_PAR SMALL CHAR, SAISI_LE TYPE35",
    "FAMILLEDEPENSE: ID_FAMILLEDEPENSE SMALL_INT, DESIGN LONG CHAR",
    "FRAIS: ID_LOCATION INTEGER NOT NULL, NUMERO INTEGER NOT NULL, GENRE SMALLINT NOT NULL, LIBELLE TYPE37, QUANTITE "
    "CURRENCY, PRIX CURRENCY, MONTANT CURRENCY NOT NULL, ID_AMENDE INTEGER",
    "HOME: NOM LONG CHAR, VILLE SMALL CHAR, ADRESSE BIG CHAR, CORDONNEES BIG CHAR, LOGO BLOB0, RC SMALL CHAR, NIF "
    "SMALL CHAR, ART SMALL CHAR, NIS SMALL CHAR, AGREMENT SMALL CHAR, STATUT TINY_CHAR, GERANT LONG CHAR, FONCTION "
    "SMALL CHAR, ANNEE TINY_CHAR, KM_AUTORISE CURRENCY, ALERT_ASS CURRENCY, ALERT_TECH CURRENCY, ALERT_VIDANGE "
    "CURRENCY, PRIX_KMP CURRENCY, AGE_MIN INTEGER, ALERT_CHAINE CURRENCY, NOM_PHOTO LONG CHAR, PRIX_ESSENCE CURRENCY, "
    "PRIX_DIESEL CURRENCY, FRAIS_MARQUE CURRENCY, GRACE_RETARD INTEGER",
    "HORS_SERVICE: ID_VEHICULE INTEGER NOT NULL, DU DATE NOT NULL, AU DATE",
    "JOURNAL: ID_JOURNAL TYPE16 NOT NULL, LE TYPE35 NOT NULL, TABLE_NOM TYPE37 NOT NULL, CLE TYPE37, ACTION TYPE14 "
    "NOT NULL, CHANGEMENTS BLOB1, UTILISATEUR TYPE37, POSTE TYPE37, COMPTE TYPE37, RANG TYPE16, EMPREINTE TYPE14",
    "JOURNAL_ATTENTE: TRANSACTION_ID TYPE16 NOT NULL, ORDRE INTEGER NOT NULL, LE TYPE35 NOT NULL, TABLE_NOM TYPE37 "
    "NOT NULL, CLE TYPE37, ACTION TYPE14 NOT NULL, TEXTE TYPE37, CHANGEMENTS BLOB1, UTILISATEUR TYPE37, POSTE TYPE37, "
    "COMPTE TYPE37",
    "JOURNAL_SCEAU: ID_SCEAU INTEGER NOT NULL, RANG TYPE16, EMPREINTE TYPE14",
    "LOCATION: ID_LOCATION SMALL_INT, NO_LOCATION TINY_CHAR, DATE_LOCATION DATE, ID_CLIENT SMALL_INT, ID_VEHICULE "
    "SMALL_INT, DATE_DEPART DATE, HEURE_DEPART TIME, DATE_RETOUR DATE, HEURE_RETOUR TIME, CAUTION CURRENCY, NBRE_JOUR "
    "INTEGER, TARIF CURRENCY, MONTANT_HT CURRENCY, DATE_C DATE, DATE_M DATE, ID_USER SMALL_INT, KM_DEPART CURRENCY, "
    "KM_ARRIVEE CURRENCY, KM_AUTORISE CURRENCY, TVA CURRENCY, MONTANT_TVA CURRENCY, MONTANT_TTC CURRENCY, TIMBRE "
    "CURRENCY, MODE INTEGER, BANQUE SMALL CHAR, CHEQUE SMALL CHAR, SUPPLIMENT CURRENCY, TOTAL_KMAUTORISE CURRENCY, "
    "KM_PLUS CURRENCY, PRIXKM_PLUS CURRENCY, RESTITUER INTEGER, REGLER INTEGER, CAUTION_RETENUE CURRENCY, "
    "CAUTION_MOTIF TYPE37",
    "LPROFORMA: ID_PROFORMA INTEGER",
    "MARQUE: ID_MARQUE SMALL_INT, MARQUE LONG CHAR",
    "MESSAGE: ID_MESSAGE INTEGER NOT NULL, GENRE TYPE37 NOT NULL, ETAT TYPE37 NOT NULL, DESTINATAIRE TYPE37 NOT "
    "NULL, NOM_DESTINATAIRE TYPE37, SUJET TYPE37 NOT NULL, TEXTE BLOB1, PIECE_NOM TYPE37, PIECE BLOB0, MESSAGE_ID "
    "TYPE37 NOT NULL, ID_CLIENT INTEGER, CLE TYPE37, ESSAIS INTEGER NOT NULL, PARTI SMALLINT NOT NULL, CREE_LE TYPE35 "
    "NOT NULL, ID_USER INTEGER, PROCHAIN TYPE35, DERNIER_ESSAI TYPE35, ENVOYE_LE TYPE35, POSTE TYPE37, CAUSE TYPE37",
    "MESSAGERIE: ID_MESSAGERIE INTEGER NOT NULL, POSTE TYPE37, DEPUIS TYPE35",
    "PROFORMA: ID_PROFORMA INTEGER, ID_CLIENT INTEGER, NO_PROFORMA TINY_CHAR, DATE_PRO DATE, HEURE_PRO TIME, PRIX_HT "
    "CURRENCY, QTE CURRENCY, MONTHT CURRENCY, MONTTVA CURRENCY, MONTTTC CURRENCY, DATE_C DATE, DATE_M DATE, ID_USER "
    "INTEGER, NOTE LONG CHAR, DATE_V DATE, MONTBRUT CURRENCY, REMISE CURRENCY, VERROUILLER INTEGER, OBJET LONG CHAR",
    "RECU: ID_RECU INTEGER NOT NULL, NO_RECU TYPE37 NOT NULL, LE TYPE35 NOT NULL, ID_LOCATION INTEGER, GENRE SMALLINT "
    "NOT NULL, MODE SMALLINT NOT NULL, MONTANT CURRENCY NOT NULL, TIMBRE CURRENCY NOT NULL, BANQUE SMALL CHAR, PIECE "
    "SMALL CHAR, ANNULE INTEGER, MOTIF TYPE37, ID_USER INTEGER, POSTE TYPE37, ID_REPORT INTEGER",
    "RESERVATION: ID_RESERVATION SMALL_INT, NO_RESERVATION TINY_CHAR, ID_CLIENT SMALL_INT, ID_VEHICULE SMALL_INT, "
    "DATE_RESERVATION DATE, DATE_DEPART DATE, HEURE_DEPART TIME, DATE_RETOUR DATE, HEURE_RETOUR TIME, NBRE_JOUR "
    "INTEGER, TARIF CURRENCY, AVANCE CURRENCY, DATE_C DATE, DATE_M DATE, ID_USER SMALL_INT",
    "ROULIX_JETON: POSTE TYPE37 NOT NULL, JETON TYPE37, LE TYPE35",
    "SIGNATURE: ID_SIGNATURE INTEGER NOT NULL, DOCUMENT TYPE37 NOT NULL, ID_LOCATION INTEGER NOT NULL, NUMERO "
    "TYPE37, ANNEE TYPE37, EMPREINTE TYPE14 NOT NULL, CONTENU BLOB1, TRAITS BLOB0, IMAGE BLOB0, SIGNE_LE TYPE35 NOT "
    "NULL, ID_USER INTEGER, UTILISATEUR TYPE37, POSTE TYPE37, ETAT TYPE14 NOT NULL, ANNULEE_LE TYPE35, ANNULEE_PAR "
    "TYPE37, MOTIF TYPE37",
    "SOLDE_REPORTE: ID_REPORT INTEGER NOT NULL, ANNEE TYPE37, ID_LOCATION_ORIGINE INTEGER, NO_LOCATION TYPE37, "
    "DATE_LOCATION DATE, ID_CLIENT INTEGER, ID_VEHICULE INTEGER, RESTE CURRENCY, CAUTION CURRENCY",
    "TIERS: ID_TIERS SMALL_INT, NOM_T LONG CHAR, STATUT_T TINY_CHAR, ADRESSE CHAR(100), MOBILE SMALL CHAR, EMAIL LONG "
    "CHAR, DATE_M DATE, DATE_C DATE, ID_USER SMALL_INT",
    "TIMBRE_BAREME: DATE_EFFET DATE NOT NULL, SEUIL CURRENCY NOT NULL, INCLUS SMALLINT NOT NULL, TAUX CURRENCY NOT "
    "NULL, MINIMUM CURRENCY NOT NULL",
    "USERS: ID_USER SMALL_INT, IDENTIFIANT SMALL CHAR, STATUT SMALL CHAR, NOM_USER SMALL CHAR, PRENOM_USER SMALL CHAR, "
    "PW PASSWORD HASH, ETAT SMALL CHAR, FONCTION SMALL CHAR, ECHECS INTEGER, DERNIER_ECHEC TYPE35",
    "VEHICULE: ID_VEHICULE SMALL_INT, MODEL SMALL CHAR, PUISSANCE TINY_CHAR, ENERGIE TINY_CHAR, CHASSIS SMALL "
    "CHAR, MATRICULE SMALL CHAR, TYPE TINY_CHAR, KILOMETRAGE CURRENCY, PROCH_ENTRE CURRENCY, DATE_D_ASSUR DATE, "
    "DATE_F_ASSUR DATE, DISPONIBLE TINY_CHAR, TARIF CURRENCY, MARQUE SMALL CHAR, SOCIETE SMALL CHAR, POLICE SMALL "
    "CHAR, CONTROLE DATE, KM_AUTORISE CURRENCY, PRIX_KMP CURRENCY, CACHER INTEGER, ETAT SMALL CHAR, CHAINE CURRENCY, "
    "PHOTO BLOB0, NOM_PHOTO LONG CHAR, ALERT_ASSURANCE DATE, ALERT_CONTROLE DATE, RESERVOIR INTEGER, ANNEE INTEGER",
    "WILAYA: ID_WILAYA SMALL_INT, WILAYA LONG CHAR",
};

// Makes the folder if needed and replaces any settings already there. The bytes go out unchanged,
// so callers supply the \r\n line ends and the UTF-8 encoding themselves. The file is closed when
// `f` goes out of scope, so a program started after the call reads the full text. A failed QVERIFY
// here leaves this helper only; the calling test goes on, marked as failed.
void writeSettings(const QString& home, const QByteArray& text)
{
    QDir().mkpath(home);
    QFile f(home + "/Paramètres.INI");
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// The program itself, headless, on the program folder `home`; `lockDir`: the engine's shared
// lock files of its own.
using EnvTweak = std::function<void(QProcessEnvironment&)>;

// Returns once the process exists, not once it is ready: callers wait on the log or for a delay
// before they count on a connection or a window. The caller owns `program`, and a QProcess
// destroyed while its child still runs kills that child.
void startProgram(QProcess& program, const QString& home, const QString& lockDir = {}, const EnvTweak& tweak = {})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ROULIX_PACE", "0");
    // An empty `lockDir` leaves FIREBIRD_LOCK as the test run itself has it, set or not.
    if (!lockDir.isEmpty()) env.insert("FIREBIRD_LOCK", lockDir);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_STATE_HOME", home + "/state"); // its log
    // Applied last, so that a test can remove or replace what was inherited and what was set
    // above, as the lock folder test does with FIREBIRD_LOCK.
    if (tweak) tweak(env);
    program.setProcessEnvironment(env);
    program.start(ROULIX_BINARY, {"--home", home});
    QVERIFY(program.waitForStarted());
}

// The first start on `home`: the program makes the year's database, says so and goes on to the
// login panel; it is then stopped as the system would stop it. True when all of that happened.
bool createByFirstStart(const QString& home, const QString& lockDir = {}, const EnvTweak& tweak = {})
{
    QProcess program;
    startProgram(program, home, lockDir, tweak);
    QFile log(home + "/state/roulix/roulix.log");
    // Looks ten times a second, 1200 times, which gives a slow machine about two minutes. The log
    // is opened again on each turn because it does not exist until the program has written to it,
    // and because its content grows between two looks.
    for (int i = 0; i < 1200; ++i) {
        // A program that ended by itself before the message was seen counts as a failure, whatever
        // its exit code. Leaving the loop at once saves the rest of the two minutes.
        if (program.state() != QProcess::Running) break;
        if (log.open(QIODevice::ReadOnly)) {
            const bool made = log.readAll().contains("Base de données créée");
            log.close();
            if (made) {
                ::kill(pid_t(program.processId()), SIGTERM);
                // The stop is part of the result: the program must end within five seconds and
                // return 0. Waiting for the end also means that the caller can open the year file
                // without the child still holding it.
                return program.waitForFinished(5000) && program.exitCode() == 0;
            }
        }
        QTest::qWait(100);
    }
    // The caller sees only a false, so what the program printed is put in the test's output here.
    qWarning("the first start ended or never said it made the database: %s", program.readAll().constData());
    return false;
}

// MANAGER logs in on the year's database of `home` (no password).
void managerLogsIn(const QString& home)
{
    // The spy is made before the window so that it also catches what the start-up says while
    // FrmAccueil is being built. Exactly one message is accepted at the end, so a warning from the
    // start, the display or the login would fail the check.
    MessageSpy spy;
    FrmAccueil main(home + "/");
    QVERIFY(main.startup().connected);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QVERIFY(logInAsManager(main));
    // Nothing said but the question about MANAGER's empty password.
    QVERIFY2(spy.texts().size() == 1 && spy.texts().first().startsWith("Le compte MANAGER n'a pas de mot de passe"),
             qPrintable(spy.texts().join(" | ")));
}

} // namespace

// Holds no state of its own: the tests that need a home each make a temporary one, so that they
// can run alone or in another order. A slot whose name ends in _data supplies the rows for the
// slot of the same name without that ending, which Qt Test then runs once per row.
class TstStartup : public QObject {
    Q_OBJECT
private slots:
    // Goes from the outside in: the real program makes the file and is stopped, then the file is
    // read directly for its structure, its settings and its first rows, and last the main window
    // opens on it. The generator values must be read before nextValue advances them, and the
    // direct connection is closed before the window makes its own.
    void programCreatesTheYearDatabaseAndGoesOn()
    {
        QTemporaryDir dir;
        QVERIFY(createByFirstStart(dir.path()));
        const QString file = dir.path() + "/Data/Base_" + thisYear() + ".FDB";
        QVERIFY(QFile::exists(file));

        fb::Database db;
        db.attach({file, {}, {}});
        QCOMPARE(schemaOf(db), expectedSchema);

        // The three prefixes leave out the domains that Firebird makes for itself, so that only
        // the program's own are listed.
        fb::ResultSet domains = db.select(R"(
            SELECT TRIM(RDB$FIELD_NAME), RDB$FIELD_TYPE, RDB$CHARACTER_LENGTH, RDB$FIELD_PRECISION, RDB$FIELD_SCALE,
                   COALESCE(RDB$NULL_FLAG, 0)
            FROM RDB$FIELDS WHERE RDB$FIELD_NAME NOT STARTING WITH 'RDB$' AND RDB$FIELD_NAME NOT STARTING WITH 'MON$'
              AND RDB$FIELD_NAME NOT STARTING WITH 'SEC$' ORDER BY 1)");
        // Each domain becomes one line: name, type, length in characters, precision, scale and
        // NULL flag. A NULL value gives an empty part, which shows as two spaces in a row:
        // CURRENCY has no character length, so its line reads "CURRENCY 16  15 -2 0". The scale of
        // -2 means two decimals, 4800.00 being stored as 480000.
        QStringList d;
        for (const auto& r : domains.rows) {
            QStringList parts;
            for (const auto& v : r.values())
                parts << v.toString();
            d << parts.join(' ');
        }
        // type codes: 37 VARCHAR, 14 CHAR, 16 BIGINT (DECIMAL(15,2)), 7 SMALLINT
        QCOMPARE(d, QStringList({"BIG CHAR 37 300  0 0", "CHAR(100) 14 100  0 0", "CURRENCY 16  15 -2 0",
                                 "LONG CHAR 37 60  0 0", "PASSWORD HASH 37 128  0 0", "SMALL CHAR 37 30  0 0",
                                 "SMALL_INT 8  0 0 1", "TINY_CHAR 37 15  0 0"}));

        const QStringList generators = {"CHAUFFEUR",   "CLIENT", "DEPENSE", "FAMILLE_DEPENSE", "LOCATION", "MARQUE",
                                        "RESERVATION", "TIERS",  "USER",    "VEHICULE",        "WILAYA",   "PROFORMA"};
        for (const QString& g : generators) {
            // GEN_ID with a step of 0 reads the generator without moving it, so this check does
            // not disturb the first keys asked for further down.
            const qint64 v = db.select("SELECT GEN_ID(GENERATOR_ID_" + g + ", 0) FROM RDB$DATABASE").rows[0][0].toInt();
            // The USER generator already stands at 1 because the new file holds one account,
            // MANAGER, whose key is 1. The other tables that draw on these generators start from
            // 0.
            QCOMPARE(v, g == "USER" ? 1 : 0);
        }
        // Indexes whose names start with RDB$ are those Firebird names itself for constraints
        // declared without a name. Their numbers are no fixed part of the schema, so they are left
        // out. Sorting by name makes the list independent of the order of creation.
        fb::ResultSet idx =
            db.select("SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE COALESCE(RDB$SYSTEM_FLAG,0)=0 "
                      "AND RDB$INDEX_NAME NOT STARTING WITH 'RDB$' ORDER BY 1");
        QStringList indices;
        for (const auto& row : idx.rows)
            indices << row[0].toString();
        QCOMPARE(indices, QStringList({"INDEX_AMENDE_LOCATION",
                                       "INDEX_AMENDE_VEHICULE",
                                       "INDEX_CLIENT",
                                       "INDEX_CLIENT_DESC",
                                       "INDEX_CLIENT_NOM_RECHERCHE",
                                       "INDEX_CLOTURE_JOUR",
                                       "INDEX_DEPENSE_JOUR",
                                       "INDEX_DEPENSE_VEHICULE",
                                       "INDEX_JOURNAL_CLE",
                                       "INDEX_JOURNAL_RANG",
                                       "INDEX_JOURNAL_RECENT",
                                       "INDEX_LOCATION",
                                       "INDEX_LOCATION_DEPART",
                                       "INDEX_LOCATION_NON_REGLE",
                                       "INDEX_LOCATION_NON_RENDU",
                                       "INDEX_LOCATION_NO_DESC",
                                       "INDEX_LOCATION_RETOUR",
                                       "INDEX_LOCATION_VEHICULE",
                                       "INDEX_MESSAGE_CLE",
                                       "INDEX_MESSAGE_ETAT",
                                       "INDEX_RECU_LE",
                                       "INDEX_RECU_LOCATION",
                                       "INDEX_RECU_REPORT",
                                       "INDEX_RECU_USER",
                                       "INDEX_RESERVATION_DEPART",
                                       "INDEX_RESERVATION_RETOUR",
                                       "INDEX_RESERVATION_VEHICULE",
                                       "INDEX_SIGNATURE_LOCATION",
                                       "INDEX_SIGNATURE_NUMERO",
                                       "PK_AMENDE",
                                       "PK_CLOTURE",
                                       "PK_ETAT_MARQUE",
                                       "PK_ETAT_PHOTO",
                                       "PK_ETAT_VEHICULE",
                                       "PK_FRAIS",
                                       "PK_HORS_SERVICE",
                                       "PK_JOURNAL",
                                       "PK_JOURNAL_SCEAU",
                                       "PK_MESSAGE",
                                       "PK_MESSAGERIE",
                                       "PK_RECU",
                                       "PK_SIGNATURE",
                                       "PK_SOLDE_REPORTE",
                                       "PK_TIMBRE_BAREME",
                                       "PK_VEHICULE"}));
        // The triggers that tell the other workstations of a change, one per table followed; the
        // journal's, one per table journaled, and its guard.
        QStringList triggers;
        for (const auto& row : db.select("SELECT TRIM(RDB$TRIGGER_NAME) FROM RDB$TRIGGERS WHERE "
                                         "COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1")
                                   .rows)
            triggers << row[0].toString();
        QCOMPARE(triggers,
                 QStringList({"ROULIX_EVT_CLIENT",      "ROULIX_EVT_DEPENSE",   "ROULIX_EVT_HOME",
                              "ROULIX_EVT_LOCATION",    "ROULIX_EVT_MESSAGE",   "ROULIX_EVT_RECU",
                              "ROULIX_EVT_RESERVATION", "ROULIX_EVT_VEHICULE",  "ROULIX_JOURNAL_ATTENTE_GARDE",
                              "ROULIX_JOURNAL_GARDE",   "ROULIX_JRN_CHAUFFEUR", "ROULIX_JRN_CLIENT",
                              "ROULIX_JRN_DEPENSE",     "ROULIX_JRN_HOME",      "ROULIX_JRN_LOCATION",
                              "ROULIX_JRN_LPROFORMA",   "ROULIX_JRN_PROFORMA",  "ROULIX_JRN_RECU",
                              "ROULIX_JRN_RESERVATION", "ROULIX_JRN_SIGNATURE", "ROULIX_JRN_USERS",
                              "ROULIX_JRN_VEHICULE"}));
        // The page size is chosen when the file is made and changes afterwards only through a
        // backup and restore, so it is checked on the fresh file. Dialect 3 is what allows quoted
        // names, without which domains such as LONG CHAR, with a space in them, could not exist.
        fb::ResultSet mon = db.select("SELECT MON$PAGE_SIZE, MON$SQL_DIALECT FROM MON$DATABASE");
        QCOMPARE(mon.rows[0][0].toInt(), 4096);
        QCOMPARE(mon.rows[0][1].toInt(), 3);

        fb::ResultSet home = db.select("SELECT * FROM HOME");
        QCOMPARE(home.rowCount(), 1);
        // Goes through the columns the table really has rather than a list of names. A column
        // added to HOME must therefore be NULL in a new database or get its own branch here; the
        // failure message gives its name.
        for (size_t c = 0; c < home.columns.size(); ++c) {
            const QString name = home.columns[c].name;
            const QString v = home.rows[0][c].toString();
            if (name == "NOM")
                QCOMPARE(v, QStringLiteral("ORVANEL"));
            else if (name == "ANNEE")
                QCOMPARE(v, thisYear());
            else if (name == "ALERT_CHAINE")
                QCOMPARE(home.rows[0][c].toMoney(), Money::fromInt(5000));
            else if (name == "NOM_PHOTO")
                QCOMPARE(v, QStringLiteral("LOGO"));
            else
                QVERIFY2(home.rows[0][c].isNull(), qPrintable(name));
        }
        fb::ResultSet users = db.select("SELECT ID_USER, IDENTIFIANT, ETAT, PW FROM USERS");
        QCOMPARE(users.rowCount(), 1);
        QCOMPARE(users.value(0, "ID_USER").toInt(), 1);
        QCOMPARE(users.value(0, "IDENTIFIANT").toString(), QStringLiteral("MANAGER"));
        QCOMPARE(users.value(0, "ETAT").toString(), QStringLiteral("Actif"));
        // A NULL here is what lets managerLogsIn enter without a password, and it goes with the
        // question about the empty password expected there.
        QVERIFY(users.value(0, "PW").isNull());
        // First generated keys: 1 for every table, 2 for USERS.
        QCOMPARE(db.nextValue("GENERATOR_ID_CLIENT"), 1);
        QCOMPARE(db.nextValue("GENERATOR_ID_USER"), 2);
        // Generators stand outside transactions, so the rollback ends the reading but does not
        // give the two numbers back: the next client key from this file would be 2 and the next
        // user key 3.
        db.rollback();
        db.detach();

        // The next start opens the main window on the new file.
        MessageSpy spy;
        FrmAccueil main(dir.path() + "/");
        // The same home that made the database a moment ago must now find it. With
        // `databaseCreated` false and `connected` true, the window has opened the existing file
        // instead of making another.
        QVERIFY(!main.startup().databaseCreated);
        QVERIFY(main.startup().connected);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QCOMPARE(main.windowTitle(), AppCaption());
        QCOMPARE(main.LAnnee->text(), thisYear());
        QCOMPARE(main.LPoste->text(), QStringLiteral("Serveur "));
        QCOMPARE(main.context().QHome.rowCount(), 1);
        QVERIFY2(spy.shown.empty(), qPrintable(spy.texts().join(" | ")));
        // One file in the folder means that neither start left a working copy or a second database
        // beside the year file.
        QCOMPARE(QDir(dir.path() + "/Data").entryList(QDir::Files).size(), 1);
    }

    // Without FIREBIRD_LOCK, the embedded engine's lock files go to a folder of this account's
    // own (the system's /tmp/firebird may belong to another account, which left a new user unable
    // to open any database).
    void theEngineLocksInAFolderOfItsOwn()
    {
        QTemporaryDir dir, runtime;
        // The removal has to be done in the tweak: startProgram copies the whole environment of
        // the test run, which may itself carry FIREBIRD_LOCK, and with that variable set the
        // program's own choice of folder would not be put to the test.
        QVERIFY(createByFirstStart(dir.path(), {}, [&runtime](QProcessEnvironment& env) {
            env.remove("FIREBIRD_LOCK");
            env.insert("XDG_RUNTIME_DIR", runtime.path());
        }));
        QVERIFY(QFile::exists(dir.path() + "/Data/Base_" + thisYear() + ".FDB"));
        const QFileInfo locks(runtime.path() + "/firebird");
        QVERIFY(locks.isDir());
        // The mask keeps the two read bits, group and others, and the comparison with an empty set
        // asks that both be off. The owner's bits and the write and execute bits are not looked
        // at.
        QCOMPARE(locks.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        QVERIFY2(!QDir(locks.filePath()).entryList(QDir::Files).isEmpty(), "the engine wrote no lock file there");
    }

    void interruptedCreationLeavesNoHalfMadeFile()
    {
        // Killed at every moment of the creation, the program leaves either no year file or a
        // complete one; the next start always ends with MANAGER logged in.
        QTemporaryDir dir;
        const QString file = dir.path() + "/Data/Base_" + thisYear() + ".FDB";
        // Each run killed keeps the engine's shared lock files apart: a process killed inside one
        // of the engine's shared sections leaves its lock taken for every later process using
        // them (a weakness of the database engine, not of the year file).
        QTemporaryDir locks;
        int run = 0;
        // The delays run 30, 70, 110 and so on up to 2990 milliseconds, 75 runs at the most, and
        // stop as soon as a year file appears. The home stays the same throughout, so each run
        // starts on whatever the one killed before it left there.
        for (int delay = 30; delay <= 3000 && !QFile::exists(file); delay += 40) {
            QProcess program;
            // The counter gives every run a new lock folder, named 1, 2, 3 and so on under
            // `locks`.
            startProgram(program, dir.path(), locks.filePath(QString::number(++run)));
            QTest::qWait(delay);
            program.kill(); // it may have ended by itself already
            program.waitForFinished(10000);
            // The process must really be gone before the file is looked for or the next run
            // starts, otherwise two programs would be at work in the same home.
            QCOMPARE(program.state(), QProcess::NotRunning);
            if (QFile::exists(file)) break;
        }
        // On a slow machine even the longest delay may be too short to finish the creation. One
        // undisturbed start then has to succeed in spite of what all the killed ones left behind.
        if (!QFile::exists(file)) {
            QVERIFY(createByFirstStart(dir.path(), locks.filePath("last")));
        }
        QVERIFY(QFile::exists(file));
        // The working name, the year file's name with .creation at its end, must be gone once the
        // complete file is in place.
        QVERIFY(!QFile::exists(file + ".creation"));
        managerLogsIn(dir.path());
    }

    void signalStopsTheProgramCleanly_data()
    {
        // The column name is what QFETCH looks up in the test below, so the two must stay the
        // same. The signals are cast to int to match the column's declared type.
        QTest::addColumn<int>("number");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }
    void signalStopsTheProgramCleanly()
    {
        QFETCH(int, number);
        QTemporaryDir dir;
        // The database is made by a first run, so that the signal below reaches a program which
        // has merely opened an existing file.
        QVERIFY(createByFirstStart(dir.path()));
        QProcess program;
        // Errors are merged into the standard output so that the readAll in the failure message
        // below shows both. The mode is set before the start so that it covers everything the
        // child prints.
        program.setProcessChannelMode(QProcess::MergedChannels);
        startProgram(program, dir.path());
        QTest::qWait(1500); // up, connected, showing the login panel
        // Should it have ended by itself, say how (it once did, under a loaded machine).
        QVERIFY2(program.state() == QProcess::Running,
                 qPrintable(QString("ended with code %1: %2")
                                .arg(program.exitCode())
                                .arg(QString::fromUtf8(program.readAll()))));
        ::kill(pid_t(program.processId()), number);
        QVERIFY(program.waitForFinished(5000));
        // A process that a signal ends by its default action is reported by Qt as CrashExit.
        // NormalExit therefore shows that the program caught the signal and returned by its own
        // path.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        // The log tells the start, the connection and the stop, in order.
        QFile log(dir.path() + "/state/roulix/roulix.log");
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString told = QString::fromUtf8(log.readAll());
        // The first start wrote its log in the same home, so the last occurrence of each line is
        // taken to get those of the second run.
        const qsizetype started = told.lastIndexOf("Démarrage de ROULIX " ROULIX_VERSION);
        const qsizetype connected = told.lastIndexOf("Connecté à la base de données " + dir.path() + "/Data/Base_");
        const qsizetype stopped = told.lastIndexOf("Arrêt immédiat de ROULIX");
        // lastIndexOf gives -1 for a line that is not there. Asking that `started` be at least 0
        // and that the three positions rise strictly covers a missing line as well as a wrong
        // order, and the whole log is printed when it fails.
        QVERIFY2(started >= 0 && started < connected && connected < stopped, qPrintable(told));
        // The file is closed and sound: the engine's own check finds nothing, MANAGER logs in.
        QProcess check;
        // Validates every page and record, and -n makes gfix report without repairing anything.
        // The findings go to its output, so that output must be empty as well as the exit code 0.
        // The program has to have ended first, because validation needs the database to itself.
        check.start("gfix", {"-v", "-full", "-n", dir.path() + "/Data/Base_" + thisYear() + ".FDB"});
        QVERIFY(check.waitForFinished(60000));
        QCOMPARE(check.exitCode(), 0);
        QCOMPARE(check.readAll().trimmed(), QByteArray());
        managerLogsIn(dir.path());
    }

    // A workstation stopped by a signal in the middle of a write leaves nothing of it: the write
    // is rolled back, the file closed and sound.
    void aStopSignalRollsBackTheOpenWrite()
    {
        QString file;
        QTemporaryDir dir;
        {
            // The block makes the year's database and keeps only its path; the spy that takes in
            // the start-up's messages ends with it, before the writer process opens the file.
            MessageSpy quiet;
            file = startIn(dir.path())->rt.DbPath;
        }
        QProcess writer;
        QVERIFY(startWriter(writer, file));
        ::kill(pid_t(writer.processId()), SIGTERM);
        QVERIFY(writer.waitForFinished(5000));
        QCOMPARE(writer.exitStatus(), QProcess::NormalExit);
        QCOMPARE(writer.exitCode(), 0);
        QProcess check;
        check.start("gfix", {"-v", "-full", "-n", file});
        QVERIFY(check.waitForFinished(60000));
        QCOMPARE(check.exitCode(), 0);
        QCOMPARE(check.readAll().trimmed(), QByteArray());
        fb::Database db;
        db.attach({file, {}, {}});
        // Row 999 is the trace looked for: had the stop committed the pending work instead of
        // undoing it, the count would be 1. The check of the file's structure above would not show
        // that, since a committed row is perfectly valid.
        QCOMPARE(db.select("SELECT COUNT(*) FROM WILAYA WHERE ID_WILAYA = 999").rows[0][0].toInt(), 0);
    }

    // A signal is honoured from the first moment: here while the start-up's window about a
    // failed connection waits for the user.
    void signalsAreHonouredDuringStartUpWindows()
    {
        QTemporaryDir dir;
        // The settings point to a server on this machine at a port taken from closedPort(), so
        // that the connection is refused and the start-up stops on its window. The port is filled
        // in at %1, between the address and the path.
        writeSettings(dir.path(), QStringLiteral("[PARAM]\r\nSERVER=1\r\nIP_Adr=127.0.0.1\r\nDbPath=127.0.0.1/%1:"
                                                 "/srv/Base_2026.FDB\r\n")
                                      .arg(closedPort())
                                      .toUtf8());
        QProcess program;
        startProgram(program, dir.path());
        QTest::qWait(2500); // the connection refused, its window shown
        QCOMPARE(program.state(), QProcess::Running);
        ::kill(pid_t(program.processId()), SIGTERM);
        QVERIFY(program.waitForFinished(5000));
        QCOMPARE(program.exitCode(), 0);
    }

    // The version and the help print and end without a display.
    void versionAndHelpNeedNoDisplay()
    {
        for (const QString& option : {QStringLiteral("--version"), QStringLiteral("--help")}) {
            QProcess program;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // All three variables are removed, QT_QPA_PLATFORM included: a test run started on the
            // offscreen platform would otherwise hand it to the child and hide a need for a
            // display.
            env.remove("DISPLAY");
            env.remove("WAYLAND_DISPLAY");
            env.remove("QT_QPA_PLATFORM");
            program.setProcessEnvironment(env);
            program.start(ROULIX_BINARY, {option});
            QVERIFY(program.waitForFinished(10000));
            QCOMPARE(program.exitCode(), 0);
            const QString out = QString::fromUtf8(program.readAllStandardOutput());
            // The version is compared to the last character, line end included, as a script
            // reading it would need. The help is held only to its first line and one phrase, so
            // options can be added to it freely.
            if (option == "--version")
                QCOMPARE(out, QStringLiteral("ROULIX " ROULIX_VERSION "\n"));
            else
                QVERIFY2(out.startsWith("Usage : roulix [--home DOSSIER]\n") && out.contains("affiche la version"),
                         qPrintable(out));
        }
    }

    // The installed program keeps its folder in the user's data folder even when it could write
    // beside itself (run as root); a build's folder is used as it is.
    void theInstalledProgramNeverWritesUnderUsr()
    {
        QTemporaryDir build;
        const QByteArray homeBefore = qgetenv("ROULIX_HOME");
        qunsetenv("ROULIX_HOME");
        // Runs on every way out, including the early return of a failed QCOMPARE, so the tests
        // that follow find ROULIX_HOME as it was. A variable that was not set stays unset instead
        // of coming back empty.
        const auto restore = qScopeGuard([&] {
            if (!homeBefore.isEmpty()) qputenv("ROULIX_HOME", homeBefore);
        });
        const QString userData = QDir::homePath() + "/.local/share/roulix/";
        QCOMPARE(resolveAppDir({}, "/usr/bin"), userData);
        QCOMPARE(resolveAppDir({}, "/usr/lib/roulix"), userData);
        QCOMPARE(resolveAppDir({}, build.path()), build.path() + "/");
        // A folder named on the command line wins even over the rule for /usr. The result ends
        // with a slash, as in the other cases, so file names can be appended to it directly.
        QCOMPARE(resolveAppDir({"--home", build.path() + "/ici"}, "/usr/bin"), build.path() + "/ici/");
    }

    void relativeFoldersAreInTheProgramFolder_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QString>("folder");
        // Each row gives the settings and the folder expected under the home. The second shows
        // that an empty DataDir counts as none and falls back to Data; the third that a relative
        // DbPath brings its own folder, here Annee.
        QTest::newRow("relative DataDir") << QByteArray("[Param]\r\nDataDir=Donnees\r\n") << "Donnees";
        QTest::newRow("empty DataDir") << QByteArray("[Param]\r\nDataDir=\r\n") << "Data";
        QTest::newRow("relative DbPath") << QByteArray("[Param]\r\nDbPath=Annee/Base_2031.FDB\r\n") << "Annee";
    }
    void relativeFoldersAreInTheProgramFolder()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QString, folder);
        QTemporaryDir home, elsewhere;
        writeSettings(home.path(), settings);
        const QString before = QDir::currentPath();
        // With the current folder moved elsewhere, a relative path resolved against it instead of
        // the home would put its database in `elsewhere`, which the last check requires to be
        // empty.
        QDir::setCurrent(elsewhere.path()); // started from another folder
        MessageSpy spy;
        auto ctx = startIn(home.path());
        // Put back before the first check: a failed check returns at once, and the following tests
        // would then run from a temporary folder that has been deleted.
        QDir::setCurrent(before);
        QVERIFY(ctx->Data.isConnected());
        QCOMPARE(QFileInfo(ctx->rt.DbPath).absolutePath(), home.path() + "/" + folder);
        QCOMPARE(QDir(home.path() + "/" + folder).entryList(QDir::Files).size(), 1);
        QVERIFY(QDir(elsewhere.path()).isEmpty());
    }

    void yearFileFoundWhateverItsCase()
    {
        QString home;
        QTemporaryDir keep;
        {
            FreshHome fresh;
            // The connection is closed before the folder is moved, so that the engine does not
            // still hold the file under its old path. The folder moves into `keep` because the
            // fresh home ends with this block.
            fresh.ctx.Data.detach();
            home = keep.path() + "/";
            QVERIFY(QDir().rename(fresh.home() + "Data", home + "Data"));
        }
        QVERIFY(QFile::rename(home + "Data/Base_" + thisYear() + ".FDB", home + "Data/BASE_" + thisYear() + ".FDB"));
        MessageSpy spy;
        auto ctx = startIn(home);
        QVERIFY(ctx->Data.isConnected());
        QVERIFY(ctx->rt.DbPath.endsWith("/BASE_" + thisYear() + ".FDB"));
        // On a file system that tells cases apart, a start that had missed the renamed file would
        // have made a new Base_ file next to it, and the list would hold two names.
        QCOMPARE(QDir(home + "Data").entryList(QDir::Files), QStringList{"BASE_" + thisYear() + ".FDB"});
        QVERIFY(spy.shown.empty());
    }

    void yearOfDbPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("year");
        // The rows hold other things that could pass for the year: the underscore and digit of the
        // folder Prog_1, backslashes, which Linux does not treat as separators, and the four
        // digits of port 3050. Only the number at the end of the file name counts, 2024 for
        // BASE_2024.FDB.
        QTest::newRow("folder with underscore") << "/srv/Prog_1/Data/BASE_2024.FDB"
                                                << "2024";
        QTest::newRow("windows path") << "C:\\Prog_1\\Data\\Base_2023.FDB"
                                      << "2023";
        QTest::newRow("distant") << "127.0.0.1/3050:/srv/Prog_1/BASE_2025.FDB"
                                 << "2025";
    }
    void yearOfDbPath()
    {
        QFETCH(QString, path);
        QFETCH(QString, year);
        // The leading :: is needed because this slot has the same name as the function under test.
        // Without it the compiler finds the slot, which takes no argument, and the call does not
        // compile.
        QCOMPARE(::yearOfDbPath(path), year);
    }

    void settingsWrittenUpperCaseAreRead()
    {
        QTemporaryDir dir;
        // Neither the folder nor the file exists yet, so the start has to make both. The year in
        // the name is a fixed one, so that CurrentYear is seen to come from the path and not from
        // today's date.
        const QString db = dir.path() + "/Prog_1/BASE_2024.FDB";
        writeSettings(dir.path(), "[PARAM]\r\nSERVER=0\r\nDBPATH=" + db.toUtf8() + "\r\nSAUVEGARDE=/sauve\r\n");
        MessageSpy spy;
        auto ctx = startIn(dir.path());
        QCOMPARE(ctx->rt.DbPath, db);
        QCOMPARE(ctx->rt.Sauvegarde, QStringLiteral("/sauve"));
        QCOMPARE(ctx->rt.CurrentYear, QStringLiteral("2024"));
        QVERIFY(QFile::exists(db));
        QVERIFY(ctx->Data.isConnected());
        QVERIFY(spy.shown.empty());
    }

    void distantUnreachableCreatesNothing()
    {
        QTemporaryDir dir;
        writeSettings(dir.path(),
                      "[Param]\r\nServer=1\r\nIP_Adr=127.0.0.1\r\nDbPath=127.0.0.1/1:/srv/BASE_2024.FDB\r\n");
        MessageSpy spy;
        FrmAccueil main(dir.path() + "/");
        QVERIFY(!main.startup().connected);
        // A distant database that does not answer must not be replaced by a new local one: the
        // clerk would work in an empty file without knowing it. The empty Data folder checked
        // below confirms it on the disk.
        QVERIFY(!main.startup().databaseCreated);
        // The program's own words and the cause in French; the database's text in the details.
        QCOMPARE(spy.shown.size(), size_t(1));
        QVERIFY2(spy.texts()[0].startsWith("Connexion Impossible à la base...\n----------------------------------\n"
                                           "Vérifier votre installation !\n\nLe serveur de la base de données ne "
                                           "répond pas.\n\nUnable to complete network request"),
                 qPrintable(spy.texts()[0]));
        QCOMPARE(main.LPoste->text(), QStringLiteral("Client "));
        // The year shown is taken from the configured path, so it is known even though no
        // connection was made.
        QCOMPARE(main.LAnnee->text(), QStringLiteral("2024"));
        QVERIFY(QDir(dir.path() + "/Data").entryList(QDir::Files).isEmpty());
        // Shown without a connection: the company profile query reports the failure, nothing crashes.
        spy.clear();
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QCOMPARE(spy.shown.size(), size_t(1));
        QCOMPARE(spy.shown[0].kind, messages::Kind::Error);
    }

    void temporaryFolderThatCannotBeMadeStops()
    {
        QTemporaryDir dir;
        QFile blocker(dir.path() + "/Temp");
        QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder should go
        blocker.close();
        MessageSpy spy;
        AppContext ctx;
        // Set by hand because StartUp is called here on a bare context, without the main window.
        // The slash at the end is part of the value, as in the folders resolveAppDir returns.
        ctx.rt.AppDir = dir.path() + "/";
        QVERIFY(StartUp(ctx).stop);
        QCOMPARE(spy.texts(), QStringList{"Impossible de créer le dossier temporaire !Roulix va s'arrêter ! \n"});
        // No Data folder means that the start gave up before it touched the database: the
        // temporary folder is dealt with first.
        QVERIFY(!QDir(dir.path() + "/Data").exists());
    }

    void installationSettingsOnlyFromAPrivateFile()
    {
        QTemporaryDir dir;
        RunTimeValues rt;
        // Set before the path is asked for, since installSettingsPath works from these same
        // runtime values.
        rt.AppDir = dir.path() + "/";
        QFile f(installSettingsPath(rt));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Base]\nDbUser=SYSDBA\nDbPassword=secret\n");
        f.close();

        // With the file readable by group and others, the answer must name the remedy without
        // quoting the password, and neither value may be taken from it. The same file, restricted
        // to its owner below, is then accepted with an empty answer.
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        QString problem = loadInstallSettings(rt);
        QVERIFY(problem.contains("chmod 600"));
        QVERIFY(!problem.contains("secret"));
        QVERIFY(rt.DbUser.isEmpty() && rt.DbPassword.isEmpty());

        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        QVERIFY(loadInstallSettings(rt).isEmpty());
        QCOMPARE(rt.DbUser, QStringLiteral("SYSDBA"));
        QCOMPARE(rt.DbPassword, QStringLiteral("secret"));

        qputenv("ROULIX_DB_PASSWORD", "from-env");
        loadInstallSettings(rt);
        // The variable is removed before the comparison, because a failed check would return and
        // leave it set for the tests that follow. The comparison itself shows that the environment
        // takes precedence over the value just read from the file.
        qunsetenv("ROULIX_DB_PASSWORD");
        QCOMPARE(rt.DbPassword, QStringLiteral("from-env"));
    }

    void commitFailureRollsBackEverything()
    {
        FreshHome home;
        fb::Database& db = home.ctx.Data;
        db.execute("INSERT INTO VEHICULE (ID_VEHICULE, MODEL) VALUES (1, 'Clio')");
        db.execute("INSERT INTO VEHICULE (ID_VEHICULE, MODEL) VALUES (2, 'Clio')");
        // The two equal models are committed first, so that they are settled data when the
        // constraint arrives. The next transaction then holds an innocent insert and the
        // constraint that cannot be met.
        QVERIFY(home.ctx.CommitChanges());
        db.execute("INSERT INTO WILAYA (ID_WILAYA, WILAYA) VALUES (1, 'ORAN')");
        // The unique index is built at commit time and refuses the two equal models.
        db.execute("ALTER TABLE VEHICULE ADD CONSTRAINT UQ_MODEL UNIQUE (MODEL)");
        MessageSpy spy;
        QVERIFY(!home.ctx.CommitChanges());
        QCOMPARE(spy.texts(), QStringList{"Les informations n'ont pas été enregistrées ! Elles ont été restaurées."});
        // The insert had nothing wrong with it, yet it is gone with the constraint that failed:
        // the refusal undoes the whole transaction and not just the statement at its origin.
        QCOMPARE(db.select("SELECT COUNT(*) FROM WILAYA").rows[0][0].toInt(), 0);
        db.execute("INSERT INTO WILAYA (ID_WILAYA, WILAYA) VALUES (1, 'ORAN')"); // a new transaction works
        QVERIFY(home.ctx.CommitChanges());
    }

    void databaseRefusalsReadInFrench()
    {
        FreshHome home;
        fb::Database& db = home.ctx.Data;
        // Runs an action and returns the French message for the database error it raises. An
        // action that raises none gives an empty text, so the startsWith checks below also fail
        // when the database accepted what it should refuse. Errors of another type are not caught
        // here.
        auto messageOf = [&](auto&& action) {
            try {
                action();
            } catch (const fb::FbError& e) {
                return databaseErrorMessage(e);
            }
            return QString();
        };
        const QString conversion = messageOf([&] { db.select("SELECT CAST('douze' AS INTEGER) FROM RDB$DATABASE"); });
        QVERIFY2(conversion.startsWith("Une valeur ne correspond pas au type de sa zone.\n\n"), qPrintable(conversion));
        QVERIFY(conversion.contains("conversion error")); // the database's own text below
        // In the box itself the French sentence stands alone; the database's text is in its details.
        QString boxText, boxDetails;
        // Registered before the error is shown, because a modal box holds up the call until it is
        // closed, and this handler is what closes it. The two texts are copied out since the box
        // is no longer there to be read afterwards.
        onNextModal<QMessageBox>([&](QMessageBox* box) {
            boxText = box->text();
            boxDetails = box->detailedText();
            box->accept();
        });
        showDatabaseError(nullptr, fb::FbError("conversion error from string \"douze\"", 335544334));
        QCOMPARE(boxText, QStringLiteral("Une valeur ne correspond pas au type de sa zone."));
        QCOMPARE(boxDetails, QStringLiteral("conversion error from string \"douze\""));

        // Another workstation (or the administrator) ends this connection.
        fb::Database other;
        other.attach(home.ctx.connectParams(home.dbPath()));
        // Deleting rows from MON$ATTACHMENTS is Firebird's way of ending connections. The
        // condition spares the one that gives the order, and the next query on `db` is then the
        // one that meets the loss.
        other.execute("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION");
        other.commit();
        const QString lost = messageOf([&] { db.select("SELECT COUNT(*) FROM WILAYA"); });
        QVERIFY2(lost.startsWith("La connexion à la base de données est perdue.\n\n"), qPrintable(lost));

        // The year's file held by another program's embedded engine on this workstation.
        db.detach();
        // Both connections of this process must be closed, or its own engine would keep the file
        // and isql-fb could not open it.
        other.detach();
        QProcess holder;
        holder.start("isql-fb", {"-q", home.dbPath()});
        QVERIFY(holder.waitForStarted());
        holder.write("SELECT 1 FROM RDB$DATABASE;\n");
        // An answer to the query proves that isql-fb has the database open; waitForStarted proves
        // only that the process exists. Attaching earlier could succeed and leave nothing to
        // check.
        QVERIFY(holder.waitForReadyRead(20000));
        fb::Database second;
        const QString held = messageOf([&] { second.attach(home.ctx.embeddedParams(home.dbPath())); });
        // The holder is told to quit and waited for before the message is checked, so that a
        // failed check does not leave another process on the file.
        holder.write("QUIT;\n");
        holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished(20000));
        QVERIFY2(held.startsWith("ROULIX est déjà ouvert sur ce poste"), qPrintable(held));
    }

    void nextNumberAndServerDate()
    {
        FreshHome home;
        AppContext& ctx = home.ctx;
        // An empty table gives 1, the number of the year's first contract.
        QCOMPARE(ctx.NextNumber("LOCATION", "NO_LOCATION"), 1);
        auto contract = [&](int id, const QString& no) {
            ctx.Data.execute("INSERT INTO LOCATION (ID_LOCATION, NO_LOCATION, ID_CLIENT, ID_VEHICULE, ID_USER) "
                             "VALUES (:ID, :NO, 1, 1, 1)",
                             {{"ID", id}, {"NO", no}});
        };
        // The leading zeros are dropped when the number is read: "0007" counts as 7 and the next
        // is 8, returned as a plain number without padding.
        contract(1, "0007");
        QCOMPARE(ctx.NextNumber("LOCATION", "NO_LOCATION"), 8);
        contract(2, "9999");
        QCOMPARE(ctx.NextNumber("LOCATION", "NO_LOCATION"), 10000);
        // As text, "9999" sorts after "10000", so a maximum taken on text would stay at 9999 and
        // give 10000 a second time. Compared as numbers, the highest is 10000 and the next 10001.
        contract(3, "10000");
        QCOMPARE(ctx.NextNumber("LOCATION", "NO_LOCATION"), 10001); // numeric order, not text order
        // Three numbers that are not made of digits alone: letters, digits followed by a letter,
        // and a sign. They must be passed over and not stop the query with a conversion error, so
        // the result stays at 10001.
        contract(4, "ABC");
        contract(5, "12A");
        contract(6, "-5");
        QCOMPARE(ctx.NextNumber("LOCATION", "NO_LOCATION"), 10001); // only numbers made of digits count
        QCOMPARE(ctx.ServerDate(), QDate::currentDate().toString("dd/MM/yyyy"));
    }
};

// Supplies the main function, with a QApplication since the widgets module is in use, and runs the
// private slots in the order of their declaration. The .moc file comes after it because the class
// with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TstStartup)
#include "tst_startup.moc"
