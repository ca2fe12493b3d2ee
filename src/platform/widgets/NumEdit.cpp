#include "NumEdit.h"

#include <QRegularExpressionValidator>

NumEdit::NumEdit(QWidget* parent, int decimals) : QLineEdit(parent), m_decimals(decimals)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // What is typed has at most the edit's decimals.
    const QString pattern =
        decimals > 0 ? QStringLiteral("-?\\d{0,13}(\\.\\d{0,%1})?").arg(decimals) : QStringLiteral("-?\\d{0,13}");
    m_validator = new QRegularExpressionValidator(QRegularExpression(pattern), this);
    setValidator(m_validator);
    setValue(Money());
    // The value is shown in its own format again once the user leaves the edit.
    connect(this, &QLineEdit::editingFinished, this, [this] { setValue(value()); });
}

Money NumEdit::value() const
{
    return Money::parse(text()).value_or(Money());
}

void NumEdit::setValue(Money v)
{
    // A stored value with more decimals than the edit shows keeps them: nothing is rounded away.
    QString text = v.toPlainString(m_decimals);
    if (v.rounded(m_decimals) != v) {
        text = v.toPlainString(Money::Decimals);
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
    }
    setValidator(nullptr); // the typing rule does not apply to a value set by the program
    setText(text);
    setValidator(m_validator);
}
