#pragma once

#include "Receipts.h"
#include "core/AppContext.h"
#include "platform/report/Report.h"
#include "reference/DocumentParts.h"

#include <memory>

// The printed receipt handed to the customer: a payment, a deposit received ("Reçu de caution"),
// given back ("Restitution de caution") or kept ("Caution retenue"), or a reversal naming the
// receipt it puts right; the sum in figures and in words, its mode, document and stamp duty.
namespace receipts {

// A receipt as printed for the customer: the receipt, its contract, customer and vehicle, and
// the agency's letterhead.
struct ReceiptPrint {
    Receipt receipt;
    QString contractNumber, customer, vehicle, reversedNumber;
};

ReceiptPrint readPrint(AppContext& ctx, qint64 receipt); // throws fb::FbError
std::unique_ptr<report::Report> FrmRptRecu(const ReceiptPrint& p, const documents::Company& company);

} // namespace receipts
