#pragma once

#include "core/Mailing.h"

#include "Charges.h"
#include "Condition.h"
#include "Signatures.h"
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
    condition::Sheet departure, back; // the car's condition sheets, when read
    std::vector<charges::Charge> charges; // after the return: lines of the invoice, read with the contract
    // The customer's signatures taken at the counter, as each document prints them.
    std::optional<signatures::Mark> signedContract, signedDeparture, signedReturn;
};
// The contract's document as the e-mail that sends it names it: its number, customer, dates
// and amount (with the charges after the return when `withCharges`, as the invoice bills them).
mailing::Document mailOf(const ContractPrint& p, const QString& title, const QString& article, bool withCharges);

// Reads the customer, the drivers and the company for a contract row.
ContractPrint readContractPrint(AppContext& ctx, fb::ResultSet contract);
// The same for one contract read by its key (its vehicle's columns included), with its condition
// sheets when asked. Throws fb::FbError; the contract row is empty when the contract has gone.
ContractPrint readContractPrintOf(AppContext& ctx, qint64 contract, bool withSheets);

// The return mileage the contract promises: allowance per day × days + departure, each rounded
// to a whole number (never the stored return mileage).
qint64 promisedReturnKm(const fb::ResultSet& contract);
// The price per extra kilometre agreed in the contract; the vehicle's when the contract has none.
Money extraKmPrice(const fb::ResultSet& contract);

// The contract with its general conditions; `number` is the text of its number label.
std::unique_ptr<report::Report> FrmRptContrat(const ContractPrint& p, const QString& date, const QString& number);
// The contract without conditions, with the vehicle checklist.
std::unique_ptr<report::Report> FrmRptContrat3(const ContractPrint& p, const QString& date, const QString& number);
// The vehicle departure sheet: one page; with the state recorded at departure, that state on it
// and a second page with the drawing, the marks and the photos.
std::unique_ptr<report::Report> FrmRptFicheDepart(const ContractPrint& p, const QString& date, const QString& number);
// The return sheet: both states side by side, the marks new at return in red, the fuel difference,
// the deposit kept and given back with the reason; the return photos on a page after.
std::unique_ptr<report::Report> FrmRptFicheRetour(const ContractPrint& p, const QString& date, const QString& number);
// The invoice and the delivery note: the contract billed as one line, a line for each charge after
// the return, the total to pay in words.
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
