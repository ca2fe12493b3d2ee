/*
 * Shows a given photo in a fixed-size window, above a status bar, with the caller's caption as
 * title.
 */
#include "FrmImage.h"

#include <QLabel>
#include <QStatusBar>
#include <QVBoxLayout>

FrmImage::FrmImage(const QImage& photo, const QString& caption, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmImage"));
    setWindowTitle(caption);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setScaledContents(true);
    Image1->setPixmap(QPixmap::fromImage(photo));
    auto* status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(Image1, 1);
    v->addWidget(status);
    // The bar's preferred height is added to the 330, so the photo keeps its area whatever the
    // style's bar height.
    setFixedSize(428, 330 + status->sizeHint().height());
}
