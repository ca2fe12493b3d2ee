#pragma once

#include <functional>

class QPrinter;
class QWidget;

// The system's print dialog (printer, copies, page range), behind a seam for tests.
namespace report {

// Offers pages minPage..maxPage, preset to that whole range; true when the user confirms, with
// the printer, copies and range set on `printer`.
bool choosePrinter(QPrinter& printer, int minPage, int maxPage, QWidget* parent);

using PrinterHook = std::function<bool(QPrinter&, int minPage, int maxPage)>;
void setPrinterHook(PrinterHook hook); // empty function: the real dialog again

} // namespace report
