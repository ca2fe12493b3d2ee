#pragma once

#include <QPixmap>

// The program's pictures, drawn rather than shipped as files.
namespace artwork {

QPixmap carPicture(int width);      // side view of a car, for the splash and the main window
QPixmap databasePicture(int size);  // a database drum, for the wait window

} // namespace artwork
