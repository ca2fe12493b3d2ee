/*
 * Builds the small fixed-size wait window: a picture beside a bold French message, with a progress
 * bar underneath. The bar starts hidden at 0, and the code that opens the window reveals and
 * advances it through PBar.
 */
#include "FrmSauvegarde.h"

#include "Artwork.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

FrmSauvegarde::FrmSauvegarde(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmSauvegarde"));
    // Naming the hints explicitly leaves a title bar without a close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* image = new QLabel(this);
    image->setObjectName(QStringLiteral("Image1"));
    image->setPixmap(artwork::databasePicture(48));
    auto* text = new QLabel(QStringLiteral("Veuillez patienter quelques instants..."), this);
    text->setObjectName(QStringLiteral("Label1"));
    QFont f = text->font();
    f.setBold(true);
    text->setFont(f);
    PBar = new QProgressBar(this);
    PBar->setObjectName(QStringLiteral("PBar"));
    PBar->setRange(0, 100);
    PBar->setValue(0);
    // The fixed size below keeps the window from growing when the bar is shown.
    PBar->setVisible(false);

    auto* top = new QHBoxLayout;
    top->addWidget(image);
    top->addWidget(text, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(PBar);
    setFixedSize(380, 130);
}
