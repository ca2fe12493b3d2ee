#pragma once

// Makes the rental windows openable by name from the main window.
void registerRentalWindows();
