#pragma once

#include <QString>
#include <stdexcept>

namespace fb {

// A refusal by the database or by this layer. `text()` is the database's own message, or the
// layer's French text when the value was refused before reaching the database.
class FbError : public std::runtime_error {
public:
    explicit FbError(const QString& text, long gdsCode = 0, QString sqlState = {})
        : std::runtime_error(text.toStdString()), m_text(text), m_gdsCode(gdsCode), m_sqlState(std::move(sqlState))
    {
    }
    const QString& text() const { return m_text; }
    // First error code of the database's status vector (0 for the layer's own errors).
    long gdsCode() const { return m_gdsCode; }
    const QString& sqlState() const { return m_sqlState; }

private:
    QString m_text;
    long m_gdsCode;
    QString m_sqlState;
};

} // namespace fb
