#pragma once

#include <functional>

class IniFile;
class QPrinter;
class QWidget;

// The system's print dialog (printer, copies, page range), behind a seam for tests.
namespace report {

// Offers pages minPage..maxPage, preset to that whole range; true when the user confirms, with
// the printer, copies and range set on `printer`.
bool choosePrinter(QPrinter& printer, int minPage, int maxPage, QWidget* parent);

// The workstation's own printer set-up (printer and paper source, no page range), chosen once
// and remembered in the settings file; every later print proposes it.
bool choosePrinterSetup(QPrinter& printer, QWidget* parent);
// Puts the remembered printer (when it is still installed) and paper source on `printer`.
void applyPrinterSetup(QPrinter& printer, const IniFile& settings);
void keepPrinterSetup(const QPrinter& printer, IniFile& settings);

// Stands for the system dialogs in tests; the set-up is asked with no pages (0, 0).
using PrinterHook = std::function<bool(QPrinter&, int minPage, int maxPage)>;
void setPrinterHook(PrinterHook hook); // empty function: the real dialog again

} // namespace report
