/*
 * Builds and shows the message boxes. The public functions only choose a kind, texts and button
 * captions; show() logs errors and warnings, then passes the message to the responder if one is
 * set, or else runs a modal box and waits for the answer. The responder and the depth of Unlogged
 * objects are function-local statics shared by all callers.
 */
#include "Messages.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace messages {

namespace {

Responder& responder()
{
    static Responder r;
    return r;
}

// A count rather than a flag, so Unlogged objects can nest: with two alive it is 2, and logging
// resumes only when both are gone.
int& unlogged()
{
    static int depth = 0;
    return depth;
}

bool show(QWidget* parent, Kind kind, const QString& text, const QString& details = {},
          const QString& yesText = QStringLiteral("&Oui"), const QString& noText = QStringLiteral("&Non"))
{
    // Every error and warning shown is kept in the log, with the database's own words.
    if ((kind == Kind::Error || kind == Kind::Warning) && unlogged() == 0)
        qWarning("Message affiché : %s%s", qUtf8Printable(text),
                 details.isEmpty() ? "" : qUtf8Printable(QStringLiteral(" — détails : ") + details));
    // Comes after the logging, so messages answered by a responder are logged too.
    if (responder()) return responder()(kind, details.isEmpty() ? text : text + QStringLiteral("\n\n") + details);
    QMessageBox box(parent ? parent : QApplication::activeWindow());
    box.setText(text);
    // The database's own words (in English) are there for whoever wants them, not in the way.
    if (!details.isEmpty()) box.setDetailedText(details);
    // Stays null except for a confirmation, which decides both the lone OK button and the result
    // below.
    QPushButton* yes = nullptr;
    switch (kind) {
    case Kind::Information:
        box.setWindowTitle(QStringLiteral("Information"));
        box.setIcon(QMessageBox::Information);
        break;
    case Kind::Warning:
        box.setWindowTitle(QStringLiteral("Avertissement"));
        box.setIcon(QMessageBox::Warning);
        break;
    case Kind::Error:
        box.setWindowTitle(QStringLiteral("Erreur"));
        box.setIcon(QMessageBox::Critical);
        break;
    case Kind::Confirmation:
        box.setWindowTitle(QStringLiteral("Confirmation"));
        box.setIcon(QMessageBox::Question);
        yes = box.addButton(yesText, QMessageBox::YesRole);
        // Enter therefore answers no unless the user moves to the other button.
        box.setDefaultButton(box.addButton(noText, QMessageBox::NoRole));
        break;
    }
    if (!yes) box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.exec();
    // Compares pointers, so closing the box without the yes button gives false, as does any other
    // kind.
    return yes && box.clickedButton() == yes;
}

} // namespace

Unlogged::Unlogged()
{
    ++unlogged();
}

Unlogged::~Unlogged()
{
    --unlogged();
}

void information(QWidget* parent, const QString& text)
{
    show(parent, Kind::Information, text);
}
void information(QWidget* parent, const QString& text, const QString& details)
{
    show(parent, Kind::Information, text, details);
}
void warning(QWidget* parent, const QString& text)
{
    show(parent, Kind::Warning, text);
}
void error(QWidget* parent, const QString& text, const QString& details)
{
    show(parent, Kind::Error, text, details);
}
void error(QWidget* parent, const QString& text)
{
    show(parent, Kind::Error, text);
}
bool confirm(QWidget* parent, const QString& text)
{
    return show(parent, Kind::Confirmation, text);
}
bool ask(QWidget* parent, const QString& text, const QString& details, const QString& yesText,
         const QString& noText)
{
    return show(parent, Kind::Confirmation, text, details, yesText, noText);
}
void setResponder(Responder r)
{
    responder() = std::move(r);
}

} // namespace messages
