#include "LookupCombo.h"

#include <QTimer>

LookupCombo::LookupCombo(QWidget* parent, bool clearOnDropDown) : QComboBox(parent), m_clearOnDropDown(clearOnDropDown)
{
    setInsertPolicy(QComboBox::NoInsert);
    setCurrentIndex(-1);
    connect(this, &QComboBox::activated, this, &LookupCombo::reportChoice);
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
    m_listOpen = true;
    QComboBox::showPopup();
}

void LookupCombo::hidePopup()
{
    // Also called when the box is hidden with its window: only a list the user opened counts.
    const bool wasOpen = m_listOpen;
    m_listOpen = false;
    QComboBox::hidePopup();
    if (wasOpen) reportChoice();
}

void LookupCombo::reportChoice()
{
    // A choice in the list closes it and then activates the entry: one report, once the box
    // holds the entry chosen.
    if (m_reportPending) return;
    m_reportPending = true;
    QTimer::singleShot(0, this, [this] {
        m_reportPending = false;
        emit choiceMade();
    });
}
