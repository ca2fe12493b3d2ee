/*
 * Puts a date-range filter into a caller's row and turns it into a query condition and a caption.
 * The enabled state of the controls is the only record of on or off: setOn() writes it to four of
 * them, isOn() reads it back from fromLabel, and condition(), caption() and the date handler go by
 * it. User actions leave as signals, the specific one before changed().
 */
#include "platform/widgets/OneStop.h"
#include "PeriodFrame.h"

#include <QSignalBlocker>

#include "core/Artwork.h"
#include "platform/Formats.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

PeriodFrame::PeriodFrame(QWidget* parent, QHBoxLayout* row, const QString& fromLabelName, const QString& toLabelName)
    : QObject(parent)
{
    toggle = new QToolButton(parent);
    toggle->setObjectName(QStringLiteral("SpeedButton1"));
    toggle->setToolTip(QStringLiteral("Période"));
    toggle->setIcon(artwork::toolIcon(artwork::Tool::Reservations));
    toggle->setAutoRaise(true);
    fromLabel = new QLabel(QStringLiteral("Du"), parent);
    fromLabel->setObjectName(fromLabelName);
    toLabel = new QLabel(QStringLiteral("Au"), parent);
    toLabel->setObjectName(toLabelName);
    auto picker = [parent](const QString& name, const QDate& date) {
        auto* d = new DateBox(date, parent);
        d->setObjectName(name);
        d->setDisplayFormat(QLatin1String(formats::DateFormat));
        d->setCalendarPopup(true);
        return d;
    };
    const QDate today = QDate::currentDate();
    start = picker(QStringLiteral("Datedebut"), QDate(today.year(), today.month(), 1));
    end = picker(QStringLiteral("Datefin"), today);
    setOn(false);
    row->addWidget(toggle);
    row->addWidget(fromLabel);
    row->addWidget(start);
    row->addWidget(toLabel);
    row->addWidget(end);

    // The state flips before the signals go out, so a slot that calls condition() or caption()
    // gets the new one. setOn() called directly emits nothing.
    connect(toggle, &QToolButton::clicked, this, [this] {
        setOn(!isOn());
        emit switched();
        emit changed();
    });
    for (QDateEdit* d : {start, end})
        connect(d, &QDateEdit::dateChanged, this, [this] {
            // Dates changed while off stay silent but are kept, and apply at the next switch on.
            if (!isOn()) return;
            emit datesEdited();
            emit changed();
        });
}

bool PeriodFrame::isOn() const
{
    return fromLabel->isEnabled();
}

void PeriodFrame::setOn(bool on)
{
    for (QWidget* w : std::initializer_list<QWidget*>{fromLabel, start, toLabel, end})
        w->setEnabled(on);
}

void PeriodFrame::startOn(const QDate& from, const QDate& to)
{
    // Blocks this object's signals only: the date boxes still reach the handler above, whose emits
    // are dropped. Without it, a frame already on would announce the new start with the old end.
    const QSignalBlocker quiet(this);
    start->setDate(from);
    end->setDate(to);
    setOn(true);
}

std::optional<listquery::Filter> PeriodFrame::condition(const QString& column) const
{
    if (!isOn()) return std::nullopt;
    // The column goes into the SQL text as given, the dates as parameters. A start later than the
    // end is not refused; it matches no row.
    return listquery::Filter{column + QStringLiteral(" >=:DATE1 AND ") + column + QStringLiteral(" <=:DATE2"),
                             {{QStringLiteral("DATE1"), start->date()}, {QStringLiteral("DATE2"), end->date()}}};
}

QString PeriodFrame::caption() const
{
    if (!isOn()) return QStringLiteral("( Période Totale )");
    const QString format = QLatin1String(formats::DateFormat);
    return QStringLiteral("( Du ") + start->date().toString(format) + QStringLiteral(" Au ") +
           end->date().toString(format) + QStringLiteral(" )");
}
