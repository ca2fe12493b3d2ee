#pragma once

// The reminders of a morning: to customers, a return due tomorrow, a car not returned, a booking
// tomorrow; to the agency, the vehicles whose insurance, inspection, oil change or chain is due.
// They are written to the outbox "to review" (À relire): the clerk looks at them before they go.
// A customer who refuses reminders (CLIENT.SANS_RAPPEL) or has no valid address gets none.

#include <QDate>
#include <QString>
#include <vector>

namespace fb {
class Database;
}

namespace reminders {

struct Reminder {
    QString key; // kind, record and day: a reminder is written once
    qint64 customer = 0;
    QString to, toName, subject, text;
};

struct Agency {
    QString name;    // signs the texts
    QString address; // where the agency's own reminder goes (empty: none)
};

std::vector<Reminder> ofMorning(fb::Database& db, const QDate& today, const Agency& agency);
// The new ones written to the outbox (to review); gives how many. In db's transaction, uncommitted.
int write(fb::Database& db, const std::vector<Reminder>& list, int user);

} // namespace reminders
