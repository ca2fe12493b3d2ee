/*
 * Marks the focused widget in two ways, both by event filters that return false so the widgets
 * still handle the events themselves. highlightOnFocus() recolours the chosen controls and keeps
 * one shared frame behind the focused one. ringFocusedToolButtons() filters the whole application
 * and lays a transparent child widget over the focused tool button.
 */
#include "FocusHighlight.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QToolButton>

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
    // An editable combo shows its text in an inner line edit, so the colours go there; enter() and
    // leave() both ask here and so change the same widget.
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
        // The frame uses its parent's coordinates, so a control on another page needs a new one;
        // the QPointer also reads null once a page has deleted its frame.
        if (!m_frame || m_frame->parentWidget() != page) {
            delete m_frame;
            m_frame = new QFrame(page);
            m_frame->setObjectName(QStringLiteral("FocusFrame"));
            m_frame->setStyleSheet(
                QStringLiteral("#FocusFrame { background: blue; border: 1px solid aqua; border-radius: 4px; }"));
        }
        m_frame->setGeometry(control->geometry().adjusted(-2, -2, 2, 2));
        m_frame->show();
        // Without this the new frame, created above its siblings, would cover the control.
        m_frame->lower();
    }
    void leave(QWidget* control)
    {
        // An empty palette drops the control's own colours, so it inherits them again.
        painted(control)->setPalette(QPalette());
        if (m_frame) m_frame->hide();
    }
    QPointer<QFrame> m_frame;
};

// Drawn over its button, letting the mouse through.
class FocusRing : public QWidget {
public:
    explicit FocusRing(QWidget* button) : QWidget(button)
    {
        setObjectName(QStringLiteral("FocusRing"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(palette().color(QPalette::Highlight), 2));
        // Half of the 2-pixel pen falls on each side of the line, so the 1-pixel inset keeps the
        // ring inside the widget: 24 pixels wide, it runs from 1 to 23.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
    }
};

class Rings : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const auto type = event->type();
        // An application filter sees the events of all objects, so other types leave at once.
        if (type != QEvent::FocusIn && type != QEvent::FocusOut && type != QEvent::Resize) return false;
        auto* button = qobject_cast<QToolButton*>(watched);
        if (!button) return false;
        auto* ring = button->findChild<FocusRing*>(QString(), Qt::FindDirectChildrenOnly);
        if (type == QEvent::FocusIn) {
            if (!ring) ring = new FocusRing(button);
            ring->setGeometry(button->rect());
            ring->raise();
            ring->show();
        } else if (ring && type == QEvent::FocusOut) {
            ring->hide();
        } else if (ring) {
            ring->setGeometry(button->rect());
        }
        return false;
    }
};

} // namespace

void ringFocusedToolButtons()
{
    static Rings* rings = nullptr;
    if (rings) return;
    rings = new Rings(qApp);
    qApp->installEventFilter(rings);
}

void highlightOnFocus(const std::vector<QWidget*>& controls)
{
    if (controls.empty()) return;
    // One filter serves the whole list, hence the single frame; the first control's window owns
    // it.
    auto* h = new Highlighter(controls.front()->window());
    for (QWidget* c : controls)
        c->installEventFilter(h);
}
