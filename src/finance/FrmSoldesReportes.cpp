/*
 * Lists the balances carried from the previous year that still have money to receive or a deposit
 * to give back, with their totals, and opens the counter on the chosen one. reload() fills the
 * grid and m_keys together, one key per row in the same order. openCounter() turns the chosen row
 * into a key, hands it to FrmEncaissement and then reloads, since a receipt may have settled the
 * balance.
 */
#include "FrmSoldesReportes.h"

#include "FrmEncaissement.h"
#include "core/DbErrors.h"
#include "core/Owed.h"
#include "platform/Formats.h"
#include "platform/widgets/Accessible.h"
#include "platform/widgets/BusyCursor.h"
#include "platform/widgets/Messages.h"
#include "reference/FormParts.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

FrmSoldesReportes::FrmSoldesReportes(AppContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("FrmSoldesReportes"));
    setWindowTitle(QStringLiteral("Soldes reportés"));
    resize(820, 460);
    GrdSoldes = new QTableWidget(0, 6, this);
    GrdSoldes->setObjectName(QStringLiteral("GrdSoldes"));
    GrdSoldes->setHorizontalHeaderLabels({QStringLiteral("Exercice"), QStringLiteral("Contrat"), QStringLiteral("Date"),
                                          QStringLiteral("Client"), QStringLiteral("Reste à payer"),
                                          QStringLiteral("Caution tenue")});
    GrdSoldes->setAccessibleName(QStringLiteral("Soldes reportés de l'exercice précédent"));
    GrdSoldes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GrdSoldes->setSelectionBehavior(QAbstractItemView::SelectRows);
    GrdSoldes->setSelectionMode(QAbstractItemView::SingleSelection);
    GrdSoldes->setTabKeyNavigation(false);
    GrdSoldes->verticalHeader()->setVisible(false);
    GrdSoldes->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    LTotal = new QLabel(this);
    LTotal->setObjectName(QStringLiteral("LTotal"));
    BtnEncaisser =
        dialogButton(this, QStringLiteral("BtnEncaisser"), QStringLiteral("Encaisser"), QStyle::SP_DialogApplyButton);
    BtnFermer = dialogButton(this, QStringLiteral("BtnFermer"), QStringLiteral("Fermer"), QStyle::SP_DialogCloseButton);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(LTotal, 1);
    buttons->addWidget(BtnEncaisser);
    buttons->addWidget(BtnFermer);
    auto* v = new QVBoxLayout(this);
    v->addWidget(GrdSoldes, 1);
    v->addLayout(buttons);
    connect(BtnEncaisser, &QPushButton::clicked, this, &FrmSoldesReportes::openCounter);
    connect(GrdSoldes, &QTableWidget::cellDoubleClicked, this, &FrmSoldesReportes::openCounter);
    connect(BtnFermer, &QPushButton::clicked, this, &QDialog::accept);
    accessible::nameWhenShown(this);
    reload();
}

void FrmSoldesReportes::reload()
{
    fb::ResultSet rs;
    try {
        BusyCursor busy;
        // Read by position below: r[0] is the key, r[1] to r[6] the six grid columns in order. The
        // left join keeps a balance whose customer is missing.
        rs = m_ctx.Data.select(
            QStringLiteral("SELECT S.ID_REPORT, S.ANNEE, S.NO_LOCATION, S.DATE_LOCATION, B.NOM_CLIENT, %1 AS RESTE, %2 "
                           "AS CAUTION FROM SOLDE_REPORTE S LEFT JOIN CLIENT B ON B.ID_CLIENT = S.ID_CLIENT ORDER BY "
                           "S.ANNEE DESC, S.DATE_LOCATION DESC, S.ID_REPORT DESC")
                .arg(owed::carriedRemainingSql(QStringLiteral("S")), owed::carriedDepositSql(QStringLiteral("S"))));
    } catch (const fb::FbError& e) {
        // No return here: the result stays empty, so the grid is cleared, the totals become zero
        // and the button is disabled.
        showDatabaseError(this, e);
    }
    // The chosen key is noted before m_keys and the rows are cleared, to select the same balance
    // again after the refill; 0 when there was none.
    const qint64 chosen = GrdSoldes->currentRow() >= 0 && GrdSoldes->currentRow() < int(m_keys.size())
                              ? m_keys[size_t(GrdSoldes->currentRow())]
                              : 0;
    m_keys.clear();
    GrdSoldes->setRowCount(0);
    Money rest, held;
    for (const auto& r : rs.rows) {
        const Money owedNow = r[5].toMoney(), heldNow = r[6].toMoney();
        // A balance leaves the list when neither part is above zero; one with 0 owed and 5 000
        // held stays.
        if (owedNow <= Money() && heldNow <= Money()) continue; // settled since
        const int row = GrdSoldes->rowCount();
        GrdSoldes->insertRow(row);
        const QString cells[] = {r[1].toString(),           r[2].toString().trimmed(),  formats::date(r[3].toDate()),
                                 r[4].toString().trimmed(), owedNow.toDisplayString(2), heldNow.toDisplayString(2)};
        for (int c = 0; c < 6; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (c >= 4) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            GrdSoldes->setItem(row, c, item);
        }
        m_keys.push_back(r[0].toInt());
        // Negative parts count as zero in the totals: rows of 3 000 and -200 total 3 000, though
        // the second row, kept for its deposit, still shows -200.
        rest += std::max(owedNow, Money());
        held += std::max(heldNow, Money());
        if (m_keys.back() == chosen) GrdSoldes->selectRow(row);
    }
    // The first arg() fills %1 with the count, and the two texts then take the lowest markers
    // left, %2 and %3.
    LTotal->setText(QStringLiteral("%1 solde(s) : %2 DA restent à payer, %3 DA de caution tenus")
                        .arg(m_keys.size())
                        .arg(rest.toDisplayString(2), held.toDisplayString(2)));
    BtnEncaisser->setEnabled(!m_keys.empty());
}

void FrmSoldesReportes::openCounter()
{
    const int row = GrdSoldes->currentRow();
    if (row < 0 || row >= int(m_keys.size())) {
        messages::information(this, QStringLiteral("Choisissez le solde à encaisser."));
        return;
    }
    {
        // Contract 0 tells the counter to work on a carried balance. The inner block destroys the
        // window before the list is read again.
        FrmEncaissement counter(m_ctx, receipts::Subject{0, m_keys[size_t(row)]}, this);
        counter.exec();
    }
    reload();
}
