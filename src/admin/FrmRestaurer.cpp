/*
 * Warns that a restore overwrites the current data, then hands the chosen .fbk file to the backups
 * module. BtnOkClick does the work in a fixed order: the user's rights, the restore program, the
 * file, the restore itself. Each step needs the one before it, so nothing is written to the
 * database until all three checks have passed.
 */
#include "FrmRestaurer.h"

#include "core/AppContext.h"
#include "core/Artwork.h"
#include "core/Backups.h"
#include "core/Login.h"
#include "platform/widgets/Choosers.h"
#include "platform/widgets/Messages.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

FrmRestaurer::FrmRestaurer(AppContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("FrmRestaurer"));
    setWindowTitle(QStringLiteral("Restauration..."));
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setPixmap(artwork::databasePicture(48));
    auto* texts = new QVBoxLayout;
    auto* line1 = new QLabel(QStringLiteral("Vous allez restaurer une sauvegarde."), this);
    auto* line2 = new QLabel(QStringLiteral("Attention !"), this);
    line2->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold;"));
    auto* line3 = new QLabel(QStringLiteral("Les données actuelles seront écrasées."), this);
    for (QLabel* l : {line1, line2, line3})
        texts->addWidget(l);
    BtnOk = new QPushButton(QStringLiteral("OK"), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnCancel = new QPushButton(QStringLiteral("Annuler"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    Pbar = new QProgressBar(this);
    Pbar->setObjectName(QStringLiteral("Pbar"));
    Pbar->setVisible(false);

    auto* top = new QHBoxLayout;
    top->addWidget(picture);
    top->addLayout(texts, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    layout->addWidget(Pbar);
    connect(BtnOk, &QPushButton::clicked, this, &FrmRestaurer::BtnOkClick);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Only the rights check and the end of the restore close the window. Leaving at the program or
// file step keeps it open, so the user can press OK again or cancel.
void FrmRestaurer::BtnOkClick()
{
    // Checked again here: whatever opened the window, only MANAGER replaces the data.
    if (!m_ctx.rt.isManager()) {
        messages::error(this, managerOnlyText());
        reject();
        return;
    }
    // An empty path means gbak was not found; the helper receives the text to show, so nothing
    // more is said here.
    const QString program =
        backups::gbakOrSay(m_ctx, this, QStringLiteral("Erreur, L'Utilitaire de  sauvegarde \"gbak\" est manquant !"));
    if (program.isEmpty()) return;
    const QString file = choosers::openFile(this, QStringLiteral("Charger le fichier"), QString(),
                                            QStringLiteral("Fbk files (*.fbk *.FBK *.Fbk)"));
    // A cancelled chooser gives an empty name. The extension is tested again because a chooser's
    // filter does not prove what was picked: "2024.FBK" passes, "2024.fbk.zip" has the suffix
    // "zip" and is ignored without a message.
    if (file.isEmpty() || QFileInfo(file).suffix().compare(QLatin1String("fbk"), Qt::CaseInsensitive) != 0) return;
    const backups::Result r = backups::restore(m_ctx, program, file, this);
    if (r.ok)
        messages::information(this, r.message);
    else
        messages::error(this, r.message);
    accept();
}
