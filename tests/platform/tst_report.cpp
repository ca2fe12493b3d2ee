/*
 * Follows a report from its bands to the screen and to paper. A Report holds bands of items and
 * points to a result set; a PageGenerator lays them out row by row into pages, each a list of
 * drawing operations. Those pages are then painted on an image, browsed and printed in FrmPreview,
 * or written as a PDF. The tests share one small report of known heights, so the page on which
 * each row lands is known beforehand.
 */
#include "platform/IniFile.h"
#include "platform/report/FrmPreview.h"
#include "platform/report/PrintChooser.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace report;

namespace {

// Row i holds i and 1001 x i, so row 5 prints as 5 005.00: each amount names its row and is long
// enough to show the blank between thousands.
fb::ResultSet rows(int n)
{
    fb::ResultSet rs;
    fb::Column id;
    id.name = "ID";
    id.type = fb::Column::Type::Integer;
    fb::Column amount;
    amount.name = "MONTANT";
    amount.type = fb::Column::Type::Decimal;
    rs.columns = {id, amount};
    for (int i = 1; i <= n; ++i)
        rs.rows.push_back({fb::Value(i), fb::Value(Money::fromInt(1000 * i + i))});
    return rs;
}

// Position and size are in millimetres.
Item text(const QString& t, double x, double y, double w = 0, double h = 6)
{
    Item i;
    i.text = t;
    i.rect = QRectF(x, y, w, h);
    return i;
}

// Five rows of 100 mm: two on the first page under the title, two on the second, one and the
// summary on the third.
void buildReport(Report& r, const fb::ResultSet& data)
{
    r.title = "Essai";
    // Only the address is kept: the caller's result set has to outlive the generation of the
    // pages.
    r.data = &data;
    r.addBand(Band::Type::Title, 20).add(text("Liste d'essai", 60, 5));
    r.addBand(Band::Type::ColumnHeader, 10).add(text("N°", 5, 2));
    // The first page takes 20 + 10 + 2 x 100 + 10 = 240 mm with its footer, and a third row would
    // make it 340; without the title the second takes 220 mm and again has no room for a third.
    Band& detail = r.addBand(Band::Type::Detail, 100);
    Item id;
    id.kind = Item::Kind::Field;
    // Printed in front of the column's value: "Ligne 1" for the first row.
    id.text = "Ligne ";
    id.column = "ID";
    id.rect = QRectF(5, 2, 40, 6);
    detail.add(id);
    Item amount;
    amount.kind = Item::Kind::Field;
    amount.column = "MONTANT";
    amount.mask = "### ### ### ##0.00";
    amount.rect = QRectF(100, 2, 50, 6);
    amount.alignment = Qt::AlignRight | Qt::AlignVCenter;
    detail.add(amount);
    Item count;
    count.kind = Item::Kind::Expression;
    // Worked out when the summary prints, after the last row, so the count is the total: "5
    // ligne(s)".
    count.expression = [](const Context& c) { return QString::number(c.count) + " ligne(s)"; };
    count.rect = QRectF(5, 2, 60, 6);
    r.addBand(Band::Type::Summary, 10).add(count);
    Item page;
    page.kind = Item::Kind::SysData;
    page.system = Item::System::PageNumber;
    page.text = "Page ";
    page.rect = QRectF(80, 2, 30, 6);
    r.addBand(Band::Type::PageFooter, 10).add(page);
}

// The texts in drawing order, leaving out other kinds of operation, so that the tests can look for
// words without depending on positions.
QStringList textsOf(const Page& p)
{
    QStringList out;
    for (const Op& op : p.ops)
        if (op.kind == Op::Kind::Text) out << op.text;
    return out;
}

} // namespace

class TstReport : public QObject {
    Q_OBJECT
private slots:
    void bandsFlowOverPages()
    {
        const fb::ResultSet data = rows(5);
        Report r;
        buildReport(r, data);
        int detailHooks = 0;
        // Called before a detail row prints, and its answer says whether the row does.
        r.band(Band::Type::Detail)->beforePrint = [&](Band& b, const Context& c) {
            ++detailHooks;
            b.item("")->visible = true;
            return c.row != 99; // every row prints
        };
        PageGenerator gen(r);
        // Generates all the pages before returning, with no event loop; the preview test uses
        // start() and waits instead.
        gen.runToEnd();
        QCOMPARE(gen.pageCount(), 3);
        QCOMPARE(detailHooks, 5); // once per row, also for the row that moved to a new page
        const QStringList first = textsOf(gen.page(0)), second = textsOf(gen.page(1)), third = textsOf(gen.page(2));
        QVERIFY(first.contains("Liste d'essai") && !second.contains("Liste d'essai"));
        // The column header comes back on each page, unlike the title.
        QVERIFY(first.contains("N°") && second.contains("N°") && third.contains("N°"));
        QVERIFY(first.contains("Ligne 1") && first.contains("Ligne 2") && !first.contains("Ligne 3"));
        QVERIFY(second.contains("Ligne 3") && second.contains("Ligne 4"));
        QVERIFY(third.contains("Ligne 5") && third.contains("5 ligne(s)"));
        QVERIFY(first.contains("1 001.00") && third.contains("5 005.00"));
        for (int p = 0; p < 3; ++p)
            QVERIFY(textsOf(gen.page(p)).contains(QString("Page %1").arg(p + 1)));
    }

    void fontsStandIn()
    {
        QCOMPARE(familyFor("Arial"), QStringLiteral("Liberation Sans"));
        QVERIFY(!familyFor("Tahoma").isEmpty());
        QCOMPARE(familyFor("Minion Pro"), QStringLiteral("Liberation Serif"));
    }

    void textsFitTheirBoxAtEveryZoom_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("family");
        QTest::addColumn<double>("dpi");
        // 48 to 300 dpi go from a page zoomed out to a printer's resolution; the same text in
        // millimetres lands on quite different pixels.
        for (double dpi : {48.0, 96.0, 144.0, 300.0}) {
            for (const char* family : {"Tahoma", "Arial"}) {
                QTest::addRow("count %s %g dpi", family, dpi) << "90 Client(s)" << family << dpi;
                QTest::addRow("title %s %g dpi", family, dpi) << "Civilité" << family << dpi;
                QTest::addRow("capital accents %s %g dpi", family, dpi) << "ÈLODIE ÉLIANE ÂGÉE" << family << dpi;
            }
        }
    }
    void textsFitTheirBoxAtEveryZoom()
    {
        // A text in a box just as wide as the layout measured it and lower than its line: no
        // accent, no descender, no letter cut, and nothing set beyond the box's right edge.
        QFETCH(QString, text);
        QFETCH(QString, family);
        QFETCH(double, dpi);
        Font font;
        font.family = family;
        font.size = 9;
        // Measured once, in millimetres, without regard to the dpi: the width a layout would
        // reserve.
        const QSizeF size = textSizeMm(text, font);
        auto blank = [&] {
            // Paper of 60 x 20 mm in pixels: 227 x 76 at 96 dpi.
            QImage image(qRound(60 * dpi / 25.4), qRound(20 * dpi / 25.4), QImage::Format_ARGB32_Premultiplied);
            image.setDotsPerMeterX(qRound(dpi / 0.0254)); // as the preview renders a zoomed page
            image.setDotsPerMeterY(qRound(dpi / 0.0254));
            image.fill(Qt::white);
            return image;
        };
        auto render = [&](const QRectF& box) {
            Page page;
            page.paper = QSizeF(60, 20);
            Op op;
            op.rect = box;
            op.text = text;
            op.font = font;
            op.color = Qt::black;
            op.alignment = Qt::AlignLeft | Qt::AlignVCenter;
            page.ops.push_back(op);
            QImage image = blank();
            QPainter p(&image);
            paintPage(p, page, dpi, dpi);
            // The painter has to let go of the image before it is returned.
            p.end();
            return image;
        };
        // Looks at the columns from the right and returns the first with a pixel that is not pure
        // white, so the faint edge of a smoothed letter counts too; -1 for a blank image.
        auto inkRight = [](const QImage& image) {
            for (int x = image.width() - 1; x >= 0; --x)
                for (int y = 0; y < image.height(); ++y)
                    if (image.pixel(x, y) != qRgb(255, 255, 255)) return x;
            return -1;
        };
        // All three boxes are centred on y = 10 and start at x = 5. With centred text, only the
        // box's height or width can make a difference, so whole images can be compared. For a line
        // of 4 mm, tight goes from 8.8 to 11.2 and tall from 2 to 18.
        const QRectF tight(5, 10 - size.height() * 0.3, size.width(), size.height() * 0.6);
        const QRectF tall(5, 10 - size.height() * 2, size.width(), size.height() * 4);
        const QRectF roomy(5, 10 - size.height() * 2, size.width() * 3, size.height() * 4);
        const QImage a = render(tight);
        QVERIFY(a != render(QRectF())); // something was drawn
        QVERIFY(a == render(tall));     // the box's height cuts nothing
        const QImage image = blank();
        // The image is there for its resolution: the metrics give the width in pixels of this
        // device, where letters may come out wider than in the layout.
        const double setWidth = QFontMetricsF(qfont(font), &image).horizontalAdvance(text);
        const double boxRight = tight.right() * dpi / 25.4;
        if (setWidth <= tight.width() * dpi / 25.4) {
            QVERIFY(a == render(roomy)); // set as in any wider box
        } else {
            // Set wider on this device than the layout measured: narrowed into its box, whole.
            QVERIFY(inkRight(a) <= boxRight + 1);
        }
    }

    void previewPagesZoomsAndPrintsARange()
    {
        QTemporaryDir dir;
        IniFile settings(dir.filePath("Paramètres.INI"));
        const fb::ResultSet data = rows(5);
        Report r;
        buildReport(r, data);
        {
            // This block destroys the preview and its generator before the settings are read
            // again, as closing the application would.
            PageGenerator gen(r);
            // Made before the generator starts, so that the waiting state can be checked: the tool
            // bar stays disabled until the pages are ready.
            FrmPreview preview(gen, settings);
            preview.show();
            QCOMPARE(preview.statusText(1), QStringLiteral("Impression en cours ..."));
            QVERIFY(!preview.ToolBar->isEnabled());
            gen.start();
            // Runs the event loop until the generator is done.
            QTRY_COMPARE(preview.statusText(1), QStringLiteral("Prêt à imprimer"));
            QCOMPARE(preview.statusText(0), QStringLiteral("3 pages"));
            QVERIFY(preview.ToolBar->isEnabled());
            QCOMPARE(preview.currentPage(), 1);
            QCOMPARE(preview.zoom(), 100); // no choice stored yet

            // At either end the buttons leave the page as it is: previous on page 1 stays on 1,
            // next on page 3 stays on 3.
            preview.sbPreviousPage->click();
            QCOMPARE(preview.currentPage(), 1);
            preview.sbLastPage->click();
            QCOMPARE(preview.currentPage(), 3);
            preview.sbNextPage->click();
            QCOMPARE(preview.currentPage(), 3);
            preview.sbPreviousPage->click();
            QCOMPARE(preview.currentPage(), 2);
            preview.sbFirstPage->click();
            QCOMPARE(preview.currentPage(), 1);

            const int wide = preview.pageView->pixmap().width();
            preview.cmbZoom->setCurrentIndex(3);
            // Qt emits activated() for a choice made by the user, not for setCurrentIndex(), so
            // the test emits it itself.
            emit preview.cmbZoom->activated(3);
            QCOMPARE(preview.zoom(), 50);
            // Half the width is expected; 0.6 leaves some room for rounding.
            QVERIFY(preview.pageView->pixmap().width() < wide * 0.6);

            const QString pdf = dir.filePath("pages.pdf");
            // Stands in for the print dialog: it gets the printer and the page limits, sets the
            // output and the range, and returns true to go on. Limits other than 1 to 3 return
            // false, and the checks on the PDF then fail.
            report::setPrinterHook([&](QPrinter& printer, int minPage, int maxPage) {
                if (minPage != 1 || maxPage != 3) return false;
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(pdf);
                printer.setPrintRange(QPrinter::PageRange);
                printer.setFromTo(2, 3);
                return true;
            });
            preview.PrintClick();
            // The hook refers to local variables, so it must not outlive them.
            report::setPrinterHook({});
            const QString printed = pdfText(pdf);
            QVERIFY2(printed.contains("Page 2") && printed.contains("Page 3"), qPrintable(printed));
            QVERIFY(!printed.contains("Page 1") && !printed.contains("Ligne 1"));
            QCOMPARE(printed.count(QChar('\f')), 2); // two pages
            preview.btnClose->click();
        }
        // The zoom chosen is the next preview's, also after a restart (read back from the file).
        IniFile reread(dir.filePath("Paramètres.INI"));
        // The file keeps the position in the list, 3, not the 50 percent it stands for; -1 would
        // mean that nothing was stored.
        QCOMPARE(reread.readInt("IMPRESSION", "zoom", -1), 3);
        const fb::ResultSet one = rows(1);
        Report small;
        buildReport(small, one);
        PageGenerator gen(small);
        FrmPreview preview(gen, reread);
        preview.show();
        gen.start();
        QTRY_COMPARE(preview.statusText(1), QStringLiteral("Prêt à imprimer"));
        QCOMPARE(preview.statusText(0), QStringLiteral("1 page"));
        // The preview takes its zoom from the settings by itself: nothing is chosen here.
        QCOMPARE(preview.cmbZoom->currentIndex(), 3);
        QCOMPARE(preview.zoom(), 50);
    }

    void pdfOfAllPages()
    {
        QTemporaryDir dir;
        const fb::ResultSet data = rows(5);
        Report r;
        buildReport(r, data);
        PageGenerator gen(r);
        gen.runToEnd();
        const QString pdf = dir.filePath("tout.pdf");
        QVERIFY(writePdf(gen.pages(), r.layout, pdf, r.title));
        const QString all = pdfText(pdf);
        QVERIFY(all.contains("Liste d'essai") && all.contains("Ligne 5") && all.contains("5 005.00"));
        // A folder that does not exist is reported by the return value, not created.
        QVERIFY(!writePdf(gen.pages(), r.layout, dir.filePath("absent/x.pdf"), r.title));
        // With this variable set to a folder, the PDF is kept there to be looked at; QFile::copy()
        // does not replace a file already there.
        if (!qEnvironmentVariableIsEmpty("ROULIX_SCREENSHOTS"))
            QFile::copy(pdf, qEnvironmentVariable("ROULIX_SCREENSHOTS") + "/essai.pdf");
    }
};

QTEST_MAIN(TstReport)
#include "tst_report.moc"
