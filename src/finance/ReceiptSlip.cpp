/*
 * Turns one stored receipt into a printable slip in two steps. readPrint gathers from the database
 * the receipt and the contract, customer and vehicle it concerns; FrmRptRecu then lays these out
 * on a single title band without touching the database. The layout goes down the page through a
 * running vertical position, so the height of one block decides where the following ones start.
 */
#include "ReceiptSlip.h"

#include "core/Helpers.h"
#include "platform/Formats.h"
#include "platform/fb/Database.h"
#include "reference/DocumentParts.h"

namespace receipts {

using report::Band;
using namespace documents;

// The receipt's row gives only its contract or its carried balance; the receipt itself is then
// picked from all the receipts of that subject. An unknown id throws fb::FbError.
ReceiptPrint readPrint(AppContext& ctx, qint64 receipt)
{
    ReceiptPrint p;
    for (const Receipt& r : [&] {
             const fb::ResultSet rs =
                 ctx.Data.select(QStringLiteral("SELECT ID_LOCATION, ID_REPORT FROM RECU WHERE ID_RECU = :ID_RECU"),
                                 {{QStringLiteral("ID_RECU"), receipt}});
             if (rs.isEmpty()) throw fb::FbError(QStringLiteral("Ce reçu n'existe pas."));
             return of(ctx.Data, Subject{rs.rows[0][0].toInt(), rs.rows[0][1].toInt()});
         }()) {
        if (r.id == receipt) p.receipt = r;
        if (p.receipt.reverses && r.id == p.receipt.reverses) p.reversedNumber = r.number;
    }
    // A balance carried from the previous year names its contract of that year.
    const bool carried = !p.receipt.contract && p.receipt.carried;
    // One query serves both cases: LOCATION and SOLDE_REPORTE are read under the same alias with
    // the same customer and vehicle columns. A carried contract 000123 with ANNEE 2023 reads
    // "000123 (exercice 2023)". The LEFT JOINs keep the row when the customer or the vehicle is
    // missing.
    const fb::ResultSet c = ctx.Data.select(
        QStringLiteral("SELECT %1, B.NOM_CLIENT, TRIM(COALESCE(V.MARQUE, '') || ' ' || COALESCE(V.MODEL, '') "
                       "|| ' ' || COALESCE(V.MATRICULE, '')) AS VEHICULE FROM %2 A LEFT JOIN CLIENT B ON "
                       "A.ID_CLIENT = B.ID_CLIENT LEFT JOIN VEHICULE V ON V.ID_VEHICULE = A.ID_VEHICULE WHERE "
                       "%3 = :ID")
            .arg(carried ? QStringLiteral("TRIM(A.NO_LOCATION) || ' (exercice ' || COALESCE(A.ANNEE, '') || ')'")
                         : QStringLiteral("A.NO_LOCATION"),
                 carried ? QStringLiteral("SOLDE_REPORTE") : QStringLiteral("LOCATION"),
                 carried ? QStringLiteral("A.ID_REPORT") : QStringLiteral("A.ID_LOCATION")),
        {{QStringLiteral("ID"), carried ? p.receipt.carried : p.receipt.contract}});
    // Without a row the three texts stay empty, and the slip can still be drawn with its captions
    // alone.
    if (!c.isEmpty()) {
        p.contractNumber = c.rows[0][0].toString().trimmed();
        p.customer = c.rows[0][1].toString().trimmed();
        p.vehicle = c.rows[0][2].toString().trimmed();
    }
    return p;
}

std::unique_ptr<report::Report> FrmRptRecu(const ReceiptPrint& p, const documents::Company& company)
{
    const Receipt& r = p.receipt;
    auto report = std::make_unique<report::Report>();
    // Indexed by RECU.GENRE, so the order must follow the Kind enum; a number outside 0 to 3 takes
    // the plain "REÇU".
    static const char* const titles[] = {"REÇU", "REÇU DE CAUTION", "RESTITUTION DE CAUTION", "CAUTION RETENUE"};
    QString title = QString::fromUtf8(titles[r.kind >= 0 && r.kind <= 3 ? r.kind : 0]);
    if (r.reverses) title = QStringLiteral("ANNULATION DU REÇU N° ") + p.reversedNumber;
    report->title = title;
    report->font = arial(10);
    Band& t = report->addBand(Band::Type::Title, 140.0);
    Letterhead head;
    head.logo = QRectF(1.6, 1.1, 28.6, 22.8);
    addLetterhead(t, company, head);
    hline(t, 0.8, 25.0, 189.2, Qt::gray, 0.6);
    text(t, 100.0, 27.5, company.town + QStringLiteral(", le ") + r.at.toString(QStringLiteral("dd/MM/yyyy à HH:mm")),
         tahoma(10), 89.0, Qt::AlignRight)
        .name = QStringLiteral("QrlDate");
    box(t, QRectF(40.0, 34.0, 110.0, 9.0));
    text(t, 40.0, 35.2, title, tahoma(13, true), 110.0, Qt::AlignHCenter).name = QStringLiteral("QrlTitre");
    text(t, 1.3, 46.0, QStringLiteral("N° %1").arg(r.number), tahoma(11, true), 60).name = QStringLiteral("QrlNumero");
    // simplified() closes the gaps left by an empty bank or document: a cash receipt reads
    // "Espèces" without trailing spaces.
    const std::pair<QString, QString> lines[] = {
        {QStringLiteral("Contrat :"), p.contractNumber},
        {QStringLiteral("Client :"), p.customer},
        {QStringLiteral("Véhicule :"), p.vehicle},
        {QStringLiteral("Mode :"), (modeText(r.mode) + QLatin1Char(' ') + r.bank + QLatin1Char(' ') + r.document).simplified()}};
    double y = 54.0;
    for (const auto& [caption, value] : lines) {
        text(t, 1.3, y, caption, tahoma(11));
        text(t, 30.0, y, value, tahoma(11, true), 158);
        y += 7.0;
    }
    const Money total = r.amount + r.stamp;
    // The four lines above bring y to 82, so the box starts at 83. It is 8 high for the amount
    // alone and 24 for the three rows of 8 needed with a stamp duty.
    box(t, QRectF(100.0, y + 1.0, 89.9, r.stamp.isZero() ? 8.0 : 24.0));
    const std::tuple<QString, Money, const char*> sums[] = {{QStringLiteral("Montant"), r.amount, "QrlMontant"},
                                                             {QStringLiteral("Timbre"), r.stamp, "QrlTimbre"},
                                                             {QStringLiteral("Total"), total, "QrlTotal"}};
    double sy = y + 2.5;
    for (const auto& [caption, value, name] : sums) {
        // Without duty the total equals the amount, so only that row is printed. The name is
        // compared as a std::string because comparing two char pointers would compare addresses,
        // not text.
        if (r.stamp.isZero() && name != std::string("QrlMontant")) continue;
        text(t, 102.0, sy, caption, tahoma(11, caption == QStringLiteral("Total")));
        text(t, 130.0, sy, formats::dinars(value), tahoma(11, true), 57.5, Qt::AlignRight).name =
            QString::fromLatin1(name);
        sy += 8.0;
    }
    // The rows end at 92.5 or, with duty, at 108.5, so the words start at 96.5 or 112.5.
    y = sy + 4.0;
    report::Item& words = text(t, 1.3, y, QStringLiteral("Arrêté le présent reçu à la somme de : ") + AmountInWords(total),
                               tahoma(10, true), 188);
    words.name = QStringLiteral("QrlLettres");
    words.wordWrap = true;
    // Room for a second line, as a long sum in words wraps; the step of 12 below leaves space for
    // it.
    words.rect.setHeight(2 * words.rect.height());
    y += 12.0;
    if (!r.reason.trimmed().isEmpty()) {
        text(t, 1.3, y, QStringLiteral("Motif : ") + r.reason.trimmed(), tahoma(10), 188).name = QStringLiteral("QrlMotif");
        y += 7.0;
    }
    text(t, 10.0, y + 4.0, QStringLiteral("Le client"), tahoma(11, true));
    text(t, 140.0, y + 4.0, QStringLiteral("L'agence"), tahoma(11, true));
    return report;
}

} // namespace receipts
