#pragma once

#include "platform/Money.h"
#include "platform/fb/Database.h"

#include <QDate>
#include <QDialog>

class AppContext;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace history {

// A customer's record at the agency: contracts and bookings with their amounts, what is unpaid,
// the contracts out past their return.
struct Record {
    // ID_LOCATION, NO_LOCATION, DATE_DEPART, DATE_RETOUR, VEHICULE, MONTANT_TTC, REGLER, RESTITUER, RESTE (what
    // remains to be paid)
    fb::ResultSet contracts;
    fb::ResultSet bookings;  // ID_RESERVATION, NO_RESERVATION, DATE_DEPART, DATE_RETOUR, VEHICULE, MONTANT, AVANCE
    fb::ResultSet returnMarks; // marks found at return: NO_LOCATION, DATE_RETOUR, VEHICULE, GENRE, NOTE, RETENUE
    Money contractsTotal, unpaidTotal;
    int unpaid = 0;
    int late = 0, lateDays = 0; // not returned past their return date, and their days late in all
};
Record of(fb::Database& db, qint64 customer, const QDate& today = QDate::currentDate());

// The warning on a customer: flagged, why, by whom and when (empty reason: not flagged).
struct Flag {
    bool on = false;
    QString reason, by;
    QDate on_;
};
Flag flagOf(fb::Database& db, qint64 customer);
// The question asked before a flagged customer is taken for a booking or a contract.
QString flagQuestion(const QString& name, const Flag& flag);
// Wherever a customer reaches a booking or a contract (the customer list, a booking taken into a
// contract): true when the customer is not flagged, or the clerk says to go on (default "Non").
// Throws fb::FbError.
bool confirmFlagged(QWidget* parent, fb::Database& db, qint64 customer, const QString& name);

} // namespace history

// "Historique": a customer's contracts and bookings, the unpaid ones and their total due, the
// late returns, the marks found on the car at return; and the warning flag ("Client signalé"), with its reason and who set it.
class FrmHistorique : public QDialog {
    Q_OBJECT
public:
    FrmHistorique(AppContext& ctx, qint64 customer, QWidget* parent = nullptr);

    QLabel *LClient, *LResume;
    QTreeWidget *LstContrats, *LstReservations, *LstMarques;
    QCheckBox* ChSignale;
    QLineEdit* EdMotif;
    QLabel* LSignalePar;
    QPushButton *BtnSignaler, *BtnFermer;

    void read();
    void saveFlag();

private:
    AppContext& m_ctx;
    qint64 m_customer;
};
