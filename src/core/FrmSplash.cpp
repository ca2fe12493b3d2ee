/*
 * Draws a borderless start-up window at fixed pixel positions and plays an animation in it. The
 * constructor prepares everything with the bar hidden, then run() shows the window, counts the bar
 * from 0 to 100 and computes the car's place from the bar's value. run() blocks its caller until
 * the window is hidden again.
 */
#include "FrmSplash.h"

#include "Artwork.h"
#include "platform/widgets/Pace.h"

#include <QApplication>
#include <QScreen>

FrmSplash::FrmSplash(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FrmSplash"));
    setFixedSize(314, 189);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(250, 250, 245));
    setPalette(pal);

    auto* product = new QLabel(QStringLiteral("ROULIX 2"), this);
    product->setObjectName(QStringLiteral("Label1"));
    QFont big = product->font();
    big.setPointSize(24);
    big.setBold(true);
    product->setFont(big);
    product->setStyleSheet(QStringLiteral("color: #a01010;"));
    product->setGeometry(12, 8, 290, 44);

    auto* line = new QLabel(QStringLiteral("Gestion location de voiture"), this);
    line->setObjectName(QStringLiteral("Label2"));
    QFont italic = line->font();
    italic.setItalic(true);
    italic.setPointSize(11);
    line->setFont(italic);
    line->setGeometry(14, 50, 290, 22);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(artwork::carPicture(110));
    Image1->setGeometry(10, 78, 110, 50);

    auto* connecting = new QLabel(QStringLiteral("Connexion..."), this);
    connecting->setObjectName(QStringLiteral("Label3"));
    connecting->setGeometry(14, 136, 200, 18);

    Pbar = new QProgressBar(this);
    Pbar->setObjectName(QStringLiteral("Pbar"));
    Pbar->setTextVisible(false);
    Pbar->setGeometry(10, 160, 294, 16);
    Pbar->setVisible(false);

    // Needs the size set above. The screen's geometry includes its offset on a multi-screen
    // desktop; with no screen the window stays where it is.
    if (QScreen* screen = QGuiApplication::primaryScreen()) move(screen->geometry().center() - rect().center());
}

void FrmSplash::run()
{
    // Override cursors are stacked, so each way out of this method must reach the restore at the
    // end.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    show();
    Pbar->setVisible(true);
    Pbar->setRange(0, 100);
    Pbar->setValue(0);
    Image1->move(10, Image1->y());
    while (Pbar->value() < Pbar->maximum()) {
        Pbar->setValue(Pbar->value() + 1);
        // Multiplies before dividing, as these are integers: the car has 314 - 110 = 204 pixels to
        // travel, so at 50 it stands at 204 * 50 / 100 = 102.
        Image1->move((width() - Image1->width()) * Pbar->value() / Pbar->maximum(), Image1->y());
        // Paints at once instead of waiting for the event loop to do it.
        repaint();
        pace::wait(30);
    }
    pace::wait(50);
    hide();
    QApplication::restoreOverrideCursor();
}
