#pragma once

// Makes the finance windows openable by name from the main window.
void registerFinanceWindows();
