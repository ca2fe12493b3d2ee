#pragma once

#include "../Money.h"

#include <QLineEdit>

// A numeric edit holding a fixed-point value (four decimals at most, never a double), shown with
// its number of decimals and "." as the decimal separator.
class NumEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit NumEdit(QWidget* parent = nullptr, int decimals = 0);

    Money value() const; // 0 when the text is empty or not a number
    void setValue(Money value);
    int decimals() const { return m_decimals; }

private:
    int m_decimals;
    const QValidator* m_validator = nullptr;
};
