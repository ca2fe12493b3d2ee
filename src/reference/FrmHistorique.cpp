/*
 * Gathers what is known of one customer and lets the clerk set or clear a warning flag.
 * history::of() reads contracts, bookings and return marks and adds up totals, debts and delays;
 * flagOf() reads the flag, which confirmFlagged() turns into a question for other windows. The
 * dialog builds its widgets once, then read() fills them from these functions. saveFlag() writes
 * the flag, commits it and calls read() again, so the screen shows what was stored.
 */
#include "FrmHistorique.h"

#include "FormParts.h"
#include "core/AppContext.h"
#include "core/DbErrors.h"
#include "core/Owed.h"
#include "platform/Formats.h"
#include "platform/widgets/Messages.h"
#include "platform/widgets/TabOrder.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace history {

// Runs one query per list, then derives the totals by walking the contracts. The date is passed
// in, so the caller can use the same day for its own display. Database errors are left to the
// caller.
Record of(fb::Database& db, qint64 customer, const QDate& today)
{
    const fb::Params who{{QStringLiteral("C"), customer}};
    Record r;
    r.contracts = db.select(
        QStringLiteral("SELECT L.ID_LOCATION, L.NO_LOCATION, L.DATE_DEPART, L.DATE_RETOUR, TRIM(COALESCE(V.MARQUE, '') "
                       "|| ' ' || COALESCE(V.MODEL, '') || ' ' || COALESCE(V.MATRICULE, '')) AS VEHICULE, "
                       "L.MONTANT_TTC, L.REGLER, L.RESTITUER, %1 AS RESTE FROM LOCATION L LEFT JOIN VEHICULE V ON "
                       "V.ID_VEHICULE = L.ID_VEHICULE WHERE L.ID_CLIENT = :C ORDER BY L.DATE_DEPART DESC, "
                       "L.ID_LOCATION DESC")
            .arg(owed::remainingSql(QStringLiteral("L"))),
        who);
    // A booking's amount is computed as rate times days, with null counted as zero: 4000 for 3
    // days gives 12000, and a missing rate gives 0.
    r.bookings = db.select(
        QStringLiteral("SELECT R.ID_RESERVATION, R.NO_RESERVATION, R.DATE_DEPART, R.DATE_RETOUR, TRIM(COALESCE(V.MARQUE, "
                       "'') || ' ' || COALESCE(V.MODEL, '') || ' ' || COALESCE(V.MATRICULE, '')) AS VEHICULE, "
                       "COALESCE(R.TARIF, 0) * COALESCE(R.NBRE_JOUR, 0) AS MONTANT, R.AVANCE FROM RESERVATION R LEFT "
                       "JOIN VEHICULE V ON V.ID_VEHICULE = R.ID_VEHICULE WHERE R.ID_CLIENT = :C ORDER BY R.DATE_DEPART "
                       "DESC, R.ID_RESERVATION DESC"),
        who);
    // Only marks whose MOMENT is 'R' are taken. The amount withheld belongs to the contract, so
    // two marks on one contract both carry the same RETENUE; adding up that column would count it
    // twice.
    r.returnMarks = db.select(
        QStringLiteral("SELECT L.NO_LOCATION, L.DATE_RETOUR, TRIM(COALESCE(V.MARQUE, '') || ' ' || COALESCE(V.MODEL, '') "
                       "|| ' ' || COALESCE(V.MATRICULE, '')) AS VEHICULE, M.GENRE, M.NOTE, L.CAUTION_RETENUE AS RETENUE "
                       "FROM ETAT_MARQUE M JOIN LOCATION L ON L.ID_LOCATION = M.ID_LOCATION LEFT JOIN VEHICULE V ON "
                       "V.ID_VEHICULE = L.ID_VEHICULE WHERE L.ID_CLIENT = :C AND M.MOMENT = 'R' ORDER BY L.DATE_RETOUR "
                       "DESC, L.ID_LOCATION DESC, M.NUMERO"),
        who);
    for (int i = 0; i < r.contracts.rowCount(); ++i) {
        const Money ttc = r.contracts.value(i, QStringLiteral("MONTANT_TTC")).toMoney();
        r.contractsTotal += ttc;
        // What is still owed, from the receipts (and the charges after the return).
        const Money rest = r.contracts.value(i, QStringLiteral("RESTE")).toMoney();
        // Only positive remainders count, so an overpaid contract does not reduce what another one
        // owes: remainders of 500 and -200 give one unpaid contract and 500 due.
        if (rest > Money()) {
            ++r.unpaid;
            r.unpaidTotal += rest;
        }
        const QDate back = r.contracts.value(i, QStringLiteral("DATE_RETOUR")).toDate();
        // A contract is late when it is not marked returned and its return date lies strictly
        // before today. Due on the 10th and seen on the 13th, it adds 3 days; due today, it adds
        // nothing. A contract without a valid return date is never late.
        if (r.contracts.value(i, QStringLiteral("RESTITUER")).toInt() != 1 && back.isValid() && back < today) {
            ++r.late;
            r.lateDays += int(back.daysTo(today));
        }
    }
    // And what the previous year's contracts still owe (carried when the year was changed).
    const fb::ResultSet carried = db.select(
        QStringLiteral("SELECT COUNT(*), COALESCE(SUM(RESTE), 0) FROM (SELECT %1 AS RESTE FROM SOLDE_REPORTE S "
                       "WHERE S.ID_CLIENT = :C) WHERE RESTE > 0")
            .arg(owed::carriedRemainingSql(QStringLiteral("S"))),
        who);
    // An aggregate without GROUP BY gives one row even when nothing matches, so row 0 exists and
    // holds 0 and 0. Carried debts join the unpaid figures but not contractsTotal: with one
    // current contract owing 3000 and one carried debt of 1500, unpaid is 2 and unpaidTotal 4500.
    // The unpaid count can therefore exceed the number of contracts listed.
    r.unpaid += int(carried.rows[0][0].toInt());
    r.unpaidTotal += carried.rows[0][1].toMoney();
    return r;
}

Flag flagOf(fb::Database& db, qint64 customer)
{
    const fb::ResultSet rs =
        db.select(QStringLiteral("SELECT SIGNALE, SIGNALE_MOTIF, SIGNALE_PAR, SIGNALE_LE FROM CLIENT WHERE ID_CLIENT = :C"),
                  {{QStringLiteral("C"), customer}});
    Flag f;
    // An unknown customer yields a Flag with its default values, not an error.
    if (rs.isEmpty()) return f;
    f.on = rs.value(0, QStringLiteral("SIGNALE")).toInt() == 1;
    f.reason = rs.value(0, QStringLiteral("SIGNALE_MOTIF")).toString().trimmed();
    f.by = rs.value(0, QStringLiteral("SIGNALE_PAR")).toString().trimmed();
    f.on_ = rs.value(0, QStringLiteral("SIGNALE_LE")).toDate();
    return f;
}

QString flagQuestion(const QString& name, const Flag& flag)
{
    // The two-argument arg() replaces both markers in one pass, so a "%2" typed in a customer's
    // name is left as text instead of receiving the reason.
    QString text = QStringLiteral("Client signalé : %1\nMotif : %2").arg(name.trimmed(), flag.reason);
    // The author line, date included, is left out when no author is stored.
    if (!flag.by.isEmpty())
        text += QStringLiteral("\n(signalé par %1 le %2)").arg(flag.by, formats::date(flag.on_));
    return text + QStringLiteral("\n\nContinuer avec ce client ?");
}

bool confirmFlagged(QWidget* parent, fb::Database& db, qint64 customer, const QString& name)
{
    const Flag flag = flagOf(db, customer);
    // An unflagged customer passes without any question, because || stops at the first true
    // operand. For a flagged one the result is the clerk's answer. A failed read throws out of
    // here, so callers must catch it.
    return !flag.on || messages::confirm(parent, flagQuestion(name, flag));
}

} // namespace history

FrmHistorique::FrmHistorique(AppContext& ctx, qint64 customer, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_customer(customer)
{
    setObjectName(QStringLiteral("FrmHistorique"));
    setWindowTitle(QStringLiteral("Historique du client"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(860, 600);
    LClient = new QLabel(this);
    LClient->setObjectName(QStringLiteral("LClient"));
    QFont big = LClient->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.2);
    LClient->setFont(big);
    LResume = new QLabel(this);
    LResume->setObjectName(QStringLiteral("LResume"));
    // The three lists share this set-up. Column 3 holds the vehicle in each of them and takes the
    // spare width; stretching of the last section is turned off so that it does not compete for
    // that space. A new column placed before the vehicle would shift this index.
    auto list = [this](const QString& name, const QStringList& headers) {
        auto* l = new QTreeWidget(this);
        l->setObjectName(name);
        l->setRootIsDecorated(false);
        l->setHeaderLabels(headers);
        l->header()->setStretchLastSection(false);
        l->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
        l->header()->setSectionResizeMode(3, QHeaderView::Stretch);
        return l;
    };
    LstContrats = list(QStringLiteral("LstContrats"),
                       {QStringLiteral("N°"), QStringLiteral("Départ"), QStringLiteral("Retour"),
                        QStringLiteral("Véhicule"), QStringLiteral("Montant TTC"), QStringLiteral("Réglé"),
                        QStringLiteral("État"), QStringLiteral("Reste à payer")});
    LstReservations =
        list(QStringLiteral("LstReservations"), {QStringLiteral("N°"), QStringLiteral("Départ"), QStringLiteral("Retour"),
                                                 QStringLiteral("Véhicule"), QStringLiteral("Montant"),
                                                 QStringLiteral("Versement")});
    LstMarques = list(QStringLiteral("LstMarques"), {QStringLiteral("Contrat"), QStringLiteral("Retour"),
                                                     QStringLiteral("Véhicule"), QStringLiteral("Marque"),
                                                     QStringLiteral("Note"), QStringLiteral("Retenue")});
    ChSignale = new QCheckBox(QStringLiteral("Client signalé"), this);
    ChSignale->setObjectName(QStringLiteral("ChSignale"));
    EdMotif = new QLineEdit(this);
    EdMotif->setObjectName(QStringLiteral("EdMotif"));
    EdMotif->setMaxLength(200);
    EdMotif->setPlaceholderText(QStringLiteral("Motif du signalement"));
    LSignalePar = new QLabel(this);
    LSignalePar->setObjectName(QStringLiteral("LSignalePar"));
    BtnSignaler = dialogButton(this, QStringLiteral("BtnSignaler"), QStringLiteral("Enregistrer"), QStyle::SP_DialogSaveButton);
    BtnFermer = dialogButton(this, QStringLiteral("BtnFermer"), QStringLiteral("Fermer"), QStyle::SP_DialogCloseButton);

    auto* flag = new QHBoxLayout;
    flag->addWidget(ChSignale);
    flag->addWidget(EdMotif, 1);
    flag->addWidget(BtnSignaler);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(LSignalePar, 1);
    bottom->addWidget(BtnFermer);
    auto* v = new QVBoxLayout(this);
    v->addWidget(LClient);
    v->addWidget(LResume);
    auto* contractsTitle = new QLabel(QStringLiteral("Contrats"), this);
    contractsTitle->setObjectName(QStringLiteral("LContrats"));
    v->addWidget(contractsTitle);
    // The stretch factors 3, 2 and 1 divide the spare height among contracts, bookings and marks.
    v->addWidget(LstContrats, 3);
    auto* bookingsTitle = new QLabel(QStringLiteral("Réservations"), this);
    bookingsTitle->setObjectName(QStringLiteral("LReservations"));
    v->addWidget(bookingsTitle);
    v->addWidget(LstReservations, 2);
    auto* marksTitle = new QLabel(QStringLiteral("Marques constatées au retour"), this);
    marksTitle->setObjectName(QStringLiteral("LMarques"));
    v->addWidget(marksTitle);
    v->addWidget(LstMarques, 1);
    v->addLayout(flag);
    v->addLayout(bottom);
    connect(BtnSignaler, &QPushButton::clicked, this, &FrmHistorique::saveFlag);
    connect(BtnFermer, &QPushButton::clicked, this, &QDialog::reject);
    // The reason can be edited only while the box is ticked. Unticking leaves the typed text in
    // place until the flag is saved.
    connect(ChSignale, &QCheckBox::toggled, EdMotif, &QWidget::setEnabled);
    taborder::arrangeWhenShown(this);
    // Comes last because it fills the widgets created above.
    read();
}

// Also called after a save, so the lists are emptied first or their rows would appear twice.
// Everything is read inside one try block: on a database error the summary label shows the
// message, and whatever was filled before it stays.
void FrmHistorique::read()
{
    LstContrats->clear();
    LstReservations->clear();
    LstMarques->clear();
    try {
        const fb::ResultSet who = m_ctx.Data.select(QStringLiteral("SELECT NOM_CLIENT FROM CLIENT WHERE ID_CLIENT = :C"),
                                                    {{QStringLiteral("C"), m_customer}});
        LClient->setText(who.isEmpty() ? QString() : who.rows[0][0].toString().trimmed());
        // Taken once and used both for the totals and for the rows, so the two agree even if
        // midnight passes during the read.
        const QDate today = QDate::currentDate();
        const history::Record r = history::of(m_ctx.Data, m_customer, today);
        const fb::ResultSet& c = r.contracts;
        for (int i = 0; i < c.rowCount(); ++i) {
            const QDate back = c.value(i, QStringLiteral("DATE_RETOUR")).toDate();
            const bool returned = c.value(i, QStringLiteral("RESTITUER")).toInt() == 1;
            // The returned mark wins over the date: a contract returned after its due date shows
            // "Restitué", and only one still out can be shown as late. This is the same test as in
            // history::of() and must change with it, or the rows would contradict the summary.
            const QString state = returned ? QStringLiteral("Restitué")
                                  : back.isValid() && back < today
                                      ? QStringLiteral("En retard de %1 jour(s)").arg(back.daysTo(today))
                                      : QStringLiteral("En cours");
            // Passing the tree as parent appends the row and gives the tree ownership, so clear()
            // deletes it.
            auto* item = new QTreeWidgetItem(
                LstContrats,
                {c.value(i, QStringLiteral("NO_LOCATION")).toString().trimmed(),
                 formats::date(c.value(i, QStringLiteral("DATE_DEPART")).toDate()), formats::date(back),
                 c.value(i, QStringLiteral("VEHICULE")).toString(),
                 c.value(i, QStringLiteral("MONTANT_TTC")).toMoney().toDisplayString(2),
                 c.value(i, QStringLiteral("REGLER")).toInt() == 1 ? QStringLiteral("Oui") : QStringLiteral("Non"),
                 state, c.value(i, QStringLiteral("RESTE")).toMoney().toDisplayString(2)});
            // Columns 4 and 7 are the amounts; these indexes follow the order of the headers given
            // in the constructor.
            for (int k : {4, 7})
                item->setTextAlignment(k, Qt::AlignRight | Qt::AlignVCenter);
            // A late contract is painted red across its 8 columns.
            if (!returned && back.isValid() && back < today)
                for (int k = 0; k < 8; ++k)
                    item->setForeground(k, Qt::red);
        }
        const fb::ResultSet& b = r.bookings;
        for (int i = 0; i < b.rowCount(); ++i) {
            auto* item = new QTreeWidgetItem(
                LstReservations, {b.value(i, QStringLiteral("NO_RESERVATION")).toString().trimmed(),
                                  formats::date(b.value(i, QStringLiteral("DATE_DEPART")).toDate()),
                                  formats::date(b.value(i, QStringLiteral("DATE_RETOUR")).toDate()),
                                  b.value(i, QStringLiteral("VEHICULE")).toString(),
                                  b.value(i, QStringLiteral("MONTANT")).toMoney().toDisplayString(2),
                                  b.value(i, QStringLiteral("AVANCE")).toMoney().toDisplayString(2)});
            for (int k : {4, 5})
                item->setTextAlignment(k, Qt::AlignRight | Qt::AlignVCenter);
        }
        const fb::ResultSet& m = r.returnMarks;
        for (int i = 0; i < m.rowCount(); ++i) {
            // A null amount leaves the cell blank, which keeps "nothing recorded" distinct from a
            // recorded zero.
            const fb::Value kept = m.value(i, QStringLiteral("RETENUE"));
            auto* item = new QTreeWidgetItem(
                LstMarques, {m.value(i, QStringLiteral("NO_LOCATION")).toString().trimmed(),
                             formats::date(m.value(i, QStringLiteral("DATE_RETOUR")).toDate()),
                             m.value(i, QStringLiteral("VEHICULE")).toString(), m.value(i, QStringLiteral("GENRE")).toString(),
                             m.value(i, QStringLiteral("NOTE")).toString(),
                             kept.isNull() ? QString() : kept.toMoney().toDisplayString(2)});
            item->setTextAlignment(5, Qt::AlignRight | Qt::AlignVCenter);
        }
        // Each arg() fills the lowest-numbered marker left, whatever its place in the text. %8
        // stands before %7 here, yet the seventh call gives the bookings and the eighth the marks.
        LResume->setText(QStringLiteral("%1 contrat(s) pour %2 DA ; %3 impayé(s) : %4 DA dus ; %5 retour(s) en retard "
                                        "(%6 jour(s)) ; %8 marque(s) constatée(s) au retour ; %7 réservation(s).")
                             .arg(c.rowCount())
                             .arg(r.contractsTotal.toDisplayString(2))
                             .arg(r.unpaid)
                             .arg(r.unpaidTotal.toDisplayString(2))
                             .arg(r.late)
                             .arg(r.lateDays)
                             .arg(b.rowCount())
                             .arg(m.rowCount()));
        const history::Flag f = history::flagOf(m_ctx.Data, m_customer);
        ChSignale->setChecked(f.on);
        EdMotif->setText(f.reason);
        // Set explicitly because toggled is emitted only when the state changes: a box that was
        // already unticked would otherwise leave the field enabled on the first read.
        EdMotif->setEnabled(f.on);
        LSignalePar->setText(f.on && !f.by.isEmpty()
                                 ? QStringLiteral("Signalé par %1 le %2").arg(f.by, formats::date(f.on_))
                                 : QString());
    } catch (const fb::FbError& e) {
        LResume->setText(databaseErrorMessage(e));
    }
}

void FrmHistorique::saveFlag()
{
    const bool on = ChSignale->isChecked();
    const QString reason = EdMotif->text().trimmed();
    // A flag needs a reason, since flagQuestion() shows it to the clerk; spaces alone count as
    // empty. Clearing the flag needs none.
    if (on && reason.isEmpty()) {
        messages::information(this, QStringLiteral("Donnez le motif du signalement."));
        EdMotif->setFocus();
        return;
    }
    try {
        // Flag, reason, author and date are written together. Clearing the flag sets the last
        // three to null, so the old reason is not kept. Saving a flag that is already set replaces
        // its author and date with the current user and today, even if only the reason was edited.
        m_ctx.Data.execute(QStringLiteral("UPDATE CLIENT SET SIGNALE = :S, SIGNALE_MOTIF = :M, SIGNALE_PAR = :P, "
                                          "SIGNALE_LE = :D WHERE ID_CLIENT = :C"),
                           {{QStringLiteral("S"), on ? 1 : 0},
                            {QStringLiteral("M"), on ? fb::Value(reason) : fb::Value()},
                            {QStringLiteral("P"), on ? fb::Value(m_ctx.rt.CurrentUser) : fb::Value()},
                            {QStringLiteral("D"), on ? fb::Value(QDate::currentDate()) : fb::Value()},
                            {QStringLiteral("C"), m_customer}});
        // When the commit does not succeed, the dialog is not read again, so the clerk's entry
        // stays on screen; the same holds for a refused write below.
        if (!m_ctx.CommitChanges(this)) return;
    } catch (const fb::FbError& e) {
        m_ctx.WriteRefused(e, this);
        return;
    }
    read();
}
