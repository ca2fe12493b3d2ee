/*
 * Each chooser asks hook() first: with a function stored there, its answer is the result and no
 * dialog opens; otherwise the matching static QFileDialog call runs.
 */
#include "Choosers.h"

#include <QFileDialog>

namespace choosers {

namespace {
// Starts as an empty function, which tests false, so the dialogs are the default until setHook()
// stores something.
Hook& hook()
{
    static Hook h;
    return h;
}
} // namespace

QString openFile(QWidget* parent, const QString& caption, const QString& dir, const QString& filter)
{
    if (hook()) return hook()(Kind::OpenFile, caption);
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QString saveFile(QWidget* parent, const QString& caption, const QString& dir, const QString& filter)
{
    if (hook()) return hook()(Kind::SaveFile, caption);
    return QFileDialog::getSaveFileName(parent, caption, dir, filter);
}

QString folder(QWidget* parent, const QString& caption, const QString& dir)
{
    if (hook()) return hook()(Kind::Folder, caption);
    return QFileDialog::getExistingDirectory(parent, caption, dir);
}

void setHook(Hook h)
{
    hook() = std::move(h);
}

} // namespace choosers
