#pragma once

#include "Dashboard.h"
#include "core/Windows.h"

#include <QDialog>
#include <QImage>
#include <functional>

class AppContext;
class QChartView;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QToolButton;

// "Tableau de bord": the agency's figures over a month, a quarter, a year or any days, as charts
// (utilisation per vehicle and per month, money per month, margin per vehicle, the best
// customers, the fleet's age and mileage). A chart says its figures under the mouse and opens the
// list of what was clicked; printed on one landscape page, saved as a picture, a PDF or a
// workbook; read again when another workstation changes what it shows.
class FrmTableauBord : public QDialog {
    Q_OBJECT
public:
    explicit FrmTableauBord(AppContext& ctx, QWidget* parent = nullptr);

    QComboBox* CmbPeriode; // "Mois", "Trimestre", "Année", "Période libre"
    QDateEdit *DtDu, *DtAu;
    QToolButton *BtnPrecedent, *BtnSuivant;
    QLabel *LUtilisation, *LChiffre, *LEncaisse, *LDepenses, *LSolde;
    QChartView *ChUtilisation, *ChMois, *ChArgent, *ChMarge, *ChClients, *ChParc;
    QPushButton *BtnImprimer, *BtnImage, *BtnPdf, *BtnClasseur, *BtnFermer;

    const dashboard::Figures& figures() const { return m_figures; }
    int reads() const { return m_reads; }
    // The day counted as today (the clock; tests set another) and the period shown.
    void setToday(const QDate& today) { m_today = today; }
    void showPeriod(dashboard::Span span, const dashboard::Period& period);
    void reload();

    // The six charts drawn on one picture of `size` (pixels at twice the screen's density).
    QImage picture(const QSize& size = QSize(1400, 860)) const;
    bool writePicture(const QString& path) const;
    bool writePdf(const QString& path);
    void BtnImprimerClick();
    void BtnImageClick();
    void BtnPdfClick();
    void BtnClasseurClick();

    // Opens the list a click names (the real windows; tests look at what is asked).
    std::function<void(const QString& window, const windows::Scope& scope)> opener;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setPeriod(dashboard::Span span, const dashboard::Period& period);
    void periodChosen();
    void datesEdited();
    void step(int direction);
    void draw();
    QString periodText() const;
    QString summaryText() const; // the key figures on one line
    // A file chosen, then written; a failure said with the path.
    void saveAs(const QString& caption, const QString& name, const QString& filter, const QString& failed,
                const std::function<bool(const QString&)>& write);

    AppContext& m_ctx;
    dashboard::Figures m_figures;
    QDate m_today;
    bool m_setting = false;
    int m_reads = 0;
};
