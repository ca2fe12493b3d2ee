#pragma once

#include <QPixmap>
#include <QString>
#include <QStyle>

class IniFile;
class NumEdit;
class QColor;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QToolButton;
class QWidget;

// Pieces the edit dialogs share.
// A read-only edit is filled by the program only: it takes no focus.
QLineEdit* namedEdit(QWidget* parent, const QString& name, int maxLength, bool readOnly = false);
// A small button beside an edit that opens a list to choose from.
QToolButton* chooserButton(QWidget* parent, const QString& name, const QString& hint, QStyle::StandardPixmap icon);
NumEdit* namedNumber(QWidget* parent, const QString& name, int decimals);
// A button of a dialog's button row with its standard picture; Enter never presses it by default.
QPushButton* dialogButton(QWidget* parent, const QString& name, const QString& text, QStyle::StandardPixmap icon);
// One entry of a list window's colour key: its text on a rounded swatch of the colour.
QLabel* colourKey(QWidget* parent, const QString& text, const QColor& colour);
// A date picker with its calendar, dd/MM/yyyy, on today.
QDateEdit* namedDatePicker(QWidget* parent, const QString& name);
// The rounded strip at the top of a page, in the highlight colour with a white title, with an
// optional picture at its right.
QWidget* titleStrip(QWidget* parent, const QString& text, const QPixmap& picture = {});
// A resizable window's place and size, kept in its section of the settings file (Top, Left,
// Width, Height) when it closes and given back when it opens again, within the screen it opens on
// (fitInto).
void restoreWindowPlace(QWidget* window, const IniFile& settings, const QString& section);
// The window made no larger than `area` (not below its minimum size) and moved into it: a window
// built or last closed on a larger screen still shows whole, its close button included.
void fitInto(QWidget* window, const QRect& area);
void keepWindowPlace(const QWidget* window, IniFile& settings, const QString& section);
// The foot of an edit dialog: Cancel and Save at the right, then an empty status bar.
void addDialogFoot(QVBoxLayout* layout, QWidget* dialog, QPushButton* cancel, QPushButton* save);
