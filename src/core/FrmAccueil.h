#pragma once

#include "AppContext.h"
#include "Backups.h"
#include "Startup.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QMainWindow>
#include <array>

class GradientBar;
class QCalendarWidget;
class QComboBox;
class QGridLayout;
class QFrame;
class QLineEdit;
class QMenu;
class QPushButton;
class QStatusBar;
class QTimer;
class QToolButton;

// The main window: lives for the whole run, owns what every window shares (AppContext), hosts
// the login panel and, once a user is in, the menus and the tool bar that open every window.
class FrmAccueil : public QMainWindow {
    Q_OBJECT
public:
    // Runs the start-up in `appDir` (folders, settings, database, connection, upgrade).
    explicit FrmAccueil(const QString& appDir, QWidget* parent = nullptr);
    ~FrmAccueil() override;

    AppContext& context() { return m_ctx; }
    const StartupResult& startup() const { return m_startup; }
    bool isLoggedIn() const { return m_loggedIn; }
    // The daily backup, when its time has come, the user is logged in and no other window is open
    // (the clock calls it every minute).
    void runScheduledBackup(const QDateTime& now);
    QString panelText(int panel) const;
    // Ends the program without the quit question (a new database was just made).
    void closeWithoutAsking();
    // A panel of the day shown on the desk while a user is logged in, left of the calendar.
    void setDayBoard(QWidget* board);

    // Log in with the chosen or typed name and the typed password (the OK button).
    void BitBtn3Click();
    // Change of user: back to the login panel.
    void Identifiezvous1Click();

    // Tool bar.
    QWidget* Panelbare;
    QToolButton *BtnVehicule, *BtnClient, *BtnProforma, *BtnReservation, *BtnContrat, *BtnDepense, *BtnBilan, *btnClose;
    QToolButton* BtnDisponible; // the vehicles free for a period
    QToolButton* BtnTableauBord; // the agency at a glance
    QAction *TableauBord1, *Messages1;
    // Menus and their items (object names after their handlers).
    QMenu *Fichier1, *Fiches1, *Caisse1, *Outils1, *Donnees1, *Aide1;
    QAction *vehicule1, *Client1, *Reservations1, *Location1, *Disponibles1, *Wilaya1, *FamilleDepense1, *iers1, *Quitter1;
    QAction *Paramtres1, *Identifiezvous1, *Utilisateurs1, *Connexion1, *Journal1, *VerifierJournal1,
        *VerifierDocument1, *Sauvegarder1, *Restaurer1, *ChangerLanne1, *ConfImprimante1;
    QAction *GuideUtilisation1, *Apropos2, *RequteSQL1;
    QAction *Amendes1, *Cloture1, *Soldes1; // the cash desk
    // Login panel.
    QFrame* pnlPword;
    QLabel *Label1, *Label2;
    QComboBox* CmbUtilisateur;
    QLineEdit* EdMotPass;
    QPushButton *BitBtn3, *BitBtn5;
    // The desk.
    QLabel *Label4, *LPoste, *LAnnee, *Image1, *Label10, *Label13, *Label6;
    QCalendarWidget* MonthCalendar1;
    GradientBar* Gradient1;
    QStatusBar* StBr;
    QTimer* Timer1;

signals:
    // The desk is shown again (a login, a window closed): what it shows is to be read again.
    void deskShown();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildMenus();
    void buildToolBar();
    void buildDesk();
    void buildStatusBar();
    void FormShow();
    void fillUserList();
    void setLoggedIn(bool in);
    void Timer1Timer();
    void Label6Click();
    void ChangerLanne1Click();
    void connectionChanged();
    // A window found the connection gone: shown in the status bar, and the user chooses between
    // reconnecting now and quitting.
    void connectionLost(QWidget* parent, const fb::FbError& error);
    // Attaches again after a lost connection (true when connected); says so when it cannot.
    bool reattachIfLost(QWidget* parent);
    QWidget* m_dayBoard = nullptr;
    QGridLayout* m_deskGrid = nullptr;
    void ConfImprimante1Click();
    // Creates, shows modally and destroys the window of that name; the button (if any) stays
    // disabled meanwhile.
    void openWindow(const QString& name, QToolButton* button = nullptr);

    AppContext m_ctx;
    StartupResult m_startup;
    std::array<QLabel*, 7> m_panels{};
    bool m_shown = false;
    bool m_loggedIn = false;
    std::vector<std::unique_ptr<QObject>> m_background; // while a user is logged in
    bool m_connectionLost = false; // a window found the connection gone: attach again before the next
    // Wrong passwords in a row with names that are no account, and when the last was typed.
    int m_failedLogins = 0;
    QElapsedTimer m_lastFailedLogin;
    bool m_askOnClose = true;
    backups::Schedule m_schedule;
    int m_ticks = 0;
};
