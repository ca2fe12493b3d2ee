/*
 * Lets the user view, zoom, print, save and mail a report whose pages are still being laid out.
 * previewReport owns the generator and the dialog, queues the first step and runs the dialog's
 * event loop, in which the pages are produced. Each page signal reaches pageAvailable, which shows
 * page one at once and unlocks the toolbar when the generator has finished. Paging and zooming
 * both end in showPage, which redraws one page from its operations in millimetres; printing, PDF
 * and mail take the same pages.
 */
#include "FrmPreview.h"

#include "../IniFile.h"
#include "../widgets/Choosers.h"
#include "../widgets/Messages.h"
#include "PrintChooser.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Same order as the entries of cmbZoom. The settings keep the index, not the percentage, so
// reordering either list changes what a stored choice means.
const int Zooms[] = {150, 100, 75, 50};
const QString Section = QStringLiteral("Impression");
const QString Key = QStringLiteral("Zoom");
} // namespace

// The generator and the settings are kept by reference and must outlive the dialog. The generator
// has to be started after this, so that no page signal is missed.
FrmPreview::FrmPreview(report::PageGenerator& generator, IniFile& settings, QWidget* parent)
    : QDialog(parent), m_generator(generator), m_settings(settings)
{
    setObjectName(QStringLiteral("FrmPreview"));
    setWindowTitle(QStringLiteral("Aperçu avant impression"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    resize(900, 700);

    ToolBar = new QWidget(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    auto* bar = new QHBoxLayout(ToolBar);
    bar->setContentsMargins(4, 4, 4, 4);
    auto button = [&](const QString& name, const QString& text, const QString& hint) {
        auto* b = new QToolButton(ToolBar);
        b->setObjectName(name);
        b->setText(text);
        b->setToolTip(hint);
        b->setMinimumSize(34, 28);
        bar->addWidget(b);
        return b;
    };
    sbFirstPage = button(QStringLiteral("sbFirstPage"), QStringLiteral("<<"), QStringLiteral("Première"));
    sbPreviousPage = button(QStringLiteral("sbPreviousPage"), QStringLiteral("<"), QStringLiteral("précédente"));
    sbNextPage = button(QStringLiteral("sbNextPage"), QStringLiteral(">"), QStringLiteral("Suivante"));
    sbLastPage = button(QStringLiteral("sbLastPage"), QStringLiteral(">>"), QStringLiteral("Dernière"));
    bar->addSpacing(12);
    auto* pageLabel = new QLabel(QStringLiteral("&Page"), ToolBar);
    bar->addWidget(pageLabel);
    sePage = new QSpinBox(ToolBar);
    sePage->setObjectName(QStringLiteral("sePage"));
    sePage->setToolTip(QStringLiteral("aller à cette page"));
    sePage->setMinimum(1);
    // Disabled by itself, so enabling the toolbar later leaves it so. Its value is the dialog's
    // current page: the buttons and the zoom start from it.
    sePage->setEnabled(false);
    pageLabel->setBuddy(sePage);
    bar->addWidget(sePage);
    bar->addSpacing(12);
    auto* zoomLabel = new QLabel(QStringLiteral("&Zoom"), ToolBar);
    zoomLabel->setToolTip(QStringLiteral("Zoom to the specified percentage"));
    bar->addWidget(zoomLabel);
    cmbZoom = new QComboBox(ToolBar);
    cmbZoom->setObjectName(QStringLiteral("cmbZoom"));
    cmbZoom->setToolTip(QStringLiteral("Zoom"));
    cmbZoom->addItems(
        {QStringLiteral("150 %"), QStringLiteral("100 %"), QStringLiteral(" 75 %"), QStringLiteral(" 50 %")});
    // addItems selects the first entry; this undoes it, so that without a stored choice
    // cmbZoomChange falls back to 100 %.
    cmbZoom->setCurrentIndex(-1);
    zoomLabel->setBuddy(cmbZoom);
    bar->addWidget(cmbZoom);
    bar->addStretch(1);
    Pdf = button(QStringLiteral("Pdf"), QStringLiteral("PDF"), QStringLiteral("Enregistrer en PDF"));
    Mail = button(QStringLiteral("BtnMail"), QStringLiteral("E-mail"), QStringLiteral("Envoyer par e-mail"));
    Mail->setVisible(false);
    Print = button(QStringLiteral("Print"), QStringLiteral("Imprimer"), QStringLiteral("Imprimer"));
    Print->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    Print->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btnClose = button(QStringLiteral("btnClose"), QStringLiteral("Fermer"), QStringLiteral("Fermer"));
    // The keyboard: Ctrl+S saves as PDF, Ctrl+P prints (shown in the hints).
    Pdf->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    Pdf->setToolTip(Pdf->toolTip() + QStringLiteral(" (Ctrl+S)"));
    Print->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    Print->setToolTip(Print->toolTip() + QStringLiteral(" (Ctrl+P)"));
    // Disabling the parent disables the buttons and their shortcuts too: nobody prints or saves
    // half a report from here.
    ToolBar->setEnabled(false);

    QRPreview = new QScrollArea(this);
    QRPreview->setObjectName(QStringLiteral("QRPreview"));
    QRPreview->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QRPreview->setBackgroundRole(QPalette::Dark);
    pageView = new QLabel;
    pageView->setObjectName(QStringLiteral("pageView"));
    pageView->setContentsMargins(12, 12, 12, 12);
    QRPreview->setWidget(pageView);
    QRPreview->setWidgetResizable(false);

    stBar = new QStatusBar(this);
    stBar->setObjectName(QStringLiteral("stBar"));
    stBar->setSizeGripEnabled(false);
    for (int i = 0; i < 2; ++i) {
        m_panels[i] = new QLabel(stBar);
        m_panels[i]->setFixedWidth(i == 0 ? 100 : 500);
        m_panels[i]->setFrameShape(QFrame::StyledPanel);
        stBar->addWidget(m_panels[i]);
    }
    m_panels[1]->setText(QStringLiteral("Impression en cours ..."));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar);
    layout->addWidget(QRPreview, 1);
    layout->addWidget(stBar);

    connect(sbFirstPage, &QToolButton::clicked, this, [this] { showPage(1); });
    connect(sbPreviousPage, &QToolButton::clicked, this, [this] {
        if (sePage->value() >= 2) showPage(sePage->value() - 1);
    });
    connect(sbNextPage, &QToolButton::clicked, this, [this] {
        if (sePage->value() < m_generator.pageCount()) showPage(sePage->value() + 1);
    });
    connect(sbLastPage, &QToolButton::clicked, this, [this] { showPage(m_generator.pageCount()); });
    // `activated` comes only from the user's choice, not from setCurrentIndex: the zoom restored
    // in showEvent is applied by pageAvailable at the end.
    connect(cmbZoom, &QComboBox::activated, this, &FrmPreview::cmbZoomChange);
    connect(Print, &QToolButton::clicked, this, &FrmPreview::PrintClick);
    connect(Pdf, &QToolButton::clicked, this, &FrmPreview::PdfClick);
    connect(Mail, &QToolButton::clicked, this, &FrmPreview::MailClick);
    connect(btnClose, &QToolButton::clicked, this, &QDialog::reject);
    connect(&m_generator, &report::PageGenerator::pageReady, this, &FrmPreview::pageAvailable);
    // The last pageReady is emitted before the generator counts as finished, so pageAvailable
    // stops early on it; this second call does the unlocking.
    connect(&m_generator, &report::PageGenerator::finished, this, [this] { pageAvailable(m_generator.pageCount()); });

    setWindowState(windowState() | Qt::WindowMaximized);
    // Override cursors stack for the whole application: m_cursorBusy makes sure this one is taken
    // off once, by pageAvailable or by done, whichever comes first.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_cursorBusy = true;
}

void FrmPreview::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A show sent by the window system (restored after being minimised) must not put the stored
    // zoom back over the user's choice.
    if (event->spontaneous()) return;
    const int stored = m_settings.readInt(Section, Key, -1);
    if (stored >= 0 && stored <= 3) cmbZoom->setCurrentIndex(stored);
}

int FrmPreview::currentPage() const
{
    return sePage->value();
}

QString FrmPreview::statusText(int panel) const
{
    return panel >= 0 && panel < 2 ? m_panels[panel]->text() : QString();
}

void FrmPreview::pageAvailable(int n)
{
    m_panels[0]->setText(QString::number(n) + (n <= 1 ? QStringLiteral(" page") : QStringLiteral(" pages")));
    if (n == 1) showPage(1); // the first page shows while the others are produced
    if (!m_generator.isFinished()) return;
    // At least 1, the box's minimum, even when no page was produced.
    sePage->setMaximum(qMax(1, n));
    sePage->setValue(1);
    if (n == m_generator.pageCount()) {
        ToolBar->setEnabled(true);
        m_panels[1]->setText(QStringLiteral("Prêt à imprimer"));
        // Redraws page one at the restored zoom; until now it was shown at the default 100 %.
        cmbZoomChange();
        if (m_cursorBusy) {
            QApplication::restoreOverrideCursor();
            m_cursorBusy = false;
        }
    }
}

void FrmPreview::cmbZoomChange()
{
    const int i = cmbZoom->currentIndex();
    m_zoom = i >= 0 && i < 4 ? Zooms[i] : 100;
    showPage(sePage->value());
}

// Draws page n (from 1), brought into the range of the pages produced so far: with 5 pages, 9
// shows page 5.
void FrmPreview::showPage(int n)
{
    if (m_generator.pageCount() == 0) {
        pageView->clear();
        return;
    }
    n = qBound(1, n, m_generator.pageCount());
    // setValue cuts to the maximum, so this is raised first; otherwise the box could name another
    // page than the one drawn.
    if (sePage->maximum() < n) sePage->setMaximum(n);
    sePage->setValue(n);
    const report::Page& page = m_generator.page(n - 1);
    // At 96 dpi and 75 % this is 72 dpi: an A4 sheet, 210 x 297 mm, becomes 595 x 842 pixels.
    const double dpi = logicalDpiX() * m_zoom / 100.0;
    const QSize size(qRound(page.paper.width() * dpi / 25.4), qRound(page.paper.height() * dpi / 25.4));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // paintPage measures text by the resolution of the device it paints on. The image must carry
    // the same dpi as the boxes, or letters and boxes would scale differently.
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    image.fill(Qt::white);
    {
        // The painter must be gone before the image is converted, hence the block.
        QPainter p(&image);
        report::paintPage(p, page, dpi, dpi);
        p.setPen(QColor(120, 120, 120));
        // An outline drawn with a thin pen reaches one pixel past its rectangle at the right and
        // bottom; one less keeps it inside the image.
        p.drawRect(image.rect().adjusted(0, 0, -1, -1));
    }
    pageView->setPixmap(QPixmap::fromImage(image));
    pageView->adjustSize();
}

void FrmPreview::PrintClick()
{
    const int count = m_generator.pageCount();
    if (count == 0) return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(m_generator.report().title);
    printer.setPageLayout(m_generator.report().layout);
    // The report's layout and the stored setup go in before the dialog opens, so it starts from
    // them.
    report::applyPrinterSetup(printer, m_settings);
    if (!report::choosePrinter(printer, 1, count, this)) return;
    int from = printer.fromPage(), to = printer.toPage();
    // Qt gives 0 for a range that was not set: the whole document is then printed.
    if (printer.printRange() == QPrinter::AllPages || from == 0) {
        from = 1;
        to = count;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    report::printPages(m_generator.pages(), m_generator.report().layout, printer, from, to);
    QApplication::restoreOverrideCursor();
}

void FrmPreview::PdfClick()
{
    QString path = choosers::saveFile(this, QStringLiteral("Enregistrer en PDF"), QString(),
                                      QStringLiteral("Document PDF (*.pdf)"));
    if (path.isEmpty()) return;
    // "facture" becomes "facture.pdf"; "facture.PDF" stays as it is.
    if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) path += QStringLiteral(".pdf");
    if (!report::writePdf(m_generator.pages(), m_generator.report().layout, path, m_generator.report().title))
        messages::error(this, QStringLiteral("Le fichier ne peut pas être écrit : ") + path);
}

// An empty mailer hides the button again.
void FrmPreview::setMailer(PdfMailer mailer)
{
    m_mailer = std::move(mailer);
    Mail->setVisible(bool(m_mailer));
}

void FrmPreview::MailClick()
{
    if (!m_mailer || !m_generator.isFinished()) return;
    // Deleted with its content when this method returns, so the mailer receives the bytes, not a
    // path.
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/document.pdf");
    QFile f(path);
    // Checked in this order: the folder exists, the PDF is written into it, and only then is it
    // opened for reading.
    if (!dir.isValid() ||
        !report::writePdf(m_generator.pages(), m_generator.report().layout, path, m_generator.report().title) ||
        !f.open(QIODevice::ReadOnly)) {
        messages::error(this, QStringLiteral("Le document ne peut pas être mis en PDF pour être envoyé."));
        return;
    }
    const QByteArray pdf = f.readAll();
    f.close();
    m_mailer(this, pdf);
}

// Accepting, rejecting and closing the window all come through here, possibly before the last page
// is laid out.
void FrmPreview::done(int result)
{
    // Cuts every link from the generator to this dialog, the one added by previewReport included:
    // a later page no longer touches a closed window.
    disconnect(&m_generator, nullptr, this, nullptr);
    // May be -1 when no zoom was chosen; showEvent ignores that value.
    m_settings.writeInt(Section, Key, cmbZoom->currentIndex());
    if (m_cursorBusy) {
        QApplication::restoreOverrideCursor();
        m_cursorBusy = false;
    }
    QDialog::done(result);
}

void previewReport(report::Report& report, IniFile& settings, QWidget* parent, PdfMailer mailer)
{
    // Declared before the dialog, so destroyed after it: the dialog refers to it to the end.
    report::PageGenerator generator(report);
    FrmPreview preview(generator, settings, parent);
    if (mailer) preview.setMailer(std::move(mailer));
    // Runs after the dialog's own handler, connected earlier in its constructor: the wait cursor
    // is already restored when a failure closes the window.
    QObject::connect(&generator, &report::PageGenerator::finished, &preview, [&] {
        if (!generator.failure().isEmpty()) preview.reject();
    });
    // Only queues the first step; the pages are made inside exec(), one per step, which leaves the
    // window responsive between them.
    generator.start();
    preview.exec();
    // Told once the preview is closed, so the message belongs to the parent window.
    if (!generator.failure().isEmpty()) messages::error(parent, generator.failure());
}
