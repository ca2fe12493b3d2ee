#pragma once

#include <QPixmap>

// The program's pictures, drawn rather than shipped as files.
namespace artwork {

QPixmap carPicture(int width);      // side view of a car, for the splash and the main window
QPixmap databasePicture(int size);  // a database drum, for the wait window

enum class Tool { Vehicles, Customers, Proformas, Reservations, Contracts, Expenses, Balance, Quit };
QPixmap toolPicture(Tool tool, int size); // pictures of the main window's tool bar

} // namespace artwork
