/*
 * Lays out a small dialog of two dates and five radio buttons, where a click on a button works out
 * a period and writes it into the dates. All five buttons lead to chosen, which leaves the
 * arithmetic to periods::choose and records the kind of period in the shared context. The caller
 * reads the dates and periodOn after the dialog closes.
 */
#include "FrmPeriode.h"

#include "platform/widgets/Accessible.h"
#include "reference/FormParts.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QStyle>
#include <QVBoxLayout>

FrmPeriode::FrmPeriode(AppContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("FrmPeriode"));
    setWindowTitle(QStringLiteral("Période"));
    accessible::nameWhenShown(this);
    setFixedSize(287, 184);
    setAutoFillBackground(true);
    QPalette sky = palette();
    sky.setColor(QPalette::Window, QColor(166, 202, 240));
    setPalette(sky);

    Date1 = namedDatePicker(this, QStringLiteral("Date1"));
    Date2 = namedDatePicker(this, QStringLiteral("Date2"));
    auto radio = [this](const QString& name, const QString& text) {
        auto* r = new QRadioButton(text, this);
        r->setObjectName(name);
        return r;
    };
    RJour = radio(QStringLiteral("RJour"), QStringLiteral("Aujourd'hui"));
    RHier = radio(QStringLiteral("RHier"), QStringLiteral("Hièr"));
    RMois = radio(QStringLiteral("RMois"), QStringLiteral("Mois courant"));
    RAnnee = radio(QStringLiteral("RAnnee"), QStringLiteral("Année courante"));
    RTotale = radio(QStringLiteral("RTotale"), QStringLiteral("Période totale"));
    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    BitBtn2 = dialogButton(this, QStringLiteral("BitBtn2"), QStringLiteral("Annuler"), QStyle::SP_DialogCancelButton);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Du"), this), 0, 0);
    grid->addWidget(Date1, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Au"), this), 0, 2);
    grid->addWidget(Date2, 0, 3);
    auto* choices = new QVBoxLayout;
    for (QRadioButton* r : {RJour, RHier, RMois, RAnnee, RTotale})
        choices->addWidget(r);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    buttons->addStretch(1);
    auto* middle = new QHBoxLayout;
    middle->addLayout(choices, 1);
    middle->addLayout(buttons);
    auto* status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(8, 8, 8, 0);
    v->addLayout(grid);
    v->addLayout(middle, 1);
    v->addWidget(status);

    // The tab order of the window the agency knows.
    QWidget* order[] = {RJour, RMois, RAnnee, Date1, Date2, BitBtn1, RTotale, BitBtn2, RHier};
    // Links each widget to the one after it: nine widgets give eight links, and testing i + 1
    // stops the loop before it reads past the end.
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);

    using periods::Choice;
    const std::pair<QRadioButton*, Choice> handlers[] = {{RJour, Choice::Today},
                                                         {RHier, Choice::Yesterday},
                                                         {RMois, Choice::CurrentMonth},
                                                         {RAnnee, Choice::CurrentYear},
                                                         {RTotale, Choice::Whole}};
    // The clicked signal is not emitted by setChecked, so checking a button from code leaves the
    // dates alone. The choice is captured with an initialiser because a C++17 lambda cannot
    // capture a structured binding by name.
    for (const auto& [button, choice] : handlers)
        connect(button, &QRadioButton::clicked, this, [this, choice = choice] { chosen(choice); });
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    // Cancelling just closes the dialog: dates and PeriodKind already changed by a click are not
    // put back.
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

// The present dates are passed in along with the choice, and the result replaces them. When the
// period is off the two pickers are disabled, and the next choice that turns it on enables them
// again.
void FrmPeriode::chosen(periods::Choice choice)
{
    // The year comes from the text in CurrentYear, so it can differ from the calendar year; text
    // that is not a number falls back to the year of m_today.
    bool yearOk = false;
    int year = m_ctx.rt.CurrentYear.toInt(&yearOk);
    if (!yearOk) year = m_today.year();
    const periods::Period p = periods::choose(choice, m_today, year, Date1->date(), Date2->date());
    Date1->setDate(p.from);
    Date2->setDate(p.to);
    Date1->setEnabled(p.on);
    Date2->setEnabled(p.on);
    m_ctx.PeriodKind = p.kind;
}

// True until the whole period is chosen, so dates typed by hand without touching a button count as
// a period.
bool FrmPeriode::periodOn() const
{
    return !RTotale->isChecked();
}
