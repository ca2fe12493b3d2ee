#pragma once

#include "AppContext.h"
#include "Startup.h"

#include <QLabel>
#include <QMainWindow>

// The main window: lives for the whole run and owns what every window shares (AppContext).
class FrmAccueil : public QMainWindow {
    Q_OBJECT
public:
    // Runs the start-up in `appDir` (folders, settings, database, connection, upgrade).
    explicit FrmAccueil(const QString& appDir, QWidget* parent = nullptr);

    AppContext& context() { return m_ctx; }
    const StartupResult& startup() const { return m_startup; }

    QLabel* Label4;
    QLabel* LPoste;
    QLabel* LAnnee;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();

    AppContext m_ctx;
    StartupResult m_startup;
    bool m_shown = false;
};
