#pragma once

#include <array>

#include "platform/fb/Database.h"

#include <QDate>
#include <QString>

// The vehicle list's statements: every column but the photo, which is read for the current
// vehicle only (photos can be large).
namespace vehicles {

QString select(const QString& condition, const QString& order);

enum class Alert { All, Insurance, Inspection, OilChange, Chain };

struct Thresholds {
    int insuranceDays = 0;  // HOME.ALERT_ASS
    int inspectionDays = 0; // HOME.ALERT_TECH
    qint64 oilChangeKm = 0; // HOME.ALERT_VIDANGE
    qint64 chainKm = 0;     // HOME.ALERT_CHAINE
};

// The condition of an alert list (empty for All) with its parameter name; overdue items are
// always in (a past date, a mileage already beyond the due one).
QString condition(Alert alert);
QString parameter(Alert alert);
// The thresholds of the company profile (zeros when it has no row). Throws on a database error.
Thresholds readThresholds(fb::Database& db);
// The parameter of an alert's condition on `today`.
fb::Params alertParams(Alert alert, const Thresholds& limits, const QDate& today);
// How many vehicles an alert lists: hidden ones too, or, `visibleOnly`, what the list shows when
// it opens on that alert. Throws on a database error.
// The four alerts (insurance, inspection, oil change, chain) counted in one pass over the fleet.
// The agency's thresholds (HOME) are read in the same statement: one round trip.
std::array<qint64, 4> countAlerts(fb::Database& db, const QDate& today, bool visibleOnly);
qint64 countAlert(fb::Database& db, Alert alert, const Thresholds& limits, const QDate& today,
                  bool visibleOnly = false);

// The value ETAT takes for a vehicle out of service (never offered as free); 'Libre' otherwise.
QString outOfService();
// Marks the vehicle out of service or back in service as of `today`, and keeps the spans it was
// out (HORS_SERVICE: from DU to AU, AU empty while it still is).
void setOutOfService(fb::Database& db, qint64 vehicle, bool out, const QDate& today);

// Rental state of a vehicle from the return date of its open contract (null: none).
enum class State { Free, Rented, Overdue };
State stateOf(const QDate& openContractReturn, const QDate& today);

} // namespace vehicles
