#pragma once

#include "reference/DocumentParts.h"

#include <memory>

// What the documents of one contract print: the contract row (with its vehicle's make and model
// as VEHICULE, MATRICULE, chassis, POLICE and PRIX_KMP), its customer, the customer's drivers
// and the company profile.
struct ContractPrint {
    fb::ResultSet contract; // one row
    fb::ResultSet customer; // one row, or none when the customer is missing
    fb::ResultSet drivers;  // the detail lines of the contract layouts
    documents::Company company;
};
// Reads the customer, the drivers and the company for a contract row.
ContractPrint readContractPrint(AppContext& ctx, fb::ResultSet contract);

// The return mileage the contract promises: allowance per day × days + departure, each rounded
// to a whole number (never the stored return mileage).
qint64 promisedReturnKm(const fb::ResultSet& contract);
// The price per extra kilometre agreed in the contract; the vehicle's when the contract has none.
Money extraKmPrice(const fb::ResultSet& contract);

// The contract with its general conditions; `number` is the text of its number label.
std::unique_ptr<report::Report> FrmRptContrat(const ContractPrint& p, const QString& date, const QString& number);
// The contract without conditions, with the vehicle checklist.
std::unique_ptr<report::Report> FrmRptContrat3(const ContractPrint& p, const QString& date, const QString& number);
// The vehicle departure sheet: one page.
std::unique_ptr<report::Report> FrmRptFicheDepart(const ContractPrint& p, const QString& date, const QString& number);
// The invoice and the delivery note: the contract billed as one line, the total in words.
std::unique_ptr<report::Report> FrmRptfacture(const ContractPrint& p);
std::unique_ptr<report::Report> FrmRptBonlivraison(const ContractPrint& p);
// The unit price of the invoice line: the amount before tax spread over the days (empty for 0 days).
QString unitPrice(const fb::ResultSet& contract);

// The contract listing: the given rows (the list as it stands, with VEHICULE), their count and
// the exact total of what they bill; A4 landscape. The rows must outlive the report.
std::unique_ptr<report::Report> FrmRptListingLocation(const fb::ResultSet& contracts, const QString& period);

// The reservation voucher of one booking: its customer, vehicle, dates, amount, advance and rest.
struct ReservationPrint {
    fb::ResultSet booking; // one row, or none when the booking has gone
    documents::Company company;
};
ReservationPrint readReservationPrint(AppContext& ctx, qint64 booking);
std::unique_ptr<report::Report> FrmRptReservation(const ReservationPrint& p);
