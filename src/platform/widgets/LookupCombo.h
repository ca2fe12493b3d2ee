#pragma once

#include <QComboBox>

// A combo box of (key, text) pairs, as a lookup over a table: key() is -1 when nothing is chosen.
// With `clearOnDropDown`, opening the list first clears the choice, so closing it without a
// choice means "no choice".
//
// `choiceMade` tells that the user has chosen: the opened list was closed (with the mouse or
// the keyboard, with or without a choice), or an entry was chosen by keyboard on the closed
// box. It comes once per choice, after the box holds it, and never when the box is merely
// hidden with its window.
class LookupCombo : public QComboBox {
    Q_OBJECT
public:
    explicit LookupCombo(QWidget* parent = nullptr, bool clearOnDropDown = false);

    void setItems(const std::vector<std::pair<qint64, QString>>& items); // keeps the key chosen
    qint64 key() const;
    void setKey(qint64 key); // -1: no choice
    bool clearsOnDropDown() const { return m_clearOnDropDown; }

    void showPopup() override;
    void hidePopup() override;

signals:
    void choiceMade();

private:
    void reportChoice();

    bool m_clearOnDropDown;
    bool m_listOpen = false;
    bool m_reportPending = false;
};
