/*
 * Records what a customer signed and later tells whether it has changed since. A document's
 * current database rows are rendered as plain text by content, and sign stores that text, its
 * SHA-256 hash and the drawing. Checking renders the rows again and compares hashes, which is what
 * contractChanged, marksOf and verify rely on. The exact text is therefore a stored format:
 * altering a label, a column order or a number's form would make existing signatures look
 * modified. Nothing here commits; sign and contractChanged leave that to their caller.
 */
#include "Signatures.h"

#include "Condition.h"

#include "platform/fb/Database.h"
#include "platform/qr/QrCode.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QStringList>

namespace signatures {

namespace {

// One value as the content holds it: the same text whenever the same value is read.
QString valueText(const fb::Value& v)
{
    // Null gives the same text as an empty or blank string, so a column that passes from one to
    // the other does not change the hash.
    if (v.isNull()) return {};
    if (const fb::Decimal* d = v.decimalPtr()) {
        // Every decimal the column holds, whatever a display would round.
        QString digits = QString::number(qAbs(d->mantissa)).rightJustified(1 - d->scale, QLatin1Char('0'));
        // The padding guarantees at least one digit before the point. Mantissa 5 with scale -2 is
        // padded to width 3, "005", and the point goes in at 3 - 2 = 1, giving "0.05"; 12345 gives
        // "123.45". With scale 0 no point is added.
        if (d->scale < 0) digits.insert(digits.size() + d->scale, QLatin1Char('.'));
        // The sign is added last, after padding the absolute value, so -5 at scale -2 becomes
        // "-0.05" and no zeros land in front of the minus.
        return (d->mantissa < 0 ? QStringLiteral("-") : QString()) + digits;
    }
    // ISO forms do not depend on the workstation's regional settings, so two machines produce the
    // same text and hash. For a timestamp this form stops at whole seconds. Other values are
    // trimmed, so trailing padding does not count.
    switch (v.kind()) {
    case fb::Value::Kind::Date:
        return v.toDate().toString(Qt::ISODate);
    case fb::Value::Kind::Timestamp:
        return v.toVariant().toDateTime().toString(Qt::ISODate);
    default:
        return v.toString().trimmed();
    }
}

void addRow(QStringList& lines, const fb::ResultSet& rs, int row = 0)
{
    // Lines follow the order of the SELECT list and carry the column names, so both are part of
    // the hashed text. The row must exist: callers test for an empty result first.
    for (size_t c = 0; c < rs.columns.size(); ++c)
        lines << QStringLiteral("%1 = %2").arg(rs.columns[c].name, valueText(rs.rows[size_t(row)][c]));
}

// The car's condition at one moment: fuel, remark, each mark, each photo by its SHA-256.
void addCondition(fb::Database& db, QStringList& lines, qint64 contract, const QString& moment)
{
    const fb::Params key{{QStringLiteral("ID"), contract}, {QStringLiteral("M"), moment}};
    const fb::ResultSet state = db.select(
        QStringLiteral("SELECT CARBURANT, OBSERVATION FROM ETAT_VEHICULE WHERE ID_LOCATION = :ID AND MOMENT = :M"),
        key);
    // A missing condition row adds no line, while marks and photos are still looked up. Entering
    // the condition after signing therefore changes the text.
    if (!state.isEmpty()) addRow(lines, state);
    // The explicit order matters: without it the database could return the same marks in another
    // sequence, and the hash would differ with no real change.
    for (const auto& r : db.select(QStringLiteral("SELECT NUMERO, GENRE, X, Y, NOTE FROM ETAT_MARQUE WHERE "
                                                  "ID_LOCATION = :ID AND MOMENT = :M ORDER BY NUMERO"),
                                   key)
                             .rows)
        lines << QStringLiteral("MARQUE %1 = %2 (%3, %4) %5")
                     .arg(valueText(r[0]), valueText(r[1]), valueText(r[2]), valueText(r[3]), valueText(r[4]));
    // Each photo contributes 64 hexadecimal characters instead of its bytes, which keeps the
    // content readable as text while a replaced photo still alters it.
    for (const auto& r : db.select(QStringLiteral("SELECT NUMERO, PHOTO FROM ETAT_PHOTO WHERE ID_LOCATION = :ID AND "
                                                  "MOMENT = :M ORDER BY NUMERO"),
                                   key)
                             .rows)
        lines << QStringLiteral("PHOTO %1 = %2")
                     .arg(valueText(r[0]),
                          QString::fromLatin1(
                              QCryptographicHash::hash(r[1].toBytes(), QCryptographicHash::Sha256).toHex()));
}

// Shared by the queries whose rows go to fromRow, which reads by column name; a field added there
// must be added here too. The strokes column TRAITS is written by sign but not listed, so it is
// not loaded back.
const QString Columns = QStringLiteral("ID_SIGNATURE, DOCUMENT, ID_LOCATION, NUMERO, ANNEE, EMPREINTE, CONTENU, "
                                       "IMAGE, SIGNE_LE, UTILISATEUR, POSTE, ETAT, ANNULEE_LE, ANNULEE_PAR, MOTIF");

Signature fromRow(const fb::ResultSet& rs, int r)
{
    auto text = [&](const char* c) { return valueText(rs.value(r, QLatin1String(c))); };
    Signature s;
    s.id = rs.value(r, QStringLiteral("ID_SIGNATURE")).toInt();
    s.kind = kindOf(text("DOCUMENT")).value_or(Kind::Contract);
    s.contract = rs.value(r, QStringLiteral("ID_LOCATION")).toInt();
    s.number = text("NUMERO");
    s.year = text("ANNEE");
    s.hash = text("EMPREINTE");
    // Taken without trimming, unlike the short text fields: the content ends with a newline that
    // was part of what was hashed.
    s.content = rs.value(r, QStringLiteral("CONTENU")).toString();
    s.picture = rs.value(r, QStringLiteral("IMAGE")).toBytes();
    s.at = rs.value(r, QStringLiteral("SIGNE_LE")).toVariant().toDateTime();
    s.user = text("UTILISATEUR");
    s.workstation = text("POSTE");
    // "V" marks the signature in force; voidValid changes it to "A" and the row stays as a record.
    s.valid = text("ETAT") == QLatin1String("V");
    s.voidedAt = rs.value(r, QStringLiteral("ANNULEE_LE")).toVariant().toDateTime();
    s.voidedBy = text("ANNULEE_PAR");
    s.reason = text("MOTIF");
    return s;
}

void voidValid(fb::Database& db, Kind kind, qint64 contract, const QString& user, const QString& reason)
{
    // The filter on ETAT = 'V' leaves signatures that were already voided with their own date,
    // user and reason. Matching no row is normal, as on a first signing. User and reason are cut
    // to 40 and 200 characters before being stored.
    db.execute(QStringLiteral("UPDATE SIGNATURE SET ETAT = 'A', ANNULEE_LE = CURRENT_TIMESTAMP, ANNULEE_PAR = :U, "
                              "MOTIF = :M WHERE ID_LOCATION = :ID AND DOCUMENT = :D AND ETAT = 'V'"),
               {{QStringLiteral("U"), user.left(40)},
                {QStringLiteral("M"), reason.left(200)},
                {QStringLiteral("ID"), contract},
                {QStringLiteral("D"), code(kind)}});
}

QString when(const QDateTime& t)
{
    return t.toString(QStringLiteral("dd/MM/yyyy à HH:mm"));
}

} // namespace

// These words are stored in the DOCUMENT column, written in the hashed content and carried by the
// QR text, so changing one would break lookups, hashes and printed codes together.
QString code(Kind kind)
{
    switch (kind) {
    case Kind::Contract:
        return QStringLiteral("CONTRAT");
    case Kind::Departure:
        return QStringLiteral("DEPART");
    case Kind::Return:
        return QStringLiteral("RETOUR");
    }
    return {};
}

// For display only: these captions enter neither the hash nor the QR text, so unlike the words
// from code they can be reworded without affecting stored signatures.
QString title(Kind kind)
{
    switch (kind) {
    case Kind::Contract:
        return QStringLiteral("Contrat");
    case Kind::Departure:
        return QStringLiteral("Fiche de départ");
    case Kind::Return:
        return QStringLiteral("Fiche de retour");
    }
    return {};
}

std::optional<Kind> kindOf(const QString& text)
{
    // Compares against code() for each kind, so the two directions cannot drift apart. Surrounding
    // spaces are ignored but case is not: "depart" gives no kind.
    for (Kind k : {Kind::Contract, Kind::Departure, Kind::Return})
        if (text.trimmed() == code(k)) return k;
    return std::nullopt;
}

QString content(fb::Database& db, Kind kind, qint64 contract)
{
    // What the customer agrees to: the contract's customer, vehicle, dates, tariff and amounts;
    // on a sheet, the car's condition with the mileage (and at return the deposit kept).
    static const QString contractColumns = QStringLiteral(
        "NO_LOCATION, DATE_LOCATION, ID_CLIENT, ID_VEHICULE, DATE_DEPART, HEURE_DEPART, DATE_RETOUR, HEURE_RETOUR, "
        "NBRE_JOUR, TARIF, SUPPLIMENT, TVA, MODE, MONTANT_HT, MONTANT_TVA, TIMBRE, MONTANT_TTC, CAUTION");
    // Sheets carry their own short column lists. A changed tariff therefore does not affect a
    // signed departure sheet, whereas a changed departure mileage does.
    static const QString departureColumns = QStringLiteral("NO_LOCATION, ID_VEHICULE, KM_DEPART");
    static const QString returnColumns =
        QStringLiteral("NO_LOCATION, ID_VEHICULE, KM_ARRIVEE, CAUTION, CAUTION_RETENUE, CAUTION_MOTIF");
    const QString& columns = kind == Kind::Contract    ? contractColumns
                             : kind == Kind::Departure ? departureColumns
                                                       : returnColumns;
    const fb::ResultSet row = db.select(QStringLiteral("SELECT %1 FROM LOCATION WHERE ID_LOCATION = :ID").arg(columns),
                                        {{QStringLiteral("ID"), contract}});
    // Empty text means that the contract row is gone, since a found row yields at least the
    // DOCUMENT line. sign refuses on it, and for the comparisons the hash of empty text does not
    // match a stored one, so a deleted contract counts as modified.
    if (row.isEmpty()) return {};
    // The kind comes first, so two documents of the same contract cannot produce the same text
    // even if their values coincide.
    QStringList lines{QStringLiteral("DOCUMENT = ") + code(kind)};
    addRow(lines, row);
    // "D" and "R" select the departure or return condition in the ETAT_ tables; a contract has no
    // condition part.
    if (kind != Kind::Contract)
        addCondition(db, lines, contract, kind == Kind::Departure ? QStringLiteral("D") : QStringLiteral("R"));
    // The separator and the final newline are hashed as well, so they have to stay exactly as they
    // are.
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// Text for the person signing, built separately from content and never hashed, so its wording and
// layout are free to change. The left joins keep the contract's own data visible when the customer
// or vehicle row is missing.
QString summary(fb::Database& db, Kind kind, qint64 contract)
{
    const fb::ResultSet rs = db.select(
        QStringLiteral("SELECT L.NO_LOCATION, C.NOM_CLIENT, TRIM(V.MARQUE) || ' ' || TRIM(V.MODEL) AS VEHICULE, "
                       "V.MATRICULE, L.DATE_DEPART, L.HEURE_DEPART, L.DATE_RETOUR, L.HEURE_RETOUR, L.NBRE_JOUR, "
                       "L.TARIF, L.SUPPLIMENT, L.MONTANT_TTC, L.MONTANT_HT, L.CAUTION, L.KM_DEPART, L.KM_ARRIVEE, "
                       "L.CAUTION_RETENUE, L.CAUTION_MOTIF FROM LOCATION L LEFT JOIN CLIENT C ON C.ID_CLIENT = "
                       "L.ID_CLIENT LEFT JOIN VEHICULE V ON V.ID_VEHICULE = L.ID_VEHICULE WHERE L.ID_LOCATION = :ID"),
        {{QStringLiteral("ID"), contract}});
    if (rs.isEmpty()) return {};
    auto text = [&](const char* c) { return rs.value(0, QLatin1String(c)).toString().trimmed(); };
    auto amount = [&](const char* c) { return rs.value(0, QLatin1String(c)).toMoney().toDisplayString() + " DA"; };
    auto day = [&](const char* d, const char* t) {
        return rs.value(0, QLatin1String(d)).toDate().toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" à ") +
               rs.value(0, QLatin1String(t)).toTime().toString(QStringLiteral("HH:mm"));
    };
    QStringList lines{QStringLiteral("Client : ") + text("NOM_CLIENT"),
                      QStringLiteral("Véhicule : %1 — %2").arg(text("VEHICULE"), text("MATRICULE"))};
    // The contract's summary ends inside this branch, with no condition query. Its amount is
    // MONTANT_TTC, or MONTANT_HT when the first is null.
    if (kind == Kind::Contract) {
        lines << QStringLiteral("Du %1 au %2 (%3 jour(s))")
                     .arg(day("DATE_DEPART", "HEURE_DEPART"), day("DATE_RETOUR", "HEURE_RETOUR"),
                          rs.value(0, QStringLiteral("NBRE_JOUR")).toMoney().toDisplayString(0))
              << QStringLiteral("Tarif : %1 par jour ; supplément : %2").arg(amount("TARIF"), amount("SUPPLIMENT"))
              << QStringLiteral("Montant : %1 ; caution : %2")
                     .arg(rs.value(0, QStringLiteral("MONTANT_TTC")).isNull() ? amount("MONTANT_HT")
                                                                              : amount("MONTANT_TTC"),
                          amount("CAUTION"));
        return lines.join(QLatin1Char('\n'));
    }
    const QString moment = kind == Kind::Departure ? QStringLiteral("D") : QStringLiteral("R");
    const fb::Params key{{QStringLiteral("ID"), contract}, {QStringLiteral("M"), moment}};
    // One query returns the condition and two counts: columns 2 and 3 are the number of marks and
    // of photos. The counts hang on the condition row, so without that row they are not shown
    // either.
    const fb::ResultSet state = db.select(
        QStringLiteral("SELECT CARBURANT, OBSERVATION, (SELECT COUNT(*) FROM ETAT_MARQUE M WHERE M.ID_LOCATION = "
                       "E.ID_LOCATION AND M.MOMENT = E.MOMENT), (SELECT COUNT(*) FROM ETAT_PHOTO P WHERE "
                       "P.ID_LOCATION = E.ID_LOCATION AND P.MOMENT = E.MOMENT) FROM ETAT_VEHICULE E WHERE "
                       "E.ID_LOCATION = :ID AND E.MOMENT = :M"),
        key);
    lines << QStringLiteral("Kilométrage : %1 km")
                 .arg(rs.value(0, kind == Kind::Departure ? QStringLiteral("KM_DEPART") : QStringLiteral("KM_ARRIVEE"))
                          .toMoney()
                          .toDisplayString(0));
    if (state.isEmpty()) {
        lines << QStringLiteral("État du véhicule : non saisi");
    } else {
        // A null fuel level is passed on as -1, which keeps it distinct from a recorded level of
        // 0.
        lines << QStringLiteral("Carburant : %1 ; marques : %2 ; photos : %3")
                     .arg(condition::fuelText(state.rows[0][0].isNull() ? -1 : int(state.rows[0][0].toInt())),
                          state.rows[0][2].toString(), state.rows[0][3].toString());
        if (!state.rows[0][1].toString().trimmed().isEmpty())
            lines << QStringLiteral("Observation : ") + state.rows[0][1].toString().trimmed();
    }
    // The deposit kept concerns only the return sheet; its reason appears in parentheses when
    // there is one, and otherwise nothing follows the amount.
    if (kind == Kind::Return)
        lines << QStringLiteral("Caution : %1 ; retenue : %2 %3")
                     .arg(amount("CAUTION"), amount("CAUTION_RETENUE"),
                          text("CAUTION_MOTIF").isEmpty() ? QString()
                                                          : QStringLiteral("(%1)").arg(text("CAUTION_MOTIF")));
    return lines.join(QLatin1Char('\n'));
}

// Hashes the UTF-8 bytes, so accented text gives the same result on each machine. The output is 64
// lower-case hexadecimal characters, the form verify's pattern demands.
QString hashOf(const QString& content)
{
    return QString::fromLatin1(QCryptographicHash::hash(content.toUtf8(), QCryptographicHash::Sha256).toHex());
}

std::optional<Signature> latest(fb::Database& db, Kind kind, qint64 contract)
{
    // The highest id is the most recent signature, voided or not, so the caller has to look at
    // valid before relying on it.
    const fb::ResultSet rs = db.select(QStringLiteral("SELECT FIRST 1 %1 FROM SIGNATURE WHERE ID_LOCATION = :ID AND "
                                                      "DOCUMENT = :D ORDER BY ID_SIGNATURE DESC")
                                           .arg(Columns),
                                       {{QStringLiteral("ID"), contract}, {QStringLiteral("D"), code(kind)}});
    if (rs.isEmpty()) return std::nullopt;
    return fromRow(rs, 0);
}

Signature sign(fb::Database& db, Kind kind, qint64 contract, const QString& year, const QByteArray& strokes,
               const QByteArray& picture, const Signer& by)
{
    // The content is read once and that same string is both hashed and stored, so CONTENU and
    // EMPREINTE of a row agree.
    const QString now = content(db, kind, contract);
    if (now.isEmpty())
        throw fb::FbError(
            QStringLiteral("Ce contrat n'existe plus : il a été supprimé sur un autre poste. Rien n'a été "
                           "enregistré."));
    // Voiding comes after the existence check, so a refused signing touches no earlier signature,
    // and before the insert, because the UPDATE would otherwise also void the new row.
    voidValid(db, kind, contract, by.user, QStringLiteral("signé à nouveau"));
    // The id is drawn before the insert so that the new row can be read back by it below.
    const qint64 id = db.nextValue(QStringLiteral("GENERATOR_ID_SIGNATURE"));
    // Indexing rows[0] relies on content having just found this contract's row.
    const QString number = db.select(QStringLiteral("SELECT NO_LOCATION FROM LOCATION WHERE ID_LOCATION = :ID"),
                                     {{QStringLiteral("ID"), contract}})
                               .rows[0][0]
                               .toString()
                               .trimmed();
    db.execute(QStringLiteral("INSERT INTO SIGNATURE (ID_SIGNATURE, DOCUMENT, ID_LOCATION, NUMERO, ANNEE, EMPREINTE, "
                              "CONTENU, TRAITS, IMAGE, SIGNE_LE, ID_USER, UTILISATEUR, POSTE, ETAT) VALUES (:ID, :D, "
                              ":L, :N, :A, :E, :C, :T, :I, CURRENT_TIMESTAMP, :IDU, :U, :P, 'V')"),
               {{QStringLiteral("ID"), id},
                {QStringLiteral("D"), code(kind)},
                {QStringLiteral("L"), contract},
                {QStringLiteral("N"), number},
                {QStringLiteral("A"), year},
                {QStringLiteral("E"), hashOf(now)},
                {QStringLiteral("C"), now},
                {QStringLiteral("T"), fb::Value::blob(strokes)},
                {QStringLiteral("I"), fb::Value::blob(picture)},
                {QStringLiteral("IDU"), by.userId},
                {QStringLiteral("U"), by.user.left(40)},
                {QStringLiteral("P"), by.workstation.left(60)}});
    // Reading the row back gives the caller the time set by the database and the names as cut for
    // storage, instead of values assembled here.
    const fb::ResultSet rs = db.select(QStringLiteral("SELECT %1 FROM SIGNATURE WHERE ID_SIGNATURE = :ID").arg(Columns),
                                       {{QStringLiteral("ID"), id}});
    return fromRow(rs, 0);
}

bool contractChanged(fb::Database& db, qint64 contract, bool manager, const QString& user)
{
    // The comparison uses what the database returns now, so the caller's changes must already be
    // written on this connection. Only the contract document is concerned, not the two sheets.
    const std::optional<Signature> s = latest(db, Kind::Contract, contract);
    // False covers three cases: never signed, latest signature already voided, or signed values
    // unchanged. An edit to a column outside the contract's content falls in the last one and is
    // open to everyone.
    if (!s || !s->valid || hashOf(content(db, Kind::Contract, contract)) == s->hash) return false;
    // The refusal comes before the void, so the signature stays valid. The exception undoes
    // nothing by itself: the caller has to roll back the changes it wrote.
    if (!manager)
        throw fb::FbError(QStringLiteral("Ce contrat est signé par le client : seul MANAGER peut modifier son client, "
                                         "son véhicule, ses dates, son tarif ou ses montants. Rien n'a été "
                                         "enregistré."));
    // True tells the caller that the signature was voided; like the change itself, this is pending
    // until the commit.
    voidValid(db, Kind::Contract, contract, user, QStringLiteral("contrat modifié après signature"));
    return true;
}

QString qrText(const Signature& s)
{
    // Five fields joined by bars: prefix, document word, year, number and hash. verify splits on
    // the same bar and expects exactly five parts, so both must change together.
    return QStringLiteral("ROULIX|%1|%2|%3|%4").arg(code(s.kind), s.year, s.number, s.hash);
}

Marks marksOf(fb::Database& db, qint64 contract)
{
    // Most contracts were never signed: one read says so.
    const fb::ResultSet rs = db.select(
        QStringLiteral("SELECT %1 FROM SIGNATURE WHERE ID_LOCATION = :ID ORDER BY ID_SIGNATURE DESC").arg(Columns),
        {{QStringLiteral("ID"), contract}});
    Marks marks;
    // Rows arrive newest first, so the first one met for a kind decides its mark. With ids 9
    // (contract), 8 (departure) and 5 (contract), 9 and 8 fill their slots and 5 is skipped.
    for (int r = 0; r < rs.rowCount(); ++r) {
        const Signature s = fromRow(rs, r);
        std::optional<Mark>& slot = s.kind == Kind::Contract    ? marks.contract
                                    : s.kind == Kind::Departure ? marks.departure
                                                                : marks.back;
        if (slot) continue; // an earlier signature of the same document
        Mark m;
        // The hash is recomputed even for a signature still marked valid. This catches changes
        // that did not go through contractChanged, including those to a sheet's mileage, marks or
        // photos.
        if (!s.valid || hashOf(content(db, s.kind, contract)) != s.hash) {
            m.modified = true;
            m.line = QStringLiteral("Document modifié après signature");
        } else {
            // Picture and QR code are set only in this branch, so a modified document carries the
            // warning line without them. The line shows the first 16 of the hash's 64 characters.
            m.picture = s.picture;
            m.qr = qr::png(qrText(s), 6);
            m.line = QStringLiteral("Signé le %1 — %2").arg(when(s.at), s.hash.left(16));
        }
        slot = m;
    }
    return marks;
}

Verdict verify(fb::Database& db, const QString& openYear, const QString& typed)
{
    const QStringList parts = typed.trimmed().split(QLatin1Char('|'));
    // The part count is tested before parts[1] is read, and the condition below tests it first
    // again, so a short text is rejected without indexing past the end.
    const std::optional<Kind> kind = parts.size() == 5 ? kindOf(parts[1]) : std::nullopt;
    static const QRegularExpression sha(QStringLiteral("^[0-9a-f]{64}$"));
    if (parts.size() != 5 || parts[0] != QLatin1String("ROULIX") || !kind || !sha.match(parts[4]).hasMatch())
        return {false, QStringLiteral("Ce code n'est pas celui d'un document signé dans ROULIX.")};
    const QString year = parts[2], number = parts[3], hash = parts[4];
    // Checked before the query: a code from another year gets a message naming the year to open,
    // instead of being reported as never signed.
    if (year != openYear)
        return {false,
                QStringLiteral("Ce document est de l'exercice %1 : ouvrez cet exercice pour le vérifier.").arg(year)};
    // Signing an unchanged document again voids the old row and inserts one with the same hash, so
    // several rows can match. Taking the highest id finds the newest; the oldest would wrongly
    // report a voided signature.
    const fb::ResultSet rs =
        db.select(QStringLiteral("SELECT FIRST 1 %1 FROM SIGNATURE WHERE DOCUMENT = :D AND "
                                 "NUMERO = :N AND EMPREINTE = :E ORDER BY ID_SIGNATURE DESC")
                      .arg(Columns),
                  {{QStringLiteral("D"), code(*kind)}, {QStringLiteral("N"), number}, {QStringLiteral("E"), hash}});
    const QString what = QStringLiteral("%1 n° %2").arg(title(*kind), number);
    if (rs.isEmpty())
        return {false, QStringLiteral("Aucune signature de ce document ne porte cette empreinte : %1 n'a pas été "
                                      "signé ainsi.")
                           .arg(what)};
    const Signature s = fromRow(rs, 0);
    // A voided signature is reported as such even if the contract has since returned to the signed
    // values, because this test precedes the comparison.
    if (!s.valid)
        return {false, QStringLiteral("Document modifié après signature : la signature de %1 du %2 a été annulée le "
                                      "%3 par %4 (%5).")
                           .arg(what, when(s.at), when(s.voidedAt), s.voidedBy, s.reason)};
    // The row is still marked valid, but the data may have changed without voiding it, so the
    // content is rendered again. It uses the contract id stored with the signature, not the typed
    // number.
    if (hashOf(content(db, *kind, s.contract)) != s.hash)
        return {false, QStringLiteral("Document modifié après signature : %1 ne correspond plus à ce qui a été signé "
                                      "le %2.")
                           .arg(what, when(s.at))};
    return {true, QStringLiteral("Document conforme : %1, signé le %2 (poste %3, saisi par %4), n'a pas été modifié "
                                 "depuis sa signature.")
                      .arg(what, when(s.at), s.workstation, s.user)};
}

} // namespace signatures
