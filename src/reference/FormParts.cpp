/*
 * Builds the widgets the edit dialogs have in common and looks after the place of resizable
 * windows. The builders hand over a parent, which owns the widget, and return it for the caller to
 * lay out. For window places, keepWindowPlace writes four numbers that restoreWindowPlace reads
 * back under the same keys, then passes to fitInto so the window suits the current screen.
 */
#include "FormParts.h"

#include "platform/Formats.h"
#include "platform/IniFile.h"
#include "platform/widgets/NumEdit.h"
#include "platform/widgets/OneStop.h"

#include <QApplication>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

QLineEdit* namedEdit(QWidget* parent, const QString& name, int maxLength, bool readOnly)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setMaxLength(maxLength);
    e->setReadOnly(readOnly);
    if (readOnly) e->setFocusPolicy(Qt::NoFocus);
    return e;
}

QPushButton* dialogButton(QWidget* parent, const QString& name, const QString& text, QStyle::StandardPixmap icon)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setIcon(parent->style()->standardIcon(icon));
    // Push buttons inside a QDialog are auto-default unless told otherwise, and Enter in a field
    // would then click one.
    b->setAutoDefault(false);
    // Every dialog saves with Ctrl+S from any field (Enter keeps its meaning in the fields). As the
    // mouse on the button does, the field being typed in is finished first: a number that is no
    // number stops the save on its message instead of saving the value it had before.
    if (text == QLatin1String("Enregistrer")) {
        // The exact label decides: a save button with another text, or with an "&" in it, gets no
        // shortcut. The button is the parent, so the shortcut goes when it goes.
        auto* save = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), b);
        save->setContext(Qt::WindowShortcut);
        QObject::connect(save, &QShortcut::activated, b, [b] {
            // Tested before the field is finished, so that a disabled or hidden button causes no
            // side effects at all.
            if (!b->isEnabled() || !b->isVisible()) return;
            QWidget* typing = QApplication::focusWidget();
            if (auto* number = qobject_cast<NumEdit*>(typing)) {
                if (!number->finishEditing()) return;
            } else if (auto* edit = qobject_cast<QLineEdit*>(typing)) {
                // click() from code does not move the focus, so the edit would not announce its
                // end by itself; slots waiting for it must run before the save.
                emit edit->editingFinished();
            }
            b->click();
        });
        b->setToolTip(QStringLiteral("Enregistrer (Ctrl+S)"));
    }
    return b;
}

QToolButton* chooserButton(QWidget* parent, const QString& name, const QString& hint, QStyle::StandardPixmap icon)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setAutoRaise(true);
    return b;
}

QLabel* colourKey(QWidget* parent, const QString& text, const QColor& colour)
{
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignCenter);
    l->setFixedSize(110, 20);
    // name() gives #rrggbb, so a transparent colour is drawn opaque.
    l->setStyleSheet(QStringLiteral("background: %1; border: 1px solid #777; border-radius: 6px;").arg(colour.name()));
    return l;
}

NumEdit* namedNumber(QWidget* parent, const QString& name, int decimals)
{
    auto* e = new NumEdit(parent, decimals);
    e->setObjectName(name);
    return e;
}

QDateEdit* namedDatePicker(QWidget* parent, const QString& name)
{
    auto* d = new DateBox(parent);
    d->setObjectName(name);
    d->setDisplayFormat(QLatin1String(formats::DateFormat));
    d->setCalendarPopup(true);
    d->setDate(QDate::currentDate());
    return d;
}

QWidget* titleStrip(QWidget* parent, const QString& text, const QPixmap& picture)
{
    auto* row = new QWidget(parent);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    auto* strip = new QLabel(QStringLiteral("  ") + text, row);
    strip->setFixedHeight(24);
    QFont f = strip->font();
    f.setBold(true);
    strip->setFont(f);
    // The highlight colour is written into the style sheet as a fixed value; a later palette
    // change does not reach a strip already built.
    strip->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 8px;")
                             .arg(parent->palette().color(QPalette::Highlight).name()));
    h->addWidget(strip, 1);
    if (!picture.isNull()) {
        auto* image = new QLabel(row);
        image->setObjectName(QStringLiteral("Image1"));
        image->setPixmap(picture);
        h->addWidget(image);
    }
    return row;
}

void restoreWindowPlace(QWidget* window, const IniFile& settings, const QString& section)
{
    // The present geometry serves as the default for each number the section does not hold.
    const QRect g = window->geometry();
    window->setGeometry(settings.readInt(section, QStringLiteral("Left"), g.left()),
                        settings.readInt(section, QStringLiteral("Top"), g.top()),
                        settings.readInt(section, QStringLiteral("Width"), g.width()),
                        settings.readInt(section, QStringLiteral("Height"), g.height()));
    if (const QScreen* screen = window->screen()) fitInto(window, screen->availableGeometry());
}

void fitInto(QWidget* window, const QRect& area)
{
    // The frame (title bar, borders) as the window manager draws it; before the first show, a
    // title bar's worth is kept free.
    const QRect frame = window->frameGeometry(), inner = window->geometry();
    const int extraW = frame.width() - inner.width();
    // When the frame adds no height yet, 30 pixels stand in for it: on an area of 1366 x 768 with
    // no extra width, a 1400 x 800 window becomes 1366 x 738, if its minimum size allows.
    const int extraH = frame.height() > inner.height() ? frame.height() - inner.height() : 30;
    // The minimum size wins over the area, so the window may still stick out at the right or
    // bottom.
    const QSize room(std::max(area.width() - extraW, window->minimumWidth()),
                     std::max(area.height() - extraH, window->minimumHeight()));
    if (inner.width() > room.width() || inner.height() > room.height())
        window->resize(std::min(inner.width(), room.width()), std::min(inner.height(), room.height()));
    const QSize outer = window->size() + QSize(extraW, extraH);
    // QRect::right() is left + width - 1, hence the + 1. On an area 0 to 1919 wide, a window 800
    // wide at x = 1500 moves to 1120. The inner max keeps the upper bound from falling below the
    // lower one, which std::clamp does not allow; a window too large then starts at the area's
    // left edge.
    const int left = std::clamp(window->x(), area.left(), std::max(area.left(), area.right() + 1 - outer.width()));
    const int top = std::clamp(window->y(), area.top(), std::max(area.top(), area.bottom() + 1 - outer.height()));
    window->move(left, top);
}

void keepWindowPlace(const QWidget* window, IniFile& settings, const QString& section)
{
    // The geometry without the frame, as setGeometry expects it on restoring; the framed position
    // would shift the window a little at each reopening.
    const QRect g = window->geometry();
    settings.writeInt(section, QStringLiteral("Top"), g.top());
    settings.writeInt(section, QStringLiteral("Left"), g.left());
    settings.writeInt(section, QStringLiteral("Width"), g.width());
    settings.writeInt(section, QStringLiteral("Height"), g.height());
}

void addDialogFoot(QVBoxLayout* layout, QWidget* dialog, QPushButton* cancel, QPushButton* save)
{
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    layout->addLayout(buttons);
    auto* status = new QStatusBar(dialog);
    status->setSizeGripEnabled(false);
    layout->addWidget(status);
}
