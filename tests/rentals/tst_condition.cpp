#include "platform/report/Pages.h"
#include "platform/widgets/Choosers.h"
#include "platform/widgets/NumEdit.h"
#include "reference/FrmHistorique.h"
#include "rentals/Condition.h"
#include "rentals/ContractDocuments.h"
#include "rentals/FrmEtatVehicule.h"
#include "rentals/FrmLocation.h"
#include "support/Dialogs.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLineF>
#include <QListWidget>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

using condition::Mark;
using condition::Moment;
using condition::Sheet;

namespace {

// A camera-sized picture of noise (it compresses badly, as photos do).
QByteArray bigPhoto(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    auto* rng = QRandomGenerator::global();
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = rng->generate();
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return bytes;
}

Sheet departureSheet()
{
    Sheet s;
    s.fuel = 6;
    s.remark = "Tapis arrière taché";
    s.marks = {{"Rayure", QPointF(0.2, 0.3), "portière avant gauche"}, {"Bosse", QPointF(0.75, 0.9), ""}};
    return s;
}

// Contract 1 left with departureSheet() and came back with half a tank, these new marks and
// photos; 4 500 of its deposit kept.
void recordBothSheets(fb::Database& db, const std::vector<Mark>& newMarks, const std::vector<QByteArray>& photos = {})
{
    condition::write(db, 1, Moment::Departure, departureSheet(), "MANAGER");
    Sheet back;
    back.fuel = 4;
    back.marks = newMarks;
    back.photos = photos;
    condition::write(db, 1, Moment::Return, back, "MANAGER");
    condition::writeKept(db, 1, Money::fromInt(4500), "Feu arrière cassé");
}

// Every text laid out, page by page, with its colour.
struct Laid {
    std::vector<std::vector<report::Op>> pages;
    QStringList misfits; // texts cut or running into each other
    const report::Op* find(const QString& start) const
    {
        for (const auto& page : pages)
            for (const report::Op& op : page)
                if (op.kind == report::Op::Kind::Text && op.text.startsWith(start)) return &op;
        return nullptr;
    }
    int images() const
    {
        int n = 0;
        for (const auto& page : pages)
            for (const report::Op& op : page)
                n += op.kind == report::Op::Kind::Image;
        return n;
    }
};

Laid layOut(report::Report& r)
{
    report::PageGenerator gen(r);
    gen.runToEnd();
    Laid out;
    for (const report::Page& p : gen.pages())
        out.pages.push_back(p.ops);
    out.misfits = misfits(gen.pages());
    return out;
}

} // namespace

class TstCondition : public QObject {
    Q_OBJECT
private slots:
    void fuelAndDeposit_data()
    {
        QTest::addColumn<int>("departure");
        QTest::addColumn<int>("back");
        QTest::addColumn<QString>("difference");
        QTest::newRow("two eighths missing") << 6 << 4 << "-2/8";
        QTest::newRow("filled up") << 3 << 8 << "+5/8";
        QTest::newRow("same") << 5 << 5 << "0/8";
        QTest::newRow("not taken at departure") << -1 << 4 << "";
    }
    void fuelAndDeposit()
    {
        QFETCH(int, departure);
        QFETCH(int, back);
        QFETCH(QString, difference);
        QCOMPARE(condition::fuelDifference(departure, back), difference);
    }

    void keptPartOfTheDeposit()
    {
        const Money deposit = Money::fromInt(20000);
        QVERIFY(condition::checkKept(deposit, Money(), "").isEmpty());
        QVERIFY(condition::checkKept(deposit, Money::fromInt(3500), "Rayure aile arrière").isEmpty());
        QVERIFY(condition::checkKept(deposit, deposit, "Pare-brise").isEmpty());
        QVERIFY(condition::checkKept(deposit, Money::fromInt(3500), "  ").contains("motif"));
        QVERIFY(condition::checkKept(deposit, Money::fromInt(20001), "Tout").contains("dépasse"));
        QVERIFY(condition::checkKept(deposit, Money::fromInt(-1), "x").contains("négative"));
    }

    void photosAreCapped()
    {
        QString error;
        const QByteArray photo = condition::preparePhoto(bigPhoto(3000, 2000), &error);
        QVERIFY2(!photo.isEmpty(), qPrintable(error));
        QVERIFY(photo.size() <= condition::MaxPhotoBytes);
        QImage stored;
        QVERIFY(stored.loadFromData(photo, "JPEG"));
        QVERIFY(qMax(stored.width(), stored.height()) <= condition::MaxPhotoSide);
        QVERIFY(qAbs(double(stored.width()) / stored.height() - 1.5) < 0.01); // proportions kept

        QVERIFY(condition::preparePhoto("not a picture at all", &error).isEmpty());
        QVERIFY(error.contains("image"));
    }

    // Saved and read back: fuel, remark, marks in their order and places, photos, who; saved
    // again, the sheet is replaced, not added to; the other moment and contract stay apart.
    void savedAndReadBack()
    {
        FreshHome home;
        QVERIFY(seedReturnedContracts(home.ctx));
        auto& db = home.ctx.Data;
        Sheet d = departureSheet();
        QString error;
        d.photos = {condition::preparePhoto(bigPhoto(400, 300), &error)};
        condition::write(db, 1, Moment::Departure, d, "MANAGER");
        QVERIFY(home.ctx.CommitChanges());

        Sheet read = condition::read(db, 1, Moment::Departure);
        QVERIFY(read.recorded);
        QCOMPARE(read.fuel, 6);
        QCOMPARE(read.remark, d.remark);
        QCOMPARE(read.marks, d.marks);
        QCOMPARE(read.photos, d.photos);
        QCOMPARE(read.by, "MANAGER");
        QVERIFY(read.at.isValid());
        QVERIFY(!condition::read(db, 1, Moment::Return).recorded);
        QVERIFY(!condition::read(db, 2, Moment::Departure).recorded);

        d.marks.erase(d.marks.begin());
        d.photos.clear();
        d.fuel = 8;
        condition::write(db, 1, Moment::Departure, d, "MANAGER");
        QVERIFY(home.ctx.CommitChanges());
        read = condition::read(db, 1, Moment::Departure);
        QCOMPARE(read.fuel, 8);
        QCOMPARE(read.marks, d.marks);
        QVERIFY(read.photos.empty());
    }

    // The return dialog: a click on the drawing places a mark of the kind chosen with its note;
    // no fuel, or more kept than the deposit, is refused; saved, the sheet and the deposit kept
    // are on the contract, and the departure marks stay the departure's.
    // The drawing from the keyboard: Tab reaches it, the arrows move its cursor (said in words),
    // Entrée places a mark, Ctrl+Entrée moves the chosen one, Suppr takes it away.
    void marksFromTheKeyboard()
    {
        FreshHome home;
        QVERIFY(seedReturnedContracts(home.ctx));
        MessageSpy spy;
        FrmEtatVehicule w(home.ctx, 2, Moment::Departure);
        QVERIFY(w.loaded());
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.CbCarburant->setFocus(Qt::TabFocusReason);
        for (int i = 0; i < 20 && QApplication::focusWidget() != w.Croquis; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.Croquis));
        QCOMPARE(w.Croquis->accessibleName(), QStringLiteral("Croquis du véhicule"));
        QVERIFY2(w.Croquis->accessibleDescription().startsWith("Curseur : milieu."),
                 qPrintable(w.Croquis->accessibleDescription()));
        const auto near = [](const QPointF& a, const QPointF& b) { return QLineF(a, b).length() < 1e-9; };
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(w.Croquis, Qt::Key_Up);
        for (int i = 0; i < 2; ++i)
            QTest::keyClick(w.Croquis, Qt::Key_Left);
        QVERIFY2(w.Croquis->accessibleDescription().startsWith("Curseur : avant gauche."),
                 qPrintable(w.Croquis->accessibleDescription()));
        QTest::keyClick(w.Croquis, Qt::Key_Return);
        QCOMPARE(w.sheet().marks.size(), size_t(1));
        QVERIFY(near(w.sheet().marks[0].at, QPointF(0.3, 0.2)));
        QCOMPARE(w.LstMarques->topLevelItemCount(), 1);

        QTest::keyClick(w.Croquis, Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(w.Croquis, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(w.sheet().marks.size(), size_t(1));
        QVERIFY(near(w.sheet().marks[0].at, QPointF(0.3, 0.225)));

        QTest::keySequence(w.Croquis, QKeySequence::Delete);
        QVERIFY(w.sheet().marks.empty());
        QVERIFY(spy.shown.empty());
    }

    void returnDialog()
    {
        FreshHome home;
        QVERIFY(seedReturnedContracts(home.ctx));
        condition::write(home.ctx.Data, 1, Moment::Departure, departureSheet(), "MANAGER");
        QVERIFY(home.ctx.CommitChanges());
        MessageSpy spy;

        FrmEtatVehicule w(home.ctx, 1, Moment::Return);
        QVERIFY(w.loaded());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(w.LContrat->text().contains("0001") && w.LContrat->text().contains("DUPONT"));
        QVERIFY(w.LCaution->text().contains("20 000.00"));
        chooseInList(w.CbGenre, "Bris");
        QTest::keyClicks(w.EdNoteMarque, "feu AR droit");
        QTest::mouseClick(w.Croquis, Qt::LeftButton, {}, w.Croquis->fromDrawing(QPointF(0.7, 0.95)));
        QCOMPARE(w.LstMarques->topLevelItemCount(), 1);
        QCOMPARE(w.LstMarques->topLevelItem(0)->text(1), "Bris");
        QCOMPARE(w.LstMarques->topLevelItem(0)->text(2), "feu AR droit");
        QVERIFY(w.EdNoteMarque->text().isEmpty());
        // A click beside the drawing places nothing.
        QTest::mouseClick(w.Croquis, Qt::LeftButton, {}, QPoint(1, 1));
        QCOMPARE(w.LstMarques->topLevelItemCount(), 1);
        // A mark placed by mistake: Delete in the list takes it away.
        QTest::mouseClick(w.Croquis, Qt::LeftButton, {}, w.Croquis->fromDrawing(QPointF(0.5, 0.5)));
        QCOMPARE(w.LstMarques->topLevelItemCount(), 2);
        w.LstMarques->setFocus();
        QTest::keyClick(w.LstMarques, Qt::Key_Delete);
        QCOMPARE(w.LstMarques->topLevelItemCount(), 1);
        QCOMPARE(w.LstMarques->topLevelItem(0)->text(1), "Bris");

        w.BtnSave->click();
        QCOMPARE(spy.texts().value(0), "Indiquez le niveau de carburant.");
        chooseInList(w.CbCarburant, "4/8");
        QVERIFY(w.LDepart->text().contains("6/8") && w.LDepart->text().contains("-2/8"));
        w.PbRetenue->setFocus();
        w.PbRetenue->selectAll();
        QTest::keyClicks(w.PbRetenue, "25000");
        w.EdMotifRetenue->setFocus(); // the amount is taken as the box is left
        QTest::keyClicks(w.EdMotifRetenue, "Feu AR casse");
        spy.clear();
        w.BtnSave->click();
        QVERIFY2(spy.texts().value(0).contains("dépasse"), qPrintable(spy.texts().join('|')));
        w.PbRetenue->setFocus();
        w.PbRetenue->selectAll();
        QTest::keyClicks(w.PbRetenue, "4500");
        w.EdMotifRetenue->setFocus();
        QVERIFY(w.LRestituee->text().contains("15 500.00"));
        spy.clear();
        w.BtnSave->click();
        QVERIFY2(spy.texts().isEmpty(), qPrintable(spy.texts().join('|')));
        QCOMPARE(w.result(), int(QDialog::Accepted));

        const Sheet back = condition::read(home.ctx.Data, 1, Moment::Return);
        QCOMPARE(back.fuel, 4);
        QCOMPARE(back.marks.size(), size_t(1));
        QCOMPARE(back.marks[0].kind, "Bris");
        QVERIFY(qAbs(back.marks[0].at.x() - 0.7) < 0.01 && qAbs(back.marks[0].at.y() - 0.95) < 0.01);
        QCOMPARE(condition::read(home.ctx.Data, 1, Moment::Departure).marks, departureSheet().marks);
        const fb::ResultSet c =
            home.ctx.Data.select("SELECT CAUTION_RETENUE, CAUTION_MOTIF FROM LOCATION WHERE ID_LOCATION = 1");
        QCOMPARE(c.rows[0][0].toMoney(), Money::fromInt(4500));
        QCOMPARE(c.rows[0][1].toString(), "Feu AR casse");
    }

    // The return sheet: both states, the fuel difference, the new marks in red and only them in
    // its list, what is kept and given back with the reason, the photos on a page after. The
    // departure sheet prints its recorded state on a second page.
    void printedSheets()
    {
        FreshHome home;
        QVERIFY(seedReturnedContracts(home.ctx));
        auto& db = home.ctx.Data;
        QString error;
        recordBothSheets(db, {{"Bris", QPointF(0.7, 0.95), "feu arrière droit"}},
                         {condition::preparePhoto(bigPhoto(400, 300), &error)});
        QVERIFY(home.ctx.CommitChanges());

        const ContractPrint p = readContractPrintOf(home.ctx, 1, true);
        auto sheet = FrmRptFicheRetour(p, "04/12/2026", "N° Contrat : 0001");
        const Laid r = layOut(*sheet);
        QCOMPARE(r.pages.size(), size_t(2)); // the return photos on the second page
        QCOMPARE(r.find("Carburant : ")->text, "Carburant : 6/8");
        QVERIFY(r.find("Carburant : 4/8"));
        QCOMPARE(r.find("Différence de carburant")->text, "Différence de carburant : -2/8");
        const report::Op* mark = r.find("1. Bris");
        QVERIFY(mark);
        QCOMPARE(mark->text, "1. Bris : feu arrière droit");
        QCOMPARE(mark->color, QColor(210, 0, 0));
        QVERIFY(!r.find("1. Rayure")); // the departure's marks are not new
        QCOMPARE(r.find("Retenue : ")->text, "Retenue : 4 500.00 DA");
        QCOMPARE(r.find("Restituée : ")->text, "Restituée : 15 500.00 DA");
        QCOMPARE(r.find("Motif de la retenue")->text, "Motif de la retenue : Feu arrière cassé");
        QVERIFY(r.find("Kilométrage : 12 480"));
        QCOMPARE(r.images(), 3); // the two drawings and the photo (no logo in a fresh profile)
        QVERIFY2(r.misfits.isEmpty(), qPrintable(r.misfits.join('\n')));

        auto departure = FrmRptFicheDepart(p, "01/12/2026", "N° Contrat : 0001");
        const Laid d = layOut(*departure);
        QCOMPARE(d.pages.size(), size_t(2));
        QCOMPARE(d.find("6/8")->text, "6/8");
        QVERIFY(d.find("Tapis arrière taché"));
        QCOMPARE(d.find("1. Rayure")->text, "1. Rayure : portière avant gauche");
        QVERIFY(d.find("2. Bosse"));
        QVERIFY2(d.misfits.isEmpty(), qPrintable(d.misfits.join('\n')));

        // A contract without sheets prints the departure sheet as before: one page.
        const ContractPrint bare = readContractPrintOf(home.ctx, 2, true);
        QCOMPARE(layOut(*FrmRptFicheDepart(bare, "01/12/2026", "N° Contrat : 0002")).pages.size(), size_t(1));
        QVERIFY(layOut(*FrmRptFicheRetour(bare, "04/12/2026", "N° Contrat : 0002")).find("Carburant : Non relevé"));
    }

    // At their longest (a 60-character name, a thirteen-digit deposit, eleven new marks with full
    // notes, a full reason) the sheets still print every text whole, nothing running into another.
    void longestTexts()
    {
        FreshHome home;
        QVERIFY(seedReturnedContracts(home.ctx));
        auto& db = home.ctx.Data;
        db.execute("UPDATE CLIENT SET NOM_CLIENT = :N, ADRESSE_CLIENT = :A WHERE ID_CLIENT = 1",
                   {{"N", QString(60, 'W')}, {"A", QString(60, 'M')}});
        db.execute("UPDATE LOCATION SET CAUTION = 9999999999999.99 WHERE ID_LOCATION = 1");
        std::vector<Mark> marks;
        for (int i = 0; i < 11; ++i)
            marks.push_back({"Élément manquant", QPointF(0.09 * i, 0.5), QString(100, QChar('W'))});
        recordBothSheets(db, marks);
        condition::writeKept(db, 1, *Money::parse("9999999999999.99"), QString(200, 'W'));
        Sheet d = departureSheet();
        d.remark = QString(200, 'W');
        d.marks = marks;
        condition::write(db, 1, Moment::Departure, d, "MANAGER");
        QVERIFY(home.ctx.CommitChanges());

        const ContractPrint p = readContractPrintOf(home.ctx, 1, true);
        const Laid back = layOut(*FrmRptFicheRetour(p, "04/12/2026", "N° Contrat : 0001"));
        QVERIFY2(back.misfits.isEmpty(), qPrintable(back.misfits.join('\n')));
        QVERIFY(back.find("Caution : 9 999 999 999 999.99 DA"));
        QVERIFY(back.find("Retenue : 9 999 999 999 999.99 DA"));
        QVERIFY(back.find("Restituée : 0.00 DA"));
        // A company without a town: the date line starts with the date's "Le".
        QVERIFY(back.find("Le ") && !back.find(", Le "));
        QVERIFY(back.find("… et 2 autre(s) marque(s)")); // room for ten lines: nine marks, the rest counted
        const Laid out = layOut(*FrmRptFicheDepart(p, "01/12/2026", "N° Contrat : 0001"));
        QVERIFY2(out.misfits.isEmpty(), qPrintable(out.misfits.join('\n')));
        QVERIFY(out.find("11. Élément manquant"));

        // More kept than the deposit (refused when saved): never less than nothing given back.
        db.execute("UPDATE LOCATION SET CAUTION = 1000, CAUTION_RETENUE = 6000 WHERE ID_LOCATION = 1");
        QVERIFY(home.ctx.CommitChanges());
        const Laid over = layOut(*FrmRptFicheRetour(readContractPrintOf(home.ctx, 1, true), "04/12/2026", "N° 0001"));
        QCOMPARE(over.find("Restituée : ")->text, QStringLiteral("Restituée : 0.00 DA"));
    }

    // From the contract list: the return sheet printed as PDF, the sheets deleted with their
    // contract; the customer's history lists the marks found at return.
    void fromTheListAndHistory()
    {
        FreshHome home;
        QVERIFY(seedReturnedContracts(home.ctx));
        auto& db = home.ctx.Data;
        recordBothSheets(db, {{"Bris", QPointF(0.7, 0.95), "feu arrière droit"}, {"Rayure", QPointF(0.1, 0.5), "bas de caisse"}});
        QVERIFY(home.ctx.CommitChanges());

        const history::Record h = history::of(db, 1, QDate(2026, 12, 14));
        QCOMPARE(h.returnMarks.rowCount(), 2);
        QCOMPARE(h.returnMarks.value(0, "GENRE").toString(), "Bris");
        QCOMPARE(h.returnMarks.value(0, "RETENUE").toMoney(), Money::fromInt(4500));

        MessageSpy spy;
        FrmLocation w(home.ctx);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.grid->selectRow(columnTexts(w, 0).indexOf("0001"));
        const QString pdf = printedThroughPreview([&] { w.Ficheretour1->trigger(); });
        for (const char* t : {"FICHE D'ÉTAT AU RETOUR", "Au départ", "Au retour", "-2/8", "1. Bris : feu arrière droit",
                              "2. Rayure : bas de caisse", "4 500.00", "15 500.00", "Feu arrière cassé"})
            QVERIFY2(pdf.contains(QString::fromUtf8(t)), t);

        // From the keyboard: Ctrl+D and Ctrl+R open the current contract's sheets.
        for (const auto& [key, title] :
             {std::pair{Qt::Key_D, "État du véhicule au départ"}, std::pair{Qt::Key_R, "État du véhicule au retour"}}) {
            w.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&w));
            w.grid->setFocus();
            QString opened;
            onNextModal<FrmEtatVehicule>([&](FrmEtatVehicule* d) {
                opened = d->windowTitle();
                d->reject();
            });
            QTest::keySequence(w.grid, QKeySequence(Qt::CTRL | key));
            QCOMPARE(opened, QString::fromUtf8(title));
        }

        // The sheets go with their contract.
        spy.answers = {true, true};
        w.grid->selectRow(columnTexts(w, 0).indexOf("0001"));
        w.deleteButton->click();
        QCOMPARE(db.select("SELECT COUNT(*) FROM LOCATION WHERE ID_LOCATION = 1").rows[0][0].toInt(), 0);
        for (const char* table : {"ETAT_VEHICULE", "ETAT_MARQUE"})
            QCOMPARE(db.select(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).rows[0][0].toInt(), 0);
    }
};

QTEST_MAIN(TstCondition)
#include "tst_condition.moc"
