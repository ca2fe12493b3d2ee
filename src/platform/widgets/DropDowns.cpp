#include "DropDowns.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QPointer>

namespace {

const char* const KeyedRow = "roulixKeyedRow";

// The list of an open drop-down is a view inside a popup frame of the box.
QComboBox* boxOfList(QObject* o)
{
    auto* view = qobject_cast<QAbstractItemView*>(o);
    if (!view || !view->parentWidget()) return nullptr;
    auto* box = qobject_cast<QComboBox*>(view->parentWidget()->parentWidget());
    return box && box->view() == view ? box : nullptr;
}

void take(QComboBox* box, int row)
{
    if (row < 0 || row >= box->count() || row == box->currentIndex()) return;
    box->setCurrentIndex(row);
    emit box->activated(row);
}

class KeyedChoice : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress || e->type() == QEvent::ShortcutOverride) {
            QComboBox* box = boxOfList(o);
            if (!box) return false;
            const int key = static_cast<QKeyEvent*>(e)->key();
            // Escape closes without a choice; Enter chooses by itself (both come first as a
            // shortcut the list takes).
            if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Select) {
                box->setProperty(KeyedRow, QVariant());
                return false;
            }
            if (e->type() != QEvent::KeyPress) return false;
            if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
                const int row = box->view()->currentIndex().row();
                box->setProperty(KeyedRow, QVariant());
                box->hidePopup();
                take(box, row);
                // then on to the next (or previous) field, as Tab does on a closed box
                QCoreApplication::postEvent(box, new QKeyEvent(QEvent::KeyPress, key,
                                                               static_cast<QKeyEvent*>(e)->modifiers()));
                return true;
            }
            // Arrows, pages and letters move the highlight: noted once the view has moved.
            QPointer<QComboBox> guarded(box);
            QMetaObject::invokeMethod(
                box,
                [guarded] {
                    if (guarded && guarded->view()->isVisible())
                        guarded->setProperty(KeyedRow, guarded->view()->currentIndex().row());
                },
                Qt::QueuedConnection);
            return false;
        }
        if (e->type() == QEvent::MouseButtonRelease && o->isWidgetType()) {
            // a click in the list chooses by itself
            if (QComboBox* box = boxOfList(o->parent())) box->setProperty(KeyedRow, QVariant());
            return false;
        }
        if (e->type() == QEvent::Hide && o->isWidgetType()) {
            auto* w = static_cast<QWidget*>(o);
            if (!w->isWindow() || !w->parentWidget()) return false;
            auto* box = qobject_cast<QComboBox*>(w->parentWidget());
            if (!box || box->view()->parentWidget() != w) return false;
            const QVariant keyed = box->property(KeyedRow);
            box->setProperty(KeyedRow, QVariant());
            // The list closed without a choice (a click elsewhere): the entry keyed stands, even if
            // the mouse passed over others on its way out.
            if (keyed.isValid()) take(box, keyed.toInt());
        }
        if (e->type() == QEvent::Show && o->isWidgetType()) {
            auto* w = static_cast<QWidget*>(o);
            if (w->isWindow() && w->parentWidget())
                if (auto* box = qobject_cast<QComboBox*>(w->parentWidget()); box && box->view()->parentWidget() == w)
                    box->setProperty(KeyedRow, QVariant());
        }
        return false;
    }
};

} // namespace

namespace dropdowns {

void keepKeyedChoices()
{
    static KeyedChoice* filter = nullptr;
    if (filter || !qApp) return;
    filter = new KeyedChoice(qApp);
    qApp->installEventFilter(filter);
}

} // namespace dropdowns
