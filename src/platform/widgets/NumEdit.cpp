#include "NumEdit.h"

#include <QRegularExpressionValidator>

NumEdit::NumEdit(QWidget* parent, int decimals) : QLineEdit(parent), m_decimals(decimals)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const QString pattern = decimals > 0 ? QStringLiteral("-?\\d{0,13}(\\.\\d{0,%1})?").arg(decimals)
                                         : QStringLiteral("-?\\d{0,13}");
    setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), this));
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
    setText(v.rounded(m_decimals).toPlainString(m_decimals));
}
