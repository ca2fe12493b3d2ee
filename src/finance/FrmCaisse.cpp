/*
 * Shows money in and money out as one list, contracts or receipts together with expenses, with
 * totals beneath, a printed balance and a spreadsheet export. The view chosen in CmbVue and the
 * period decide both the statement setScopeQuery() gives the list and the sums computeTotals()
 * reads; runScope() runs the two together so that they describe the same selection. User names are
 * read once, at the first showing, into a map shared by the window and its Agent column. Printing
 * and exporting call readAll() first, then add the names through withUsers().
 */
#include "FrmCaisse.h"

#include "core/DbErrors.h"
#include "platform/report/FrmPreview.h"
#include "platform/widgets/BusyCursor.h"
#include "platform/widgets/Messages.h"
#include "reference/DocumentParts.h"
#include "reference/PeriodFrame.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSignalBlocker>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

namespace {

// The contract view: contracts by their date as money in, expenses as money out. %1 and %2 take
// the period condition of each half, so each must bring its own WHERE, or be empty. The casts give
// both halves of the union the same column types, the NULL amounts included. ORDER BY goes by
// position: newest date first, then highest number.
const QString WholeScope = QStringLiteral(
    "SELECT  A. ID_LOCATION   AS  NUMERO,  A.DATE_LOCATION  AS DATE_OP, CAST('LOCATION' AS VARCHAR(9)) AS OPERATION, "
    "B.NOM_CLIENT  AS  "
    "NOM,  A.MONTANT_TTC  AS ENTREE , CAST(NULL AS DECIMAL(15,2)) AS SORTIE, A.ID_USER AS AGENT FROM  LOCATION  A "
    "LEFT JOIN CLIENT  B ON A.ID_CLIENT = B.ID_CLIENT%1 UNION ALL SELECT ID_DEPENSE  AS NUMERO ,  DATE_DEPENSE  AS "
    "DATE_OP, CAST('Dépense' AS VARCHAR(9)) AS OPERATION,    NATURE  AS NOM,  CAST(NULL AS DECIMAL(15,2)) AS ENTREE , "
    "MONTANT AS SORTIE,  "
    "ID_USER  AS AGENT FROM  DEPENSE%2 ORDER BY 2 DESC, 1 DESC");

// The cash view: what was received (payments and deposits kept, with the stamp duty they carry;
// reversals negative) on the day it was received; a deposit held is no income and is left out.
const QString CashScope = QStringLiteral(
    "SELECT R.ID_RECU AS NUMERO, CAST(R.LE AS DATE) AS DATE_OP, CAST(CASE R.GENRE WHEN 0 THEN 'Reçu' ELSE "
    "'Retenue' END AS VARCHAR(9)) AS OPERATION, CAST(TRIM(COALESCE(B.NOM_CLIENT, '')) || ' — contrat ' || "
    "COALESCE(TRIM(L.NO_LOCATION), TRIM(S.NO_LOCATION) || ' (' || S.ANNEE || ')', '') || ', ' || CASE R.MODE WHEN 0 "
    "THEN 'Espèces' WHEN 2 THEN 'Chèque' WHEN 3 THEN "
    "'Virement' ELSE 'Carte' END AS VARCHAR(120)) AS NOM, CAST(R.MONTANT + R.TIMBRE AS DECIMAL(15,2)) AS ENTREE, "
    "CAST(NULL AS DECIMAL(15,2)) AS SORTIE, R.ID_USER AS AGENT FROM RECU R LEFT JOIN LOCATION L ON L.ID_LOCATION = "
    "R.ID_LOCATION LEFT JOIN SOLDE_REPORTE S ON S.ID_REPORT = R.ID_REPORT LEFT JOIN CLIENT B ON B.ID_CLIENT = "
    "COALESCE(L.ID_CLIENT, S.ID_CLIENT) WHERE R.GENRE IN (0, 3)%1 UNION ALL SELECT "
    "ID_DEPENSE AS NUMERO, DATE_DEPENSE AS DATE_OP, CAST('Dépense' AS VARCHAR(9)) AS OPERATION, CAST(NATURE AS "
    "VARCHAR(120)) AS NOM, CAST(NULL AS DECIMAL(15,2)) AS ENTREE, MONTANT AS SORTIE, ID_USER AS AGENT FROM DEPENSE%2 "
    "ORDER BY 2 DESC, 1 DESC");

// The map arrives empty and is filled at the first showing. The column's function holds a shared
// pointer to it, not a copy of its contents, so names inserted later appear in the grid.
ListConfig balanceConfig(std::shared_ptr<QHash<qint64, QString>> users)
{
    ListConfig c;
    c.name = QStringLiteral("FrmCaisse");
    c.caption = QStringLiteral("Bilan de l'activité");
    c.designSize = QSize(812, 569);
    // Empty arguments remove both placeholders, leaving the statement over all dates, which
    // setScopeQuery() uses again when the period is off.
    c.baseSql = WholeScope.arg(QString(), QString());
    c.keyField = QStringLiteral("NUMERO");
    c.gridName = QStringLiteral("DBGrid3");
    // A row without an agent shows an empty cell, and so does one whose user is not in the map,
    // since QHash::value() then returns an empty string.
    auto user = [users](const fb::ResultSet& rs, int row) {
        const fb::Value key = rs.value(row, QStringLiteral("AGENT"));
        return key.isNull() ? QString() : users->value(key.toInt());
    };
    c.columns = {{QStringLiteral("NUMERO"), QStringLiteral("N°"), 49, true},
                 {QStringLiteral("DATE_OP"), QStringLiteral("Date"), 80},
                 {QString(), QStringLiteral("Agent"), 91, false, user},
                 {QStringLiteral("OPERATION"), QStringLiteral("Opération"), 94},
                 {QStringLiteral("NOM"), QStringLiteral("Libellé"), 291},
                 {QStringLiteral("ENTREE"), QStringLiteral("Entrée(s)"), 104, true},
                 {QStringLiteral("SORTIE"), QStringLiteral("Sortie(s)"), 105, true}};
    c.countLabel = QStringLiteral(" Opération(s)");
    c.panelWidths = {150};
    c.resizable = true;
    c.stretchField = QStringLiteral("NOM");
    // The rows stay in the order the statement gives them.
    c.sortable = false;
    c.doubleClickModifies = false;
    return c;
}

// The report of the balance: the rows as the window shows them, their totals and the balance.
std::unique_ptr<report::Report> FrmRptCaisse(const fb::ResultSet& rows, const QString& period)
{
    using namespace report;
    using documents::tahoma;
    auto r = std::make_unique<Report>();
    r->title = QStringLiteral("Listing de dépenses");
    // The report keeps a pointer to the rows, not a copy, so the caller must keep them alive as
    // long as the report is in use.
    r->data = &rows;
    const QString mask = QStringLiteral("### ### ### ##0.00");
    Band& title = r->addBand(Band::Type::Title, 13.2);
    title.add(label(QStringLiteral("Bilan d'activité"), QRectF(0, 0.5, 190, 7.5),
                    font(QStringLiteral("Minion Pro"), 16, true), Qt::AlignCenter));
    Item p = label(period, QRectF(0, 8.3, 190, 4.3), tahoma(9), Qt::AlignCenter);
    p.name = QStringLiteral("QRLPeriode");
    title.add(p);
    addGreyTitles(*r,
                  {{"N° ", 0.8},
                   {"Date", 13.5},
                   {"Agent", 36.0},
                   {"Opération", 63.5},
                   {"Libellé", 91.3},
                   {"Entrée(s)", 142.6},
                   {"Sortie(s)", 170.9}},
                  tahoma(10, true));
    Band& detail = r->addBand(Band::Type::Detail, 6.4);
    detail.frameTop = detail.frameLeft = detail.frameRight = true;
    const Font f = tahoma(9);
    const Qt::Alignment topLeft = Qt::AlignLeft | Qt::AlignTop, topRight = Qt::AlignRight | Qt::AlignTop;
    detail.add(field(QStringLiteral("NUMERO"), QRectF(0.8, 1.2, 12, 4), f, topLeft));
    detail.add(field(QStringLiteral("DATE_OP"), QRectF(13.5, 1.2, 21.5, 4), f, topLeft));
    detail.add(field(QStringLiteral("USER"), QRectF(35.7, 1.2, 26, 4), f, topLeft));
    // Operation and label may be longer than their columns, so these two fields are allowed to
    // stretch.
    for (const auto& [column, x, w] : {std::tuple{"OPERATION", 63.5, 27.0}, std::tuple{"NOM", 91.3, 48.0}}) {
        Item grows = field(QString::fromLatin1(column), QRectF(x, 1.2, w, 4), f, topLeft);
        grows.stretch = true;
        detail.add(grows);
    }
    detail.add(field(QStringLiteral("ENTREE"), QRectF(139.6, 1.2, 17, 4), f, topRight, mask));
    detail.add(field(QStringLiteral("SORTIE"), QRectF(169.6, 1.2, 17, 4), f, topRight, mask));
    Band& summary = r->addBand(Band::Type::Summary, 16.7);
    summary.frameTop = true;
    const Font bold = tahoma(10, true);
    summary.add(countLabel(rows.rowCount(), QStringLiteral(" Opération(s)"), QRectF(0.8, 1, 0, 4.4), bold));
    summary.add(label(QStringLiteral("Totaux :"), QRectF(118.5, 1, 0, 4.4), bold));
    summary.add(columnTotal(QStringLiteral("ENTREE"), QRectF(136, 1, 21.7, 4.4), bold));
    summary.add(columnTotal(QStringLiteral("SORTIE"), QRectF(159, 1, 27.8, 4.4), bold));
    Item box;
    box.kind = Item::Kind::Shape;
    box.rect = QRectF(141.6, 8, 47.6, 6.5);
    box.brushColor = QColor(153, 180, 209);
    box.penWidth = 0.2;
    summary.add(box);
    summary.add(label(QStringLiteral("Solde :"), QRectF(143.9, 9.1, 0, 4.4), bold));
    // The balance is worked out from the rows being printed, not from the window's labels: entries
    // of 12 000.00 and 8 000.00 with an expense of 5 000.00 give 15 000.00. Without data it prints
    // nothing.
    summary.add(computed(
        [](const Context& c) {
            if (!c.data) return QString();
            return (columnSum(*c.data, QStringLiteral("ENTREE")) - columnSum(*c.data, QStringLiteral("SORTIE")))
                .toDisplayString();
        },
        QRectF(160, 9.1, 26.8, 4.4), bold, Qt::AlignRight | Qt::AlignVCenter));
    addPageFooter(*r, 8.5, 2, 91.3, 100.3, 164.0, tahoma(9), Qt::gray, QColor(192, 192, 192));
    return r;
}

} // namespace

// Creates the shared map first, because the base class needs it inside its configuration before
// any member of this class exists.
FrmCaisse::FrmCaisse(AppContext& ctx, QWidget* parent)
    : FrmCaisse(ctx, parent, std::make_shared<QHash<qint64, QString>>())
{
}

// The base class is initialised before m_users, so balanceConfig() has taken its own share of the
// map by the time the pointer is moved into the member.
FrmCaisse::FrmCaisse(AppContext& ctx, QWidget* parent, std::shared_ptr<QHash<qint64, QString>> users)
    : ListWindow(ctx, balanceConfig(users), parent), m_users(std::move(users))
{
    for (QToolButton* b : {addButton, updateButton, deleteButton})
        b->hide(); // the balance only reads
    btnExcel = addToolButton(QStringLiteral("btnExcel"), QStringLiteral("Ms Excel"),
                             QStringLiteral("Exporter vers un fichier MS Excel"),
                             style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    SituationCaisse1 = PopupMenu1->addAction(QStringLiteral("Bilan"));
    SituationCaisse1->setObjectName(QStringLiteral("SituationCaisse1"));
    Fermer1 = PopupMenu1->addAction(QStringLiteral("Fermer"));
    Fermer1->setObjectName(QStringLiteral("Fermer1"));
    Imprimer = addPrintButton(PopupMenu1);
    connect(SituationCaisse1, &QAction::triggered, this, &FrmCaisse::SituationCaisse1Click);
    connect(btnExcel, &QToolButton::clicked, this, &FrmCaisse::btnExcelClick);

    auto* strip = new QWidget(this);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(4, 2, 4, 2);
    period = new PeriodFrame(strip, row, QStringLiteral("Label9"), QStringLiteral("Label10"));
    // By contract date (the activity) or by the day the money came in (the cash).
    CmbVue = new QComboBox(strip);
    CmbVue->setObjectName(QStringLiteral("CmbVue"));
    // The positions count: cashView() and startOnReceipts() both take index 1 to be the receipts.
    // The entries are added before the signal is connected, so filling the box starts no query.
    CmbVue->addItems({QStringLiteral("Par date de contrat"), QStringLiteral("Encaissements")});
    CmbVue->setToolTip(QStringLiteral("Encaissements : les sommes reçues (paiements et cautions retenues, timbre "
                                      "compris) au jour où elles ont été reçues ; une caution tenue n'est pas une "
                                      "recette."));
    auto* vueLabel = new QLabel(QStringLiteral("Vue"), strip);
    vueLabel->setBuddy(CmbVue);
    row->addWidget(vueLabel);
    row->addWidget(CmbVue);
    row->addStretch(1);
    addAboveGrid(strip);
    // Stopping the timer drops a rerun still waiting from a date edit; runScope() reads the
    // current dates anyway, so the statements run once and not twice.
    connect(CmbVue, &QComboBox::currentIndexChanged, this, [this] {
        m_pause->stop();
        runScope();
    });
    // Typing a date waits for a short pause before the three statements run again.
    m_pause = new QTimer(this);
    // Each further edit restarts the 400 ms: edits at 0, 300 and 500 ms lead to a single run at
    // 900 ms.
    m_pause->setSingleShot(true);
    m_pause->setInterval(400);
    connect(m_pause, &QTimer::timeout, this, &FrmCaisse::runScope);
    // Switching the period on or off is a finished choice, so it applies at once and cancels any
    // waiting run.
    connect(period, &PeriodFrame::switched, this, [this] {
        m_pause->stop();
        runScope();
    });
    connect(period, &PeriodFrame::datesEdited, m_pause, qOverload<>(&QTimer::start));

    auto* totals = new QWidget(this);
    totals->setObjectName(QStringLiteral("Panel2"));
    totals->setStyleSheet(QStringLiteral("#Panel2 { background: aqua; }"));
    auto* t = new QHBoxLayout(totals);
    auto amount = [totals](const QString& name) {
        auto* l = new QLabel(totals);
        l->setObjectName(name);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setMinimumWidth(150);
        l->setStyleSheet(QStringLiteral("font-weight: bold;"));
        return l;
    };
    LTotalV = amount(QStringLiteral("LTotalV"));
    LTotalD = amount(QStringLiteral("LTotalD"));
    LTotalC = amount(QStringLiteral("LTotalC"));
    // This replaces the style set by amount() as a whole, which is why the bold weight is
    // repeated.
    LTotalC->setStyleSheet(
        QStringLiteral("font-weight: bold; color: red; border: 1px solid black; background: white;"));
    auto* right = new QGridLayout;
    right->addWidget(LTotalV, 0, 0);
    right->addWidget(LTotalD, 0, 1);
    right->addWidget(LTotalC, 1, 1);
    t->addStretch(1);
    t->addLayout(right);
    addBelowGrid(totals);
}

void FrmCaisse::showEvent(QShowEvent* event)
{
    // m_started is set before the names are read, so a failed read is reported once and not tried
    // again at later showings; the agents then stay blank.
    if (!m_started) {
        m_started = true;
        try {
            const fb::ResultSet users =
                m_ctx.Data.select(QStringLiteral("SELECT ID_USER, IDENTIFIANT  FROM USERS ORDER BY IDENTIFIANT ASC"));
            // The positions follow the SELECT above: 0 is the user's key, 1 the name.
            for (const auto& row : users.rows)
                m_users->insert(row[0].toInt(), row[1].toString());
        } catch (const fb::FbError& e) {
            showDatabaseError(this, e);
        }
        // Later showings do not come back here; from then on the totals change through runScope().
        computeTotals();
    }
    // The base class comes last, so the names are in place before its own work at showing begins.
    ListWindow::showEvent(event);
}

// List and totals come from separate statements, so a change of view or period must go through
// both.
void FrmCaisse::runScope()
{
    setScopeQuery(true);
    computeTotals();
}

// Picks the statement from the view and the period, but leaves the totals alone. With readNow
// false the query is set without being read at once, as startOnReceipts() needs before the window
// opens.
void FrmCaisse::setScopeQuery(bool readNow)
{
    if (cashView()) {
        const bool on = period->isOn();
        // The receipts half of CashScope already has a WHERE, so its condition begins with AND,
        // while the expenses half needs its own WHERE. The cast drops the time of day: a sum
        // received at 15:00 on the last day still counts, where a bare BETWEEN would end at that
        // day's midnight. Both halves use the same two named dates, given once.
        setQuery(CashScope.arg(on ? QStringLiteral(" AND CAST(R.LE AS DATE) BETWEEN :DATE_D AND :DATE_F") : QString(),
                               on ? QStringLiteral(" WHERE DATE_DEPENSE BETWEEN :DATE_D AND :DATE_F") : QString()),
                 on ? fb::Params{{QStringLiteral("DATE_D"), period->start->date()},
                                 {QStringLiteral("DATE_F"), period->end->date()}}
                    : fb::Params{},
                 readNow);
    } else if (period->isOn())
        setQuery(WholeScope.arg(QStringLiteral(" WHERE A.DATE_LOCATION BETWEEN :DATE_D AND :DATE_F"),
                                QStringLiteral(" WHERE DATE_DEPENSE BETWEEN :DATE_D AND :DATE_F")),
                 {{QStringLiteral("DATE_D"), period->start->date()}, {QStringLiteral("DATE_F"), period->end->date()}},
                 readNow);
    else
        setQuery(config().baseSql, {}, readNow);
}

// The sums are asked of the database instead of being added up from the grid, so they do not
// depend on how many rows the list has read so far. The conditions here must select the same rows
// as setScopeQuery(), or the totals would contradict the list.
void FrmCaisse::computeTotals()
{
    BusyCursor busy;
    try {
        const std::optional<listquery::Filter> contracts = period->condition(QStringLiteral("DATE_LOCATION"));
        const std::optional<listquery::Filter> expenses = period->condition(QStringLiteral("DATE_DEPENSE"));
        // Runs a one-value sum, over the whole table when there is no filter. The condition is
        // appended as a WHERE clause, so the statement passed in must not already end with one of
        // its own.
        auto total = [&](const QString& sql, const std::optional<listquery::Filter>& f) {
            const fb::ResultSet rs =
                m_ctx.Data.select(f ? sql + QStringLiteral("\n WHERE (") + f->condition + QLatin1Char(')') : sql,
                                  f ? f->params : fb::Params{});
            if (rs.isEmpty()) return Money(); // a sum over no rows is 0
            // The database's sum is exact; one the program's amounts cannot hold is said as any
            // amount beyond them is (the printed balance says the same).
            try {
                // The inner try covers the conversion alone: a statement that fails still leaves
                // as FbError and is shown as a database error.
                return rs.rows[0][0].toMoney();
            } catch (const fb::FbError&) {
                throw MoneyOverflow();
            }
        };
        // The inner SELECT gives the day of receipt a plain column name, JOUR, that the period's
        // condition can use, and keeps the GENRE test clear of the WHERE added by total(). That
        // test and MONTANT + TIMBRE must match CashScope: 10 000.00 with a stamp duty of 100.00
        // counts as 10 100.00 in both.
        if (cashView())
            m_in =
                total(QStringLiteral("SELECT SUM(MONTANT + TIMBRE) AS TOTAL FROM (SELECT MONTANT, TIMBRE, CAST(LE AS "
                                     "DATE) AS JOUR FROM RECU WHERE GENRE IN (0, 3))"),
                      period->condition(QStringLiteral("JOUR")));
        else
            m_in = total(QStringLiteral("SELECT SUM (MONTANT_TTC) AS TOTAL FROM LOCATION"), contracts);
        // Expenses go by their own date in both views, so changing the view alters only the money
        // in.
        m_out = total(QStringLiteral("SELECT SUM (MONTANT) AS TOTAL FROM DEPENSE"), expenses);
        // The labels are written after both sums have succeeded; if either fails, the three keep
        // their previous texts.
        LTotalV->setText(m_in.toDisplayString());
        LTotalD->setText(m_out.toDisplayString());
        LTotalC->setText((m_in - m_out).toDisplayString());
    } catch (const fb::FbError& e) {
        showDatabaseError(this, e);
    } catch (const MoneyOverflow&) {
        messages::error(this, MoneyOverflow::text());
    }
}

// Meant to be called before the first showing: it prepares view, period and query without
// computing the totals, which showEvent() then does once.
void FrmCaisse::startOnReceipts(const QDate& from, const QDate& to)
{
    {
        // Without the blocker the change of index would call runScope() while the period is still
        // the old one.
        const QSignalBlocker quiet(CmbVue); // one read, at the opening
        CmbVue->setCurrentIndex(1);
    }
    period->startOn(from, to);
    setScopeQuery(false);
}

bool FrmCaisse::cashView() const
{
    return CmbVue->currentIndex() == 1;
}

std::unique_ptr<QDialog> FrmCaisse::createDialog(bool)
{
    return nullptr; // nothing to add or change here
}

namespace {

// The rows with the user's name in USER, after the number and date, as printed and exported.
fb::ResultSet withUsers(const fb::ResultSet& rows, const QHash<qint64, QString>& users)
{
    // Copies the rows instead of changing them, so the list's own result keeps its columns.
    fb::ResultSet out;
    // The rows must have an AGENT column, as both statements provide; the index is used below
    // without a check.
    const int agent = rows.columnIndex(QStringLiteral("AGENT"));
    fb::Column user;
    user.name = QStringLiteral("USER");
    user.type = fb::Column::Type::Text;
    out.columns = rows.columns;
    // The title and the values have to go in at the same position, 2, or the columns after it
    // would no longer match their names.
    out.columns.insert(out.columns.begin() + 2, user);
    for (const auto& row : rows.rows) {
        std::vector<fb::Value> r = row;
        // The key is read from the untouched row: once USER is inserted, AGENT moves from index 6
        // to 7 and the index found above no longer fits the copy.
        const fb::Value& key = row[size_t(agent)];
        // No agent gives a null value; an agent missing from the map gives an empty text.
        r.insert(r.begin() + 2, key.isNull() ? fb::Value() : fb::Value(users.value(key.toInt())));
        out.rows.push_back(std::move(r));
    }
    return out;
}

} // namespace

void FrmCaisse::SituationCaisse1Click()
{
    // With no operation in the list there is nothing to print, and no preview opens.
    if (model->rowCount() == 0) return;
    // Remembered before readAll(), which may move the current row; locate() puts the user back on
    // it after the preview.
    const fb::Value key = current(QStringLiteral("NUMERO"));
    readAll();
    // Declared before the report that points to it, so it is destroyed after it.
    const fb::ResultSet rows = withUsers(model->result(), *m_users);
    std::unique_ptr<report::Report> balance = FrmRptCaisse(rows, period->caption());
    previewReport(*balance, m_ctx.settings(), this);
    if (!key.isNull()) locate(key.toInt());
}

void FrmCaisse::btnExcelClick()
{
    // Brings in the rows the grid has not read yet, so that the workbook holds the whole selection
    // and not just its first part.
    readAll();
    documents::exportToSpreadsheet(this, m_ctx, withUsers(model->result(), *m_users), QStringLiteral("Bilan"),
                                   QStringLiteral("la liste des opérations"));
}
