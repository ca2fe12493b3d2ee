#pragma once

#include <QIcon>
#include <QPixmap>

// The program's pictures, drawn rather than shipped as files.
namespace artwork {

QPixmap carPicture(int width);     // side view of a car, for the splash and the main window
QPixmap databasePicture(int size); // a database drum, for the wait window

enum class Tool {
    Vehicles,
    Customers,
    Proformas,
    Reservations,
    Contracts,
    Expenses,
    Balance,
    Dashboard,
    Quit,
    Add,
    Modify,
    Delete,
    Close,
    Search,
    Print
};
QPixmap toolPicture(Tool tool, int size); // pictures of the tool bars
QIcon toolIcon(Tool tool);

} // namespace artwork
