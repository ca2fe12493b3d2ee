#pragma once

#include <functional>

class QWidget;

// Runs `then` once, just after `window` is first shown and laid out (from the event loop, so that
// the window's own show work has run). Nothing runs if the window goes before it is shown.
void afterFirstShow(QWidget* window, std::function<void()> then);
