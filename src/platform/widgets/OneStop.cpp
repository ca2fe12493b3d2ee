/*
 * Lets a date edit take a whole date as raw keystrokes. keyPressEvent gathers digits and
 * separators in typed_ and sets them as the text, so the section editing of QDateEdit does not
 * step in. validate, fixup and dateTimeFromText read the text through typedDate and fall back on
 * Qt when it gives nothing. Gaining or losing the focus, or pressing a key that is not part of a
 * date (Shift excepted), empties typed_.
 */
#include "OneStop.h"

#include "platform/Formats.h"
#include "platform/widgets/Messages.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace {
// The dates of these boxes are near today (rentals, insurance ends): "27" is the coming 2027.
std::optional<QDate> typedDate(const QString& text)
{
    return formats::parseTypedDate(text, QDate::currentDate(), formats::TwoDigitYear::Nearest);
}
} // namespace

bool DateBox::showsTyped() const
{
    return !typed_.isEmpty() && lineEdit()->text() == typed_;
}

void DateBox::focusInEvent(QFocusEvent* e)
{
    typed_.clear(); // the first key typed replaces the date shown
    before_ = date();
    OneStop<QDateEdit>::focusInEvent(e);
}

void DateBox::focusOutEvent(QFocusEvent* e)
{
    // Judged before the base class handles the event: by then the refused text must already have
    // given way to before_, or Qt would read it.
    const QString refused = showsTyped() && !typedDate(typed_) ? typed_ : QString();
    if (!refused.isEmpty()) {
        typed_.clear();
        setDate(before_);
    }
    OneStop<QDateEdit>::focusOutEvent(e); // a date typed is read here
    typed_.clear();
    if (!refused.isEmpty())
        messages::error(this, QStringLiteral("« %1 » n'est pas une date : la date précédente est rétablie.\n")
                                      .arg(refused) +
                                  formats::typedDateHint());
}

void DateBox::keyPressEvent(QKeyEvent* e)
{
    const QString t = e->text();
    const bool typing = t.size() == 1 && (t[0].isDigit() || QStringLiteral("/.-").contains(t[0])) &&
                        !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && !isReadOnly();
    if (!typing) {
        // Shift is spared because some keyboards need it for digits: its own key press would
        // otherwise drop what is typed so far.
        if (e->key() != Qt::Key_Shift) typed_.clear();
        OneStop<QDateEdit>::keyPressEvent(e);
        return;
    }
    // Ten characters hold "15/03/1985"; a further key changes nothing.
    if (typed_.size() < 10) typed_ += t;
    lineEdit()->setText(typed_);
    lineEdit()->setCursorPosition(int(typed_.size()));
}

QValidator::State DateBox::validate(QString& input, int& pos) const
{
    if (!typed_.isEmpty() && input == typed_)
        return typedDate(input) ? QValidator::Acceptable : QValidator::Intermediate;
    return OneStop<QDateEdit>::validate(input, pos);
}

void DateBox::fixup(QString& input) const
{
    if (const auto d = typedDate(input)) input = d->toString(displayFormat());
    else OneStop<QDateEdit>::fixup(input);
}

QDateTime DateBox::dateTimeFromText(const QString& text) const
{
    if (const auto d = typedDate(text)) return QDateTime(*d, time());
    return OneStop<QDateEdit>::dateTimeFromText(text);
}
