#pragma once

#include "core/AppContext.h"

#include <QDialog>

class MailSettingsPage;
class NumEdit;
class QCheckBox;
class QLabel;
class QSpinBox;
class QTimeEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTabWidget;
class QToolButton;

// The company profile (the documents' letterhead and logo), the management thresholds and the
// automatic backup folder of this workstation. The logo is kept as the picture's bytes and shown
// from memory.
class FrmParametre : public QDialog {
    Q_OBJECT
public:
    explicit FrmParametre(AppContext& ctx, QWidget* parent = nullptr);

    QTabWidget* PageControl1;
    QLineEdit *EdEts, *EdVille, *EdRc, *EdNif, *EdArt, *EdNis, *edPath;
    QPlainTextEdit *MemAdr, *MemInfos;
    QLabel* Image1;
    QToolButton *SpeedButton2, *SpeedButton1, *btnPath;
    NumEdit *PbKmAuto, *PbPrixKm, *PbJourAss, *PbJourTech, *PbKmVidange, *PbKMChaine, *PbAge;
    NumEdit *PbPrixEssence, *PbPrixDiesel, *PbFraisMarque, *PbGraceRetard; // the charges after a return
    QPushButton *BitBtn2, *BitBtn3;
    // The stamp duty's scale, a band a row, with its date of effect.
    QTableWidget* GrdTimbre;
    QPushButton *BtnAjoutTranche, *BtnSupprTranche;
    // The daily backup of this workstation: on or off, its time, the days kept, a second folder.
    QCheckBox* ChkSauvegardeJour;
    QTimeEdit* EdHeureSauvegarde;
    QSpinBox* SpJoursGardes;
    QLineEdit* edCopie;
    QToolButton* btnCopie;
    // This workstation's e-mail settings.
    MailSettingsPage* TabMessagerie;

    bool hasLogo() const { return !m_logo.isEmpty(); }
    void SpeedButton2Click(); // Insérer
    void SpeedButton1Click(); // Effacer
    void btnPathClick();
    void btnCopieClick();
    void BitBtn2Click(); // Eregistrer

private:
    void FormShow();
    void showLogo();

    AppContext& m_ctx;
    QByteArray m_logo;
    QString m_logoName;
};
