#pragma once

class QWidget;

// Keyboard order of a dialog's fields, read from the screen rather than from the order the
// controls were made in.
namespace taborder {

// Tab goes from top to bottom and, on one row, from left to right; a panel (group box, frame,
// tab page) is gone through whole at its place. Call once the dialog is laid out (when shown).
void followScreen(QWidget* dialog);

// Unless the dialog has put the focus on a field, it goes to the first field that takes typing
// or a choice.
void focusFirstField(QWidget* dialog);

// Both, once, when the dialog is first shown (after its pages and window are up), and its fields
// named after their labels for a screen reader (accessible::nameFromScreen).
void arrangeWhenShown(QWidget* dialog);

} // namespace taborder
