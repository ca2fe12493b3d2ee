#pragma once

#include <QString>
#include <functional>

class QWidget;

// File and folder choosers, behind one seam so tests can pick without a dialog.
namespace choosers {

enum class Kind { OpenFile, SaveFile, Folder };

// Each returns the chosen path, or an empty text when the user cancelled.
QString openFile(QWidget* parent, const QString& caption, const QString& dir, const QString& filter);
QString saveFile(QWidget* parent, const QString& caption, const QString& dir, const QString& filter);
QString folder(QWidget* parent, const QString& caption, const QString& dir);

using Hook = std::function<QString(Kind, const QString& caption)>;
void setHook(Hook hook); // empty function: the real dialogs again

} // namespace choosers
