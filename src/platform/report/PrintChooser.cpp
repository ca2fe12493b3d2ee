#include "PrintChooser.h"

#include <QPrintDialog>
#include <QPrinter>

namespace report {

namespace {
PrinterHook& hook()
{
    static PrinterHook h;
    return h;
}
} // namespace

bool choosePrinter(QPrinter& printer, int minPage, int maxPage, QWidget* parent)
{
    printer.setFromTo(minPage, maxPage);
    if (hook()) return hook()(printer, minPage, maxPage);
    QPrintDialog dialog(&printer, parent);
    dialog.setMinMax(minPage, maxPage);
    dialog.setOptions(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintToFile |
                      QAbstractPrintDialog::PrintShowPageSize);
    return dialog.exec() == QDialog::Accepted;
}

void setPrinterHook(PrinterHook h)
{
    hook() = std::move(h);
}

} // namespace report
