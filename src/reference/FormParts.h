#pragma once

#include <QPixmap>
#include <QString>

class NumEdit;
class QColor;
class QDateEdit;
class QLabel;
class QLineEdit;
class QWidget;

// Pieces the edit dialogs share.
QLineEdit* namedEdit(QWidget* parent, const QString& name, int maxLength);
NumEdit* namedNumber(QWidget* parent, const QString& name, int decimals);
// One entry of a list window's colour key: its text on a rounded swatch of the colour.
QLabel* colourKey(QWidget* parent, const QString& text, const QColor& colour);
// A date picker with its calendar, dd/MM/yyyy, on today.
QDateEdit* namedDatePicker(QWidget* parent, const QString& name);
// The rounded strip at the top of a page, in the highlight colour with a white title, with an
// optional picture at its right.
QWidget* titleStrip(QWidget* parent, const QString& text, const QPixmap& picture = {});
