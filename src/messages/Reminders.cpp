/*
 * Builds the day's reminders and puts them in the outbox. ofMorning only reads: it queries
 * contracts, bookings and vehicles and returns finished messages. write then queues them in the
 * state to review and leaves the commit to its caller. Keys made from the kind and a day, plus the
 * record's id for customers, let outbox::queue refuse a second copy, so another run on the same
 * day does not repeat what is already there.
 */
#include "Reminders.h"

#include "Outbox.h"
#include "platform/fb/Database.h"
#include "platform/mail/Smtp.h"
#include "reference/Vehicles.h"

#include <functional>

namespace reminders {

namespace {
QString day(const QDate& d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

// Comes with its own leading words, so a null time simply lets the sentence end after the date:
// "le 03/05/2024 à 09:30." or "le 03/05/2024."
QString at(const fb::Value& time)
{
    return time.isNull() ? QString() : QStringLiteral(" à ") + time.toTime().toString(QStringLiteral("HH:mm"));
}

// Works on any result that has these three columns. simplified() removes the gaps left by blank
// ones, as when a contract has no vehicle.
QString vehicle(const fb::ResultSet& rs, int r)
{
    return (rs.value(r, QStringLiteral("MARQUE")).toString() + QLatin1Char(' ') +
            rs.value(r, QStringLiteral("MODEL")).toString() + QLatin1Char(' ') +
            rs.value(r, QStringLiteral("MATRICULE")).toString())
        .simplified();
}

// Customers' rows of `table` (contracts or bookings) with what a reminder needs, reminders refused left out.
fb::ResultSet customerRows(fb::Database& db, const char* table, const char* key, const char* number, const char* time,
                           const QString& where, const fb::Params& params)
{
    // The names put into the SQL are literals from ofMorning, while the dates travel as
    // parameters. The LEFT JOIN keeps a record whose vehicle is not found, and a null SANS_RAPPEL
    // counts as not refused. HEURE stands for whichever time column the caller chose, return or
    // departure.
    return db.select(
        QStringLiteral("SELECT A.%2 AS ID, A.%3 AS NUMERO, A.DATE_DEPART, A.DATE_RETOUR, A.%4 AS HEURE, "
                       "B.ID_CLIENT, B.NOM_CLIENT, B.EMAIL, C.MARQUE, C.MODEL, C.MATRICULE FROM %1 A JOIN "
                       "CLIENT B ON A.ID_CLIENT = B.ID_CLIENT LEFT JOIN VEHICULE C ON A.ID_VEHICULE = "
                       "C.ID_VEHICULE WHERE COALESCE(B.SANS_RAPPEL, 0) = 0 AND ")
                .arg(QLatin1String(table), QLatin1String(key), QLatin1String(number), QLatin1String(time)) +
            where + QStringLiteral(" ORDER BY 1"),
        params);
}
} // namespace

std::vector<Reminder> ofMorning(fb::Database& db, const QDate& today, const Agency& agency)
{
    std::vector<Reminder> out;
    const QString sign = agency.name.trimmed().isEmpty() ? QString() : QStringLiteral("\n\n") + agency.name.trimmed();
    const QDate tomorrow = today.addDays(1);
    // Shared by the three customer reminders: it fills in the key and the recipient, and words
    // supplies the subject and text for row r.
    auto add = [&](const fb::ResultSet& rs, const QString& kind, const QDate& keyDay,
                   const std::function<void(Reminder&, int)>& words) {
        for (int r = 0; r < rs.rowCount(); ++r) {
            const QString address = rs.value(r, QStringLiteral("EMAIL")).toString().trimmed();
            // Skipped here because queue throws on an invalid address, which would stop write
            // before the rest of the list.
            if (!mail::validAddress(address)) continue;
            Reminder m;
            // For example, contract 12 due back on 3 May 2024 gives "RETOUR:12:2024-05-03". The
            // kind keeps a contract and a booking with the same id apart.
            m.key = QStringLiteral("%1:%2:%3")
                        .arg(kind)
                        .arg(rs.value(r, QStringLiteral("ID")).toInt())
                        .arg(keyDay.toString(Qt::ISODate));
            m.customer = rs.value(r, QStringLiteral("ID_CLIENT")).toInt();
            m.to = address;
            m.toName = rs.value(r, QStringLiteral("NOM_CLIENT")).toString().trimmed();
            // Called after toName is set, since the texts read it, and before the agency's name is
            // added at the end.
            words(m, r);
            m.text += sign;
            out.push_back(m);
        }
    };
    // A null RESTITUER counts as not returned.
    const QString unreturned = QStringLiteral(" AND COALESCE(A.RESTITUER, 0) = 0");
    const fb::ResultSet returning =
        customerRows(db, "LOCATION", "ID_LOCATION", "NO_LOCATION", "HEURE_RETOUR",
                     QStringLiteral("A.DATE_RETOUR = :D") + unreturned, {{QStringLiteral("D"), tomorrow}});
    add(returning, QStringLiteral("RETOUR"), tomorrow, [&](Reminder& m, int r) {
        const QString number = returning.value(r, QStringLiteral("NUMERO")).toString().trimmed();
        m.subject = QStringLiteral("Rappel : retour du véhicule demain (contrat n° %1)").arg(number);
        m.text = QStringLiteral("Bonjour %1,\n\nNous vous rappelons que le véhicule %2 de votre contrat n° %3 est à "
                                "rendre demain, le %4%5.")
                     .arg(m.toName, vehicle(returning, r), number, day(tomorrow),
                          at(returning.value(r, QStringLiteral("HEURE"))));
    });
    // Strictly before today, so a vehicle due back today is not yet late. In Firebird the + 0
    // leaves the date as it is but keeps an index on DATE_RETOUR from being used.
    const fb::ResultSet late =
        customerRows(db, "LOCATION", "ID_LOCATION", "NO_LOCATION", "HEURE_RETOUR",
                     QStringLiteral("A.DATE_RETOUR + 0 < :T") + unreturned, {{QStringLiteral("T"), today}});
    // Keyed by today and not by the return date, so a customer gets a new reminder each day the
    // vehicle stays out, where the other two kinds are written once per date.
    add(late, QStringLiteral("RETARD"), today, [&](Reminder& m, int r) {
        const QString number = late.value(r, QStringLiteral("NUMERO")).toString().trimmed();
        m.subject = QStringLiteral("Véhicule non rendu (contrat n° %1)").arg(number);
        m.text =
            QStringLiteral("Bonjour %1,\n\nLe véhicule %2 de votre contrat n° %3 devait être rendu le %4. Merci "
                           "de nous le ramener ou de nous appeler au plus vite.")
                .arg(m.toName, vehicle(late, r), number, day(late.value(r, QStringLiteral("DATE_RETOUR")).toDate()));
    });
    const fb::ResultSet booked = customerRows(db, "RESERVATION", "ID_RESERVATION", "NO_RESERVATION", "HEURE_DEPART",
                                              QStringLiteral("A.DATE_DEPART = :D"), {{QStringLiteral("D"), tomorrow}});
    add(booked, QStringLiteral("RESERVATION"), tomorrow, [&](Reminder& m, int r) {
        const QString number = booked.value(r, QStringLiteral("NUMERO")).toString().trimmed();
        m.subject = QStringLiteral("Rappel : votre réservation n° %1 de demain").arg(number);
        m.text =
            QStringLiteral("Bonjour %1,\n\nNous vous rappelons votre réservation n° %2 : le véhicule %3 vous "
                           "attend demain, le %4%5.")
                .arg(m.toName, number, vehicle(booked, r), day(tomorrow), at(booked.value(r, QStringLiteral("HEURE"))));
    });

    // The agency's own: each vehicle whose insurance, inspection, oil change or chain is due.
    if (mail::validAddress(agency.address)) {
        // Read once and used for all four alerts, so they are judged by the same limits and the
        // same day.
        const vehicles::Thresholds limits = vehicles::readThresholds(db);
        const std::pair<vehicles::Alert, const char*> alerts[] = {{vehicles::Alert::Insurance, "Assurance"},
                                                                  {vehicles::Alert::Inspection, "Contrôle technique"},
                                                                  {vehicles::Alert::OilChange, "Vidange"},
                                                                  {vehicles::Alert::Chain, "Chaîne"}};
        QStringList lines;
        for (const auto& [alert, title] : alerts) {
            const fb::ResultSet rs = db.select(QStringLiteral("SELECT MARQUE, MODEL, MATRICULE FROM VEHICULE WHERE ") +
                                                   vehicles::condition(alert) + QStringLiteral(" ORDER BY MATRICULE"),
                                               vehicles::alertParams(alert, limits, today));
            // An alert without vehicles gets no title, and if all four are empty no message is
            // made.
            if (rs.isEmpty()) continue;
            lines << QStringLiteral("%1 :").arg(QString::fromUtf8(title));
            for (int r = 0; r < rs.rowCount(); ++r)
                lines << QStringLiteral("  - ") + vehicle(rs, r);
        }
        if (!lines.isEmpty()) {
            Reminder m;
            // No record id here: the agency gets one message a day with all its alerts. A vehicle
            // that becomes due after it was written appears in the next day's.
            m.key = QStringLiteral("AGENCE:%1").arg(today.toString(Qt::ISODate));
            m.to = agency.address;
            m.toName = agency.name;
            m.subject = QStringLiteral("Véhicules à surveiller le %1").arg(day(today));
            m.text =
                QStringLiteral("Échéances des véhicules au %1 :\n\n").arg(day(today)) + lines.join(QLatin1Char('\n'));
            out.push_back(m);
        }
    }
    return out;
}

int write(fb::Database& db, const std::vector<Reminder>& list, int user)
{
    int written = 0;
    for (const Reminder& r : list) {
        outbox::Item item;
        item.kind = outbox::Reminder;
        item.to = r.to;
        item.toName = r.toName;
        item.subject = r.subject;
        item.text = r.text;
        item.customer = r.customer;
        item.key = r.key;
        item.user = user;
        // queue returns 0 when the key is already there, so only new messages are counted. They
        // start in RELIRE, which sendRound does not pick up until release turns them to waiting.
        if (outbox::queue(db, item, QString::fromLatin1(outbox::ToReview))) ++written;
    }
    return written;
}

} // namespace reminders
