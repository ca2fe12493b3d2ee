#pragma once

// Timed waits of the wait windows and the splash. Windows keep painting while they wait.
// The environment variable ROULIX_PACE scales every wait (0 runs them at full speed, as tests do).
namespace pace {

void wait(int milliseconds);
double scale();
void setScale(double factor);

} // namespace pace
