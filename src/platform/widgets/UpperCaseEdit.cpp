#include "UpperCaseEdit.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace {
// Hands the edit each typed key with its letter in upper case, accented letters included ("é"
// gives "É": one name, one spelling); text set by the program (a placeholder, a stored name) is
// left as it is.
class UpperCaseFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const QString upper = key->text().toUpper();
        if (upper == key->text()) return false;
        QKeyEvent typed(QEvent::KeyPress, key->key(), key->modifiers(), upper, key->isAutoRepeat(),
                        ushort(key->count()));
        QCoreApplication::sendEvent(watched, &typed);
        return true;
    }
};
} // namespace

void upperCaseTyping(QLineEdit* edit)
{
    edit->installEventFilter(new UpperCaseFilter(edit));
}
