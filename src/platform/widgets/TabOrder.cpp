#include "TabOrder.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace taborder {

namespace {

bool takesTab(const QWidget* w)
{
    return (w->focusPolicy() & Qt::TabFocus) && !w->isWindow();
}

bool holdsTab(const QWidget* w)
{
    if (takesTab(w) && !qobject_cast<const QTabWidget*>(w)) return true;
    for (const QWidget* c : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!c->isWindow() && holdsTab(c)) return true;
    return false;
}

// The controls under `parent` in screen order: its children sorted by rows (a child starting
// below the middle of the current row begins the next one), then left to right; a child that
// takes the focus itself is one stop (its inner editor is its own), another is gone through.
void collect(QWidget* parent, std::vector<QWidget*>& out)
{
    std::vector<QWidget*> units;
    for (QWidget* c : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!c->isWindow() && holdsTab(c)) units.push_back(c);
    std::stable_sort(units.begin(), units.end(),
                     [](const QWidget* a, const QWidget* b) { return a->geometry().top() < b->geometry().top(); });
    std::vector<std::pair<int, QWidget*>> rows;
    int row = -1, rowMiddle = -1;
    for (QWidget* w : units) {
        if (row < 0 || w->geometry().top() >= rowMiddle) {
            ++row;
            rowMiddle = w->geometry().top() + w->geometry().height() / 2;
        }
        rows.emplace_back(row, w);
    }
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second->geometry().left() < b.second->geometry().left();
    });
    for (const auto& [r, w] : rows) {
        if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
            // Its pages, the one shown first; the page titles are for the mouse and Ctrl+Tab.
            collect(tabs->currentWidget(), out);
            for (int i = 0; i < tabs->count(); ++i)
                if (i != tabs->currentIndex()) collect(tabs->widget(i), out);
        } else if (takesTab(w)) {
            out.push_back(w);
        } else {
            collect(w, out);
        }
    }
}

bool isField(const QWidget* w)
{
    if (!w->isEnabled() || !w->isVisibleTo(w->window())) return false;
    if (auto* e = qobject_cast<const QLineEdit*>(w)) return !e->isReadOnly();
    if (auto* s = qobject_cast<const QAbstractSpinBox*>(w)) return !s->isReadOnly();
    if (auto* p = qobject_cast<const QPlainTextEdit*>(w)) return !p->isReadOnly();
    if (auto* t = qobject_cast<const QTextEdit*>(w)) return !t->isReadOnly();
    return qobject_cast<const QComboBox*>(w) || qobject_cast<const QCheckBox*>(w) ||
           qobject_cast<const QRadioButton*>(w);
}

} // namespace

void followScreen(QWidget* dialog)
{
    if (dialog->layout()) dialog->layout()->activate();
    std::vector<QWidget*> order;
    collect(dialog, order);
    for (size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

void focusFirstField(QWidget* dialog)
{
    // A field the dialog chose keeps the focus; a button or a tab bar (first made) does not.
    const QWidget* now = dialog->focusWidget();
    if (now && isField(now)) return;
    std::vector<QWidget*> order;
    collect(dialog, order);
    for (QWidget* w : order)
        if (isField(w)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
}

namespace {
class FirstShow : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched == parent()) {
            auto* dialog = static_cast<QWidget*>(parent());
            QTimer::singleShot(0, dialog, [dialog] {
                followScreen(dialog);
                focusFirstField(dialog);
            });
            deleteLater();
        }
        return false;
    }
};
} // namespace

void arrangeWhenShown(QWidget* dialog)
{
    dialog->installEventFilter(new FirstShow(dialog));
}

} // namespace taborder
