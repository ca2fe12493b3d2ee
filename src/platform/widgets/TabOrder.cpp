#include "TabOrder.h"

#include "Accessible.h"
#include "FirstShow.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QBoxLayout>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <tuple>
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

// `units` by rows (a unit starting below the middle of the current row begins the next one),
// then left to right.
std::vector<QWidget*> byRows(std::vector<QWidget*> units)
{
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
    std::vector<QWidget*> out;
    for (const auto& [r, w] : rows)
        out.push_back(w);
    return out;
}

// The items of a layout in the order they are laid out: a box from its start, a form row by row
// (label, then field), a grid row by row, each nested layout whole at its place. The program's
// forms are built this way, so that a column of fields set beside another is gone through before
// it, and a row of fields ("Date Départ ... à 08:00") from left to right.
void fromLayout(QLayout* layout, QWidget* parent, std::vector<QWidget*>& out)
{
    std::vector<QLayoutItem*> items;
    if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
        std::vector<std::tuple<int, int, QLayoutItem*>> placed;
        for (int i = 0; i < grid->count(); ++i) {
            int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
            grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
            placed.emplace_back(row, column, grid->itemAt(i));
        }
        std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) {
            return std::tie(std::get<0>(a), std::get<1>(a)) < std::tie(std::get<0>(b), std::get<1>(b));
        });
        for (const auto& p : placed)
            items.push_back(std::get<2>(p));
    } else if (auto* form = qobject_cast<QFormLayout*>(layout)) {
        for (int row = 0; row < form->rowCount(); ++row)
            for (auto role : {QFormLayout::LabelRole, QFormLayout::FieldRole, QFormLayout::SpanningRole})
                if (QLayoutItem* item = form->itemAt(row, role)) items.push_back(item);
    } else {
        for (int i = 0; i < layout->count(); ++i)
            items.push_back(layout->itemAt(i));
        if (auto* box = qobject_cast<QBoxLayout*>(layout);
            box && (box->direction() == QBoxLayout::RightToLeft || box->direction() == QBoxLayout::BottomToTop))
            std::reverse(items.begin(), items.end());
    }
    for (QLayoutItem* item : items) {
        if (QWidget* w = item->widget()) {
            if (w->parentWidget() == parent && !w->isWindow() && holdsTab(w)) out.push_back(w);
        } else if (QLayout* inner = item->layout()) {
            fromLayout(inner, parent, out);
        }
    }
}

// The children of `parent` that take Tab, in screen order: as its layout places them, then any
// placed by hand by rows.
std::vector<QWidget*> screenOrder(QWidget* parent)
{
    std::vector<QWidget*> out;
    if (parent->layout()) fromLayout(parent->layout(), parent, out);
    std::vector<QWidget*> rest;
    for (QWidget* c : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!c->isWindow() && holdsTab(c) && std::find(out.begin(), out.end(), c) == out.end()) rest.push_back(c);
    for (QWidget* w : byRows(std::move(rest)))
        out.push_back(w);
    return out;
}

// The controls under `parent` in screen order; a child that takes the focus itself is one stop
// (its inner editor is its own), another is gone through.
void collect(QWidget* parent, std::vector<QWidget*>& out)
{
    for (QWidget* w : screenOrder(parent)) {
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

void arrangeWhenShown(QWidget* dialog)
{
    afterFirstShow(dialog, [dialog] {
        followScreen(dialog);
        focusFirstField(dialog);
        accessible::nameFromScreen(dialog);
    });
}

} // namespace taborder
