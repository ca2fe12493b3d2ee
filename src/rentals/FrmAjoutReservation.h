#pragma once

#include "Reservations.h"
#include "core/AppContext.h"

#include <QDialog>

class NumEdit;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimeEdit;
class QToolButton;

// Books a vehicle for a customer, or changes a booking; opened by the planning. The total and
// the rest to pay are shown, not stored. The mode comes from the shared edit-mode flag.
class FrmAjoutReservation : public QDialog {
    Q_OBJECT
public:
    explicit FrmAjoutReservation(AppContext& ctx, QWidget* parent = nullptr);

    // A new booking of the vehicle from `day` to the next day.
    void prepareAdd(qint64 vehicle, const QDate& day);
    // The booking with this key.
    // False when the booking is no longer stored (deleted on another workstation): the dialog
    // must not be shown then, the caller says so.
    bool prepareModify(qint64 booking);
    static QString goneText();

    QLineEdit *EdNo, *EdId, *EdNom, *EdMarque, *EdModel;
    QDateEdit *Dtp, *DtpDepart, *DtpRetour;
    QTimeEdit *DtpHeureD, *DtpHeureR;
    NumEdit *PbJour, *PbTarif, *PbTotal, *PbAvance, *PbReste;
    QToolButton* btnLook;
    QPushButton *BitBtn2, *BitBtn3;
    QLabel* IdClient; // filled by the customer list

    qint64 reservationId() const { return m_id; }
    void btnLookClick();
    void BitBtn2Click(); // save

private:
    void datesChanged();
    void daysChanged();
    void totalChanged();
    reservations::Reservation reservation() const;

    AppContext& m_ctx;
    qint64 m_id = 0, m_vehicle = 0;
    QStringList m_numbers; // the number proposed or stored, taken whatever its length
    bool m_loading = false;
};
