#pragma once

#include <QWidget>
#include <vector>

// While one of the given controls has the focus it takes a light green background, and a
// rounded frame (aqua outline, blue fill) shows behind it, two pixels larger on every side.
void highlightOnFocus(const std::vector<QWidget*>& controls);

// Flat tool buttons (the tool bars', the choosers' beside a field) show no focus of their own:
// while one has the keyboard's focus, a ring in the highlight colour is drawn round it. Installed
// once for the whole application.
void ringFocusedToolButtons();
