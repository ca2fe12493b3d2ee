#pragma once

#include "../Money.h"

#include <QLineEdit>
#include <optional>

// A number as typed or pasted by the user: blanks group thousands ("1 234"), a comma or a point
// separates the decimals ("0,5", "1234.56"), a leading minus. At most `decimals` decimals and 13
// digits before them. Empty text is zero. Anything else is no number (empty result): never
// another number made of the characters that happen to be digits.
// With `negativeAllowed` false a minus sign is no number either.
std::optional<Money> parseTypedNumber(const QString& text, int decimals, bool negativeAllowed = true);

// A numeric edit holding a fixed-point value (four decimals at most, never a double), shown with
// its number of decimals and "." as the decimal separator. What the user types is read when the
// edit is left or Enter is pressed: text that is no number is refused with a message and the
// edit gets its last value back.
class NumEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit NumEdit(QWidget* parent = nullptr, int decimals = 0);

    // The number the text reads as; the last accepted value while the text is no number.
    Money value() const;
    void setValue(Money value);
    int decimals() const { return m_decimals; }
    // Days, prices, rates and kilometres are never below zero.
    void setNegativeAllowed(bool allowed) { m_negativeAllowed = allowed; }

    // Reads what is typed now, as leaving the edit does; false (the message shown, the last value
    // back, the text selected) when it is no number. A save from the keyboard calls it first.
    bool finishEditing();

signals:
    // The user changed the value: typed a number, or had a refused text replaced by the last value.
    void valueEdited();

protected:
    // Entered from the keyboard (Tab, a chooser closed), the text is selected: what is typed
    // replaces it instead of running on after "0.00".
    void focusInEvent(QFocusEvent* event) override;

private:
    void editingDone();

    int m_decimals;
    bool m_negativeAllowed = true;
    Money m_value;
    QString m_shown; // the text of the last value set or accepted
};
