#pragma once

#include <QPixmap>
#include <QString>

class QLabel;
class QLineEdit;
class QWidget;

// Pieces the edit dialogs share.
QLineEdit* namedEdit(QWidget* parent, const QString& name, int maxLength);
// The rounded strip at the top of a page, in the highlight colour with a white title, with an
// optional picture at its right.
QWidget* titleStrip(QWidget* parent, const QString& text, const QPixmap& picture = {});
