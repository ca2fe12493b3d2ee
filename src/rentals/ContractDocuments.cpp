/*
 * Builds the printed papers of a vehicle rental: two contract layouts, departure and return
 * condition sheets, invoice, delivery note, list of rentals and booking slip. The readers run the
 * queries first and gather the rows in a plain struct; the builders take no database handle and
 * place texts, boxes and pictures at fixed millimetre positions on the bands of a new Report,
 * which the caller then owns. Small shared helpers draw the parts that several papers have in
 * common, so moving something there moves it on more than one paper. The contracts and the list
 * keep a pointer to the caller's rows, which must therefore outlive the report.
 */
#include "ContractDocuments.h"

#include "core/Columns.h"
#include "core/DbErrors.h"
#include "core/Helpers.h"

using namespace documents;
using report::Band;
using report::Item;
using report::Report;

namespace {

const QColor Teal(0, 128, 128);
const QColor Silver(192, 192, 192);
// Used by the right-aligned amount columns of the rental list; the single amounts on the other
// papers go through money() instead.
const QString Mask = QStringLiteral("### ### ### ##0.00");

QString money(Money m)
{
    return m.toDisplayString();
}

// A number in its shortest plain form: 10 gives "10", 12.5 gives "12.5".
QString plainNumber(Money m)
{
    // Four decimals guarantee a point in the text, and the point is what stops the loop: "10.0000"
    // is cut to "10." and then to "10". Without it the zero that belongs to 10 would be stripped
    // too.
    QString s = m.toPlainString(4);
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    return s;
}

Money moneyOf(const fb::ResultSet& rs, const char* column)
{
    // Looks at the first row alone. The column and the row are checked before the cell is touched,
    // so an empty result or a column the query did not select reads as zero.
    const int c = rs.columnIndex(QString::fromLatin1(column));
    if (rs.isEmpty() || c < 0) return Money();
    return rs.rows[0][size_t(c)].toMoney();
}

QString of(const fb::ResultSet& rs, const char* column)
{
    return cell(rs, QString::fromLatin1(column));
}

// Common start of the report builders below: it sets the title and the base font, and passes
// ownership to the caller.
std::unique_ptr<Report> newReport(const QString& title)
{
    auto r = std::make_unique<Report>();
    r->title = title;
    r->font = arial(10);
    return r;
}

// The customer's identity rows of the contract header and of the departure sheet.
void identityRows(Band& band, const fb::ResultSet& customer, double firstTop, double step, const report::Font& f)
{
    // The x positions are fixed for a box that starts at 2.1 and is 78.6 wide; the vertical start
    // and spacing are the caller's. The contracts pass 75.7 and 6.3, which puts the rows at 75.7,
    // 82.0 and 88.3.
    const double y1 = firstTop, y2 = firstTop + step, y3 = firstTop + 2 * step;
    text(band, 4.2, y1, QStringLiteral("Né(e) le "), f);
    text(band, 19.1, y1, of(customer, "DATENAIS"), f, 20.5);
    text(band, 40.2, y1, QStringLiteral("à"), f);
    text(band, 44.4, y1, of(customer, "LIEUNAIS"), f, 35);
    text(band, 4.2, y2, QStringLiteral("Possédant :"), f);
    text(band, 22.8, y2, of(customer, "PIECE"), f, 9, Qt::AlignHCenter);
    text(band, 32.3, y2, QStringLiteral("N° :"), f);
    text(band, 40.0, y2, of(customer, "NPIECE"), f, 39);
    text(band, 4.2, y3, QStringLiteral("Délivré(e) le"), f);
    text(band, 24.6, y3, of(customer, "DATEP"), f, 18.5);
    text(band, 43.7, y3, QStringLiteral("Par "), f);
    text(band, 49.7, y3, of(customer, "DAIRA"), f, 30);
}

// A checklist: each item followed by an empty box for the clerk, `step` apart.
void checklist(Band& band, double itemX, double boxX, double firstTop, double step, const QStringList& items,
               double boxOffset)
{
    for (int i = 0; i < items.size(); ++i) {
        // The step has to stay above the 6.6 height of a box, or neighbouring boxes overlap.
        const double y = firstTop + i * step;
        text(band, itemX, y, items[i], tahoma(11));
        // The offset is negative in the calls below: it lifts the box above the top of its text,
        // so that the text sits inside the height of the box.
        box(band, QRectF(boxX, y + boxOffset, 36.2, 6.6));
    }
}

// "Carburant" and its four quarter boxes.
void fuelBoxes(Band& band, double itemX, double y, const double (&lefts)[4], double boxOffset)
{
    text(band, itemX, y, QStringLiteral("Carburant"), tahoma(11));
    const char* quarters[] = {"1/4", "2/4", "3/4", "4/4"};
    for (int i = 0; i < 4; ++i) {
        // The caption is placed from the top of its box, not from the "Carburant" line, so a
        // change of boxOffset moves both together.
        box(band, QRectF(lefts[i], y + boxOffset, 8.7, 6.6));
        text(band, lefts[i], y + boxOffset + 1.4, QString::fromLatin1(quarters[i]), tahoma(8), 8.7, Qt::AlignHCenter);
    }
}

// The layouts count on seven entries here: the seventh is the last that fits above the fuel line.
// An eighth would be printed over "Carburant" on both the second contract layout and the departure
// sheet.
const QStringList Outside{
    QStringLiteral("Carosserie "), QStringLiteral("Pneumatique"), QStringLiteral("Roue de secours"),
    QStringLiteral("Pare-Brise"),  QStringLiteral("Vitres"),      QStringLiteral("Retroviseurs"),
    QStringLiteral("Feux ")};
const QStringList Inside{QStringLiteral("Tapis"), QStringLiteral("Auto-Radio"), QStringLiteral("Salon")};
// Four entries are assumed where this list is placed: its start is worked out as three steps above
// the wanted last line.
const QStringList Mechanics{QStringLiteral("Moteur"), QStringLiteral("Allumage"), QStringLiteral("Kilométrage"),
                            QStringLiteral("Glaciol")};

// The title band of both contract layouts: letterhead, title, number, customer and vehicle boxes.
void contractHeader(Report& r, const ContractPrint& p, const QString& number)
{
    // Everything placed here is measured from the top of this band, whose 100.3 height has to hold
    // the boxes and the drivers' caption at 95.5.
    Band& b = r.addBand(Band::Type::Title, 100.3);
    Letterhead head;
    head.logo = QRectF(1.1, 1.6, 30.4, 26.2);
    head.left = 32.3;
    head.width = 158.8;
    head.alignment = Qt::AlignHCenter;
    head.nameTop = 2.1;
    head.nameSize = 14;
    head.addressTop = 9.3;
    head.contactsTop = 16.7;
    head.lineSize = 9;
    head.idTop = 23.8;
    head.idSize = 9;
    head.idLabels = {{QStringLiteral("R.C N° :"), 32.3},
                     {QStringLiteral("N.I.F :"), 72.0},
                     {QStringLiteral("A.I :"), 113.8},
                     {QStringLiteral("N.I.S :"), 146.8}};
    addLetterhead(b, p.company, head);
    hline(b, 10.3, 28.3 + ThickRule / 2, 171.7, Teal, ThickRule);
    shadowBox(b, QRectF(57.7, 32.8, 70.4, 8.7), 1.0, -0.8);
    text(b, 57.7, 34.3, QStringLiteral("CONTRAT DE LOCATION"), tahoma(16, true), 70.4, Qt::AlignHCenter);
    text(b, 83.1, 43.1, number, tahoma(11, true)).name = QStringLiteral("QRLNum");
    // The deduced pairs hold const char*, not arrays, so both have one type although the captions
    // differ in length; the loop needs that.
    for (const auto& [x, caption] : {std::pair{2.1, "LOCATAIRE"}, std::pair{108.2, "VEHICULE"}}) {
        box(b, QRectF(x, 49.5, 78.6, 6.6), Teal, 0);
        text(b, x, 50.3, QString::fromLatin1(caption), tahoma(12, true), 78.6, Qt::AlignHCenter, Qt::white);
    }
    box(b, QRectF(2.1, 56.4, 78.6, 37.6));
    box(b, QRectF(108.2, 56.4, 78.6, 36.8));
    const fb::ResultSet& c = p.contract;
    text(b, 4.0, 58.5, QStringLiteral("Client :"), tahoma(10, true));
    text(b, 19.1, 58.5, of(c, "NOM_CLIENT"), tahoma(9), 59.5);
    Item& address = text(b, 19.1, 64.0, of(c, "ADRESSE_CLIENT"), tahoma(9), 59.5);
    address.wordWrap = true;
    // The two lines run from 64.0 and must end above the identity rows, which start at 75.7 in the
    // same box.
    address.rect.setHeight(2 * address.rect.height()); // two lines
    text(b, 109.5, 58.5, QStringLiteral("Véhicule :"), tahoma(10, true));
    text(b, 128.3, 58.5, of(c, "VEHICULE"), tahoma(9), 58);
    text(b, 109.8, 66.1, QStringLiteral("Matricule :"), tahoma(9));
    text(b, 128.1, 66.1, of(c, "MATRICULE"), tahoma(9), 58);
    text(b, 109.8, 75.7, QStringLiteral("Serie :"), tahoma(9));
    // Lower case, like the quoted alias that readContractPrintOf gives V.CHASSIS in its query; the
    // two have to change together.
    text(b, 128.3, 75.7, of(c, "chassis"), tahoma(9), 58);
    text(b, 109.8, 82.0, QStringLiteral("Police Assur. :"), tahoma(9));
    text(b, 134.4, 82.0, of(c, "POLICE"), tahoma(9), 52);
    // The third row falls at 88.3, inside the customer's box, which ends at 56.4 + 37.6 = 94.0.
    identityRows(b, p.customer, 75.7, 6.3, tahoma(9));
    // Without drivers the item is still added, with an empty text, so an item of this name exists
    // on the contract in both cases.
    text(b, 1.9, 95.5, p.drivers.isEmpty() ? QString() : QStringLiteral("Les Chauffeurs :"), tahoma(9, true)).name =
        QStringLiteral("LChauffeur");
}

// The drivers' table of both contract layouts: no line (and no titles) without drivers.
void driversTable(Report& r, const ContractPrint& p)
{
    // The report keeps the address of the rows, not a copy. The ContractPrint must stay alive and
    // in place for as long as the report reads its data.
    r.data = &p.drivers;
    Band& header = r.addBand(Band::Type::ColumnHeader, 6.3);
    header.color = Teal;
    header.frameTop = header.frameBottom = header.frameLeft = header.frameRight = true;
    const std::pair<const char*, double> titles[] = {
        {"N°", 1.1},      {"Nom et Prénoms", 7.9}, {"Date et Lieu de Naissance", 50.3},
        {"N° PC", 103.2}, {"Dilivré le", 134.4},   {"Par", 159.0}};
    // The titles hold accents and the degree sign, hence fromUtf8; the column names further down
    // are plain ASCII, so fromLatin1 is enough for them.
    for (const auto& [t, x] : titles)
        text(header, x, 1.2, QString::fromUtf8(t), tahoma(10, true), 0, Qt::AlignLeft, Qt::white);
    Band& detail = r.addBand(Band::Type::Detail, 6.3);
    detail.frameTop = detail.frameLeft = detail.frameRight = true;
    const report::Font f = tahoma(10);
    auto field = [&](const char* column, double x, double width) {
        // One cell of the row: the text starts 1.2 below the band's top and is 4.2 high, which
        // leaves a little air in the 6.3 of the band. The x values repeat those of the titles,
        // apart from small shifts.
        detail.add(
            report::field(QString::fromLatin1(column), QRectF(x, 1.2, width, 4.2), f, Qt::AlignLeft | Qt::AlignTop));
    };
    // The N° column has no column in the data: the number is taken from the report context when
    // the row is printed.
    detail.add(report::computed([](const report::Context& c) { return QString::number(c.count); },
                                QRectF(1.1, 1.2, 6.5, 4.2), f, Qt::AlignLeft | Qt::AlignTop));
    field("NOM", 7.9, 42);
    field("DATE_NAIS", 50.3, 19);
    text(detail, 69.6, 1.2, QStringLiteral("à"), f);
    field("LIEU_NAIS", 72.8, 30);
    text(detail, 103.2, 1.2, QStringLiteral("N°:"), f);
    field("PERMIS", 108.7, 25);
    field("DATE_PERMIS", 134.1, 24.5);
    field("LIEU_PERMIS", 159.0, 30);
    // Both bands are hidden together, or the coloured title row would stand alone. The header
    // reference is used here after the second addBand, so adding a band must not move the earlier
    // ones.
    if (p.drivers.isEmpty()) header.visible = detail.visible = false;
}

// Builds an image item but puts it nowhere: the caller has to add it to a band. With keepAspect
// set, the rectangle is the room for the picture and not its exact size.
Item picture(const QByteArray& bytes, const QRectF& rect, const QString& name = {})
{
    Item i;
    i.kind = Item::Kind::Image;
    i.name = name;
    i.rect = rect;
    i.image = bytes;
    i.keepAspect = true;
    return i;
}

// What comes between the company's town and the date: ", Le " after a town, "Le " without one.
QString beforeDate(const QString& town)
{
    // A town made of spaces counts as no town, so the date line does not begin with a stray comma.
    return town.trimmed().isEmpty() ? QStringLiteral("Le ") : QStringLiteral(", Le ");
}

// The signatures and the place and date line at the foot of the contracts and the sheets: the
// customer's signature taken at the counter with its code, or the warning that the document
// changed after it was signed.
void signatureFoot(Band& b, double top, double placeTop, const QString& town, const QString& date,
                   const std::optional<signatures::Mark>& mark)
{
    // The two captions are printed in all cases; without a mark, the space under them stays free
    // for a signature by hand.
    text(b, 12.7, top, QStringLiteral("Signature du Client"), tahoma(11, false, true));
    text(b, 131.8, top, QStringLiteral("Cachet et Signature"), tahoma(11, false, true));
    // Tested before the plain case, since a mark exists here too: a changed document must show the
    // warning in place of the signature picture and its code.
    if (mark && mark->modified) {
        text(b, 12.7, top + 7, mark->line, tahoma(10, true), 0, Qt::AlignLeft, QColor(176, 0, 0)).name =
            QStringLiteral("QRLSignature");
    } else if (mark) {
        // Picture, code and small text stand side by side: 8 to 53, 56 to 73, then 75 to 115,
        // which stops short of the town at 116.9.
        b.add(picture(mark->picture, QRectF(8, top + 5.5, 45, 12), QStringLiteral("QRISignature")));
        b.add(picture(mark->qr, QRectF(56, top + 0.5, 17, 17), QStringLiteral("QRICode")));
        // The mark's line is cut at the first " — ": what stands before it goes on the upper line,
        // all that follows on the lower one. "A — B — C" gives "A" and "B — C"; without a
        // separator the lower line is just "Empreinte ".
        const QString when = mark->line.section(QStringLiteral(" — "), 0, 0);
        text(b, 75, top + 6, when, tahoma(7), 40).name = QStringLiteral("QRLSignature");
        text(b, 75, top + 9.5, QStringLiteral("Empreinte ") + mark->line.section(QStringLiteral(" — "), 1), tahoma(7),
             40);
    }
    // A negative placeTop means no place and date line. The condition sheets pass -1 because
    // sheetHead has already printed both at the top.
    if (placeTop < 0) return;
    text(b, 116.9, placeTop, town, tahoma(11), 26.2);
    text(b, 143.7, placeTop, beforeDate(town), tahoma(11));
    text(b, 151.1, placeTop, date, tahoma(11)).name = QStringLiteral("QRLDate");
}

} // namespace

// Completes a contract row that the caller has already read with the company, the customer, the
// drivers, the charges and the signatures. The two condition sheets are not read here;
// readContractPrintOf adds them.
ContractPrint readContractPrint(AppContext& ctx, fb::ResultSet contract)
{
    ContractPrint p;
    // The row is moved, so from here on it must be read through p.contract; the parameter no
    // longer holds it.
    p.contract = std::move(contract);
    p.company = readCompany(ctx);
    // Without a row the key is null, and in SQL a comparison with null matches nothing: the
    // customer and the drivers then come back empty and need no separate case.
    const fb::Value customer = p.contract.isEmpty() ? fb::Value() : p.contract.value(0, QStringLiteral("ID_CLIENT"));
    const fb::Params key{{QStringLiteral("ID_CLIENT"), customer}};
    p.customer = ctx.Data.select(QStringLiteral("SELECT ") + columns::of(QStringLiteral("CLIENT")) +
                                     QStringLiteral(" FROM CLIENT WHERE ID_CLIENT = :ID_CLIENT"),
                                 key);
    p.drivers = ctx.Data.select(QStringLiteral("SELECT ") + columns::of(QStringLiteral("CHAUFFEUR")) +
                                    QStringLiteral(" FROM CHAUFFEUR WHERE ID_CLIENT = :ID_CLIENT"),
                                key);
    const fb::Value id = p.contract.isEmpty() ? fb::Value() : p.contract.value(0, QStringLiteral("ID_LOCATION"));
    // Charges and signatures hang on the contract's number. Without one they keep their initial
    // state: no charge lines, and no mark at the foot of the papers.
    if (!id.isNull()) {
        p.charges = charges::ofContract(ctx.Data, id.toInt());
        signatures::Marks marks = signatures::marksOf(ctx.Data, id.toInt());
        p.signedContract = std::move(marks.contract);
        p.signedDeparture = std::move(marks.departure);
        p.signedReturn = std::move(marks.back);
    }
    return p;
}

// Mileage allowed at the return: daily allowance times days, plus the departure mileage. With 200
// km a day, 3 days and 12480 km at departure it gives 200 * 3 + 12480 = 13080.
qint64 promisedReturnKm(const fb::ResultSet& c)
{
    // Each figure is rounded to a whole number before the multiplication, not after it: 2.4 days
    // count as 2, so 200 km a day allow 400 km and not 480. Both contract layouts print this
    // result.
    const qint64 perDay = moneyOf(c, "KM_AUTORISE").rounded(0).wholePart();
    const qint64 days = moneyOf(c, "NBRE_JOUR").rounded(0).wholePart();
    return perDay * days + moneyOf(c, "KM_DEPART").rounded(0).wholePart();
}

Money extraKmPrice(const fb::ResultSet& c)
{
    // The price agreed on the contract wins over the vehicle's own PRIX_KMP. Zero stands for
    // "nothing agreed", so an agreed price of zero also falls back to the vehicle's.
    const Money agreed = moneyOf(c, "PRIXKM_PLUS");
    return agreed.isZero() ? moneyOf(c, "PRIX_KMP") : agreed;
}

// The contract with its articles written out. The bands are added from top to bottom: header,
// drivers' table, then one summary band with the articles and the signatures, where the lambdas
// place each title and line by its height.
std::unique_ptr<Report> FrmRptContrat(const ContractPrint& p, const QString& date, const QString& number)
{
    auto r = newReport(QStringLiteral("Contrat de Location avec entête"));
    contractHeader(*r, p, number);
    driversTable(*r, p);
    const fb::ResultSet& c = p.contract;
    Band& b = r->addBand(Band::Type::Summary, 141.8);
    b.frameTop = true;
    const report::Font f = tahoma(9), bold = tahoma(9, true), ten = tahoma(10), tenBold = tahoma(10, true);
    auto article = [&](double y, const char* title) { text(b, 3.2, y, QString::fromUtf8(title), bold); };
    // The return type is spelled out so that the item itself comes back. Plain auto would return a
    // copy, and the names set on the result further down would be lost.
    auto line = [&](double y, const QString& t) -> Item& { return text(b, 6.3, y, t, f); };
    article(2.1, "Article 1 : Durée de la location ");
    // Each sentence is set piece after piece: a figure of any length leaves its words whole.
    sentence(b, 6.3, 6.1,
             {{QStringLiteral("Le locataire déclare louer le véhicule ,ci-dessus désigné pour une durée de"), f},
              {of(c, "NBRE_JOUR"), bold},
              {QStringLiteral("Jour(s) à compter du "), f},
              {of(c, "DATE_DEPART"), bold}});
    sentence(b, 6.3, 10.6,
             {{QStringLiteral("à"), f},
              {of(c, "HEURE_DEPART"), bold},
              {QStringLiteral("et s'engage à le restituer le "), f},
              {of(c, "DATE_RETOUR"), bold},
              {QStringLiteral("à"), f},
              {of(c, "HEURE_RETOUR"), bold}});
    article(15.6, "Article 2 : Tarif de location");
    sentence(b, 6.3, 20.4,
             {{QStringLiteral("Le véhicule est loué pour un tarif de "), f},
              {of(c, "TARIF"), bold},
              {QStringLiteral("DA Hors Taxes , par jour (24 heures) et Par "), ten},
              {plainNumber(moneyOf(c, "KM_AUTORISE")), tenBold},
              {QStringLiteral("KM."), ten}});
    // sentence returns the position where it stopped, and the promised mileage is placed there. It
    // thus follows the words however many digits the departure mileage has.
    const double kmAt = sentence(b, 6.3, 24.6,
                                 {{QStringLiteral("Le kilométrage de départ est de "), arial(10)},
                                  {plainNumber(moneyOf(c, "KM_DEPART")), tenBold},
                                  {QStringLiteral(",Le kilométrage de retour sera de :"), arial(10)}});
    text(b, kmAt, 24.6, QString::number(promisedReturnKm(c)), tenBold).name = QStringLiteral("QrlKm");
    // Here words and price share one font, so they are joined into a single text instead of going
    // through sentence.
    line(29.4, QStringLiteral("Au de la chaque kilomètre en plus vous sera facturé à ") + plainNumber(extraKmPrice(c)) +
                   QStringLiteral(" DA."))
        .name = QStringLiteral("QrlKmPlus");
    article(35.2, "Article 3 : Etat du véhicule ");
    // One call is one printed line, and nothing turns word wrap on here. A longer wording has to
    // be split by hand into further lines, and the heights below it moved.
    line(40.0,
         QStringLiteral("Le locataire s'engage à restituer le véhicule loué dans le même état qu'il l'a pris, par "
                        "conséquent toute détérioration "));
    line(44.2, QStringLiteral("du quelque nature ce soit  incombera exclusivement à la charge du locataire."));
    line(48.7, QStringLiteral("En cas d'immobilisation , de toute nature, du véhicule, ce dernier sera considéré comme "
                              "loué et tous frais engendrés "));
    line(52.9, QStringLiteral("par cette immobilisation seront pris en charge par le locataire."));
    article(57.1, "Article 4 : Assurances");
    line(61.1, QStringLiteral("Les conditions d'assurance du présent contrat sont les mêmes que celles figurant sur le "
                              "contrat d'assurance souscrit "));
    line(65.3,
         QStringLiteral("par le loueur. Le locataire est responsable de toute conduite contraire à ces conditions."));
    article(70.1, "Article 5 : Le retard");
    // The two hours, the 250 DA and, below, the 48 hours are fixed wording; they are not read from
    // the contract.
    line(75.1, QStringLiteral("Le retard de moins de 2 heures sera facturé à 250 DA/ heure , au dela le client doit "
                              "s'acquitter d'une journée supplimentaire."));
    line(79.9,
         QStringLiteral("Si le locataire souhaite garder le véhicule au delà de la date prévue, il doit en aviser le "
                        "loueur 48 (Quarante huit) "));
    line(84.1, QStringLiteral("heures à l'avance. Dans le cas contraire, le véhicule est considéré comme volé."));
    article(89.4, "Article 6 : Usage du véhicule");
    line(94.2, QStringLiteral("Le locataire s'interdit, strictement, d'utiliser le véhicule :"));
    line(98.4, QStringLiteral("-    Hors du territoire nationale"));
    line(102.6, QStringLiteral("-    Dans des conditions interdites par la loi."));
    article(107.2, "Article 7 : Litiges");
    line(112.2, QStringLiteral("À défaut d'un règlement amiable, tout litige sera soumis à la justice."));
    // The code picture beside the signature reaches 121.7 + 0.5 + 17 = 139.2, just inside the
    // 141.8 of the band. Moving the foot down means making the band higher.
    signatureFoot(b, 121.7, 133.9, p.company.town, date, p.signedContract);
    return r;
}

// The contract as a form: the same header and drivers' table as FrmRptContrat, then a framed
// summary of dates, mileage and prices in place of the articles, and checklists with empty boxes.
std::unique_ptr<Report> FrmRptContrat3(const ContractPrint& p, const QString& date, const QString& number)
{
    auto r = newReport(QStringLiteral("Contrat de Location avec entête"));
    contractHeader(*r, p, number);
    driversTable(*r, p);
    const fb::ResultSet& c = p.contract;
    Band& b = r->addBand(Band::Type::Summary, 137.6);
    b.frameTop = true;

    // Duration, mileage and prices: three columns in one frame.
    box(b, QRectF(1.1, 2.1, 188.4, 27.5));
    vline(b, 82.5, 2.1, 27.5);
    vline(b, 133.3, 2.1, 27.5);
    // This rule closes the row of column titles at 9.8; the three rows of values start below it at
    // 10.8.
    hline(b, 1.1, 2.1 + 7.7, 188.4);
    text(b, 2.6, 3.2, QStringLiteral("Durée de location "), tahoma(10, true));
    text(b, 83.9, 3.2, QStringLiteral("Kilomètrage "), tahoma(10, true));
    text(b, 134.7, 3.2, QStringLiteral("Tarification"), tahoma(10, true));
    const report::Font label = arial(10), value = tahoma(10, true);
    // Shared by the three columns, so that a row of the left one lines up with the entry of the
    // same index in the two arrays below.
    const double rows[] = {10.8, 16.7, 22.5};
    text(b, 2.6, rows[0], QStringLiteral("Date Départ :"), label);
    text(b, 24.6, rows[0], of(c, "DATE_DEPART"), value);
    text(b, 48.9, rows[0], QStringLiteral("à"), label);
    text(b, 52.1, rows[0], of(c, "HEURE_DEPART"), value);
    text(b, 2.6, rows[1], QStringLiteral("Nbre Jour :"), label);
    text(b, 24.3, rows[1], of(c, "NBRE_JOUR"), value);
    text(b, 2.6, rows[2], QStringLiteral("Date  Retour :"), label);
    text(b, 24.6, rows[2], of(c, "DATE_RETOUR"), value);
    text(b, 48.9, rows[2], QStringLiteral("à"), label);
    text(b, 52.1, rows[2], of(c, "HEURE_RETOUR"), value);
    // Kilometres print as plain numbers.
    const std::pair<const char*, QString> middle[] = {{"Départ :", plainNumber(moneyOf(c, "KM_DEPART"))},
                                                      {"Autorisé :", plainNumber(moneyOf(c, "TOTAL_KMAUTORISE"))},
                                                      {"Retour :", QString::number(promisedReturnKm(c))}};
    const std::pair<const char*, QString> right[] = {{"Prix /Jour :", money(moneyOf(c, "TARIF"))},
                                                     {"Montant :", money(moneyOf(c, "MONTANT_TTC"))},
                                                     {"Prix KM en Plus :", money(extraKmPrice(c))}};
    // The bound has to match the lengths of rows, middle and right, which are read with the same
    // index.
    for (int i = 0; i < 3; ++i) {
        text(b, 83.9, rows[i], QString::fromUtf8(middle[i].first), label);
        Item& km = text(b, 103.5, rows[i], middle[i].second, value, 23.8, Qt::AlignRight);
        // Index 2 is the promised return mileage; it gets the name that the same figure has in the
        // other layout.
        if (i == 2) km.name = QStringLiteral("QrlKm");
        text(b, 134.7, rows[i], QString::fromUtf8(right[i].first), label);
        text(b, 162.2, rows[i], right[i].second, value, 26.5, Qt::AlignRight);
    }

    // The checklists the clerk fills in at departure.
    const double step = (94.7 - 43.9) / 6;
    text(b, 4.2, 34.4, QStringLiteral("Etat Extérieur du véhicule :"), tahoma(11, true));
    // The step is the distance from first to last line divided by the six gaps between seven
    // items: 50.8 / 6 is about 8.47, which puts the seventh at 94.7, one step above the fuel line.
    checklist(b, 4.0, 38.9, 43.9, step, Outside, -2.9);
    fuelBoxes(b, 4.0, 104.0, {38.9, 48.2, 57.1, 66.4}, -2.9);
    text(b, 103.7, 34.4, QStringLiteral("Etat Intérieur du véhicule :"), tahoma(11, true));
    checklist(b, 104.0, 138.9, 43.9, step, Inside, -2.9);
    text(b, 103.7, 68.5, QStringLiteral("Contrôle Mécanique :"), tahoma(11, true));
    // Placed from its end: three steps above 103.2 is 77.8, so the fourth line falls at 103.2,
    // nearly level with the fuel line on the left.
    checklist(b, 104.0, 138.9, 103.2 - 3 * step, step, Mechanics, -2.9);
    // The signature's code ends at 118.0 + 17.5 = 135.5, within the 137.6 of this band.
    signatureFoot(b, 118.0, 128.9, p.company.town, date, p.signedContract);
    return r;
}

namespace {

// The head of the condition sheets: letterhead, town and date, title, number, the customer's and
// the vehicle's boxes.
void sheetHead(Band& b, const ContractPrint& p, const QString& title, const QString& date, const QString& number)
{
    // Works on a band that the caller has made, unlike contractHeader, because both sheets go on
    // drawing on the same band under this head.
    Letterhead head;
    head.logo = QRectF(1.6, 1.3, 29.6, 18.8);
    head.left = 31.8;
    head.nameTop = 0.5;
    head.nameSize = 14;
    head.addressTop = 7.4;
    head.contactsTop = 13.8;
    head.lineSize = 11;
    addLetterhead(b, p.company, head);
    hline(b, 0, 20.4, 190);
    // Town, joining words and date are three items at fixed places, so the town has to fit its
    // 26.2 width to stay clear of the words at 160.3.
    text(b, 133.6, 24.1, p.company.town, tahoma(11), 26.2);
    text(b, 160.3, 24.1, beforeDate(p.company.town), tahoma(11));
    text(b, 167.7, 24.1, date, tahoma(11)).name = QStringLiteral("QRLDate");
    text(b, 32.5, 42.3, title, engravers(16), 157.1 - 32.5, Qt::AlignHCenter).name = QStringLiteral("QRLTitre");
    text(b, 86.0, 49.7, number, tahoma(11, true)).name = QStringLiteral("QRLNum");

    const fb::ResultSet& c = p.contract;
    box(b, QRectF(2.1, 63.0, 78.6, 37.6));
    box(b, QRectF(95.2, 63.0, 78.6, 24.3));
    text(b, 2.6, 65.1, QStringLiteral("Client :"), tahoma(11, true));
    text(b, 19.1, 65.1, of(c, "NOM_CLIENT"), arial(10), 60);
    Item& address = text(b, 19.1, 72.5, of(c, "ADRESSE_CLIENT"), tahoma(10), 60);
    address.wordWrap = true;
    // Two lines starting at 72.5 have to end above the identity rows at 82.0.
    address.rect.setHeight(2 * address.rect.height());
    text(b, 95.8, 67.7, QStringLiteral("Véhicule :"), tahoma(11, true));
    text(b, 116.4, 67.7, of(c, "VEHICULE"), tahoma(10), 56);
    text(b, 97.4, 76.2, QStringLiteral("Matricule :"), tahoma(10));
    text(b, 116.4, 76.2, of(c, "MATRICULE"), tahoma(10), 56);
    // The rows fall at 82.0, 88.35 and 94.7, inside the box that ends at 100.6.
    identityRows(b, p.customer, 82.0, 6.35, tahoma(10));
}

// A mileage in whole kilometres ("12 480"); a dash when there is none.
QString km(const fb::ResultSet& c, const char* column)
{
    const int i = c.columnIndex(QString::fromLatin1(column));
    // The tests run from left to right, so the cell is reached when both row and column exist. A
    // null is told apart from zero here: a car not yet returned shows a dash and not a mileage of
    // 0, which moneyOf could not express.
    if (c.isEmpty() || i < 0 || c.rows[0][size_t(i)].isNull()) return QStringLiteral("—");
    return c.rows[0][size_t(i)].toMoney().toDisplayString(0);
}

// The marks of a sheet, numbered as on the drawing, `perColumn` lines in each of the columns at
// `lefts`; what does not fit is counted on the last line.
void markLines(Band& b, const std::vector<condition::Mark>& marks, const std::vector<double>& lefts, double top,
               int perColumn, double width, const QColor& colour)
{
    // There must be at least one column and one line per column, since the counting line below
    // needs a place of its own.
    const int room = perColumn * int(lefts.size());
    // When there are too many marks, the last place is given up for the line that counts the rest.
    // With 2 columns of 5 lines, 10 marks are all listed; 12 marks list 9, and the tenth line
    // announces the other 3.
    const int shown = int(marks.size()) > room ? room - 1 : int(marks.size());
    for (int i = 0; i < shown; ++i) {
        const condition::Mark& m = marks[size_t(i)];
        QString line = QStringLiteral("%1. %2").arg(i + 1).arg(m.kind);
        if (!m.note.isEmpty()) line += QStringLiteral(" : ") + m.note;
        Item& it = text(b, lefts[size_t(i / perColumn)], top + (i % perColumn) * 4.8, line, tahoma(9), width);
        it.color = colour;
        it.name = QStringLiteral("QRLMarque%1").arg(i + 1);
    }
    // shown is also the index of the first free place, so the same formula puts this line right
    // after the last mark listed.
    if (shown < int(marks.size()))
        text(b, lefts[size_t(shown / perColumn)], top + (shown % perColumn) * 4.8,
             QStringLiteral("… et %1 autre(s) marque(s)").arg(int(marks.size()) - shown), tahoma(9, true), width)
            .color = colour;
}

// The photos of a sheet, three to a row, on a band of their own.
void photoBand(Report& r, const QString& title, const std::vector<QByteArray>& photos)
{
    // No photos, no band: a title with nothing under it would otherwise be printed.
    if (photos.empty()) return;
    // Rounds up to full rows: 3 photos take (3 + 2) / 3 = 1 row and 4 take 2, for a band of 12 +
    // 96 = 108. A photo is 58 by 44 in a cell of 62 by 48, which leaves 4 between neighbours.
    const int rows = (int(photos.size()) + 2) / 3;
    Band& b = r.addBand(Band::Type::Summary, 12 + rows * 48.0);
    text(b, 4.2, 2, title, tahoma(11, true));
    for (size_t i = 0; i < photos.size(); ++i)
        b.add(picture(photos[i], QRectF(4.2 + (i % 3) * 62.0, 10 + (i / 3) * 48.0, 58, 44),
                      QStringLiteral("QRPhoto%1").arg(i + 1)));
}

// Says who recorded a sheet and when. The name and the time are both optional, and a missing one
// takes its joining word with it, so the sentence stays whole.
QString recordedBy(const condition::Sheet& s)
{
    if (!s.recorded) return QStringLiteral("Non relevé");
    QString t = QStringLiteral("Relevé");
    if (!s.by.trimmed().isEmpty()) t += QStringLiteral(" par ") + s.by.trimmed();
    // The "à" may stand unquoted in the pattern, as it is not one of Qt's format letters; a plain
    // "a" would be replaced by the am or pm mark.
    if (s.at.isValid()) t += QStringLiteral(" le ") + s.at.toString(QStringLiteral("dd/MM/yyyy à HH:mm"));
    return t;
}

} // namespace

// Serves two purposes: an empty form to fill in by hand when no state was recorded, and otherwise
// the same form completed with the recorded state, followed by a page with the drawing and the
// photos.
std::unique_ptr<Report> FrmRptFicheDepart(const ContractPrint& p, const QString& date, const QString& number)
{
    auto r = newReport(QStringLiteral("Fiche de départ"));
    // The sheet is one band that runs into the bottom margin: its last line (the printing date)
    // lies 289.4 mm below the paper's top edge, and nothing else follows.
    Band& b = r->addBand(Band::Type::Title, 290.8);
    sheetHead(b, p, QStringLiteral("FICHE DESCRIPTIVE AU DEPART"), date, number);

    text(b, 4.2, 110.1, QStringLiteral("Etat Extérieur du véhicule :"), tahoma(11, true));
    text(b, 99.5, 110.1, QStringLiteral("Etat Intérieur du véhicule :"), tahoma(11, true));
    const double step = 8.5;
    // Seven lines of 8.5 end at 120.6 + 51 = 171.6, which leaves the next place to the fuel line
    // at 180.7.
    checklist(b, 5.3, 40.2, 120.6, step, Outside, -1.0);
    fuelBoxes(b, 5.3, 180.7, {40.2, 49.5, 58.5, 67.7}, -1.0);
    checklist(b, 99.7, 134.7, 120.6, step, Inside, -1.0);
    text(b, 99.5, 146.0, QStringLiteral("Contrôle Mécanique :"), tahoma(11, true));
    // Starts at 180.7 - 25.5 = 155.2, so the last mechanical line is level with the fuel line on
    // the left.
    checklist(b, 99.7, 134.7, 180.7 - 3 * step, step, Mechanics, -1.0);

    text(b, 4.2, 201.9, QStringLiteral("Observations :"), tahoma(11, true));
    for (double y : {213.3, 220.9, 230.2})
        hline(b, 4.2, y, 178.1);
    // Town and date are left empty because the negative height skips them; sheetHead has printed
    // them already.
    signatureFoot(b, 250.8, -1, {}, {}, p.signedDeparture);
    b.add(report::systemData(Item::System::DateTime, QRectF(150.3, 279.4, 0, 0), tahoma(9), Silver));

    // The state recorded at departure: the fuel beside its boxes, the remark on the lines, and a
    // page with the drawing, the marks and the photos.
    const condition::Sheet& d = p.departure;
    // Everything from here on needs a recorded sheet. Without one, the report ends with the blank
    // form and has no second page.
    if (!d.recorded) return r;
    text(b, 79.0, 180.7, condition::fuelText(d.fuel), tahoma(11, true)).name = QStringLiteral("QRLCarburant");
    // A negative level means that none was recorded: no bar is drawn, and the boxes stay empty.
    if (d.fuel >= 0) {
        // These must stay equal to the lefts given to fuelBoxes above, or the bars leave their
        // boxes. A bar of 5.7 set 1.5 in is centred in the 8.7 of its box.
        const double lefts[] = {40.2, 49.5, 58.5, 67.7};
        // The boxes are marked from levels 2, 4, 6 and 8, so one unit is half a quarter. A level
        // of 5 marks 1/4 and 2/4 and leaves 3/4 empty; the text beside the boxes gives the level
        // itself.
        for (int q = 0; q < 4; ++q)
            if (d.fuel >= 2 * (q + 1)) box(b, QRectF(lefts[q] + 1.5, 180.7 + 4.3, 5.7, 1.0), Teal, 0);
    }
    Item& remark = text(b, 4.2, 208.0, d.remark, tahoma(10), 178.1);
    remark.wordWrap = true;
    remark.name = QStringLiteral("QRLObservation");
    if (!d.marks.empty())
        text(b, 4.2, 234.0, QStringLiteral("%1 marque(s) relevée(s) au départ : voir le croquis en page suivante.")
                                .arg(d.marks.size()),
             tahoma(9, false, true));

    // The form band already takes 290.8 in height, close to a whole page, so this band comes on
    // the following one, as the note about the drawing promises.
    Band& s = r->addBand(Band::Type::Summary, 186);
    text(s, 4.2, 4, QStringLiteral("ÉTAT DU VÉHICULE AU DÉPART"), engravers(14), 182, Qt::AlignHCenter);
    text(s, 4.2, 13, number + QStringLiteral("   —   ") + of(p.contract, "VEHICULE") + QStringLiteral("  ") +
                         of(p.contract, "MATRICULE"),
         tahoma(10), 182, Qt::AlignHCenter);
    // The first list holds the earlier marks. At departure there are none; the return sheet passes
    // the departure marks there.
    s.add(picture(condition::sketchPicture({}, d.marks, false), QRectF(4.2, 22, 80, 160), QStringLiteral("QRCroquis")));
    text(s, 92, 24, QStringLiteral("Carburant : ") + condition::fuelText(d.fuel), tahoma(11, true));
    text(s, 92, 31, QStringLiteral("Kilométrage : ") + km(p.contract, "KM_DEPART"), tahoma(11));
    text(s, 92, 38, recordedBy(d), tahoma(9), 95).color = Qt::darkGray;
    text(s, 92, 48, QStringLiteral("Marques :"), tahoma(11, true));
    // Uses the place of the first mark. The two cannot collide, since markLines prints nothing for
    // an empty list.
    if (d.marks.empty()) text(s, 92, 54, QStringLiteral("Aucune marque."), tahoma(9));
    // One column of 26 lines: the last falls at 54 + 25 * 4.8 = 174, still inside the 186 of the
    // band.
    markLines(s, d.marks, {92}, 54, 26, 95, QColor(20, 40, 140));
    photoBand(*r, QStringLiteral("Photos au départ :"), d.photos);
    return r;
}

// Sets the two recorded states side by side, then what changed between them: fuel, new marks and
// deposit. There is no early return as on the departure sheet; a state that was not recorded is
// shown as such in its own column.
std::unique_ptr<Report> FrmRptFicheRetour(const ContractPrint& p, const QString& date, const QString& number)
{
    auto r = newReport(QStringLiteral("Fiche de retour"));
    // Like the departure sheet, one band that runs into the bottom margin (the printing date).
    Band& b = r->addBand(Band::Type::Title, 282);
    sheetHead(b, p, QStringLiteral("FICHE D'ÉTAT AU RETOUR"), date, number);
    const condition::Sheet& d = p.departure;
    const condition::Sheet& a = p.back;
    const double left = 4.2, right = 98.0, top = 104.0;
    text(b, left, top, QStringLiteral("Au départ"), tahoma(11, true), 88, Qt::AlignHCenter);
    text(b, right, top, QStringLiteral("Au retour"), tahoma(11, true), 88, Qt::AlignHCenter);
    b.add(picture(condition::sketchPicture({}, d.marks, false), QRectF(left + 24, top + 6, 40, 80),
                  QStringLiteral("QRCroquisDepart")));
    // Takes both lists, the departure marks as the earlier ones and the return marks as the new
    // ones, so that the two drawings can be compared.
    b.add(picture(condition::sketchPicture(d.marks, a.marks, true), QRectF(right + 24, top + 6, 40, 80),
                  QStringLiteral("QRCroquisRetour")));
    vline(b, 93.1, top, 102);
    const double y = top + 88;
    text(b, left, y, QStringLiteral("Carburant : ") + condition::fuelText(d.fuel), tahoma(10, true))
        .name = QStringLiteral("QRLCarburantDepart");
    text(b, right, y, QStringLiteral("Carburant : ") + condition::fuelText(a.fuel), tahoma(10, true))
        .name = QStringLiteral("QRLCarburantRetour");
    text(b, left, y + 5.5, QStringLiteral("Kilométrage : ") + km(p.contract, "KM_DEPART"), tahoma(10));
    text(b, right, y + 5.5, QStringLiteral("Kilométrage : ") + km(p.contract, "KM_ARRIVEE"), tahoma(10));
    text(b, left, y + 11, recordedBy(d), tahoma(8), 88).color = Qt::darkGray;
    text(b, right, y + 11, recordedBy(a), tahoma(8), 88).color = Qt::darkGray;

    // Running height of what follows the two columns: 104 + 88 + 17 = 209 for the fuel difference,
    // then 215 for the title of the new marks.
    double at = y + 17;
    // An empty text means that no difference could be given; it is printed as "non relevée" and so
    // cannot be taken for "no change".
    const QString difference = condition::fuelDifference(d.fuel, a.fuel);
    Item& fuel = text(b, left, at,
                      QStringLiteral("Différence de carburant : ") +
                          (difference.isEmpty() ? QStringLiteral("non relevée") : difference),
                      tahoma(10, true));
    fuel.name = QStringLiteral("QRLDiffCarburant");
    // The colour depends on the text: fuelDifference has to begin a loss with a plain hyphen, as
    // another dash character would leave the line black.
    if (difference.startsWith(QLatin1Char('-'))) fuel.color = QColor(210, 0, 0);
    at += 6;
    Item& title = text(b, left, at,
                       a.marks.empty() ? QStringLiteral("Aucune nouvelle marque au retour.")
                                       : QStringLiteral("Nouvelles marques au retour (en rouge sur le croquis) :"),
                       tahoma(10, true));
    title.name = QStringLiteral("QRLNouvelles");
    if (!a.marks.empty()) title.color = QColor(210, 0, 0);
    // Two columns of five lines, so at most ten. The fifth line falls 24.2 below the title, which
    // keeps the list clear of the remark at 30, however many marks there are.
    markLines(b, a.marks, {left, right}, at + 5, 5, 88, QColor(210, 0, 0));
    if (!a.remark.isEmpty()) {
        Item& remark = text(b, left, at + 30, QStringLiteral("Observation : ") + a.remark, tahoma(9), 182);
        remark.name = QStringLiteral("QRLObservation");
    }

    // The deposit: what was left and what is kept on a line, what is given back under them (each
    // whole up to the widest amount), then why. Never less than nothing given back: a part kept
    // above the deposit is refused when saved, and shown so before.
    const double deposit = at + 36;
    // The underscore keeps this amount apart from left, which is the x position of the left column
    // in this function.
    const Money left_ = moneyOf(p.contract, "CAUTION");
    const Money kept = moneyOf(p.contract, "CAUTION_RETENUE");
    box(b, QRectF(2.1, deposit - 1.5, 186, 20.5));
    text(b, left, deposit, QStringLiteral("Caution : ") + money(left_) + QStringLiteral(" DA"), tahoma(10, true));
    text(b, 100, deposit, QStringLiteral("Retenue : ") + money(kept) + QStringLiteral(" DA"), tahoma(10, true)).name =
        QStringLiteral("QRLRetenue");
    // With a deposit of 20000 and 5000 kept, 15000 is given back. With 25000 kept, the difference
    // is -5000 and the larger of it and zero is printed, so the line shows zero.
    text(b, left, deposit + 6,
         QStringLiteral("Restituée : ") + money(std::max(Money(), left_ - kept)) + QStringLiteral(" DA"),
         tahoma(10, true))
        .name = QStringLiteral("QRLRestituee");
    text(b, left, deposit + 12.5, QStringLiteral("Motif de la retenue : ") + of(p.contract, "CAUTION_MOTIF"), tahoma(9),
         180)
        .name = QStringLiteral("QRLMotif");
    signatureFoot(b, deposit + 23, -1, {}, {}, p.signedReturn);
    b.add(report::systemData(Item::System::DateTime, QRectF(150.3, 277, 0, 0), tahoma(9), Silver));
    photoBand(*r, QStringLiteral("Photos au retour :"), a.photos);
    return r;
}

// Full path from a contract number to what the builders need: it reads the row with its joins, has
// readContractPrint complete it, and adds the condition sheets on request. The sheets are used by
// FrmRptFicheDepart and FrmRptFicheRetour; the other builders do without them.
ContractPrint readContractPrintOf(AppContext& ctx, qint64 contract, bool withSheets)
{
    // The left joins keep the contract when its customer or vehicle is gone. The builders read
    // these columns by name, so an alias may not change alone. VEHICULE is joined from brand and
    // model, and in SQL a null in either makes the whole text null.
    fb::ResultSet row = ctx.Data.select(
        QStringLiteral("SELECT ") + columns::of(QStringLiteral("LOCATION"), QStringLiteral("A")) +
            QStringLiteral(", B.NOM_CLIENT, B.ADRESSE_CLIENT, B.RC, B.NIF, B.ART, B.NIS, V.MARQUE || ' - ' || "
                           "V.MODEL AS VEHICULE, V.MATRICULE, V.CHASSIS AS \"chassis\", V.POLICE, V.PRIX_KMP FROM "
                           "LOCATION A LEFT JOIN CLIENT B ON A.ID_CLIENT = B.ID_CLIENT LEFT JOIN VEHICULE V ON "
                           "V.ID_VEHICULE = A.ID_VEHICULE WHERE A.ID_LOCATION = :ID_LOCATION"),
        {{QStringLiteral("ID_LOCATION"), contract}});
    ContractPrint p = readContractPrint(ctx, std::move(row));
    // An unknown number gives no row; the sheets are then left as they were built, and the papers
    // come out without contract data.
    if (withSheets && !p.contract.isEmpty()) {
        p.departure = condition::read(ctx.Data, contract, condition::Moment::Departure);
        p.back = condition::read(ctx.Data, contract, condition::Moment::Return);
    }
    return p;
}

// The price of one day before tax, worked out from the billed amount and not read from TARIF:
// 15000 over 3 days prints the unit price of 5000. With no days the cell is left blank.
QString unitPrice(const fb::ResultSet& c)
{
    const Money days = moneyOf(c, "NBRE_JOUR");
    if (days.isZero()) return {}; // never a division by zero
    return money(moneyOf(c, "MONTANT_HT") / days);
}

namespace {

// The letterhead of the invoice and the delivery note, with the town and the contract's date.
void billHeader(Band& b, const ContractPrint& p)
{
    Letterhead head;
    head.logo = QRectF(1.6, 1.3, 29.4, 22.8);
    head.idTop = 20.6;
    head.idLabels = {{QStringLiteral("RC N°:"), 31.8},
                     {QStringLiteral("NIF :"), 71.2},
                     {QStringLiteral("AI:"), 104.5},
                     {QStringLiteral("Nis :"), 143.9}};
    addLetterhead(b, p.company, head);
    hline(b, 0.8, 25.1 + ThickRule / 2, 188.1, Qt::gray, ThickRule);
    // The town is aligned to the right so that it ends at 151.3, just before the "Le :" at 152.4,
    // whatever its length.
    text(b, 107.9, 27.5, p.company.town, tahoma(10), 43.4, Qt::AlignRight);
    text(b, 152.4, 27.5, QStringLiteral("Le :"), tahoma(10));
    text(b, 159.0, 27.5, of(p.contract, "DATE_LOCATION"), tahoma(10));
}

// The single billed line of the invoice and the delivery note, in its framed table.
// The height a charge line adds to the bill's table.
constexpr double ChargeLine = 7.0;

Money chargesTotal(const ContractPrint& p)
{
    // Starts from zero, so a contract without charges adds nothing to the bill.
    Money total;
    for (const charges::Charge& c : p.charges)
        total += c.amount;
    return total;
}

// What the bill asks for: the contract's total with tax, and its charges.
Money billed(const ContractPrint& p)
{
    // The one place where the amount to pay is put together. The totals, the amount in words and
    // the mail all take it from here, so they cannot disagree.
    return moneyOf(p.contract, "MONTANT_TTC") + chargesTotal(p);
}

} // namespace

// Describes a paper for the mail. withCharges has to match the paper being sent: the amount then
// includes the charges as on a bill, or is the contract's own total.
mailing::Document mailOf(const ContractPrint& p, const QString& title, const QString& article, bool withCharges)
{
    mailing::Document d;
    d.title = title;
    d.article = article;
    d.number = documents::cell(p.contract, QStringLiteral("NO_LOCATION")).trimmed();
    // Without a row, the customer, the dates and the amount keep their initial values; the title,
    // the article and the number are set before this test.
    if (!p.contract.isEmpty()) {
        const fb::Value c = p.contract.value(0, QStringLiteral("ID_CLIENT"));
        // A contract without a customer is passed on as customer 0.
        d.customer = c.isNull() ? 0 : c.toInt();
        d.from = p.contract.value(0, QStringLiteral("DATE_DEPART")).toDate();
        d.to = p.contract.value(0, QStringLiteral("DATE_RETOUR")).toDate();
        d.amount = (withCharges ? billed(p) : moneyOf(p.contract, "MONTANT_TTC")).toDisplayString(2);
    }
    return d;
}

namespace {

// The rental line, then a line for each charge after the return (amounts as they stand, no tax).
void billTable(Band& b, const ContractPrint& p)
{
    const fb::ResultSet& c = p.contract;
    // Two charges give 17.5 + 14 = 31.5. The table ends at 18.8 plus the charge lines and the
    // totals start at 21.2 plus the same, so the gap of 2.4 never changes.
    const double height = 17.5 + ChargeLine * double(p.charges.size());
    box(b, QRectF(0.5, 1.3, 188.4, height));
    // The widths of the cells below are differences between these positions, such as 117.2 - 89.7
    // for the unit price; a rule that moves takes its cells with it.
    for (double x : {9.5, 89.7, 119.1, 132.3, 146.3})
        vline(b, x, 1.3, height);
    hline(b, 0.5, 1.3 + 8.5, 188.4);
    const report::Font f = tahoma(10), bold = tahoma(10, true);
    const std::pair<const char*, double> titles[] = {{"N°", 3.4},    {"Désignation", 11.4}, {"Prix Unit. HT", 96.8},
                                                     {"Qté", 122.5}, {"TVA %", 133.6},      {"Montant HT", 166.7}};
    for (const auto& [t, x] : titles)
        text(b, x, 3.7, QString::fromUtf8(t), bold);
    text(b, 3.4, 11.4, QStringLiteral("01"), f);
    text(b, 11.4, 11.4, QStringLiteral("Location véhicule"), f);
    text(b, 89.7, 11.4, unitPrice(c), f, 117.2 - 89.7, Qt::AlignRight).name = QStringLiteral("QrlPrixU");
    text(b, 119.3, 11.4, money(moneyOf(c, "NBRE_JOUR")), f, 132.3 - 119.3, Qt::AlignHCenter);
    text(b, 132.5, 11.4, money(moneyOf(c, "TVA")), f, 146.3 - 132.5, Qt::AlignHCenter);
    text(b, 146.3, 11.4, money(moneyOf(c, "MONTANT_HT")), f, 186.8 - 146.3, Qt::AlignRight);
    for (size_t i = 0; i < p.charges.size(); ++i) {
        const charges::Charge& charge = p.charges[i];
        const double y = 11.4 + ChargeLine * double(i + 1);
        text(b, 3.4, y, QStringLiteral("%1").arg(i + 2, 2, 10, QLatin1Char('0')), f);
        // The width stops 0.6 before the rule at 89.7, so a long label does not touch it.
        Item& label = text(b, 11.4, y, charge.label, tahoma(8), 89.7 - 11.4 - 0.6);
        label.name = QStringLiteral("QrlFrais%1").arg(i + 1);
        text(b, 89.7, y, money(charge.price), f, 117.2 - 89.7, Qt::AlignRight);
        text(b, 119.3, y, money(charge.quantity), f, 132.3 - 119.3, Qt::AlignHCenter);
        // A charge carries no tax, and the dash says so where a figure of zero would look like a
        // rate.
        text(b, 132.5, y, QStringLiteral("—"), f, 146.3 - 132.5, Qt::AlignHCenter);
        text(b, 146.3, y, money(charge.amount), f, 186.8 - 146.3, Qt::AlignRight);
    }
}

// The grey page footer of the invoice, the delivery note and the voucher, ruled on top.
void greyFooter(Report& r, double height)
{
    // The positions and colours are the same for the papers that call this; they choose the height
    // alone.
    Band& footer = report::addPageFooter(r, height, 2, 91.3, 100.0, 157.7, tahoma(9), Qt::gray, Qt::gray);
    footer.frameTop = true;
    // Changes the last item that addPageFooter has just added, so it has to come before anything
    // else is put on the footer, and relies on that footer not being empty.
    footer.items.back().font = tahoma(8);
}

Item& inWords(Band& b, double y, const ContractPrint& p)
{
    // Spells out the same amount that the figures show, charges included.
    Item& words = text(b, 0.8, y, AmountInWords(billed(p)), tahoma(10, true), 188);
    words.name = QStringLiteral("QrlMontant");
    words.wordWrap = true;
    // Room for two lines, as a large amount takes many words.
    words.rect.setHeight(2 * words.rect.height());
    return words;
}

} // namespace

// The invoice: customer's box with its fiscal numbers, the billed lines, how the contract is paid,
// the totals and the amount in words. The parts under the table are placed relative to its height,
// which depends on the charges.
std::unique_ptr<Report> FrmRptfacture(const ContractPrint& p)
{
    auto r = newReport(QStringLiteral("Bon de Reception"));
    const fb::ResultSet& c = p.contract;
    Band& t = r->addBand(Band::Type::Title, 100.3);
    billHeader(t, p);
    shadowBox(t, QRectF(54.8, 46.3, 59.8, 9.0), 0.8, -0.8);
    text(t, 57.1, 47.9, QStringLiteral("FACTURE N°:"), tahoma(16));
    text(t, 91.0, 47.9, of(c, "NO_LOCATION"), tahoma(16));
    text(t, 100.8, 58.2, QStringLiteral("DOIT :"), tahoma(10, true));
    box(t, QRectF(100.8, 64.0, 87.8, 35.7));
    text(t, 101.9, 65.1, QStringLiteral("Client :"), tahoma(10));
    text(t, 117.2, 65.1, of(c, "NOM_CLIENT"), tahoma(10, true), 70.5);
    text(t, 101.9, 70.9, QStringLiteral("Adresse :"), tahoma(10));
    Item& address = text(t, 117.2, 70.9, of(c, "ADRESSE_CLIENT"), tahoma(10), 70.5);
    address.wordWrap = true;
    address.rect.setHeight(3 * address.rect.height()); // up to three lines
    text(t, 101.9, 84.7, QStringLiteral("Rc : "), tahoma(10));
    text(t, 109.5, 84.7, of(c, "RC"), tahoma(10), 36);
    text(t, 146.0, 84.7, QStringLiteral("Nif :"), tahoma(10));
    text(t, 153.7, 84.7, of(c, "NIF"), tahoma(10), 34.5);
    text(t, 101.9, 93.1, QStringLiteral("Art :"), tahoma(10));
    text(t, 109.8, 93.1, of(c, "ART"), tahoma(10), 36);
    text(t, 146.0, 93.1, QStringLiteral("Nis :"), tahoma(10));
    text(t, 153.7, 93.1, of(c, "NIS"), tahoma(10), 34.5);

    // Below the table, everything moves down by its charge lines; with charges, the totals gain
    // their sum and what is to be paid.
    const double dy = ChargeLine * double(p.charges.size());
    // Without charges, "Total TTC" is also what is to be paid, so the two extra rows would only
    // repeat it.
    const int totalRows = p.charges.empty() ? 4 : 6;
    // Two charges move the foot down by 14 for their lines and 7.2 * 2 = 14.4 for the extra
    // totals, 28.4 in all; without charges it is 0 and the band keeps its 61.4.
    const double extra = dy + 7.2 * (totalRows - 4);
    Band& s = r->addBand(Band::Type::Summary, 61.4 + extra);
    s.frameTop = true;
    billTable(s, p);
    // How the contract is paid: the mode, and for a cheque or a transfer the bank and the number.
    QString mode = QStringLiteral("Terme"), bank = QStringLiteral("Banque");
    const fb::Value m = c.isEmpty() ? fb::Value() : c.value(0, QStringLiteral("MODE"));
    const QString bankLine = of(c, "BANQUE") + QStringLiteral("  N°: ") + of(c, "CHEQUE");
    // A null mode is turned into -1, which no case handles, so it is not confused with 0, the code
    // for cash.
    switch (m.isNull() ? -1 : m.toInt()) {
    case 0:
        mode = QStringLiteral("Espèces");
        bank.clear();
        break;
    // The mode stays "Terme", and the bank line is emptied.
    case 1:
        bank.clear();
        break;
    case 2:
        mode = QStringLiteral("Chèque");
        bank = bankLine;
        break;
    case 3:
        mode = QStringLiteral("Virement");
        bank = bankLine;
        break;
    default:
        break;
    }
    text(s, 0.8, 21.2 + dy, QStringLiteral("Règlement :"), tahoma(10));
    text(s, 21.2, 21.2 + dy, mode, tahoma(10, true)).name = QStringLiteral("QrlMode");
    text(s, 0.8, 28.3 + dy, bank, tahoma(10)).name = QStringLiteral("QrlBanque");
    // Grows with the rows it frames. Four rows of 7.2 need 28.8 of the 29.9; six need 43.2 of the
    // 44.3.
    box(s, QRectF(118.5, 21.2 + dy, 70.1, 29.9 + 7.2 * (totalRows - 4)));
    vline(s, 146.3, 21.2 + dy, 29.9 + 7.2 * (totalRows - 4));
    // The array has all six rows in every case and the loop below stops at totalRows, so the two
    // rows for charges have to stay last. "Total TTC" stays the contract's own total, without the
    // charges.
    const std::tuple<QString, Money, bool> totals[] = {{QStringLiteral("Total HT"), moneyOf(c, "MONTANT_HT"), true},
                                                       {QStringLiteral("Total TVA"), moneyOf(c, "MONTANT_TVA"), false},
                                                       {QStringLiteral("Timbre"), moneyOf(c, "TIMBRE"), false},
                                                       {QStringLiteral("Total TTC"), moneyOf(c, "MONTANT_TTC"), true},
                                                       {QStringLiteral("Frais"), chargesTotal(p), false},
                                                       {QStringLiteral("Total à payer"), billed(p), true}};
    for (int i = 0; i < totalRows; ++i) {
        const auto& [caption, amount, strong] = totals[i];
        const double y = 21.2 + dy + i * 7.2;
        // The first row needs no rule: the top edge of the box is already there.
        if (i > 0) hline(s, 118.5, y, 70.1);
        text(s, 120.9, y + 1.4, caption, tahoma(10, strong));
        text(s, 146.3, y + 1.4, money(amount), tahoma(10, strong), 186.8 - 146.3, Qt::AlignRight);
    }
    text(s, 0.8, 50.0 + extra, QStringLiteral("Arrêté la présente facture à la somme de (En lettre) :"), tahoma(10));
    inWords(s, 55.3 + extra, p);
    greyFooter(*r, 10.6);
    return r;
}

// The delivery note: the same letterhead and billed lines as the invoice, but a single total and
// no word on payment. That total includes the charges, like the last row of the invoice.
std::unique_ptr<Report> FrmRptBonlivraison(const ContractPrint& p)
{
    auto r = newReport(QStringLiteral("Bon de Reception"));
    const fb::ResultSet& c = p.contract;
    Band& t = r->addBand(Band::Type::Title, 81.2);
    billHeader(t, p);
    shadowBox(t, QRectF(0.8, 50.5, 70.1, 9.0), 1.8, -0.8);
    text(t, 1.9, 52.0, QStringLiteral("Bon de Livraison N°:"), tahoma(14));
    text(t, 47.9, 52.0, of(c, "NO_LOCATION"), tahoma(14));
    box(t, QRectF(0.8, 59.8, 87.8, 20.9));
    text(t, 1.9, 60.9, QStringLiteral("Client :"), tahoma(10));
    text(t, 17.2, 60.9, of(c, "NOM_CLIENT"), tahoma(10, true), 70.5);
    text(t, 1.9, 66.7, QStringLiteral("Adresse :"), tahoma(10));
    Item& address = text(t, 17.2, 66.7, of(c, "ADRESSE_CLIENT"), tahoma(10), 70.5);
    address.wordWrap = true;
    address.rect.setHeight(2 * address.rect.height());

    // The shift for the charge lines is all there is here: the frame of the total is one row high
    // whatever the charges.
    const double dy = ChargeLine * double(p.charges.size());
    Band& s = r->addBand(Band::Type::Summary, 50.8 + dy);
    s.frameTop = true;
    billTable(s, p);
    box(s, QRectF(118.5, 21.2 + dy, 70.1, 7.4));
    vline(s, 146.3, 21.2 + dy, 7.4);
    text(s, 119.3, 22.6 + dy, QStringLiteral("Total à payer"), tahoma(10, true));
    text(s, 146.3, 22.6 + dy, money(billed(p)), tahoma(10, true), 186.8 - 146.3, Qt::AlignRight);
    text(s, 0.8, 39.4 + dy, QStringLiteral("Arrêté la présent bon de livraison à la somme de (En lettre) :"),
         tahoma(10));
    inWords(s, 44.7 + dy, p);
    greyFooter(*r, 10.6);
    return r;
}

// A landscape list with one line per contract, closed by a count and a total. It works on rows the
// caller has read; they must hold the columns named below, including the joined customer and
// vehicle names.
std::unique_ptr<Report> FrmRptListingLocation(const fb::ResultSet& contracts, const QString& period)
{
    auto r = newReport(QStringLiteral("liste de locations"));
    r->layout.setOrientation(QPageLayout::Landscape);
    // The address of the caller's rows is kept, so they must not go away before the report is done
    // with them.
    r->data = &contracts;
    const double width = 277; // A4 landscape less the margins

    Band& title = r->addBand(Band::Type::Title, 14.0);
    text(title, 114.8, 0.5, QStringLiteral("Liste des locations"), tahoma(14, true, true));
    text(title, 0, 8.2, period, arial(10), width, Qt::AlignHCenter).name = QStringLiteral("QRLPeriode");

    Band& header = r->addBand(Band::Type::ColumnHeader, 6.6);
    header.color = QColor(105, 105, 105);
    header.frameTop = header.frameBottom = header.frameLeft = header.frameRight = true;
    const std::pair<const char*, double> titles[] = {
        {"N° ", 0.8},      {"Date", 10.1}, {"Client", 29.6},   {"Véhicule", 80.2}, {"Date D", 122.5}, {"à", 146.8},
        {"Date R", 168.0}, {"à", 193.1},   {"Jour(s)", 213.5}, {"Tarif", 240.0},   {"Montant", 260.3}};
    for (const auto& [t, x] : titles)
        text(header, x, 1.1, QString::fromUtf8(t), tahoma(10, true), 0, Qt::AlignLeft, Qt::white);

    Band& detail = r->addBand(Band::Type::Detail, 6.3);
    detail.frameTop = detail.frameLeft = detail.frameRight = true;
    const report::Font f = tahoma(9);
    // The alignment also chooses the format: a right-aligned column gets the amount mask, the
    // others print as they are. Aligning a text column to the right would therefore put it through
    // the mask.
    auto field = [&](const char* column, double x, double w, Qt::Alignment a = Qt::AlignLeft) {
        detail.add(report::field(QString::fromLatin1(column), QRectF(x, 1.2, w, 4.0), f, a | Qt::AlignTop,
                                 a == Qt::AlignRight ? Mask : QString()));
    };
    field("NO_LOCATION", 0.8, 9);
    field("DATE_LOCATION", 10.3, 19);
    field("NOM_CLIENT", 29.6, 48.9);
    field("VEHICULE", 80.2, 38.6);
    field("DATE_DEPART", 122.8, 23.5);
    field("HEURE_DEPART", 147.1, 20.5);
    field("DATE_RETOUR", 168.5, 24.5);
    field("HEURE_RETOUR", 193.7, 19.5);
    // Centred, so the days print without the two decimals of the mask.
    field("NBRE_JOUR", 213.5, 10, Qt::AlignHCenter);
    field("TARIF", 225.0, 249.3 - 225.0, Qt::AlignRight);
    field("MONTANT_TTC", 250.0, 275.7 - 250.0, Qt::AlignRight);

    Band& summary = r->addBand(Band::Type::Summary, 5.8);
    summary.frameTop = true;
    const report::Font bold = tahoma(10, true);
    // The count is taken now from the rows given, not while printing.
    summary.add(report::countLabel(contracts.rowCount(), QStringLiteral(" Location(s)"), QRectF(0.8, 1, 0, 4.4), bold));
    text(summary, 237.9, 1, QStringLiteral("Total :"), bold);
    // Ends at 275.7 like the Montant column above, so the total stands under its figures.
    summary.add(report::columnTotal(QStringLiteral("MONTANT_TTC"), QRectF(252.0, 1, 275.7 - 252.0, 4.4), bold));

    report::addPageFooter(*r, 7.4, 1.5, 123.0, 132.0, 249.5, tahoma(9), Qt::gray, Silver);
    return r;
}

// Reads one booking with its customer and vehicle. The left joins keep the booking when either is
// missing; brand and model come as separate columns, and the builder joins them.
ReservationPrint readReservationPrint(AppContext& ctx, qint64 booking)
{
    ReservationPrint p;
    p.company = readCompany(ctx);
    p.booking = ctx.Data.select(
        QStringLiteral("SELECT A.NO_RESERVATION, A.ID_RESERVATION, A.DATE_RESERVATION,   A.ID_VEHICULE, A.ID_CLIENT, "
                       "B.NOM_CLIENT , C.MODEL , C.MARQUE,   C.MATRICULE, A.DATE_RETOUR, A.DATE_DEPART, A.NBRE_JOUR, "
                       "A.TARIF  ,A.AVANCE, A.HEURE_DEPART,  A.HEURE_RETOUR FROM RESERVATION A LEFT JOIN CLIENT B   "
                       "ON A.ID_CLIENT = B.ID_CLIENT LEFT JOIN VEHICULE C   ON A.ID_VEHICULE=C.ID_VEHICULE  WHERE "
                       "A.ID_RESERVATION =:ID_RESERVATION"),
        {{QStringLiteral("ID_RESERVATION"), booking}});
    return p;
}

// The booking slip, drawn entirely on one high band above the footer. The amounts are worked out
// before any drawing, because the table and the totals both print them.
std::unique_ptr<Report> FrmRptReservation(const ReservationPrint& p)
{
    auto r = newReport(QStringLiteral("Bon de livraison"));
    const fb::ResultSet& b = p.booking;
    Money amount, advance;
    try {
        // The price of the stay is not stored with the booking but worked out: 5000 a day for 3
        // days gives 15000, and an advance of 4000 leaves 11000 to pay.
        amount = moneyOf(b, "TARIF") * moneyOf(b, "NBRE_JOUR");
        advance = moneyOf(b, "AVANCE");
    } catch (const MoneyOverflow&) {
    }
    Band& t = r->addBand(Band::Type::Title, 256.9);
    Letterhead head;
    head.logo = QRectF(1.6, 1.1, 28.6, 22.8);
    head.alignment = Qt::AlignHCenter;
    head.addressTop = 13.5;
    head.contactsTop = 19.3;
    addLetterhead(t, p.company, head);
    hline(t, 0.8, 24.3 + ThickRule / 2, 189.2, Qt::gray, ThickRule);
    text(t, 122.0, 26.5, p.company.town, tahoma(10), 40.5, Qt::AlignRight);
    text(t, 163.5, 26.5, QStringLiteral(", Le"), tahoma(10));
    text(t, 170.7, 26.5, of(b, "DATE_RESERVATION"), tahoma(10)).name = QStringLiteral("QrlDate");
    shadowBox(t, QRectF(69.3, 38.6, 60.9, 8.5), 0.8, -0.8);
    text(t, 69.3, 39.9, QStringLiteral("RESERVATION :"), tahoma(14, true), 111.6 - 69.3, Qt::AlignRight);
    text(t, 111.6, 39.9, of(b, "NO_RESERVATION"), tahoma(14, true), 128.8 - 111.6, Qt::AlignRight).name =
        QStringLiteral("QrlNumero");
    const std::pair<const char*, QString> lines[] = {
        {"Client :", of(b, "NOM_CLIENT")},
        {"Véhicule :", of(b, "MARQUE") + QLatin1Char(' ') + of(b, "MODEL")},
        {"Matricule :", of(b, "MATRICULE")}};
    // Label and value of an entry share a line; the entries fall at 53.4, 61.6 and 69.8, above the
    // table at 80.2.
    for (int i = 0; i < 3; ++i) {
        text(t, 1.3, 53.4 + i * 8.2, QString::fromUtf8(lines[i].first), tahoma(12));
        text(t, 22.2, 53.4 + i * 8.2, lines[i].second, tahoma(12, true), 160);
    }
    box(t, QRectF(0, 80.2, 190.0, 14.0));
    // The rule at 152.1 is drawn again in the boxes of the totals, so that the amounts line up in
    // one column down the page.
    for (double x : {52.1, 101.3, 118.5, 152.1})
        vline(t, x, 80.2, 14.0);
    hline(t, 0, 86.3, 190.0);
    const std::pair<const char*, double> titles[] = {
        {"Date départ", 1.3}, {"Date retour", 53.4}, {"Jour(s) ", 102.1}, {"Prix", 137.8}, {"Montant", 171.2}};
    for (const auto& [title, x] : titles)
        text(t, x, 81.0, QString::fromUtf8(title), tahoma(11, true));
    const report::Font twelve = tahoma(12);
    // The item named QrlDateArrivee carries DATE_DEPART, and QrldateDepart below carries
    // DATE_RETOUR; go by the column and not by the item name.
    text(t, 1.3, 88.4, of(b, "DATE_DEPART"), twelve).name = QStringLiteral("QrlDateArrivee");
    text(t, 29.6, 88.4, of(b, "HEURE_DEPART"), twelve).name = QStringLiteral("QrlHeured");
    text(t, 53.4, 88.4, of(b, "DATE_RETOUR"), twelve).name = QStringLiteral("QrldateDepart");
    text(t, 80.7, 88.4, of(b, "HEURE_RETOUR"), twelve).name = QStringLiteral("QrlHaureR");
    // Days print in their shortest form, 3 or 2.5, and not with the decimals of an amount.
    text(t, 108.2, 88.4, plainNumber(moneyOf(b, "NBRE_JOUR")), twelve).name = QStringLiteral("QrlJour");
    text(t, 119.0, 88.4, money(moneyOf(b, "TARIF")), twelve, 151.5 - 119.0, Qt::AlignRight).name =
        QStringLiteral("QrlPrix");
    text(t, 152.5, 88.4, money(amount), twelve, 187.8 - 152.5, Qt::AlignRight).name = QStringLiteral("QrlMontant");
    // The third row is worked out from the first two, so the three always add up on paper.
    const std::tuple<const char*, Money, bool, const char*> totals[] = {{"Total", amount, true, "QrlNet"},
                                                                        {"Versé", advance, false, "QrlVersement"},
                                                                        {"Reste", amount - advance, false, "QrlReste"}};
    for (int i = 0; i < 3; ++i) {
        const auto& [caption, value, strong, name] = totals[i];
        // Steps of 8.45 for boxes of 8.0 leave a thin gap between them; the first starts at 95.8,
        // just under the table that ends at 94.2.
        const double y = 95.8 + i * 8.45;
        box(t, QRectF(118.5, y, 71.4, 8.0));
        vline(t, 152.1, y, 8.0);
        text(t, 123.0, y + 1.6, QString::fromUtf8(caption), tahoma(11, strong));
        text(t, 152.5, y + 1.3, money(value), tahoma(strong ? 11 : 12, strong), 187.8 - 152.5, Qt::AlignRight).name =
            QString::fromLatin1(name);
    }
    greyFooter(*r, 9.0);
    return r;
}
