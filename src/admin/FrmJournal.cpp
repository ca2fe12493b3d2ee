/*
 * Shows the change journal as a read-only list, newest entry first, with the full text of the
 * current entry below it. Pending entries are sealed when the window is built, then the base list
 * runs its query narrowed by extraFilter(), which joins the table, user and period choices, or one
 * record's tables and key once startOn() has been called. The list carries a shortened text of
 * each change; currentChanged() and exportRows() go back to the database for the whole of it.
 * verifyJournal() stands apart from the window, so it can be run with just a context and a parent
 * widget.
 */
#include "FrmJournal.h"

#include "core/DbErrors.h"
#include "core/Journal.h"
#include "platform/widgets/BusyCursor.h"
#include "platform/widgets/Messages.h"
#include "reference/DocumentParts.h"
#include "reference/PeriodFrame.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStyle>
#include <QToolButton>

namespace {

// The change text is cut to 400 characters so that a long entry does not weigh on the list;
// whatever needs the rest must read CHANGEMENTS itself.
const QString Listed = QStringLiteral(
    "SELECT ID_JOURNAL, LE, TABLE_NOM, CLE, ACTION, CAST(SUBSTRING(CHANGEMENTS FROM 1 FOR 400) AS VARCHAR(400)) AS "
    "RESUME, UTILISATEUR, POSTE, COMPTE FROM JOURNAL ORDER BY ID_JOURNAL DESC");
// Same rows and order as Listed, with CHANGEMENTS uncut, for the export.
const QString Whole = QStringLiteral("SELECT ID_JOURNAL, LE, TABLE_NOM, CLE, ACTION, CHANGEMENTS, UTILISATEUR, POSTE, "
                                     "COMPTE FROM JOURNAL ORDER BY ID_JOURNAL DESC");

// One change a line, "COLONNE = avant -> après"; on one line of the list, separated by " ; ".
QString oneLine(const QString& changes)
{
    // Trimmed before the replacement, or a final line break would leave a dangling separator: "A =
    // 1 -> 2\nB = 3 -> 4\n" gives "A = 1 -> 2 ; B = 3 -> 4".
    QString s = changes.trimmed();
    s.replace(QLatin1Char('\n'), QStringLiteral(" ; "));
    return s;
}

ListConfig journalConfig()
{
    ListConfig c;
    c.name = QStringLiteral("FrmJournal");
    c.caption = QStringLiteral("Journal des modifications");
    c.designSize = QSize(960, 600);
    c.baseSql = Listed;
    c.keyField = QStringLiteral("ID_JOURNAL");
    c.gridName = QStringLiteral("GrdJournal");
    // Makes a cell function that passes the column's text through `how`. The column name is
    // captured as a bare pointer, so it must outlive the window: pass string literals only.
    auto text = [](const char* column, QString (*how)(const QString&)) {
        return [column, how](const fb::ResultSet& rs, int row) {
            return how(rs.value(row, QLatin1String(column)).toString());
        };
    };
    // A column with an empty field name takes its text from the function at its end; the others
    // show the field as it was read. RESUME is the alias given in Listed and must stay spelt the
    // same in both places.
    c.columns = {{QStringLiteral("LE"), QStringLiteral("Date et heure"), 150},
                 {QString(), QStringLiteral("Fiche"), 110, false, text("TABLE_NOM", journal::tableTitle)},
                 {QStringLiteral("CLE"), QStringLiteral("N°"), 60, true},
                 {QString(), QStringLiteral("Action"), 100, false, text("ACTION", journal::actionTitle)},
                 {QString(), QStringLiteral("Modifications"), 330, false, text("RESUME", oneLine)},
                 {QStringLiteral("UTILISATEUR"), QStringLiteral("Utilisateur"), 100},
                 {QStringLiteral("POSTE"), QStringLiteral("Poste"), 110}};
    c.countLabel = QStringLiteral(" Modification(s)");
    c.panelWidths = {160};
    c.resizable = true;
    c.stretchField = QString();
    c.sortable = false;
    c.doubleClickModifies = false;
    return c;
}

} // namespace

FrmJournal::FrmJournal(AppContext& ctx, QWidget* parent) : ListWindow(ctx, journalConfig(), parent)
{
    for (QToolButton* b : {addButton, updateButton, deleteButton})
        b->hide(); // the journal is only read
    btnExcel = addToolButton(QStringLiteral("btnExcel"), QStringLiteral("Ms Excel"),
                             QStringLiteral("Exporter vers un fichier MS Excel"),
                             style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    BtnVerifier = addToolButton(QStringLiteral("BtnVerifier"), QStringLiteral("Vérifier le journal"),
                                QStringLiteral("Vérifier que le journal n'a pas été modifié en dehors du programme"),
                                style()->standardIcon(QStyle::SP_DialogApplyButton));
    connect(btnExcel, &QToolButton::clicked, this, &FrmJournal::btnExcelClick);
    connect(BtnVerifier, &QToolButton::clicked, this, &FrmJournal::BtnVerifierClick);

    auto* strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("PanelFiltres"));
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(4, 2, 4, 2);
    auto combo = [&](const QString& name, const QString& caption) {
        auto* label = new QLabel(caption, strip);
        auto* box = new QComboBox(strip);
        box->setObjectName(name);
        label->setBuddy(box);
        row->addWidget(label);
        row->addWidget(box);
        return box;
    };
    CmbTable = combo(QStringLiteral("CmbTable"), QStringLiteral("Fiche"));
    CmbTable->addItem(QStringLiteral("Toutes"));
    // The caption is the readable title, the item's data the table name as stored, which is what
    // extraFilter() compares. The first item carries no data and stands for no restriction.
    for (const journal::Table& t : journal::tables())
        CmbTable->addItem(journal::tableTitle(QString::fromLatin1(t.name)), QString::fromLatin1(t.name));
    CmbUtilisateur = combo(QStringLiteral("CmbUtilisateur"), QStringLiteral("Utilisateur"));
    CmbUtilisateur->addItem(QStringLiteral("Tous"));
    // If the users cannot be read, the error is shown and the window still opens, with "Tous" as
    // the only choice.
    try {
        for (const auto& r :
             m_ctx.Data.select(QStringLiteral("SELECT TRIM(IDENTIFIANT) FROM USERS ORDER BY IDENTIFIANT")).rows)
            CmbUtilisateur->addItem(r[0].toString(), r[0].toString());
    } catch (const fb::FbError& e) {
        showDatabaseError(this, e);
    }
    period = new PeriodFrame(strip, row, QStringLiteral("Label3"), QStringLiteral("Label4"));
    row->addStretch(1);
    addAboveGrid(strip);
    // Connected only after the boxes are filled: adding the first item to an empty box already
    // changes its index and would start a query in the middle of the construction.
    for (QComboBox* box : {CmbTable, CmbUtilisateur})
        connect(box, &QComboBox::currentIndexChanged, this, [this] { requery(); });
    connect(period, &PeriodFrame::changed, this, [this] { requery(); });

    EdDetail = new QPlainTextEdit(this);
    EdDetail->setObjectName(QStringLiteral("EdDetail"));
    EdDetail->setReadOnly(true);
    EdDetail->setAccessibleName(QStringLiteral("Modifications de la ligne"));
    EdDetail->setFixedHeight(120);
    addBelowGrid(EdDetail);
    // What the saves wrote a moment ago is shown too: sealed first.
    try {
        journal::seal(m_ctx.Data);
    } catch (const fb::FbError& e) {
        // A refused seal does not stop the opening: its work is undone, the reason goes to the
        // log, and the list is queried all the same.
        m_ctx.Data.rollback();
        qWarning("Journal : %s", qUtf8Printable(e.text())); // shown at the next opening
    }
    // Comes last because extraFilter() reads both boxes and the period, which must exist by then.
    filterOpening();
}

// Narrows the window to the history of one record. The tables are found from the name of the key
// field, and there may be several; when there is none, the window keeps its ordinary filters and
// title.
void FrmJournal::startOn(const windows::Scope& scope)
{
    m_tables = journal::tablesKeyedBy(scope.keyField);
    m_key = scope.key;
    if (m_tables.isEmpty()) return;
    setWindowTitle(QStringLiteral("Historique des modifications — %1 %2")
                       .arg(journal::tableTitle(m_tables.first()), scope.title.isEmpty() ? scope.key : scope.title));
    // The parent is the whole strip, so the period is hidden along with the two boxes; its
    // condition still takes part in extraFilter().
    CmbTable->parentWidget()->hide(); // one record: its own filters say nothing more
    filterOpening();
}

// Either the record given to startOn() or the two boxes count, never both; the period is added in
// both cases. A part left empty sets no condition.
std::optional<listquery::Filter> FrmJournal::extraFilter() const
{
    std::optional<listquery::Filter> record, table, user;
    if (!m_tables.isEmpty()) {
        listquery::Filter f;
        QStringList names;
        // One parameter for each table: with two tables the condition reads "TABLE_NOM IN
        // (:TABLE0, :TABLE1) AND CLE = :CLE".
        for (int i = 0; i < m_tables.size(); ++i) {
            names << QStringLiteral(":TABLE%1").arg(i);
            f.params.emplace_back(QStringLiteral("TABLE%1").arg(i), m_tables[i]);
        }
        f.condition = QStringLiteral("TABLE_NOM IN (%1) AND CLE = :CLE").arg(names.join(QStringLiteral(", ")));
        f.params.emplace_back(QStringLiteral("CLE"), m_key);
        record = f;
    } else {
        if (CmbTable->currentIndex() > 0)
            table = listquery::Filter{QStringLiteral("TABLE_NOM = :TABLE_NOM"),
                                      {{QStringLiteral("TABLE_NOM"), CmbTable->currentData().toString()}}};
        if (CmbUtilisateur->currentIndex() > 0)
            user = listquery::Filter{QStringLiteral("UTILISATEUR = :UTILISATEUR"),
                                     {{QStringLiteral("UTILISATEUR"), CmbUtilisateur->currentData().toString()}}};
    }
    // LE holds a date and a time. Without the cast, an entry made at 14:30 on the last day of the
    // period would compare as later than that day and drop out.
    return listquery::allOf({record, table, user, period->condition(QStringLiteral("CAST(LE AS DATE)"))});
}

std::unique_ptr<QDialog> FrmJournal::createDialog(bool)
{
    return nullptr; // the journal is only read
}

// Reads the full text of the current row by its key, since the list's own copy is cut. A null key
// means there is no current row, and the detail is emptied.
void FrmJournal::currentChanged()
{
    const fb::Value id = current(QStringLiteral("ID_JOURNAL"));
    if (id.isNull()) {
        EdDetail->clear();
        return;
    }
    try {
        const fb::ResultSet rs = m_ctx.Data.select(
            QStringLiteral("SELECT CHANGEMENTS FROM JOURNAL WHERE ID_JOURNAL = :ID"), {{QStringLiteral("ID"), id}});
        EdDetail->setPlainText(rs.isEmpty() ? QString() : rs.rows[0][0].toString().trimmed());
    } catch (const fb::FbError& e) {
        // Emptied before the message, so that the previous row's text is not taken for this one's.
        EdDetail->clear();
        showDatabaseError(this, e);
    }
}

// Queries again with the filter of the list instead of copying the grid, whose texts are cut.
// Codes are turned into the titles the list shows.
fb::ResultSet FrmJournal::exportRows()
{
    const std::optional<listquery::Filter> f = extraFilter();
    const fb::ResultSet rs =
        m_ctx.Data.select(f ? listquery::withCondition(Whole, f->condition) : Whole, f ? f->params : fb::Params{});
    fb::ResultSet out;
    using T = fb::Column::Type;
    // The order here must match that of the values pushed for each row below. "N°" is the
    // journal's own number here, while the list uses that heading for the record's key, called
    // "Clé" in the export.
    for (const auto& [name, type] : std::initializer_list<std::pair<const char*, T>>{{"N°", T::Integer},
                                                                                     {"Date et heure", T::Timestamp},
                                                                                     {"Fiche", T::Text},
                                                                                     {"Clé", T::Text},
                                                                                     {"Action", T::Text},
                                                                                     {"Modifications", T::Text},
                                                                                     {"Utilisateur", T::Text},
                                                                                     {"Poste", T::Text},
                                                                                     {"Compte", T::Text}}) {
        fb::Column c;
        c.name = QString::fromUtf8(name);
        c.type = type;
        out.columns.push_back(c);
    }
    for (int r = 0; r < rs.rowCount(); ++r) {
        auto text = [&](const char* column) { return rs.value(r, QLatin1String(column)).toString().trimmed(); };
        out.rows.push_back({rs.value(r, QStringLiteral("ID_JOURNAL")), rs.value(r, QStringLiteral("LE")),
                            journal::tableTitle(text("TABLE_NOM")), text("CLE"), journal::actionTitle(text("ACTION")),
                            text("CHANGEMENTS"), text("UTILISATEUR"), text("POSTE"), text("COMPTE")});
    }
    return out;
}

void FrmJournal::btnExcelClick()
{
    try {
        // Declared outside the block so that the busy cursor ends with the query, before the
        // export starts.
        fb::ResultSet rows;
        {
            BusyCursor busy;
            rows = exportRows();
        }
        documents::exportToSpreadsheet(this, m_ctx, rows, QStringLiteral("Journal"),
                                       windowTitle() + QLatin1Char(' ') + period->caption());
    } catch (const fb::FbError& e) {
        showDatabaseError(this, e);
    }
}

void FrmJournal::BtnVerifierClick()
{
    verifyJournal(m_ctx, this);
}

// Seals first, so that the latest entries are covered by the check, then verifies, then looks up
// what was carried over from an earlier year. A database error at any of the three steps undoes
// the open work and ends without a verdict.
void verifyJournal(AppContext& ctx, QWidget* parent)
{
    journal::Check c;
    std::optional<journal::Carried> from;
    try {
        BusyCursor busy;
        journal::seal(ctx.Data);
        c = journal::verify(ctx.Data);
        from = journal::carried(ctx.Data);
    } catch (const fb::FbError& e) {
        ctx.Data.rollback();
        showDatabaseError(parent, e);
        return;
    }
    // c.rows is the number of lines found intact: all of them when the journal is whole, otherwise
    // those before the line that c.why speaks of. The link to the earlier year is mentioned only
    // in the first case, with the first 16 characters of its hash.
    if (c.whole())
        messages::information(
            parent,
            QStringLiteral("Le journal est intact : %1 ligne(s) vérifiée(s), aucune modifiée ni retirée.").arg(c.rows) +
                (from ? QStringLiteral("\nIl fait suite à celui de l'exercice %1 (ligne %2, empreinte %3).")
                            .arg(from->year, QString::number(from->rank), from->hash.left(16))
                      : QString()));
    else
        messages::warning(parent,
                          c.why + QStringLiteral("\nLes %1 ligne(s) qui la précèdent sont intactes.").arg(c.rows));
}
