/*
 * Shows one day of the rental desk: departures, returns, late and unpaid contracts, the next day's
 * bookings and the vehicle alerts, each in its own list. A single UNION statement reads the rental
 * sections and tags each row with its section; reload() runs it, spreads the rows over the lists
 * and stores a kind and a key on each line, which the double click and the WhatsApp menu read
 * back. install() ties the board to the main window, and the first reload() then subscribes to the
 * database's change events, with a timer as the fallback. Alert counts are kept between reads.
 */
#include "DayBoard.h"

#include "FrmAjoutReservation.h"
#include "FrmLocation.h"
#include "core/AppContext.h"
#include "core/Changes.h"
#include "core/DbErrors.h"
#include "core/FrmAccueil.h"
#include "core/Owed.h"
#include "core/Phones.h"
#include "core/Schema.h"
#include "finance/Receipts.h"
#include "platform/Formats.h"
#include "platform/widgets/Messages.h"
#include "reference/FrmVehicule.h"
#include "reference/Vehicles.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDateTime>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Serves the fallback timer only: 5 * 60 * 1000 = 300,000 ms. follow() leaves that timer stopped
// when change events are available.
const int RefreshMinutes = 5;

// The day's sections, in one statement (one round trip to a server): S says which section a row
// is of. Each part keeps its own condition, so each still reaches its rows by its index.
enum Section { DepartingBookings = 1, DepartingContracts, Returning, Late, TomorrowBookings, Unpaid };

// Contracts or bookings with their customer and vehicle. K orders the late ones by their return
// date, H the others by their time.
QString part(Section s, const char* table, const char* key, const char* number, const char* time, const QString& where)
{
    // Late and unpaid rows sort by return date, so K holds the date and H is null; the other
    // sections do the reverse. The nulls are cast so that the column has the same type in each
    // branch of the UNION.
    const bool late = s == Late || s == Unpaid;
    // What remains to be paid, for the unpaid contracts only.
    const QString remaining = s == Unpaid ? owed::remainingSql(QStringLiteral("A")) : QStringLiteral("NULL");
    // Each arg() call fills the lowest placeholders left, so the order of the calls matters: the
    // four names take %1 to %4, the section %5, K and H %6 and %7, the amount %8. The condition is
    // appended afterwards and is therefore not searched for placeholders. The left joins keep a
    // row whose customer or vehicle is not found.
    return QStringLiteral("SELECT %5 AS S, A.%2 AS ID, A.%3 AS NUMERO, A.%4 AS HEURE, A.DATE_RETOUR, B.NOM_CLIENT, "
                          "C.MARQUE, C.MODEL, C.MATRICULE, %6 AS K, %7 AS H, CAST(%8 AS NUMERIC(18, 2)) AS RESTE FROM "
                          "%1 A LEFT JOIN CLIENT B ON A.ID_CLIENT = B.ID_CLIENT LEFT JOIN VEHICULE C ON A.ID_VEHICULE = "
                          "C.ID_VEHICULE WHERE ")
               .arg(QLatin1String(table), QLatin1String(key), QLatin1String(number), QLatin1String(time))
               .arg(int(s))
               .arg(late ? QStringLiteral("A.DATE_RETOUR") : QStringLiteral("CAST(NULL AS DATE)"),
                    late ? QStringLiteral("CAST(NULL AS TIME)") : QStringLiteral("A.") + QLatin1String(time))
               .arg(remaining) +
           where;
}

// Takes three dates: :D is the day shown, :D2 the day after it, and :T the real today, from which
// lateness counts whatever day is shown. With 10 March shown on 12 March, an unreturned contract
// due on the 10th appears both among the day's returns and among the late ones. The test against
// :T is strict: a contract due today is not late yet. The unpaid section depends on no date.
const QString DaySql = [] {
    // Not returned: 0 (or never set). Written so that the index on this expression serves.
    const QString unreturned = QStringLiteral(" AND COALESCE(A.RESTITUER, 0) = 0");
    // The final ORDER BY goes by column position in part(): 1 is S, 10 is K, 11 is H and 3 is
    // NUMERO. A column inserted among them there means renumbering it.
    const QString all = QStringLiteral(" UNION ALL ");
    return part(DepartingBookings, "RESERVATION", "ID_RESERVATION", "NO_RESERVATION", "HEURE_DEPART",
                QStringLiteral("A.DATE_DEPART = :D")) +
           all +
           part(DepartingContracts, "LOCATION", "ID_LOCATION", "NO_LOCATION", "HEURE_DEPART",
                QStringLiteral("A.DATE_DEPART = :D")) +
           all +
           part(Returning, "LOCATION", "ID_LOCATION", "NO_LOCATION", "HEURE_RETOUR",
                QStringLiteral("A.DATE_RETOUR = :D") + unreturned) +
           all +
           // The few not returned, by their index; "+ 0" keeps the return-date index (all the
           // history) out.
           part(Late, "LOCATION", "ID_LOCATION", "NO_LOCATION", "HEURE_RETOUR",
                QStringLiteral("A.DATE_RETOUR + 0 < :T") + unreturned) +
           all +
           part(TomorrowBookings, "RESERVATION", "ID_RESERVATION", "NO_RESERVATION", "HEURE_DEPART",
                QStringLiteral("A.DATE_DEPART = :D2")) +
           all +
           // Back, and not all paid: the few whose "Réglé" is not set, by the index on it.
           part(Unpaid, "LOCATION", "ID_LOCATION", "NO_LOCATION", "HEURE_RETOUR",
                QStringLiteral("COALESCE(A.REGLER, 0) = 0 AND A.RESTITUER = 1")) +
           QStringLiteral(" ORDER BY 1, 10, 11, 3");
}();

// Brand, model and plate on one line; simplified() closes the double space an empty part would
// leave.
QString vehicleText(const fb::ResultSet& rs, int r)
{
    return (rs.value(r, QStringLiteral("MARQUE")).toString() + QLatin1Char(' ') +
            rs.value(r, QStringLiteral("MODEL")).toString() + QLatin1Char(' ') +
            rs.value(r, QStringLiteral("MATRICULE")).toString())
        .simplified();
}

// Builds one titled list and puts it in the grid. Both widgets belong to the parent, and the title
// is named after the list plus "Titre", which is how reload() finds it again.
QTreeWidget* section(QWidget* parent, QGridLayout* grid, int row, int column, int span, const QString& name,
                     const QString& title, const QStringList& headers)
{
    auto* label = new QLabel(title, parent);
    label->setObjectName(name + QStringLiteral("Titre"));
    // The bare title is kept as a property because reload() rewrites the label with a count:
    // starting from the label's own text would pile up "(3) (2)".
    label->setProperty("title", title);
    label->setStyleSheet(QStringLiteral("font-weight: bold; color: #1d3f73;"));
    auto* list = new QTreeWidget(parent);
    list->setObjectName(name);
    list->setMinimumHeight(70);
    list->setRootIsDecorated(false);
    // The labels create the columns, so they must be set before the resize modes below, which
    // address columns by index.
    list->setHeaderLabels(headers);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->header()->setStretchLastSection(false);
    for (int c = 0; c < headers.size(); ++c)
        list->header()->setSectionResizeMode(c,
                                             c == 1 || c == 2 ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
    auto* box = new QVBoxLayout;
    box->setSpacing(2);
    box->addWidget(label);
    box->addWidget(list, 1);
    grid->addLayout(box, row, column, 1, span);
    return list;
}

} // namespace

// The very statement reload() runs, with :D, :T and :D2 still to be bound.
const QString& DayBoard::daySql()
{
    return DaySql;
}

// Builds the widgets and arms the midnight timer but reads nothing: the first query waits for
// showDay() or deskShown().
DayBoard::DayBoard(AppContext& ctx, QWidget* parent) : QFrame(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("PnlJour"));
    setFrameShape(QFrame::StyledPanel);
    LJour = new QLabel(this);
    LJour->setObjectName(QStringLiteral("LJour"));
    QFont f = LJour->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 2);
    LJour->setFont(f);
    auto* grid = new QGridLayout;
    const QStringList timed{QStringLiteral("N°"), QStringLiteral("Client"), QStringLiteral("Véhicule"),
                            QStringLiteral("Heure")};
    LstDeparts = section(this, grid, 0, 0, 1, QStringLiteral("LstDeparts"), QStringLiteral("Départs du jour"), timed);
    LstRetours = section(this, grid, 0, 1, 1, QStringLiteral("LstRetours"), QStringLiteral("Retours du jour"), timed);
    LstRetard =
        section(this, grid, 1, 0, 1, QStringLiteral("LstRetard"), QStringLiteral("En retard"),
                {QStringLiteral("N°"), QStringLiteral("Client"), QStringLiteral("Véhicule"), QStringLiteral("Retard")});
    LstDemain =
        section(this, grid, 1, 1, 1, QStringLiteral("LstDemain"), QStringLiteral("Réservations de demain"), timed);
    LstImpayes =
        section(this, grid, 2, 0, 1, QStringLiteral("LstImpayes"), QStringLiteral("Impayés"),
                {QStringLiteral("N°"), QStringLiteral("Client"), QStringLiteral("Véhicule"), QStringLiteral("Reste")});
    LstImpayes->setMaximumHeight(110);
    LstEntretiens = section(this, grid, 2, 1, 1, QStringLiteral("LstEntretiens"), QStringLiteral("Entretiens"),
                            {QStringLiteral("Alerte"), QStringLiteral("Véhicules")});
    LstEntretiens->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    LstEntretiens->setMaximumHeight(110);
    grid->setRowStretch(0, 1);
    grid->setRowStretch(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LJour);
    layout->addLayout(grid, 1);
    for (QTreeWidget* list : {LstDeparts, LstRetours, LstRetard, LstDemain, LstImpayes, LstEntretiens})
        connect(list, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) { open(item); });
    // A line's customer written to on WhatsApp, from the line's menu.
    for (QTreeWidget* list : {LstDeparts, LstRetours, LstRetard, LstDemain, LstImpayes}) {
        // The menu is offered only on lines that carry a kind, so the "Aucun" placeholder has
        // none. The alerts list is left out altogether, as its lines stand for several vehicles
        // and have no customer.
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(list, &QWidget::customContextMenuRequested, this, [this, list](const QPoint& at) {
            QTreeWidgetItem* item = list->itemAt(at);
            if (!item || !item->data(0, KindRole).isValid()) return;
            QMenu menu(list);
            QAction* whatsapp = menu.addAction(QStringLiteral("WhatsApp au client"));
            whatsapp->setObjectName(QStringLiteral("WhatsApp"));
            if (menu.exec(list->viewport()->mapToGlobal(at)) == whatsapp) openWhatsApp(list, item);
        });
    }
    // Without the database's events, the board is read again every few minutes.
    m_timer = new QTimer(this);
    m_timer->setInterval(RefreshMinutes * 60 * 1000);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // A hidden board is not read, nor one behind a modal window; the next tick tries again.
        if (isVisible() && !QApplication::activeModalWidget()) reload();
    });
    // At midnight the board showing today goes on to the new day (late contracts count from it).
    m_midnight = new QTimer(this);
    m_midnight->setSingleShot(true);
    connect(m_midnight, &QTimer::timeout, this, [this] {
        // Moves on only if the board was showing the day that just ended; another day picked in
        // the calendar stays. The date is compared again because the timer can fire before
        // midnight (see its cap), and a valid m_today also stops the move. armMidnight() comes
        // last since it overwrites m_shownToday, which the test needs.
        const QDate now = QDate::currentDate();
        if (m_day == m_shownToday && now != m_shownToday && !m_today.isValid()) showDay(now);
        armMidnight();
    });
    armMidnight();
    m_day = QDate::currentDate();
}

// Records the date the board takes for today and sets the timer for one second past the next
// midnight, when the date has surely changed. At 23:00:00 the wait is 3,601,000 ms. It is capped
// at 24 hours: on a 25-hour day the timer may fire early, find the same date and simply be armed
// again.
void DayBoard::armMidnight()
{
    m_shownToday = QDate::currentDate();
    const QDateTime next(m_shownToday.addDays(1), QTime(0, 0, 1));
    m_midnight->start(int(std::min<qint64>(QDateTime::currentDateTime().msecsTo(next), 24LL * 3600 * 1000)));
}

void DayBoard::follow()
{
    // Read again on the changes committed on any workstation, not at each return to the desk.
    connect(&m_ctx.changes(), &fb::EventWatch::posted, this, [this](const QStringList& names) {
        // Only marks the counts as stale; the callback below passes the mark to reload() and
        // clears it. A change to contracts or bookings alone thus rereads the lists without
        // counting the alerts again. A mark set before the first read stays until the callback
        // next reads.
        if (names.contains(::changeEvent(QStringLiteral("VEHICULE"))) || names.contains(::changeEvent(QStringLiteral("HOME"))))
            m_alertsStale = true;
    });
    m_following = followChanges(this, m_ctx, {QStringLiteral("LOCATION"), QStringLiteral("RESERVATION"),
                                              QStringLiteral("VEHICULE"), QStringLiteral("CLIENT"),
                                              QStringLiteral("HOME")},
                                [this] {
                                    // Before its first day is shown (the login) there is nothing to
                                    // read again: the first news of the events, which tells the
                                    // counts so far, would read the board behind the login panel.
                                    if (!m_readOnce) return;
                                    reload(m_alertsStale);
                                    m_alertsStale = false;
                                });
    // No events to follow: the board falls back on periodic reading.
    if (!m_following) m_timer->start();
}

// Called each time the desk comes back into view. When events keep the board current, it reads
// only the first time or when the selected day differs from the one shown; without events it reads
// at each return. An invalid selection means today.
void DayBoard::deskShown(const QDate& selected)
{
    const QDate day = selected.isValid() ? selected : today();
    if (!m_following || !m_readOnce || day != m_day) showDay(day);
}

DayBoard* DayBoard::install(FrmAccueil& main)
{
    auto* board = new DayBoard(main.context());
    main.setDayBoard(board);
    // The board is the connection's context, so the lambda is no longer called once the board is
    // destroyed.
    connect(&main, &FrmAccueil::deskShown, board,
            [board, &main] { board->deskShown(main.MonthCalendar1->selectedDate()); });
    connect(main.MonthCalendar1, &QCalendarWidget::clicked, board, &DayBoard::showDay);
    // The board follows the changes from its first day shown (the login): the start-up, which
    // only shows the login panel, is spared the events' round trips to a server.
    board->m_followAtFirstRead = true;
    return board;
}

// Changes the day and always reads, even when the day is the same; an invalid date means today.
void DayBoard::showDay(const QDate& day)
{
    m_day = day.isValid() ? day : today();
    reload();
}

// Empties and refills the six lists for m_day, then writes the counts in the titles. The alerts
// are counted again on request, on the first read or when today has changed; otherwise the kept
// counts are shown.
void DayBoard::reload(bool recountAlerts)
{
    if (m_followAtFirstRead) {
        // Cleared first so that follow() runs once. m_readOnce is still false during that call, so
        // news delivered meanwhile does not start a second read.
        m_followAtFirstRead = false;
        follow();
    }
    m_readOnce = true;
    ++m_reads;
    LJour->setText(QStringLiteral("Journée du ") + formats::date(m_day));
    for (QTreeWidget* list : {LstDeparts, LstRetours, LstRetard, LstDemain, LstImpayes, LstEntretiens})
        list->clear();
    // Adds one line, owned by its list. Kind and key sit on column 0, where open() and the
    // WhatsApp menu look for them. The key is a contract or booking id, but for an alert it is the
    // Alert value itself.
    auto add = [](QTreeWidget* list, const QStringList& texts, Kind kind, qint64 key, const QColor& colour = QColor()) {
        auto* item = new QTreeWidgetItem(list, texts);
        item->setData(0, KindRole, int(kind));
        item->setData(0, KeyRole, key);
        for (int c = 0; c < texts.size(); ++c) {
            item->setToolTip(c, texts[c]); // whole, when a narrow screen cuts the column
            if (colour.isValid()) item->setForeground(c, colour);
        }
    };
    // The first column ends with the number after a space, as in "Contrat 0002"; whatsappText()
    // takes the last word back out of it, so this layout must be kept.
    auto line = [](const char* what, const fb::ResultSet& rs, int r, const QString& tail) {
        return QStringList{QString::fromUtf8(what) + QLatin1Char(' ') +
                               rs.value(r, QStringLiteral("NUMERO")).toString(),
                           rs.value(r, QStringLiteral("NOM_CLIENT")).toString(), vehicleText(rs, r), tail};
    };
    // A missing time gives an empty text, and the WhatsApp messages then leave out their " à ..."
    // part.
    auto time = [](const fb::ResultSet& rs, int r) {
        const fb::Value t = rs.value(r, QStringLiteral("HEURE"));
        return t.isNull() ? QString() : t.toTime().toString(QStringLiteral("HH:mm"));
    };
    try {
        fb::Database& db = m_ctx.Data;
        const fb::ResultSet rs = db.select(DaySql, {{QStringLiteral("D"), m_day},
                                                    {QStringLiteral("T"), today()},
                                                    {QStringLiteral("D2"), m_day.addDays(1)}});
        // The rows arrive sorted, so adding them in turn keeps the order: in the departures,
        // bookings come before contracts, each group by time.
        for (int r = 0; r < rs.rowCount(); ++r) {
            const qint64 key = rs.value(r, QStringLiteral("ID")).toInt();
            switch (Section(rs.value(r, QStringLiteral("S")).toInt())) {
            case DepartingBookings:
                add(LstDeparts, line("Réservation", rs, r, time(rs, r)), Kind::Booking, key);
                break;
            case DepartingContracts:
                add(LstDeparts, line("Contrat", rs, r, time(rs, r)), Kind::Contract, key);
                break;
            case Returning:
                add(LstRetours, line("Contrat", rs, r, time(rs, r)), Kind::Contract, key);
                break;
            case Late: {
                // Due on 10 March and read on the 12th gives 2 days. The strict test in the
                // statement makes 1 the smallest value.
                const qint64 late = rs.value(r, QStringLiteral("DATE_RETOUR")).toDate().daysTo(today());
                add(LstRetard, line("Contrat", rs, r, QStringLiteral("%1 jour(s) de retard").arg(late)), Kind::Contract,
                    key, Qt::red);
                break;
            }
            case TomorrowBookings:
                add(LstDemain, line("Réservation", rs, r, time(rs, r)), Kind::Booking, key);
                break;
            case Unpaid: {
                // A contract can lack its paid mark and still owe nothing; only a remainder above
                // zero is listed.
                const Money rest = rs.value(r, QStringLiteral("RESTE")).toMoney();
                if (rest > Money()) add(LstImpayes, line("Contrat", rs, r, rest.toDisplayString() + " DA"), Kind::Contract, key);
                break;
            }
            }
        }

        // The alerts, counted as the vehicle list shows them when a line opens it: again only
        // when a vehicle or the thresholds changed, or the day did.
        if (recountAlerts || !m_alerts || m_alertsDay != today()) {
            // If the count throws, the previous counts and their day stay as they were.
            m_alerts = vehicles::countAlerts(db, today(), true);
            m_alertsDay = today();
        }
        // Paired with the counts by index, so this order must match that of countAlerts(). Counts
        // of 2, 0, 1, 0 give two lines: "Assurance" with 2 and "Vidange" with 1.
        const std::pair<vehicles::Alert, const char*> alerts[] = {{vehicles::Alert::Insurance, "Assurance"},
                                                                  {vehicles::Alert::Inspection, "Contrôle technique"},
                                                                  {vehicles::Alert::OilChange, "Vidange"},
                                                                  {vehicles::Alert::Chain, "Chaîne"}};
        const std::array<qint64, 4>& counts = *m_alerts;
        for (size_t i = 0; i < 4; ++i)
            if (counts[i] > 0)
                add(LstEntretiens, {QString::fromUtf8(alerts[i].second), QString::number(counts[i])}, Kind::Alert,
                    int(alerts[i].first));
    } catch (const fb::FbError& e) {
        // The error is shown beside the day and the rest still runs. If the main query failed, the
        // lists all read "Aucun"; if only the alert count failed, the rental lists keep their
        // lines. The next read resets the label.
        LJour->setText(LJour->text() + QStringLiteral(" — ") + databaseErrorMessage(e));
    }
    // Each title says how many lines follow: a long section reads at a glance.
    for (QTreeWidget* list : {LstDeparts, LstRetours, LstRetard, LstDemain, LstImpayes}) {
        if (auto* title = findChild<QLabel*>(list->objectName() + QStringLiteral("Titre")))
            title->setText(title->property("title").toString() +
                           (list->topLevelItemCount() ? QStringLiteral(" (%1)").arg(list->topLevelItemCount())
                                                      : QString()));
    }
    // Done after the titles are counted, otherwise an empty section would announce one line. These
    // placeholders carry no kind, which is how open() and the menu know to ignore them.
    for (QTreeWidget* list : {LstDeparts, LstRetours, LstRetard, LstDemain, LstImpayes, LstEntretiens})
        if (list->topLevelItemCount() == 0) {
            auto* none = new QTreeWidgetItem(list, {QStringLiteral("Aucun")});
            none->setFlags(Qt::NoItemFlags);
            none->setFirstColumnSpanned(true);
        }
}

// Composes the message from the columns as displayed, without a query; the list the line is in
// decides the wording.
QString DayBoard::whatsappText(const QTreeWidget* list, const QTreeWidgetItem* item) const
{
    const bool booking = Kind(item->data(0, KindRole).toInt()) == Kind::Booking;
    // The first column reads "Contrat 0002" or "Réservation 0005".
    const QString number = item->text(0).section(QLatin1Char(' '), -1), customer = item->text(1),
                  vehicle = item->text(2), last = item->text(3);
    // The greeting is joined to the already filled sentences, so a percent sign in a customer's
    // name is not taken for a placeholder.
    const QString hello = QStringLiteral("Bonjour %1, ").arg(customer);
    const QString of = booking ? QStringLiteral("votre réservation n° %1").arg(number)
                               : QStringLiteral("votre contrat n° %1").arg(number);
    if (list == LstDeparts)
        return hello + QStringLiteral("le véhicule %1 (%2) vous attend le %3%4.")
                           .arg(vehicle, of, m_day.toString(QStringLiteral("dd/MM/yyyy")),
                                last.isEmpty() ? QString() : QStringLiteral(" à ") + last);
    if (list == LstRetours)
        return hello + QStringLiteral("nous vous rappelons le retour du véhicule %1 le %2%3 (%4).")
                           .arg(vehicle, m_day.toString(QStringLiteral("dd/MM/yyyy")),
                                last.isEmpty() ? QString() : QStringLiteral(" à ") + last, of);
    if (list == LstRetard)
        return hello + QStringLiteral("le véhicule %1 de %2 n'est pas encore rendu (%3). Merci de nous contacter.")
                           .arg(vehicle, of, last);
    if (list == LstDemain)
        return hello + QStringLiteral("nous vous rappelons %1 de demain : le véhicule %2 vous attend%3.")
                           .arg(of, vehicle, last.isEmpty() ? QString() : QStringLiteral(" à ") + last);
    return hello + QStringLiteral("il reste %1 DA à régler sur %2.").arg(last, of);
}

// The phone numbers are read at the time of the click, from the line's booking or contract. With
// an inner join, a row without a customer returns nothing, and two empty numbers are passed on.
void DayBoard::openWhatsApp(const QTreeWidget* list, const QTreeWidgetItem* item)
{
    const bool booking = Kind(item->data(0, KindRole).toInt()) == Kind::Booking;
    fb::ResultSet rs;
    try {
        rs = m_ctx.Data.select(
            booking ? QStringLiteral("SELECT B.MOB_CLIENT, B.TEL_CLIENT FROM RESERVATION A JOIN CLIENT B ON "
                                     "A.ID_CLIENT = B.ID_CLIENT WHERE A.ID_RESERVATION = :ID")
                    : QStringLiteral("SELECT B.MOB_CLIENT, B.TEL_CLIENT FROM LOCATION A JOIN CLIENT B ON A.ID_CLIENT "
                                     "= B.ID_CLIENT WHERE A.ID_LOCATION = :ID"),
            {{QStringLiteral("ID"), item->data(0, KeyRole).toLongLong()}});
    } catch (const fb::FbError& e) {
        showDatabaseError(window(), e);
        return;
    }
    phones::openWhatsApp(window(), rs.isEmpty() ? QString() : rs.rows[0][0].toString(),
                         rs.isEmpty() ? QString() : rs.rows[0][1].toString(), whatsappText(list, item));
}

void DayBoard::open(QTreeWidgetItem* item)
{
    if (!item || !item->data(0, KindRole).isValid()) return;
    // Key and kind are read before a window opens: a reload while it runs its event loop clears
    // the lists and deletes the item.
    const qint64 key = item->data(0, KeyRole).toLongLong();
    QWidget* parent = window();
    // Opening a booking sets the shared EditMode, so the caller's value is saved here and put back
    // once the window closes.
    const QString mode = m_ctx.EditMode;
    switch (Kind(item->data(0, KindRole).toInt())) {
    case Kind::Contract:
        openContract(m_ctx, parent, key);
        break;
    case Kind::Booking: {
        // Set before the dialog is built, as it receives the same context.
        m_ctx.EditMode = QStringLiteral("U");
        FrmAjoutReservation dialog(m_ctx, parent);
        // False means the booking could not be loaded for editing, so a message replaces the
        // dialog.
        if (dialog.prepareModify(key))
            dialog.exec();
        else
            messages::information(parent, FrmAjoutReservation::goneText());
        break;
    }
    case Kind::Alert: {
        FrmVehicule list(m_ctx, parent);
        // For an alert line the key is the Alert value, cast back to choose where the vehicle list
        // starts.
        list.startOn(vehicles::Alert(key));
        list.exec();
        break;
    }
    }
    m_ctx.EditMode = mode;
    if (!m_following) reload(); // else what the window changed comes by its event
}
