#include "LookupCombo.h"

LookupCombo::LookupCombo(QWidget* parent, bool clearOnDropDown) : QComboBox(parent), m_clearOnDropDown(clearOnDropDown)
{
    setInsertPolicy(QComboBox::NoInsert);
    setCurrentIndex(-1);
}

void LookupCombo::setItems(const std::vector<std::pair<qint64, QString>>& items)
{
    const qint64 chosen = key();
    const QSignalBlocker block(this);
    clear();
    for (const auto& [k, text] : items)
        addItem(text, k);
    setKey(chosen);
}

qint64 LookupCombo::key() const
{
    return currentIndex() < 0 ? -1 : currentData().toLongLong();
}

void LookupCombo::setKey(qint64 k)
{
    setCurrentIndex(k < 0 ? -1 : findData(k));
}

void LookupCombo::showPopup()
{
    if (m_clearOnDropDown) setCurrentIndex(-1);
    QComboBox::showPopup();
}

void LookupCombo::hidePopup()
{
    QComboBox::hidePopup();
    emit closedUp();
}
