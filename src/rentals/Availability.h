#pragma once

#include "platform/Money.h"
#include "platform/fb/Database.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <QTime>
#include <optional>

namespace availability {

// The period asked for and what the vehicle must be (empty or none: any).
struct Wanted {
    QDate fromDate, toDate;
    QTime fromTime, toTime;
    QString type, energy;
    std::optional<Money> minTariff, maxTariff;
};

// The vehicles free for the whole period, in one statement: not hidden, not out of service,
// no booking over it, no unreturned contract over it (a late one holds its vehicle until it is
// returned). The same rule as the booking and contract checks. Columns: ID_VEHICULE, MARQUE,
// MODEL, MATRICULE, TYPE, ENERGIE, TARIF, KILOMETRAGE, PROCH_ENTRE, CHAINE, DATE_F_ASSUR,
// CONTROLE; by make and model.
fb::ResultSet freeVehicles(fb::Database& db, const Wanted& w, const QDateTime& now = QDateTime::currentDateTime());

// What a free vehicle's row says is due by the end of the period: the insurance or the inspection
// ending, the oil change or the chain within the company's thresholds.
QStringList alertsBy(const fb::ResultSet& rs, int row, const QDate& end, qint64 oilChangeKm, qint64 chainKm);

} // namespace availability
