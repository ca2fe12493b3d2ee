#pragma once

#include "ListQuery.h"

#include <QDate>
#include <QObject>
#include <optional>

class QDateEdit;
class QHBoxLayout;
class QLabel;
class QToolButton;
class QWidget;

// The period filter of a list window: a switch, "Du" and a date, "Au" and a date. It starts off,
// from the first day of the month to today; it is on exactly while its labels are enabled (a
// picker may switch it off by disabling them).
class PeriodFrame : public QObject {
    Q_OBJECT
public:
    // Adds the controls to `row`; the labels take the given object names.
    PeriodFrame(QWidget* parent, QHBoxLayout* row, const QString& fromLabelName, const QString& toLabelName);

    QToolButton* toggle;
    QLabel *fromLabel, *toLabel;
    QDateEdit *start, *end;

    bool isOn() const;
    void setOn(bool on);
    // On over [from, to], told to no one: a list opened on a period reads it at its opening.
    void startOn(const QDate& from, const QDate& to);
    // "column >= :DATE1 AND column <= :DATE2" (both days included) while on.
    std::optional<listquery::Filter> condition(const QString& column) const;
    // "( Du 01/03/2026 Au 13/03/2026 )", or "( Période Totale )" while off.
    QString caption() const;

signals:
    // Switched on or off, or a date changed while on.
    void changed();
    void switched();    // on or off
    void datesEdited(); // a date changed while on
};
