#pragma once

#include <QDate>
#include <QFrame>

#include <array>
#include <optional>

class AppContext;
class FrmAccueil;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class QTimer;

// The counter's day at a glance, on the main window: departures and returns of the chosen day,
// late contracts, tomorrow's bookings, the contracts back and not all paid, and the vehicle alerts. It only reads; a double click
// opens what a line names.
class DayBoard : public QFrame {
    Q_OBJECT
public:
    DayBoard(AppContext& ctx, QWidget* parent = nullptr);

    // On the main window: read at the login, for the day clicked on the calendar, and when a
    // change is committed on any workstation (the database's events; without them, at each return
    // to the desk and every few minutes).
    static DayBoard* install(FrmAccueil& main);
    // Listens for the changes (install() has it done at the first read).
    void follow();
    bool following() const { return m_following; }
    // The main window is back in front, showing `selected` on its calendar.
    void deskShown(const QDate& selected);
    // How many times the board was read (for the tests and the benchmark).
    int reads() const { return m_reads; }
    // The day's one statement (parameters D: the day, T: today, D2: the next day).
    static const QString& daySql();

    QLabel* LJour;
    // One line per contract or booking: its kind and number, customer, vehicle, time (or delay).
    QTreeWidget *LstDeparts, *LstRetours, *LstRetard, *LstDemain, *LstEntretiens;
    // Contracts back and not all paid, with what remains.
    QTreeWidget* LstImpayes;

    void showDay(const QDate& day);
    // Reads the board again; the vehicle alerts too unless told they have not changed (a
    // contract's or a booking's change leaves them as they were, the day unchanged).
    void reload(bool recountAlerts = true);
    QDate day() const { return m_day; }
    // The day counted as today (the clock; tests set another).
    void setToday(const QDate& today) { m_today = today; }

    enum class Kind { Contract = 1, Booking, Alert };
    static constexpr int KindRole = Qt::UserRole, KeyRole = Qt::UserRole + 1;

    // The WhatsApp message a line's customer is sent from the board (its menu), by section.
    QString whatsappText(const QTreeWidget* list, const QTreeWidgetItem* item) const;
    // The click-to-chat link of the line's customer opened (a French refusal when the number is none).
    void openWhatsApp(const QTreeWidget* list, const QTreeWidgetItem* item);

private:
    void open(QTreeWidgetItem* item);
    QDate today() const { return m_today.isValid() ? m_today : QDate::currentDate(); }

    AppContext& m_ctx;
    void armMidnight();

    QDate m_day, m_today, m_shownToday;
    QTimer* m_timer;
    QTimer* m_midnight;
    bool m_following = false, m_readOnce = false, m_alertsStale = false;
    bool m_followAtFirstRead = false; // install(): follow the changes from the first read on
    std::optional<std::array<qint64, 4>> m_alerts; // the alerts as last counted, on m_alertsDay
    QDate m_alertsDay;
    int m_reads = 0;
};
