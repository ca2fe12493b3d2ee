#pragma once

// Registers the reference windows (towns, ...) with the main window.
void registerReferenceWindows();
