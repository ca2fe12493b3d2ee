#pragma once

#include "platform/Money.h"
#include "platform/fb/Database.h"
#include "platform/report/Report.h"

#include <QDate>
#include <memory>
#include <vector>

class AppContext;
class QWidget;

// What each vehicle earned over a period and how often it was out: the part of each contract
// inside the period counts, in days and in money.
namespace fleet {

struct Contract {
    QDate departure, ret;
    Money ttc;
    Money extraKm; // kilometres beyond the allowance, billed at the return
};

// The rented days of a contract: the nights from its departure to its return (a contract that
// comes back the day it left counts one day).
int contractDays(const QDate& departure, const QDate& ret);
// Of those, the days inside [from, to].
int daysInside(const QDate& departure, const QDate& ret, const QDate& from, const QDate& to);

struct Line {
    qint64 vehicle = 0;
    QString name, plate;
    int days = 0;
    Money utilisation; // days ÷ days of the period × 100, two decimals
    int contracts = 0;
    Money moneyIn; // the TTC of its contracts, each prorated by its days inside the period
    Money extraKm; // of the contracts returned inside the period
};

// The days covered by the spans [first, last], each day once however many spans hold it.
int daysCovered(std::vector<std::pair<QDate, QDate>> spans);

// One line per vehicle (never rented ones included), the best earner first. A day counts once for
// a vehicle; a contract still out past its return date is out up to `today`; extra kilometres
// count in the period that holds the return.
std::vector<Line> earnings(fb::Database& db, const QDate& from, const QDate& to, const QDate& today);
// The lines as rows (VEHICULE, MATRICULE, JOURS, UTILISATION, CONTRATS, RECETTE, KM_SUPP), with
// a last total line.
fb::ResultSet asRows(const std::vector<Line>& lines);
// The rows with the printed titles as column names, as the workbook shows them.
fb::ResultSet titled(fb::ResultSet rows);
// The printed "Rendement du parc" of those rows.
std::unique_ptr<report::Report> FrmRptRendement(const fb::ResultSet& rows, const QString& period);

// The vehicle list's print menu entries: the period chosen, then the report previewed or the
// rows written to a workbook.
void registerPrintEntries();

} // namespace fleet
