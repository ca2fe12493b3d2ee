#pragma once

#include <QComboBox>

// A combo box of (key, text) pairs, as a lookup over a table: key() is -1 when nothing is chosen.
// With `clearOnDropDown`, opening the list first clears the choice, and closing it reports
// `closedUp` (so closing it without a choice means "no choice").
class LookupCombo : public QComboBox {
    Q_OBJECT
public:
    explicit LookupCombo(QWidget* parent = nullptr, bool clearOnDropDown = false);

    void setItems(const std::vector<std::pair<qint64, QString>>& items); // keeps the key chosen
    qint64 key() const;
    void setKey(qint64 key); // -1: no choice

    void showPopup() override;
    void hidePopup() override;

signals:
    void closedUp();

private:
    bool m_clearOnDropDown;
};
