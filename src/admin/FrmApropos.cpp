/*
 * Shows the product's name, its version and the place of its log, and opens the legal notice from
 * a button. Both dialogs build their widgets in the constructor and read or change no business
 * data. The notice runs modally on top of the first dialog, which stays open behind it.
 */
#include "FrmApropos.h"

#include "core/Artwork.h"
#include "core/Helpers.h"
#include "platform/Log.h"

#include <QDir>

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

FrmApropos::FrmApropos(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmApropos"));
    setWindowTitle(QStringLiteral("Apropos..."));
    // The class name in the selector limits the white background to this dialog. A bare
    // "background: white" would pass down to the child widgets and to the notice, which is opened
    // as a child.
    setStyleSheet(QStringLiteral("FrmApropos { background: white; }"));
    auto* title = new QLabel(QStringLiteral("GESTION LOCATION VOITURE"), this);
    title->setStyleSheet(QStringLiteral("font-size: 14pt; font-weight: bold; color: #1d3f73;"));
    auto* product = new QLabel(QStringLiteral("Roulix 2"), this);
    product->setStyleSheet(QStringLiteral("font-size: 18pt; font-weight: bold; color: #a01010;"));
    auto* version = new QLabel(QStringLiteral("Version :"), this);
    LVersion = new QLabel(VersionString(), this); // read from the build, not written in the window
    LVersion->setObjectName(QStringLiteral("LVersion"));
    auto* contact =
        new QLabel(QStringLiteral("Logiciel de gestion de location de voitures\nSite web : www.roulix.com"), this);
    // Where support finds what happened.
    const QString logFile = applog::path();
    // An empty path is shown as "non tenu" rather than as a blank after the caption. The
    // separators are turned into the platform's own, so C:/a/b reads C:\a\b on Windows.
    LJournal = new QLabel(QStringLiteral("Journal : ") +
                              (logFile.isEmpty() ? QStringLiteral("non tenu") : QDir::toNativeSeparators(logFile)),
                          this);
    LJournal->setObjectName(QStringLiteral("LJournal"));
    // Lets the user select the path and copy it instead of retyping it.
    LJournal->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* picture = new QLabel(this);
    picture->setPixmap(artwork::toolPicture(artwork::Tool::Contracts, 64));
    spSkinButtonEx1 = new QPushButton(QStringLiteral("Avertissement !"), this);
    spSkinButtonEx1->setObjectName(QStringLiteral("spSkinButtonEx1"));
    // Push buttons in a QDialog are auto-default unless told otherwise, so Enter would open the
    // notice.
    spSkinButtonEx1->setAutoDefault(false);
    auto* versionRow = new QHBoxLayout;
    versionRow->addWidget(version);
    versionRow->addWidget(LVersion);
    // Takes up the spare width, which keeps the number right beside its caption.
    versionRow->addStretch(1);
    auto* text = new QVBoxLayout;
    text->addWidget(title);
    text->addWidget(product);
    text->addLayout(versionRow);
    text->addWidget(contact);
    text->addWidget(LJournal);
    auto* top = new QHBoxLayout;
    top->addWidget(picture, 0, Qt::AlignTop);
    top->addLayout(text, 1);
    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addWidget(spSkinButtonEx1, 0, Qt::AlignRight);
    connect(spSkinButtonEx1, &QPushButton::clicked, this, &FrmApropos::spSkinButtonEx1Click);
}

void FrmApropos::spSkinButtonEx1Click()
{
    // Lives on the stack: exec() returns once the notice is closed, and the notice is destroyed
    // before its parent, so the parent does not delete it a second time.
    FrmAvertissement notice(this);
    notice.exec();
}

FrmAvertissement::FrmAvertissement(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmAvertissement"));
    setWindowTitle(QStringLiteral("Avertissement"));
    resize(420, 220);
    auto* memo = new QPlainTextEdit(this);
    memo->setObjectName(QStringLiteral("Memo1"));
    memo->setReadOnly(true);
    memo->setPlainText(QStringLiteral(
        "Ce logiciel est protégé par la loi relative aux droits d'auteur et par les conventions internationales.\n\n"
        "Toute reproduction ou distribution partielle ou totale de ce logiciel, par quelque moyen que ce soit, est "
        "strictement interdite.\n\nToute personne ne respectant pas ces dispositions se rendra coupable du délit de "
        "contrefaçon et sera passible des peines prévues par la loi."));
    Button1 = new QPushButton(QStringLiteral("Ok"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    auto* v = new QVBoxLayout(this);
    v->addWidget(memo, 1);
    v->addWidget(Button1, 0, Qt::AlignRight);
    // Ends the exec() in spSkinButtonEx1Click(), which ignores the result: Ok and closing the
    // window come to the same.
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
}
