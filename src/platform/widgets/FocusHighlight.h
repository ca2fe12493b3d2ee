#pragma once

#include <QWidget>
#include <vector>

// While one of the given controls has the focus it takes a light green background, and a
// rounded frame (aqua outline, blue fill) shows behind it, two pixels larger on every side.
void highlightOnFocus(const std::vector<QWidget*>& controls);
