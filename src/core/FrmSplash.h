#pragma once

#include <QLabel>
#include <QProgressBar>
#include <QWidget>

// Borderless splash shown for about three seconds while the program starts: the bar fills and
// the car slides from left to right.
class FrmSplash : public QWidget {
    Q_OBJECT
public:
    explicit FrmSplash(QWidget* parent = nullptr);
    // Shows the window and runs the animation to its end.
    void run();

    QLabel* Image1;
    QProgressBar* Pbar;
};
