#pragma once

#include <QString>

class QWidget;

// What a screen reader says of a window's controls.
namespace accessible {

// Names each field of `window` after the label that captions it on the screen (beside it on its
// left, else just above it, with no other field between), and each button showing only an icon
// after its hint; a box with no label beside it takes the text it shows while empty. A name the
// window gave itself is kept; a label that only joins two fields ("à", "*", "=") names nothing.
// Call once the window is laid out.
void nameFromScreen(QWidget* window);
// The same, once the window is first shown.
void nameWhenShown(QWidget* window);

// The text of a label as a name: without its shortcut mark, its closing colon, its line breaks.
QString nameOf(const QString& caption);

} // namespace accessible
