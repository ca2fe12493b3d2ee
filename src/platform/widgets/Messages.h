#pragma once

#include <QString>
#include <functional>

class QWidget;

// Every message box of the program goes through here, so tests can read and answer them.
namespace messages {

enum class Kind { Information, Warning, Error, Confirmation };

void information(QWidget* parent, const QString& text);
// With details the box shows on request, as for error().
void information(QWidget* parent, const QString& text, const QString& details);
void warning(QWidget* parent, const QString& text);
void error(QWidget* parent, const QString& text);
// An error with details the box shows on request (a test's responder reads them after the text,
// after a blank line).
void error(QWidget* parent, const QString& text, const QString& details);
// Buttons "Oui" and "Non"; true for "Oui".
bool confirm(QWidget* parent, const QString& text);
// A question whose two buttons say what they do; the second is the default. True for the first.
// Details as for error().
bool ask(QWidget* parent, const QString& text, const QString& details, const QString& yesText,
         const QString& noText);

// Test seam: while set, no box is shown; the responder gets each message and, for a
// confirmation, returns the answer ("Oui" = true). An empty function restores the boxes.
using Responder = std::function<bool(Kind, const QString&)>;
void setResponder(Responder responder);

// While one lives, errors and warnings shown are not written to the log (what the user typed,
// and the database's echo of it, may hold a password).
class Unlogged {
public:
    Unlogged();
    ~Unlogged();
    Unlogged(const Unlogged&) = delete;
    Unlogged& operator=(const Unlogged&) = delete;
};

} // namespace messages
