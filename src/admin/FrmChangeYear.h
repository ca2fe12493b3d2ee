#pragma once

#include <QDialog>

class AppContext;
class QComboBox;
class QPushButton;
class QSpinBox;
class QStatusBar;

// Switches the program to another financial year's database ("Connecter"), or prepares the
// database of a new year from the current one ("Créer...").
class FrmChangeYear : public QDialog {
    Q_OBJECT
public:
    FrmChangeYear(AppContext& ctx, QWidget* parent = nullptr);

    QComboBox* CmbAnnee;
    QSpinBox* UpDown1;
    QPushButton *BtnConnexion, *Button1;
    QStatusBar* StatusBar1;

    // The year's file in the program's Data folder (its existing spelling when there is one).
    QString yearFile() const;
    void BtnConnexionClick();

private:
    void CmbAnneeChange();
    void connectYear(const QString& file);
    void createYear(const QString& file);

    AppContext& m_ctx;
};
