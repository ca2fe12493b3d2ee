#pragma once

// The printed listings of the finance windows.

#include "platform/report/Report.h"

#include <QDate>
#include <memory>
#include <optional>
#include <utility>

// The expense listing: the given rows (the list as it stands), their count and their exact total.
std::unique_ptr<report::Report> FrmRptListingDepense(const fb::ResultSet& expenses, const QString& period);

// The sum of the expenses of each family (over the period when one is given), the largest first;
// families without expenses do not appear. Columns ID_FAMILLEDEPENSE, FAMILLE, TOTAL.
fb::ResultSet expensesByFamily(fb::Database& db, const std::optional<std::pair<QDate, QDate>>& period);
// The by-family statement of those sums, with their total.
std::unique_ptr<report::Report> FrmRptDepensefamille(const fb::ResultSet& totals, const QString& period);

// The pro-forma listing: the rows of the list as it stands (with their author in "Utilisateur"),
// their count and the exact totals of the three amounts.
std::unique_ptr<report::Report> FrmRptListeProforma(const fb::ResultSet& proformas, const QString& period);
