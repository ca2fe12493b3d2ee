#pragma once

#include <QDate>
#include <QFrame>

class AppContext;
class FrmAccueil;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class QTimer;

// The counter's day at a glance, on the main window: departures and returns of the chosen day,
// late contracts, tomorrow's bookings and the vehicle alerts. It only reads; a double click
// opens what a line names.
class DayBoard : public QFrame {
    Q_OBJECT
public:
    DayBoard(AppContext& ctx, QWidget* parent = nullptr);

    // On the main window: read at each login and return to the desk, every few minutes, and
    // for the day clicked on the calendar.
    static DayBoard* install(FrmAccueil& main);

    QLabel* LJour;
    // One line per contract or booking: its kind and number, customer, vehicle, time (or delay).
    QTreeWidget *LstDeparts, *LstRetours, *LstRetard, *LstDemain, *LstEntretiens;

    void showDay(const QDate& day);
    void reload();
    QDate day() const { return m_day; }
    // The day counted as today (the clock; tests set another).
    void setToday(const QDate& today) { m_today = today; }

    enum class Kind { Contract = 1, Booking, Alert };
    static constexpr int KindRole = Qt::UserRole, KeyRole = Qt::UserRole + 1;

private:
    void open(QTreeWidgetItem* item);
    QDate today() const { return m_today.isValid() ? m_today : QDate::currentDate(); }

    AppContext& m_ctx;
    QDate m_day, m_today;
    QTimer* m_timer;
};
