#pragma once

#include <QDate>
#include <QString>

// The quick choices of the period chooser, computed without a window.
namespace periods {

enum class Choice { Today, Yesterday, CurrentMonth, CurrentYear, Whole };

struct Period {
    QDate from, to; // unchanged (the caller's) for Whole
    bool on = true; // the period filter: off for Whole only
    QString kind;   // the PeriodKind the choice records
};

// `financialYear`: the year of the open database, which "Année courante" covers.
Period choose(Choice choice, const QDate& today, int financialYear, const QDate& from, const QDate& to);

} // namespace periods
