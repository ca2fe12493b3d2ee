#pragma once

// Makes the administration windows known to the main window's menus.
void registerAdminWindows();
