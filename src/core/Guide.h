#pragma once

#include <QDialog>
#include <QString>

class QTextBrowser;

// The French user guide, inside the program: Markdown pages built into the program file and shown
// by a text browser whose links go from page to page.
namespace guide {

// The guide's page about the window of that name ("FrmClient" → "journee.md"); the contents
// page for any other.
QString pageFor(const QString& windowName);

// Opens the guide at `page` over `over` (usable even while `over` is a modal window).
void open(QWidget* over, const QString& page = QStringLiteral("index.md"));

// F1 anywhere in the program opens the guide at the page of the window that has the focus.
void installHelpKey();

} // namespace guide

class FrmGuide : public QDialog {
    Q_OBJECT
public:
    explicit FrmGuide(QWidget* parent, const QString& page);
    QTextBrowser* Browser;
};
