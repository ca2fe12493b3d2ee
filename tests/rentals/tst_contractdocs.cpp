/*
 * Checks the printed rental papers (contract with and without conditions, departure sheet,
 * invoice, delivery note, list of contracts) against a small seeded database. Each test builds a
 * fresh home, seeds and commits it, then opens the contract list over those rows. Documents are
 * read in two ways: printed() selects a row and goes through the menu entry and the preview to get
 * one long text, while pageTexts() runs the page generator on a report and keeps the texts page by
 * page. Where a test holds a message spy, it expects no message at all.
 */
#include "platform/report/Pages.h"
#include "reference/PeriodFrame.h"
#include "rentals/ContractDocuments.h"
#include "rentals/FrmLocation.h"
#include "support/Dialogs.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>

namespace {

// Read once at program start, so the stored dates and the dates expected later stay the same day
// even when a run passes midnight.
const QDate today = QDate::currentDate();

// A small red picture, as the company profile stores its logo.
QByteArray logoPng()
{
    // A new QImage has undefined pixels until it is filled, so the fill must come before the save.
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray bytes;
    // The buffer writes straight into bytes, which therefore has to outlive it; save() needs the
    // device already open for writing.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return bytes;
}

// One row of the LOCATION fixture, holding just the columns in which the two contracts differ. The
// initialisers in seed() are positional, so the order of the fields matters.
struct Contract {
    int id;
    const char* number;
    int customer;
    // Kept as text and turned into Money by parse(), so that an amount such as 30000.32 reaches
    // the database without passing through a floating-point number.
    const char *ht, *ttc, *priceKm;
    // Payment mode as stored: the invoice prints 2 as "Chèque" and 0 as "Espèces".
    int mode;
};

// The company (its logo under a name that would climb out of the program folder); customers
// DUPONT (three drivers) and MARTIN (none); the CLIO at 10 DA per extra kilometre; contracts
// 0001 (DUPONT, 3 days from 12 000 km at 250 km a day, 12.5 DA agreed per extra kilometre, paid by
// cheque) and 0002 (MARTIN, no price agreed, cash).
void seed(AppContext& ctx)
{
    auto& db = ctx.Data;
    // An update, since a fresh database already has its company row; without that row this
    // statement would change nothing and the header checks would fail.
    db.execute("UPDATE HOME SET NOM = 'AUTO LOCATION DU PORT', ADRESSE = '12 BOULEVARD DE LA MER', CORDONNEES = "
               "'TÉL 034 00 00 00', RC = '06B0001', NIF = '000616', ART = '06010', NIS = '0987', VILLE = 'BÉJAÏA', "
               "NOM_PHOTO = '../Paramètres.INI', LOGO = :LOGO",
               {{"LOGO", fb::Value::blob(logoPng())}});
    db.execute("INSERT INTO WILAYA (ID_WILAYA, WILAYA) VALUES (1, 'ORAN')");
    db.execute("INSERT INTO CLIENT (ID_CLIENT, NOM_CLIENT, ADRESSE_CLIENT, ID_WILAYA, ID_USER, DATENAIS, LIEUNAIS, "
               "PIECE, NPIECE, DATEP, DAIRA, RC, NIF, ART, NIS) VALUES (1, 'DUPONT', 'RUE DES OLIVIERS', 1, 1, "
               "'04/05/1980', 'ORAN', 'CNI', '778899', '02/01/2015', 'ORAN', 'RC-DUP', 'NIF-DUP', "
               "'ART-DUP', 'NIS-DUP')");
    db.execute("INSERT INTO CLIENT (ID_CLIENT, NOM_CLIENT, ADRESSE_CLIENT, ID_WILAYA, ID_USER) "
               "VALUES (2, 'MARTIN', 'PLACE DU MARCHÉ', 1, 1)");
    // Incremented before use, so the drivers get the identifiers 1, 2 and 3 and the permits P-1,
    // P-2 and P-3.
    int driver = 0;
    for (const char* name : {"DUPONT ALAIN", "DUPONT BRUNO", "DUPONT CLAIRE"})
        db.execute("INSERT INTO CHAUFFEUR (ID_CHAUFFEUR, ID_CLIENT, NOM, DATE_NAIS, LIEU_NAIS, PERMIS, DATE_PERMIS, "
                   "LIEU_PERMIS) VALUES (:ID, 1, :N, '01/01/1990', 'ORAN', 'P-' || :ID, '02/02/2010', 'ORAN')",
                   {{"ID", ++driver}, {"N", QString::fromLatin1(name)}});
    db.execute("INSERT INTO VEHICULE (ID_VEHICULE, MARQUE, MODEL, MATRICULE, CHASSIS, POLICE, KILOMETRAGE, TARIF, "
               "KM_AUTORISE, PRIX_KMP, CACHER) VALUES (1, 'RENAULT', 'CLIO', '01234-119-16', 'VF1ABC', 'POL-77', "
               "12000, 2500, 250, 10, 0)");
    // The amounts deliberately do not add up: 19 % on 10 000 would give 11 900, yet the stored
    // total is 30 000.32. A document showing that total must have printed the stored figure
    // instead of computing it again. The price of 0 in the second row stands for no price agreed.
    const Contract contracts[] = {{1, "0001", 1, "10000.00", "30000.32", "12.5", 2},
                                  {2, "0002", 2, "10000.00", "30000.00", "0", 0}};
    // Bank and cheque number are written for both contracts, the cash one included, so their
    // absence from the cash invoice shows that the mode decides whether they print.
    for (const Contract& c : contracts)
        db.execute("INSERT INTO LOCATION (ID_LOCATION, NO_LOCATION, DATE_LOCATION, ID_CLIENT, ID_VEHICULE, "
                   "DATE_DEPART, HEURE_DEPART, DATE_RETOUR, HEURE_RETOUR, NBRE_JOUR, TARIF, MONTANT_HT, TVA, "
                   "MONTANT_TVA, TIMBRE, MONTANT_TTC, KM_DEPART, KM_AUTORISE, TOTAL_KMAUTORISE, KM_ARRIVEE, KM_PLUS, "
                   "PRIXKM_PLUS, SUPPLIMENT, MODE, BANQUE, CHEQUE, RESTITUER, REGLER, ID_USER) VALUES (:ID, :NO, :D, "
                   ":C, 1, :D, TIME '09:30:00', :BACK, TIME '18:00:00', 3, 3333.33, :HT, 19, 0, 0, :TTC, 12000, 250, "
                   "750, 99999, 0, :PKM, 0, :MODE, 'BNA', '123456', 0, 0, 1)",
                   {{"ID", c.id},
                    {"NO", QString::fromLatin1(c.number)},
                    {"D", today},
                    {"BACK", today.addDays(3)},
                    {"C", c.customer},
                    {"HT", *Money::parse(QString::fromLatin1(c.ht))},
                    {"TTC", *Money::parse(QString::fromLatin1(c.ttc))},
                    {"PKM", *Money::parse(QString::fromLatin1(c.priceKm))},
                    {"MODE", c.mode}});
    // The rows above carry explicit identifiers and leave the generator behind; moving it to 2
    // makes the next generated identifier 3 instead of one already used.
    db.execute("SET GENERATOR GENERATOR_ID_LOCATION TO 2");
    QVERIFY(ctx.CommitChanges());
}

// The texts the engine lays out on each page.
std::vector<QStringList> pageTexts(report::Report& r)
{
    report::PageGenerator gen(r);
    // The pages are read only after the generator has run to its end, so the last page is
    // included.
    gen.runToEnd();
    std::vector<QStringList> pages;
    for (const report::Page& p : gen.pages()) {
        QStringList texts;
        // Each drawn text stays a separate entry. Calling contains() on such a list therefore asks
        // for an entry equal to the whole text, whereas on the single string given by printed() it
        // finds any part.
        for (const report::Op& op : p.ops)
            if (op.kind == report::Op::Kind::Text && !op.text.isEmpty()) texts << op.text;
        pages.push_back(texts);
    }
    return pages;
}

// The document of the contract with this number, printed from the contract list.
QString printed(FrmLocation& w, QAction* entry, const QString& number, QString* status = nullptr)
{
    // The row is found by the number in the first column and must be selected before the entry is
    // triggered, because the entry prints the selected contract. The number has to be visible in
    // the list under its current filters.
    w.grid->selectRow(columnTexts(w, 0).indexOf(number));
    return printedThroughPreview([entry] { entry->trigger(); }, status);
}

} // namespace

// The tests share no rows: each creates its own home and database, so they can run alone or in any
// order.
class TstContractDocs : public QObject {
    Q_OBJECT
private slots:
    void contractLayouts()
    {
        FreshHome home;
        seed(home.ctx);
        MessageSpy spy;
        FrmLocation w(home.ctx);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        home.ctx.settings().writeInt("Impression", "Zoom", 1); // the settings file exists before
        // Taken before the first print and compared after the last. It holds names only, so it
        // reveals a file created or removed, not one whose content changed.
        const QStringList before = QDir(home.home()).entryList();

        const QString with = printed(w, w.Modelavecconditions1, "0001");
        const QString without = printed(w, w.Modelsansconditions1, "0001");
        for (const QString& doc : {with, without}) {
            // The same header: company, customer, vehicle; the promised return mileage is worked
            // out from the allowance (250 × 3 + 12 000), never the stored 99 999.
            for (const char* t : {"AUTO LOCATION DU PORT", "12 BOULEVARD DE LA MER", "R.C N° : 06B0001",
                                  "CONTRAT DE LOCATION", "LOCATAIRE", "VEHICULE", "DUPONT", "RUE DES OLIVIERS",
                                  "RENAULT - CLIO", "01234-119-16", "VF1ABC", "POL-77", "04/05/1980", "778899",
                                  "Les Chauffeurs :", "Nom et Prénoms", "BÉJAÏA", "Signature du Client"})
                QVERIFY2(doc.contains(QString::fromUtf8(t)), t);
            QVERIFY(doc.contains("12750") && !doc.contains("99999") && !doc.contains("99 999"));
            // Three drivers, numbered 1, 2, 3.
            QVERIFY2(doc.contains(QRegularExpression("\\n\\s*1\\s+DUPONT ALAIN")), qPrintable(doc));
            QVERIFY(doc.contains(QRegularExpression("\\n\\s*2\\s+DUPONT BRUNO")));
            QVERIFY(doc.contains(QRegularExpression("\\n\\s*3\\s+DUPONT CLAIRE")));
        }
        QVERIFY(with.contains(QRegularExpression("N°\\s+0001")) && without.contains("N°0001"));
        QVERIFY(with.contains("Article 7 : Litiges") && !without.contains("Article 7"));
        QVERIFY(without.contains("Etat Extérieur du véhicule :") && without.contains("Glaciol"));
        // The price per extra kilometre agreed in the contract, else the vehicle's.
        QVERIFY(with.contains("facturé à 12.5 DA."));
        // The same agreed price of 12.5 appears with two decimals in this layout, while the
        // conditions text above writes it as 12.5.
        QVERIFY(without.contains("12.50"));
        const QString other = printed(w, w.Modelavecconditions1, "0002");
        // Contract 0002 stores a price of 0, so the text falls back on the 10 DA of the CLIO.
        QVERIFY(other.contains("facturé à 10 DA."));
        // A customer without drivers: no caption, no titles, no lines.
        QVERIFY(!other.contains("Les Chauffeurs :") && !other.contains("Nom et Prénoms"));

        // The logo is drawn from memory: the name stored beside it never becomes a file.
        ContractPrint p = readContractPrint(home.ctx, w.printableRows(true));
        auto contract = FrmRptContrat(p, "x", "y");
        // The generator is used directly here because its operations still hold the encoded
        // picture, which can be decoded and counted.
        report::PageGenerator gen(*contract);
        gen.runToEnd();
        int images = 0;
        for (const report::Op& op : gen.page(0).ops)
            if (op.kind == report::Op::Kind::Image) {
                ++images;
                QVERIFY(!QImage::fromData(op.image).isNull());
            }
        QCOMPARE(images, 1);
        QCOMPARE(QDir(home.home()).entryList(), before);
        // From the home folder the stored logo name leads one level up, where the listing compared
        // above would not see a new file.
        QVERIFY(!QFile::exists(home.home() + "/../Paramètres.INI"));
        QVERIFY(spy.shown.empty());
    }

    void departureSheetIsOnePage()
    {
        FreshHome home;
        seed(home.ctx);
        MessageSpy spy;
        FrmLocation w(home.ctx);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QString status;
        // The status text of the preview comes back through the pointer; it is the source of the
        // page count checked next.
        const QString sheet = printed(w, w.Fichedescriptive1, "0001", &status);
        QCOMPARE(status, QStringLiteral("1 page"));
        for (const char* t : {"FICHE DESCRIPTIVE AU DEPART", "N° Contrat : 0001", "Observations :", "Carburant", "4/4",
                              "Contrôle Mécanique :", "Cachet et Signature", "RENAULT - CLIO"})
            QVERIFY2(sheet.contains(QString::fromUtf8(t)), t);
        QVERIFY(spy.shown.empty());
    }

    void invoiceAndDeliveryNote()
    {
        FreshHome home;
        seed(home.ctx);
        MessageSpy spy;
        FrmLocation w(home.ctx);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));

        const QString invoice = printed(w, w.Facture1, "0001");
        // Three days at 3 333.33 make 9 999.99, so the 10 000.00 expected here is the stored
        // amount before tax, not the product of the two printed figures. The 32 centimes must also
        // appear in the amount in words.
        for (const char* t :
             {"FACTURE N°:", "0001", "DOIT :", "RC-DUP", "NIF-DUP", "Location véhicule", "3 333.33", "3.00", "19.00",
              "10 000.00", "30 000.32", "Chèque", "Trente Mille Dinars et 32 Cts.", "RC N°: 06B0001"})
            QVERIFY2(invoice.contains(QString::fromUtf8(t)), t);
        QVERIFY(invoice.contains(QRegularExpression("BNA\\s+N°: 123456")));
        const QString cash = printed(w, w.Facture1, "0002");
        QVERIFY(cash.contains("Espèces") && !cash.contains("N°: 123456"));
        // With no centimes the words stop after "Dinars", without any "et 00 Cts.".
        QVERIFY(cash.contains("Trente Mille Dinars ."));

        const QString note = printed(w, w.Bondelivraison1, "0001");
        for (const char* t :
             {"Bon de Livraison N°:", "Total à payer", "30 000.32", "3 333.33", "Trente Mille Dinars et 32 Cts."})
            QVERIFY2(note.contains(QString::fromUtf8(t)), t);
        QVERIFY(!note.contains("Chèque") && !note.contains("RC-DUP")); // no payment, no identifiers
        QVERIFY(spy.shown.empty());
    }

    void oddContractsPrintEmptyFields()
    {
        // 0 days (only a hand-edited database holds one), no customer, no company row.
        FreshHome home;
        seed(home.ctx);
        // No customer has the identifier 99, so the contract stays in the list but its customer
        // cannot be found.
        home.ctx.Data.execute("UPDATE LOCATION SET NBRE_JOUR = 0, ID_CLIENT = 99 WHERE ID_LOCATION = 2");
        home.ctx.Data.execute("DELETE FROM HOME");
        QVERIFY(home.ctx.CommitChanges());
        FrmLocation w(home.ctx);
        w.show();
        w.grid->selectRow(columnTexts(w, 0).indexOf("0002"));
        ContractPrint p = readContractPrint(home.ctx, w.printableRows(true));
        // A price per day cannot be worked out over 0 days: the result is an empty text, not a
        // division by zero.
        QCOMPARE(unitPrice(p.contract), QString());
        // Both functions must keep the same signature, or this list of pointers no longer
        // compiles.
        for (auto* make : {&FrmRptfacture, &FrmRptBonlivraison}) {
            auto doc = (*make)(p);
            QVERIFY(!pageTexts(*doc).empty());
        }
        auto contract = FrmRptContrat(p, "01/01/2026", "N°  0002");
        QVERIFY(pageTexts(*contract).front().contains("CONTRAT DE LOCATION"));
    }

    void listingPrintsTheListAsItStands()
    {
        FreshHome home;
        seed(home.ctx);
        // Sixty more contracts for BENALI and KACI, alternately: several pages.
        home.ctx.Data.execute("INSERT INTO CLIENT (ID_CLIENT, NOM_CLIENT, ADRESSE_CLIENT, ID_WILAYA, ID_USER) VALUES "
                              "(3, 'BENALI', 'ORAN', 1, 1)");
        home.ctx.Data.execute("INSERT INTO CLIENT (ID_CLIENT, NOM_CLIENT, ADRESSE_CLIENT, ID_WILAYA, ID_USER) VALUES "
                              "(4, 'KACI', 'ORAN', 1, 1)");
        Money expected;
        for (int i = 3; i <= 62; ++i) {
            // Gives each contract its own amount: 3 becomes 1003.03 and 62 becomes 1062.62. The
            // thirty odd ones add up to 30 969.60, a total that a missing, repeated or foreign row
            // would change.
            const Money ttc = *Money::parse(QString("%1.%2").arg(1000 + i).arg(i % 100, 2, 10, QChar('0')));
            if (i % 2 == 1) expected += ttc;
            home.ctx.Data.execute(
                "INSERT INTO LOCATION (ID_LOCATION, NO_LOCATION, DATE_LOCATION, ID_CLIENT, ID_VEHICULE, DATE_DEPART, "
                "DATE_RETOUR, NBRE_JOUR, TARIF, MONTANT_HT, MONTANT_TTC, RESTITUER, REGLER, ID_USER) VALUES (:ID, :NO, "
                ":D, :C, 1, :D, :D, 1, 1000, 1000, :TTC, 1, 1, 1)",
                {{"ID", i},
                 {"NO", QString("%1").arg(i, 4, 10, QChar('0'))},
                 {"D", today},
                 {"C", i % 2 == 1 ? 3 : 4},
                 {"TTC", ttc}});
        }
        QVERIFY(home.ctx.CommitChanges());
        MessageSpy spy;
        FrmLocation w(home.ctx);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::mouseClick(w.searchBox, Qt::LeftButton);
        QTest::keyClicks(w.searchBox, "ben");
        QCOMPARE(w.panelText(0), QStringLiteral("30 Location(s)"));

        const fb::ResultSet rows = w.printableRows(false);
        auto listing = FrmRptListingLocation(rows, w.period->caption());
        const std::vector<QStringList> pages = pageTexts(*listing);
        // With a single page, the checks below would not show that the titles are repeated.
        QVERIFY(pages.size() >= 2);
        QStringList numbers;
        for (size_t i = 0; i < pages.size(); ++i) {
            QVERIFY(pages[i].contains("Client") && pages[i].contains("Montant")); // titles on every page
            QVERIFY(pages[i].contains(QString::number(i + 1)));                   // numbered
            // Contract numbers are recognised by their shape alone, four digits starting with 00,
            // which covers 0003 to 0061. Adding contracts from 0100 on would need a wider pattern.
            for (const QString& t : pages[i])
                if (QRegularExpression("^00\\d\\d$").match(t).hasMatch()) numbers << t;
        }
        QStringList expectedNumbers;
        // The list shows the highest number first, so the expected numbers run from 0061 down to
        // 0003 in steps of two.
        for (int i = 61; i >= 3; i -= 2)
            expectedNumbers << QString("%1").arg(i, 4, 10, QChar('0'));
        QCOMPARE(numbers, expectedNumbers); // only BENALI's, in the list's order
        QVERIFY(pages.front().contains("( Période Totale )"));
        QVERIFY(pages.back().contains("30 Location(s)"));
        QVERIFY(pages.back().contains(expected.toDisplayString()));

        // The same from the menu, read back from the PDF.
        const QString pdf = printedThroughPreview([&] { w.Listedeslocations1->trigger(); });
        QVERIFY2(pdf.contains("Liste des locations") && pdf.contains("RENAULT - CLIO") && !pdf.contains("KACI"),
                 qPrintable(pdf));
        // The total contains a point, which a regular expression would take for any character,
        // hence the escaping.
        QVERIFY(
            pdf.contains(QRegularExpression("Total :\\s+" + QRegularExpression::escape(expected.toDisplayString()))));
        QVERIFY(spy.shown.empty());
    }
};

// Windows and dialogs need a QApplication, which this macro creates. The moc file is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TstContractDocs)
#include "tst_contractdocs.moc"
