/*
 * Gives the fields of a window accessible names taken from what the screen shows around them.
 * nameFromScreen lays out the stacked pages not yet shown, collects labels and fields with their
 * rectangles in window coordinates, then matches them. A field without a name takes its buddy
 * label, else the nearest label on its left, else one just above, else its own hint. Since
 * positions decide, the layout must be settled first, which is why nameWhenShown defers the work.
 */
#include "Accessible.h"

#include "FirstShow.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTextDocumentFragment>
#include <QTextEdit>

#include <vector>

namespace accessible {

namespace {

// A check box or radio button with its own text already says what it is; only one without text
// needs a label from outside.
bool isField(const QWidget* w)
{
    if (qobject_cast<const QComboBox*>(w->parentWidget()) || qobject_cast<const QAbstractSpinBox*>(w->parentWidget()))
        return false; // an inner editor, read with its box
    if (auto* b = qobject_cast<const QAbstractButton*>(w))
        return (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w)) && b->text().isEmpty();
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
           qobject_cast<const QTextEdit*>(w);
}

// The page a control lies on: tab pages share coordinates without sharing the screen.
const QWidget* pageOf(const QWidget* w, const QWidget* window)
{
    // A control outside any stack has the window itself as its page, and is matched only with
    // others like it.
    const QWidget* page = window;
    for (const QWidget* p = w; p && p != window; p = p->parentWidget())
        if (qobject_cast<const QStackedWidget*>(p->parentWidget())) page = p;
    return page;
}

struct Placed {
    QWidget* widget;
    QRect rect; // in the window's coordinates
    const QWidget* page;
};

// A label that captions something: it holds a letter, and is more than the joining "à".
bool captions(const QString& name)
{
    static const QRegularExpression letter(QStringLiteral("\\p{L}"));
    return name.contains(letter) && name.compare(QStringLiteral("à"), Qt::CaseInsensitive) != 0;
}

// Tells whether another field on the same page stands in the gap, in which case the label more
// likely belongs to that one. With a label ending at x 100, a field from 110 to 200 on the same
// row blocks one starting at 220.
bool between(const Placed& label, const Placed& field, const std::vector<Placed>& fields, bool beside)
{
    for (const Placed& other : fields) {
        if (other.widget == field.widget || other.page != field.page) continue;
        if (beside && other.rect.left() >= label.rect.right() && other.rect.right() <= field.rect.left() &&
            other.rect.top() < field.rect.bottom() && other.rect.bottom() > field.rect.top())
            return true;
        if (!beside && other.rect.top() >= label.rect.bottom() && other.rect.bottom() <= field.rect.top() &&
            other.rect.left() < field.rect.right() && other.rect.right() > field.rect.left())
            return true;
    }
    return false;
}

} // namespace

QString nameOf(const QString& caption)
{
    QString text = Qt::mightBeRichText(caption) ? QTextDocumentFragment::fromHtml(caption).toPlainText() : caption;
    // Doubled ampersands are parked as character 1 while the single shortcut marks go: "&Achats &&
    // ventes :" ends as "Achats & ventes".
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"))
        .remove(QLatin1Char('&'))
        .replace(QChar(1), QLatin1Char('&'));
    text = text.simplified();
    while (text.endsWith(QLatin1Char(':')) || text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}

void nameFromScreen(QWidget* window)
{
    // A page not shown yet has not been laid out: it is, at the size of the page shown.
    for (QStackedWidget* stack : window->findChildren<QStackedWidget*>()) {
        const QSize size = stack->currentWidget() ? stack->currentWidget()->size() : stack->size();
        for (int i = 0; i < stack->count(); ++i) {
            QWidget* page = stack->widget(i);
            if (page == stack->currentWidget() || !page->layout()) continue;
            page->resize(size);
            // Activated at once, because the rectangles are read just below and a pending layout
            // would still give old positions.
            page->layout()->activate();
        }
    }
    const auto placed = [window](QWidget* w) {
        return Placed{w, QRect(w->mapTo(window, QPoint(0, 0)), w->size()), pageOf(w, window)};
    };
    std::vector<Placed> labels, fields;
    QHash<const QWidget*, const QLabel*> buddied;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // isHidden is true only for a widget hidden itself, so controls on a page not shown yet
        // still count.
        if (w->isHidden()) continue;
        if (auto* label = qobject_cast<QLabel*>(w)) {
            if (label->buddy()) buddied.insert(label->buddy(), label);
            if (captions(nameOf(label->text()))) labels.push_back(placed(w));
        } else if (isField(w)) {
            fields.push_back(placed(w));
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            // A button without text, such as one with only an icon, is named by its tool tip.
            if (nameOf(button->text()).isEmpty() && button->accessibleName().isEmpty() && !button->toolTip().isEmpty())
                button->setAccessibleName(nameOf(button->toolTip()));
        }
    }
    for (const Placed& field : fields) {
        // A name set elsewhere wins over anything found on screen.
        if (!field.widget->accessibleName().isEmpty()) continue;
        if (const QLabel* label = buddied.value(field.widget)) {
            // Named by its label already, but with the label's colon and shortcut mark.
            field.widget->setAccessibleName(nameOf(label->text()));
            continue;
        }
        const Placed* best = nullptr;
        int bestDistance = 0;
        const int middle = field.rect.center().y();
        for (const Placed& label : labels) {
            if (label.page != field.page) continue;
            // A label at x 20, 100 wide, has its right edge at 119; a field starting at 130 is
            // then 11 away. There is no upper limit, since between() rules out labels beyond
            // another field.
            const int distance = field.rect.left() - label.rect.right();
            // The 12-pixel limit matters for tall boxes: in one 80 high from y 100, the middle is
            // 139, so a label centred at 108 is refused though it lies within the box's height.
            if (distance < -4 || label.rect.center().y() < field.rect.top() - 2 ||
                label.rect.center().y() > field.rect.bottom() + 2 || std::abs(label.rect.center().y() - middle) > 12)
                continue;
            if ((!best || distance < bestDistance) && !between(label, field, fields, true)) {
                best = &label;
                bestDistance = distance;
            }
        }
        if (!best) {
            for (const Placed& label : labels) {
                if (label.page != field.page) continue;
                const int distance = field.rect.top() - label.rect.bottom();
                // The gap may be as large as the field is high, but at least 24 is allowed: a
                // 22-pixel field reaches 24 up, an 80-pixel one 80.
                if (distance < -2 || distance > std::max(field.rect.height(), 24) ||
                    label.rect.right() < field.rect.left() || label.rect.left() > field.rect.right())
                    continue;
                if ((!best || distance < bestDistance) && !between(label, field, fields, false)) {
                    best = &label;
                    bestDistance = distance;
                }
            }
        }
        if (!best) {
            // No label: a box that says what to type ("Rechercher un Client…") is named so, else a
            // field by its hint ("Tarif/Jour maximal (0 : sans maximum)" → "Tarif/Jour maximal").
            QString hint;
            if (auto* edit = qobject_cast<QLineEdit*>(field.widget); edit && !edit->placeholderText().isEmpty())
                hint = edit->placeholderText().trimmed();
            else
                hint = field.widget->toolTip().section(QLatin1String(" ("), 0, 0).trimmed();
            // A hint may end in the single ellipsis character or in typed full stops; both are
            // taken off.
            if (hint.endsWith(QChar(0x2026))) hint.chop(1);
            while (hint.endsWith(QLatin1Char('.')))
                hint.chop(1);
            if (!hint.isEmpty()) field.widget->setAccessibleName(hint);
            continue;
        }
        auto* label = static_cast<QLabel*>(best->widget);
        // A label that already has a buddy keeps it, so its shortcut still leads to the same
        // field, but it may name this one too.
        if (!label->buddy() && label->parentWidget() == field.widget->parentWidget()) {
            label->setBuddy(field.widget);
            buddied.insert(field.widget, label);
        }
        field.widget->setAccessibleName(nameOf(label->text()));
    }
}

void nameWhenShown(QWidget* window)
{
    // The lambda holds a bare pointer, so it must not run after the window is destroyed.
    afterFirstShow(window, [window] { nameFromScreen(window); });
}

} // namespace accessible
