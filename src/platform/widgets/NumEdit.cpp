/*
 * Turns typed text into a Money amount and keeps a line edit showing a valid one. m_value holds
 * the amount last set and m_shown the text made for it; setValue() updates both with the field.
 * While the user types, value() reads the text as it stands; editingDone() then accepts and
 * reformats it, or restores m_value and shows an error.
 */
#include "NumEdit.h"

#include <QFocusEvent>

#include "Messages.h"

std::optional<Money> parseTypedNumber(const QString& text, int decimals, bool negativeAllowed)
{
    QString s;
    s.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char(' ') || c == QChar(0x00A0) || c == QChar(0x202F) || c == QLatin1Char('\t')) continue;
        s += c == QLatin1Char(',') ? QLatin1Char('.') : c;
    }
    // An empty or blank field counts as Money(), not as an error.
    if (s.isEmpty()) return Money();
    // Only digits, one separator and a leading sign: Money::parse takes nothing else either,
    // but the number of digits on each side is the edit's own rule.
    const qsizetype point = s.indexOf(QLatin1Char('.'));
    const qsizetype start = s.startsWith(QLatin1Char('-')) || s.startsWith(QLatin1Char('+')) ? 1 : 0;
    const qsizetype whole = (point < 0 ? s.size() : point) - start;
    const qsizetype fraction = point < 0 ? 0 : s.size() - point - 1;
    // With 2 decimals, "1 234,56" has become "1234.56": point is 4, whole 4 and fraction 2, so it
    // passes; "1,234" has a fraction of 3 and is refused.
    if (whole > 13 || fraction > decimals || (!negativeAllowed && s.startsWith(QLatin1Char('-')))) return std::nullopt;
    return Money::parse(s);
}

NumEdit::NumEdit(QWidget* parent, int decimals) : QLineEdit(parent), m_decimals(decimals)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValue(Money());
    connect(this, &QLineEdit::editingFinished, this, &NumEdit::editingDone);
    connect(this, &QLineEdit::textEdited, this, [this](const QString& typed) {
        if (parseTypedNumber(typed, m_decimals, m_negativeAllowed)) emit valueEdited();
    });
}

Money NumEdit::value() const
{
    // Falls back to m_value for text that does not parse, which includes a stored amount shown
    // with more decimals than typing allows.
    return parseTypedNumber(text(), m_decimals, m_negativeAllowed).value_or(m_value);
}

void NumEdit::setValue(Money v)
{
    m_value = v;
    // A stored value with more decimals than the edit shows keeps them: nothing is rounded away.
    QString text = v.toPlainString(m_decimals);
    if (v.rounded(m_decimals) != v) {
        text = v.toPlainString(Money::Decimals);
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
    }
    m_shown = text;
    setText(text);
}

void NumEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // After a click the caret stays where the user put it.
    if (event->reason() != Qt::MouseFocusReason) selectAll();
}

bool NumEdit::finishEditing()
{
    const QString typed = text();
    editingDone();
    // m_shown is tested first because a stored value with extra decimals would not parse, yet is
    // valid.
    return typed == m_shown || parseTypedNumber(typed, m_decimals, m_negativeAllowed).has_value();
}

void NumEdit::editingDone()
{
    const QString typed = text();
    if (typed == m_shown) return; // as the program set it (a stored value may have more decimals)
    if (const auto number = parseTypedNumber(typed, m_decimals, m_negativeAllowed)) {
        setValue(*number); // shown in its own format again
        return;
    }
    // Restored before the box opens, so an editingFinished arriving meanwhile finds m_shown and
    // returns.
    setValue(m_value);
    // setText() does not emit textEdited, so listeners are told here that the value went back.
    emit valueEdited();
    const QString rule = m_decimals > 0
                             ? QStringLiteral("des chiffres, une virgule avant les décimales (%1 au plus), des "
                                              "espaces entre les milliers si vous voulez : 1 234,56 par exemple.")
                                   .arg(m_decimals)
                             : QStringLiteral("des chiffres, sans décimales, des espaces entre les milliers si vous "
                                              "voulez : 1 234 par exemple.");
    const QString sign = m_negativeAllowed ? QString() : QStringLiteral(" Cette valeur ne peut être négative.");
    messages::error(
        this, QStringLiteral("« %1 » n'est pas un nombre : la valeur précédente est rétablie.\nSaisissez ").arg(typed) +
                  rule + sign);
    setFocus();
    selectAll();
}
