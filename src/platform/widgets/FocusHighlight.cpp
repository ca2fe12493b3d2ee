#include "FocusHighlight.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QLineEdit>
#include <QPointer>

namespace {

const QColor FocusColour(205, 253, 170);

class Highlighter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* control = qobject_cast<QWidget*>(watched);
        if (!control) return false;
        if (event->type() == QEvent::FocusIn) enter(control);
        if (event->type() == QEvent::FocusOut) leave(control);
        return false;
    }

private:
    static QWidget* painted(QWidget* control)
    {
        if (auto* combo = qobject_cast<QComboBox*>(control); combo && combo->lineEdit()) return combo->lineEdit();
        return control;
    }
    void enter(QWidget* control)
    {
        QWidget* target = painted(control);
        QPalette pal = target->palette();
        pal.setColor(QPalette::Base, FocusColour);
        pal.setColor(QPalette::Button, FocusColour);
        target->setPalette(pal);
        QWidget* page = control->parentWidget();
        if (!page) return;
        if (!m_frame || m_frame->parentWidget() != page) {
            delete m_frame;
            m_frame = new QFrame(page);
            m_frame->setObjectName(QStringLiteral("FocusFrame"));
            m_frame->setStyleSheet(
                QStringLiteral("#FocusFrame { background: blue; border: 1px solid aqua; border-radius: 4px; }"));
        }
        m_frame->setGeometry(control->geometry().adjusted(-2, -2, 2, 2));
        m_frame->show();
        m_frame->lower();
    }
    void leave(QWidget* control)
    {
        painted(control)->setPalette(QPalette());
        if (m_frame) m_frame->hide();
    }
    QPointer<QFrame> m_frame;
};

} // namespace

void highlightOnFocus(const std::vector<QWidget*>& controls)
{
    if (controls.empty()) return;
    auto* h = new Highlighter(controls.front()->window());
    for (QWidget* c : controls)
        c->installEventFilter(h);
}
