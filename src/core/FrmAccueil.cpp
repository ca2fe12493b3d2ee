#include "FrmAccueil.h"

#include "DatabaseSetup.h"
#include "Helpers.h"
#include "platform/widgets/Messages.h"

#include <QApplication>
#include <QGridLayout>
#include <QShowEvent>

FrmAccueil::FrmAccueil(const QString& appDir, QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("FrmAccueil"));
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("central"));
    Label4 = new QLabel(QStringLiteral("Poste :"), central);
    Label4->setObjectName(QStringLiteral("Label4"));
    LPoste = new QLabel(central);
    LPoste->setObjectName(QStringLiteral("LPoste"));
    LAnnee = new QLabel(central);
    LAnnee->setObjectName(QStringLiteral("LAnnee"));
    QFont bold = LAnnee->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 4);
    LAnnee->setFont(bold);
    auto* grid = new QGridLayout(central);
    grid->addWidget(Label4, 0, 0);
    grid->addWidget(LPoste, 0, 1);
    grid->addWidget(LAnnee, 1, 0, 1, 2);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(2, 1);
    setCentralWidget(central);
    resize(1024, 700);

    {
        BusyCursor cursor;
        m_ctx.rt.AppDir = appDir;
        m_startup = StartUp(m_ctx, this);
        LPoste->setText(m_ctx.rt.isLocal() ? QStringLiteral("Serveur ") : QStringLiteral("Client "));
        LAnnee->setText(m_ctx.rt.CurrentYear);
    }
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    setWindowState(windowState() | Qt::WindowMaximized);
}

void FrmAccueil::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!m_shown && !event->spontaneous()) {
        m_shown = true;
        FormShow();
    }
}

void FrmAccueil::FormShow()
{
    setWindowTitle(AppCaption());
    try {
        m_ctx.refreshHome();
    } catch (const fb::FbError& e) {
        messages::error(this, e.text());
    }
}
