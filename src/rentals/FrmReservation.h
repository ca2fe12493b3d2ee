#pragma once

#include "Reservations.h"
#include "core/AppContext.h"

#include <QDialog>
#include <QTableWidget>

class QFontMetrics;
class QPainter;

// What a bar of the planning shows of its caption (a booking's or a contract's) in `width`
// pixels: whole, or its start followed by "…".
QString barCaption(const QFontMetrics& metrics, const QString& caption, int width);
void drawBarCaption(QPainter& p, const QRect& bar, const QString& caption);

class QAction;
class QDateEdit;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;

// The planning's grid: the days' captions and the vehicles in its headers, and each booking a
// red bar with the customer's name over the days it covers; a day two bookings share is hatched.
class PlanningGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit PlanningGrid(QWidget* parent = nullptr);
    std::vector<std::vector<reservations::Cell>> cells; // [vehicle row][day column]
    QRect cellRect(int row, int column) const;
    // The vehicles' captions at the left of their rows: painted by the header, with no item per
    // row (a fleet of 2 000 made the opening wait for 2 000 header items).
    void setRowCaptions(const QStringList& captions);
    QString rowCaption(int row) const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The bookings of every vehicle over fifteen days. A double click books a free day or opens a
// booking; the pop-up menu prints, adds or changes, and deletes. Opened from the contract dialog
// in pick mode ("AjoutLocation" in `T`), a double click on a booking hands it to the dialog.
class FrmReservation : public QDialog {
    Q_OBJECT
public:
    static constexpr int Days = 15;

    explicit FrmReservation(AppContext& ctx, QWidget* parent = nullptr);

    QLabel* T; // pick mode; its own caption "Réservation" otherwise
    PlanningGrid* StGrid;
    QLabel* LAide; // how to book, under the grid
    QToolButton *BtnJourPrec, *BtnSemPrec, *BtnSemSuiv, *BtnJourSuiv, *BtnActualiser;
    QDateEdit *DtpArrivee, *DtpDepart;
    QMenu* PopupMenu1;
    QAction *Imprimer1, *Ajouter1, *Supprimer1, *HistoriqueModifications1, *Fermer1;

    QDate firstDay() const { return m_first; }
    // Moves the shown days (0: back to today) and builds the planning again.
    void move(int days);
    void build();
    // The booking of a cell (0: free).
    qint64 bookingAt(int row, int column) const;
    qint64 vehicleAt(int row) const;

    void open(int row, int column);   // double click: book or open
    void remove(int row, int column); // "Supprimer", with two confirmations
    void print(int row, int column);  // the voucher of the cell's booking
    // Opened from the contract dialog: the booking taken into it (a flagged customer asked about).
    bool pickBooking(qint64 booking);

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void menuAbout(const QPoint& at);

    AppContext& m_ctx;
    QDate m_first = QDate::currentDate();
    std::vector<qint64> m_vehicles;
    bool m_shown = false;
    QStringList m_dayCaptions, m_vehicleCaptions; // the grid's captions as last set
};
