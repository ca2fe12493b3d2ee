/*
 * Lets the user pick a printer, for one job with its page range or as a lasting set-up, and moves
 * that set-up between the printer object and an INI file. Both questions go to a replaceable hook
 * first; the system dialog opens only when the hook is empty.
 */
#include "PrintChooser.h"

#include "../IniFile.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace report {

namespace {
PrinterHook& hook()
{
    // Handed out by reference, so setPrinterHook changes the very object both choosers test.
    static PrinterHook h;
    return h;
}
} // namespace

bool choosePrinter(QPrinter& printer, int minPage, int maxPage, QWidget* parent)
{
    // Set before the hook is asked, so that a hook sees the preset range too.
    printer.setFromTo(minPage, maxPage);
    if (hook()) return hook()(printer, minPage, maxPage);
    QPrintDialog dialog(&printer, parent);
    dialog.setMinMax(minPage, maxPage);
    dialog.setOptions(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintToFile |
                      QAbstractPrintDialog::PrintShowPageSize);
    return dialog.exec() == QDialog::Accepted;
}

bool choosePrinterSetup(QPrinter& printer, QWidget* parent)
{
    if (hook()) return hook()(printer, 0, 0);
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Configuration de l'impression"));
    dialog.setOptions(QAbstractPrintDialog::PrintShowPageSize);
    return dialog.exec() == QDialog::Accepted;
}

namespace {
const QString Section = QStringLiteral("Impression");
const QString PrinterKey = QStringLiteral("Imprimante");
const QString SourceKey = QStringLiteral("Bac");
} // namespace

void applyPrinterSetup(QPrinter& printer, const IniFile& settings)
{
    const QString name = settings.readString(Section, PrinterKey);
    if (!name.isEmpty() && QPrinterInfo::availablePrinterNames().contains(name)) printer.setPrinterName(name);
    const int source = settings.readInt(Section, SourceKey, -1);
    // With nothing stored, -1 fails this test and the paper source stays as it was.
    if (source >= 0 && source <= QPrinter::LastPaperSource) printer.setPaperSource(QPrinter::PaperSource(source));
}

void keepPrinterSetup(const QPrinter& printer, IniFile& settings)
{
    settings.writeString(Section, PrinterKey, printer.printerName());
    settings.writeInt(Section, SourceKey, int(printer.paperSource()));
}

void setPrinterHook(PrinterHook h)
{
    hook() = std::move(h);
}

} // namespace report
