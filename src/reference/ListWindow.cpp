#include "ListWindow.h"

#include "FormParts.h"

#include "ListQuery.h"
#include "core/Artwork.h"
#include "core/Changes.h"
#include "core/DbErrors.h"
#include "core/Journal.h"
#include "core/Windows.h"
#include "platform/report/Report.h"
#include "platform/widgets/Accessible.h"
#include "platform/widgets/BusyCursor.h"
#include "platform/widgets/Desktop.h"
#include "platform/widgets/Messages.h"
#include "platform/widgets/NumEdit.h"
#include "platform/widgets/UpperCaseEdit.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QScrollBar>
#include <QShortcut>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <limits>

namespace {
// The rows read before the list first shows: more than a screen, one batch of a server's.
constexpr int FirstRows = 200;
// Then, behind it, parts of this many milliseconds at most.
constexpr int ReadSliceMs = 30;
// The rows read behind reach the grid (and the count) at most this often: each time the grid and
// the window repaint, which for a wide list costs nearly half a slice.
constexpr int ShowEveryMs = 250;
} // namespace

// Paints the rows: window colour and band colour alternately, a state colour over them, the
// selection over everything.
class RowPainter : public QStyledItemDelegate {
public:
    RowPainter(const ListWindow& list, QObject* parent) : QStyledItemDelegate(parent), m_list(list) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (option->state & QStyle::State_Selected) return;
        const int row = index.row();
        QColor colour = row % 2 == 1 ? m_list.m_cfg.band : m_list.palette().color(QPalette::Base);
        if (auto state = m_list.stateColour(row)) colour = *state;
        option->backgroundBrush = colour;
        if (auto text = m_list.textColour(row, index.column())) option->palette.setColor(QPalette::Text, *text);
    }

private:
    const ListWindow& m_list;
};

ListWindow::ListWindow(AppContext& ctx, ListConfig config, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_cfg(std::move(config)), m_sql(m_cfg.baseSql)
{
    setObjectName(m_cfg.name);
    setWindowTitle(m_cfg.caption);

    // Tool bar: add, modify, delete at the left, close at the right.
    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("Panel1"));
    auto* row = new QHBoxLayout(top);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(2);
    m_toolRow = row;
    auto button = [&](const QString& name, const QString& caption, const QString& hint, artwork::Tool picture) {
        auto* b = new QToolButton(top);
        b->setObjectName(name);
        b->setToolTip(hint);
        b->setIcon(artwork::toolIcon(picture));
        b->setIconSize(QSize(28, 28));
        b->setAutoRaise(true);
        if (caption.isEmpty()) {
            b->setFixedSize(40, 40);
        } else {
            b->setText(caption);
            b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            b->setFixedHeight(40);
            b->setMinimumWidth(90);
        }
        return b;
    };
    addButton = button(m_cfg.addName, m_cfg.addCaption, m_cfg.addHint, artwork::Tool::Add);
    updateButton = button(m_cfg.updateName, m_cfg.updateCaption, m_cfg.updateHint, artwork::Tool::Modify);
    deleteButton = button(m_cfg.deleteName, m_cfg.deleteCaption, m_cfg.deleteHint, artwork::Tool::Delete);
    closeButton = button(m_cfg.closeName, QString(), m_cfg.closeHint, artwork::Tool::Close);
    row->addWidget(addButton);
    row->addWidget(updateButton);
    row->addWidget(deleteButton);
    row->addStretch(1);
    row->addWidget(closeButton);

    auto* column = new QVBoxLayout(this);
    m_column = column;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(top);

    if (!m_cfg.searchName.isEmpty()) {
        auto* strip = new QFrame(this);
        strip->setObjectName(QStringLiteral("PanelSearch"));
        strip->setFrameShape(QFrame::Box);
        strip->setStyleSheet(QStringLiteral("#PanelSearch { background: #e3e3e3; border: 1px solid grey; }"));
        auto* line = new QHBoxLayout(strip);
        line->setContentsMargins(4, 3, 4, 3);
        auto* magnifier = new QToolButton(strip);
        magnifier->setObjectName(QStringLiteral("btnPath"));
        magnifier->setIcon(artwork::toolIcon(artwork::Tool::Search));
        magnifier->setAutoRaise(true);
        magnifier->setToolTip(QStringLiteral("Rechercher (Ctrl+F)"));
        searchBox = new QLineEdit(strip);
        searchBox->setObjectName(m_cfg.searchName);
        // Its prompt is shown as grey text in it, not as a label: named for a screen reader.
        QString searchName = !m_cfg.searchLabel.isEmpty() ? m_cfg.searchLabel : m_cfg.placeholder;
        while (searchName.endsWith(QLatin1Char('.')) || searchName.endsWith(QLatin1Char(':')))
            searchName.chop(1);
        searchBox->setAccessibleName(searchName.trimmed().isEmpty() ? QStringLiteral("Rechercher")
                                                                    : searchName.trimmed());
        QFont f(report::familyFor(QStringLiteral("Tahoma")));
        f.setPixelSize(16);
        searchBox->setFont(f);
        if (m_cfg.searchUpperCase) upperCaseTyping(searchBox);
        searchBox->installEventFilter(this);
        line->addWidget(magnifier);
        if (!m_cfg.searchLabel.isEmpty()) {
            auto* label = new QLabel(m_cfg.searchLabel, strip);
            label->setObjectName(QStringLiteral("Label1"));
            line->addWidget(label);
        }
        line->addWidget(searchBox, 1);
        m_searchRow = line;
        column->addWidget(strip);
        connect(searchBox, &QLineEdit::textChanged, this, &ListWindow::searchChanged);
    }

    model = new fb::ResultModel(this);
    m_readTimer = new QTimer(this);
    connect(m_readTimer, &QTimer::timeout, this, [this] { readMore(ReadSliceMs); });
    m_paintWait = new QTimer(this);
    m_paintWait->setSingleShot(true);
    m_paintWait->setInterval(500);
    connect(m_paintWait, &QTimer::timeout, this, [this] {
        if (m_reader) m_readTimer->start(0);
    });
    std::vector<fb::ResultModel::ViewColumn> view;
    for (const auto& c : m_cfg.columns)
        view.push_back(
            {c.field, c.title, c.centreTitle ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter, c.compute});
    model->setView(std::move(view));
    grid = new QTableView(this);
    grid->setObjectName(m_cfg.gridName);
    grid->setModel(model);
    grid->setItemDelegate(new RowPainter(*this, grid));
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setTabKeyNavigation(false); // Tab leaves the list for the next control; the arrows move in it
    grid->verticalHeader()->setVisible(false);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->setWordWrap(false);
    grid->horizontalHeader()->setSectionsClickable(true);
    grid->horizontalHeader()->setHighlightSections(false);
    for (int i = 0; i < int(m_cfg.columns.size()); ++i)
        grid->setColumnWidth(i, m_cfg.columns[size_t(i)].width);
    column->addWidget(grid, 1);

    StBr = new QStatusBar(this);
    StBr->setObjectName(QStringLiteral("StBr"));
    StBr->setSizeGripEnabled(m_cfg.resizable);
    for (size_t i = 0; i < m_cfg.panelWidths.size(); ++i) {
        auto* l = new QLabel(StBr);
        l->setObjectName(QStringLiteral("StBrPanel%1").arg(i));
        l->setFrameShape(QFrame::StyledPanel);
        l->setMinimumWidth(m_cfg.panelWidths[i]); // wider when the text needs it
        StBr->addWidget(l);
    }
    column->addWidget(StBr);

    T = new QLabel(this);
    T->setObjectName(QStringLiteral("T"));
    T->setVisible(false);

    connect(addButton, &QToolButton::clicked, this, &ListWindow::addClick);
    connect(updateButton, &QToolButton::clicked, this, &ListWindow::updateClick);
    connect(deleteButton, &QToolButton::clicked, this, &ListWindow::deleteClick);
    connect(closeButton, &QToolButton::clicked, this, &QDialog::reject);
    connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, this, &ListWindow::titleClick);
    connect(grid, &QTableView::doubleClicked, this, &ListWindow::doubleClicked);
    connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { currentChanged(); });
    grid->horizontalHeader()->setSectionsClickable(m_cfg.sortable);

    // Keys: Insert or Ctrl+N adds, F2 modifies the current row (or chooses it, in a list opened
    // to choose), Delete deletes (a Delete in the search box stays its own),
    // Ctrl+F or a letter typed in the list goes to the search box, Ctrl+P opens the print menu.
    auto onKey = [this](const QKeySequence& sequence, auto action) {
        auto* shortcut = new QShortcut(sequence, this);
        connect(shortcut, &QShortcut::activated, this, action);
    };
    onKey(QKeySequence(Qt::Key_Insert), [this] { addButton->click(); });
    onKey(QKeySequence::New, [this] { addButton->click(); });
    onKey(QKeySequence(Qt::Key_F2), [this] {
        if (!T->text().isEmpty()) doubleClicked(); // a list opened to choose: F2 chooses the row
        else updateButton->click();
    });
    onKey(QKeySequence::Delete, [this] { deleteButton->click(); });
    onKey(QKeySequence::Find, [this] {
        if (!searchBox) return;
        searchBox->setFocus(Qt::ShortcutFocusReason);
        searchEntered();
        searchBox->selectAll();
    });
    onKey(QKeySequence::Print, [this] {
        if (auto* print = findChild<QToolButton*>(QStringLiteral("Imprimer")); print && print->isEnabled())
            print->click();
    });
    grid->installEventFilter(this);
    grid->viewport()->installEventFilter(this);
    // A right-click on a row: its menu, the record's history of changes among it.
    if (!journal::tablesKeyedBy(m_cfg.keyField).isEmpty()) {
        m_history = new QAction(QStringLiteral("Historique des modifications"), this);
        m_history->setObjectName(QStringLiteral("HistoriqueModifications1"));
        connect(m_history, &QAction::triggered, this, &ListWindow::showHistory);
    }
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const QModelIndex index = grid->indexAt(at);
        if (!index.isValid()) return;
        grid->selectRow(index.row());
        if (m_history) m_history->setVisible(windows::hasScoped(QStringLiteral("FrmJournal")));
        if (QMenu* menu = rowMenu()) menu->popup(grid->viewport()->mapToGlobal(at));
    });
    // Named for a screen reader once laid out: the search box and filters after their labels,
    // the icon buttons after their hints.
    accessible::nameWhenShown(this);

    // A change committed on any workstation to what the list shows appears in it, its current
    // row and scroll kept.
    if (const QStringList tables = tablesRead(m_cfg.baseSql); !tables.isEmpty())
        followChanges(this, m_ctx, tables, [this] { refreshKeepingPlace(); });

    if (m_cfg.resizable) {
        resize(m_cfg.designSize);
    } else {
        setFixedSize(m_cfg.designSize);
        setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    }
}

QString ListWindow::panelText(int panel) const
{
    auto* l = StBr->findChild<QLabel*>(QStringLiteral("StBrPanel%1").arg(panel));
    return l ? l->text() : QString();
}

int ListWindow::currentRow() const
{
    const QModelIndex i = grid->currentIndex();
    return i.isValid() ? i.row() : (model->rowCount() > 0 ? 0 : -1);
}

fb::Value ListWindow::current(const QString& column) const
{
    const int r = currentRow();
    if (r < 0) return {};
    const fb::ResultSet& rs = model->result();
    const int c = rs.columnIndex(column);
    return c < 0 ? fb::Value() : rs.rows[size_t(r)][size_t(c)];
}

void ListWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void ListWindow::FormShow()
{
    if (m_cfg.resizable) {
        restoreWindowPlace(this, m_ctx.settings(), m_cfg.name);
    } else if (QScreen* screen = this->screen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
    m_freshRead = false;
    if (searchBox) showPlaceholder(); // may read the list already
    if (m_cfg.resizable) stretchColumn();
    grid->setFocus();
    if (!m_freshRead) refresh();
    if (model->rowCount() > 0) grid->selectRow(0);
}

void ListWindow::done(int result)
{
    // Closed before its last row came: the reading stops, its cursor is closed on the server.
    m_readTimer->stop();
    m_reader.reset();
    m_pending.clear();
    if (m_cfg.resizable) keepWindowPlace(this, m_ctx.settings(), m_cfg.name);
    QDialog::done(result);
}

void ListWindow::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (m_cfg.resizable) stretchColumn();
}

void ListWindow::stretchColumn()
{
    int stretch = -1, others = 0;
    for (int i = 0; i < int(m_cfg.columns.size()); ++i) {
        if (!m_cfg.stretchField.isEmpty() && m_cfg.columns[size_t(i)].field == m_cfg.stretchField)
            stretch = i;
        else if (!grid->isColumnHidden(i))
            others += grid->columnWidth(i);
    }
    if (stretch >= 0) grid->setColumnWidth(stretch, qMax(150, width() - 70 - others));
}

void ListWindow::refresh(const std::optional<qint64>& locateKey)
{
    m_freshRead = true;
    m_keptPlace.reset();
    m_reader.reset(); // a reading under way is given up
    m_readTimer->stop();
    m_paintWait->stop();
    m_pending.clear();
    m_handedOver.invalidate();
    fb::ResultSet read;
    try {
        BusyCursor cursor;
        std::unique_ptr<fb::Database::Reader> reader = m_ctx.Data.openReader(m_sql, m_params);
        read.columns = reader->columns();
        if (reader->read(read.rows, FirstRows)) m_reader = std::move(reader);
    } catch (const fb::FbError& e) {
        // What the list showed stays, said to be out of date: an empty list would read as
        // "there is none".
        showDatabaseError(this, e);
        if (auto* l = StBr->findChild<QLabel*>(QStringLiteral("StBrPanel%1").arg(m_cfg.countPanel)))
            l->setText(QStringLiteral("Liste non lue : elle n'est pas à jour"));
        return;
    }
    m_read = std::move(read);
    m_readInModel = false;
    refilter();
    if (locateKey) locate(*locateKey);
    readBehindOncePainted();
}

void ListWindow::readBehindOncePainted()
{
    // The clerk sees the first rows before anything more is read: the slices that read the rest
    // would otherwise run ahead of the window's first paint.
    if (!m_reader) return;
    m_paintWait->start();
    grid->viewport()->update();
}

void ListWindow::readMore(int budgetMs)
{
    if (!m_reader) return;
    fb::Rows more;
    bool going = false;
    if (!m_handedOver.isValid()) m_handedOver.start();
    try {
        going = m_reader->read(more, budgetMs > 0 ? 100000 : std::numeric_limits<int>::max(), budgetMs);
    } catch (const fb::FbError& e) {
        m_pending.append(std::move(more));
        appendRead(std::exchange(m_pending, {}));
        readFailed(e);
        return;
    }
    m_pending.append(std::move(more));
    if (!going) {
        m_reader.reset();
        m_readTimer->stop();
    }
    // Shown a few times a second while reading, and at the end; a slice between shows only reads.
    if (going && m_handedOver.elapsed() < ShowEveryMs) return;
    m_handedOver.start();
    appendRead(std::exchange(m_pending, {}));
    writeCount();
    placeKept();
}

void ListWindow::readFailed(const fb::FbError& e)
{
    m_reader.reset();
    m_readTimer->stop();
    showDatabaseError(this, e);
    if (auto* l = StBr->findChild<QLabel*>(QStringLiteral("StBrPanel%1").arg(m_cfg.countPanel)))
        l->setText(QStringLiteral("%1 ligne(s) lue(s) : la liste n'est pas complète").arg(model->rowCount()));
}

void ListWindow::appendRead(fb::Rows more)
{
    if (more.empty()) return;
    fb::ResultSet batch;
    batch.columns = readRows().columns;
    batch.rows = std::move(more);
    std::vector<size_t> kept;
    for (int r = 0; r < batch.rowCount(); ++r)
        if (rowPasses(batch, r)) kept.push_back(size_t(r));
    if (m_readInModel) {
        if (kept.size() == size_t(batch.rowCount())) {
            model->appendRows(std::move(batch.rows));
            return;
        }
        m_read = model->result(); // from now on the rows read are kept apart from those shown
        m_readInModel = false;
    }
    for (size_t r = 0; r < batch.rows.size(); ++r)
        m_read.rows.appendFrom(batch.rows, r);
    model->appendRows(batch.rows, &kept);
}

void ListWindow::readAll()
{
    if (!m_reader) return;
    BusyCursor cursor;
    readMore(0);
}

void ListWindow::refreshKeepingPlace()
{
    if (!m_freshRead) return; // not read yet: its first read comes with its opening
    std::optional<qint64> key;
    const QModelIndex current = grid->currentIndex();
    const int c = model->result().columnIndex(m_cfg.keyField);
    if (current.isValid() && c >= 0 && current.row() < model->result().rowCount()) {
        const fb::Value v = model->result().rows[size_t(current.row())][size_t(c)];
        if (!v.isNull()) key = v.toInt();
    }
    const int scrolled = grid->verticalScrollBar()->value();
    const int column = current.isValid() ? current.column() : 0;
    refresh();
    // The row kept: among the first rows, or found as the rest comes (a change told by another
    // workstation never makes the clerk wait for the whole list).
    m_keptPlace = KeptPlace{key, column, scrolled};
    placeKept();
}

void ListWindow::placeKept()
{
    if (!m_keptPlace) return;
    const KeptPlace kept = *m_keptPlace;
    const bool found = kept.key && selectKey(*kept.key);
    if (kept.key && !found && m_reader) return; // still to come
    m_keptPlace.reset();
    if (grid->currentIndex().isValid() && kept.column != grid->currentIndex().column())
        grid->setCurrentIndex(model->index(grid->currentIndex().row(), kept.column));
    grid->verticalScrollBar()->setValue(kept.scrolled);
}

const fb::ResultSet& ListWindow::readRows() const
{
    return m_readInModel ? model->result() : m_read;
}

void ListWindow::refilter()
{
    std::vector<size_t> kept;
    const fb::ResultSet& read = readRows();
    for (int r = 0; r < read.rowCount(); ++r)
        if (rowPasses(read, r)) kept.push_back(size_t(r));
    if (kept.size() == size_t(read.rowCount())) {
        // Every row is shown: the grid holds the rows read, not a copy of them.
        if (!m_readInModel) {
            model->setResult(std::move(m_read));
            m_read = {};
            m_readInModel = true;
        }
    } else {
        if (m_readInModel) {
            m_read = model->result(); // the rows read stay for the next filter
            m_readInModel = false;
        }
        fb::ResultSet shown;
        shown.columns = m_read.columns;
        shown.rows.reserve(kept.size());
        for (size_t r : kept)
            shown.rows.appendFrom(m_read.rows, r);
        model->setResult(std::move(shown));
    }
    writeCount();
    if (model->rowCount() > 0) grid->selectRow(0);
    currentChanged();
}

void ListWindow::setQuery(const QString& sql, const fb::Params& params, bool readNow)
{
    m_sql = sql;
    m_params = params;
    if (readNow) refresh();
}

QString ListWindow::deleteName() const
{
    return current(m_cfg.nameField).toString();
}

void ListWindow::addAboveGrid(QWidget* widget)
{
    m_column->insertWidget(m_column->indexOf(grid), widget);
}

void ListWindow::addBelowGrid(QWidget* widget)
{
    m_column->insertWidget(m_column->indexOf(grid) + 1, widget);
}

bool ListWindow::selectKey(qint64 key)
{
    const fb::ResultSet& rs = model->result();
    const int c = rs.columnIndex(m_cfg.keyField);
    if (c < 0) return false;
    for (int r = 0; r < rs.rowCount(); ++r) {
        if (!rs.rows[size_t(r)][size_t(c)].isNull() && rs.rows[size_t(r)][size_t(c)].toInt() == key) {
            grid->selectRow(r);
            return true;
        }
    }
    return false;
}

bool ListWindow::locate(qint64 key)
{
    m_keptPlace.reset(); // this row is the one wanted now
    if (selectKey(key)) return true;
    if (!m_reader) return false;
    readAll(); // not among the rows read yet
    return selectKey(key);
}

void ListWindow::writeCount()
{
    if (auto* l = StBr->findChild<QLabel*>(QStringLiteral("StBrPanel%1").arg(m_cfg.countPanel)))
        l->setText(QString::number(model->rowCount()) + m_cfg.countLabel +
                   (m_reader ? QStringLiteral(" — lecture en cours…") : QString()));
}

void ListWindow::showPlaceholder()
{
    if (m_cfg.placeholder.isEmpty()) return; // a plain search box
    m_placeholderShown = true;
    QPalette pal = searchBox->palette();
    pal.setColor(QPalette::Text, Qt::gray);
    searchBox->setPalette(pal);
    searchBox->setText(m_cfg.placeholder);
}

void ListWindow::searchEntered()
{
    if (!m_placeholderShown) return;
    m_placeholderShown = false;
    searchBox->setPalette(QPalette());
    searchBox->clear(); // a change: every row again
}

void ListWindow::searchLeft()
{
    if (searchBox->text().isEmpty()) showPlaceholder();
}

void ListWindow::searchChanged(const QString& text)
{
    const bool placeholder = m_placeholderShown || (!m_cfg.placeholder.isEmpty() && text == m_cfg.placeholder);
    if (placeholder && !m_cfg.requeryOnPlaceholder) return;
    requery();
}

void ListWindow::requery()
{
    filterOpening();
    refresh();
    if (model->rowCount() > 0) grid->selectRow(0);
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void ListWindow::filterOpening()
{
    QStringList conditions;
    m_params.clear();
    // A window that searches its own way (searchFields empty) puts its condition in extraFilter().
    const bool searching =
        searchBox && !m_cfg.searchFields.isEmpty() && !m_placeholderShown && searchBox->text() != m_cfg.placeholder;
    if (searching) {
        // The widest searched column, as the last read described it.
        int widest = 0;
        for (const fb::Column& c : readRows().columns)
            if (m_cfg.searchFields.contains(c.name, Qt::CaseInsensitive)) widest = qMax(widest, c.length);
        listquery::Filter f = listquery::prefixSearch(m_cfg.searchFields, searchBox->text(), widest);
        conditions << f.condition;
        m_params.insert(m_params.end(), f.params.begin(), f.params.end());
    }
    if (auto extra = extraFilter()) {
        conditions << extra->condition;
        m_params.insert(m_params.end(), extra->params.begin(), extra->params.end());
    }
    m_sql = conditions.isEmpty()
                ? m_cfg.baseSql
                : listquery::withCondition(
                      m_cfg.baseSql, QLatin1Char('(') + conditions.join(QStringLiteral(") AND (")) + QLatin1Char(')'));
}

QToolButton* ListWindow::addToolButton(const QString& name, const QString& caption, const QString& hint, QIcon icon)
{
    auto* b = new QToolButton(this);
    b->setObjectName(name);
    b->setText(caption);
    b->setToolTip(hint);
    b->setIcon(icon);
    b->setIconSize(QSize(28, 28));
    b->setAutoRaise(true);
    b->setToolButtonStyle(caption.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    b->setFixedHeight(40);
    m_toolRow->insertWidget(m_toolRow->indexOf(closeButton), b);
    return b;
}

QMenu* ListWindow::rowMenu()
{
    if (!m_history || !m_history->isVisible()) return nullptr;
    if (!m_rowMenu) {
        m_rowMenu = new QMenu(this);
        m_rowMenu->setObjectName(QStringLiteral("RowMenu"));
        m_rowMenu->addAction(m_history);
    }
    return m_rowMenu;
}

void ListWindow::showHistory()
{
    const fb::Value key = current(m_cfg.keyField);
    if (key.isNull()) return;
    windows::Scope scope;
    scope.keyField = m_cfg.keyField;
    scope.key = key.toString().trimmed();
    const fb::Value name = m_cfg.nameField.isEmpty() ? fb::Value() : current(m_cfg.nameField);
    scope.title = name.isNull() ? scope.key : name.toString().trimmed();
    windows::openScoped(QStringLiteral("FrmJournal"), m_ctx, this, scope);
}

QToolButton* ListWindow::addPrintButton(QMenu* menu)
{
    QToolButton* b = addToolButton(QStringLiteral("Imprimer"), QStringLiteral("Imprimer"), QStringLiteral("Imprimer"),
                                   artwork::toolIcon(artwork::Tool::Print));
    connect(b, &QToolButton::clicked, this, [b, menu] {
        const QPoint corner = b->mapToGlobal(QPoint(b->width(), b->height()));
        menu->popup(corner - QPoint(menu->sizeHint().width(), 0));
    });
    return b;
}

void ListWindow::addToSearchStrip(QWidget* widget)
{
    if (m_searchRow) m_searchRow->addWidget(widget);
}

void ListWindow::keyPressEvent(QKeyEvent* event)
{
    // Enter and Escape mean nothing in a list window (a dialog would close on Escape), except in a
    // list opened to choose, where Enter (in the grid or after typing a search) chooses the row.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!T->text().isEmpty() && grid->currentIndex().isValid()) doubleClicked();
        event->accept();
        return;
    case Qt::Key_Escape:
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

bool ListWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == grid->viewport() && event->type() == QEvent::Paint && m_paintWait->isActive()) {
        m_paintWait->stop();
        // Once this paint is on the screen.
        QTimer::singleShot(0, this, [this] {
            if (m_reader) m_readTimer->start(0);
        });
    }
    // A letter or a digit typed in the list starts a search with it.
    if (watched == grid && searchBox && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        if (!(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) && text.size() == 1 &&
            text[0].isLetterOrNumber() && searchBox->isEnabled()) {
            searchBox->setFocus(Qt::ShortcutFocusReason);
            searchEntered();
            searchBox->selectAll();
            searchBox->insert(text);
            return true;
        }
    }
    if (watched == searchBox) {
        if (event->type() == QEvent::MouseButtonPress) searchEntered();
        if (event->type() == QEvent::FocusIn) {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) searchEntered();
        }
        if (event->type() == QEvent::FocusOut) searchLeft();
    }
    return QDialog::eventFilter(watched, event);
}

void ListWindow::titleClick(int column)
{
    if (column < 0 || column >= int(m_cfg.columns.size())) return;
    const auto& c = m_cfg.columns[size_t(column)];
    if (!c.field.isEmpty() && !c.compute) m_sql = listquery::sortedBy(m_sql, c.field); // looked-up columns only reopen
    refresh();
}

namespace {

// A list window opened from an edit dialog (a picker whose Ajouter was used) sets the shared
// edit-mode flag for its own dialog: the flag the caller had comes back when that dialog ends, or
// the caller, a change, would then save as a new record.
class EditModeKept {
public:
    explicit EditModeKept(QString& flag) : m_flag(flag), m_kept(flag) {}
    ~EditModeKept() { m_flag = m_kept; }

private:
    QString& m_flag;
    QString m_kept;
};

} // namespace

void ListWindow::addClick()
{
    {
        const EditModeKept kept(m_ctx.EditMode);
        std::unique_ptr<QDialog> dialog = createDialog(true);
        if (!dialog) return;
        dialog->exec();
    }
    afterDialog();
    if (!m_cfg.refreshAfterAdd) return;
    // The save made the new record current (or, cancelled, the current row stays): it stays so.
    const fb::Value key = current(m_cfg.keyField);
    refresh(key.isNull() ? std::nullopt : std::optional<qint64>(key.toInt()));
}

void ListWindow::updateClick()
{
    if (model->rowCount() == 0) return;
    {
        const EditModeKept kept(m_ctx.EditMode);
        std::unique_ptr<QDialog> dialog = createDialog(false);
        if (!dialog) return;
        dialog->exec();
    }
    afterDialog();
}

QWidget* ListWindow::callerControl(const QString& name) const
{
    // The caller's own control: this list is the caller's child and may bear the same names.
    if (!parentWidget()) return nullptr;
    for (QWidget* w : parentWidget()->findChildren<QWidget*>(name))
        if (w != this && !isAncestorOf(w)) return w;
    return nullptr;
}

bool ListWindow::fillCaller(const std::vector<std::pair<QString, QString>>& controlsAndColumns)
{
    if (model->rowCount() == 0 || !parentWidget()) return false;
    for (const auto& [control, column] : controlsAndColumns) {
        QWidget* target = callerControl(control);
        const QString text = current(column).toString().trimmed();
        if (auto* number = qobject_cast<NumEdit*>(target))
            number->setValue(current(column).toMoney());
        else if (auto* edit = qobject_cast<QLineEdit*>(target))
            edit->setText(text);
        else if (auto* label = qobject_cast<QLabel*>(target))
            label->setText(text);
    }
    return true;
}

void ListWindow::deleteClick()
{
    if (model->rowCount() == 0) return;
    const fb::Value keyValue = current(m_cfg.keyField);
    const QString name = deleteName();
    const fb::Params key{{m_cfg.keyField, keyValue}};
    bool deleted = false;
    try {
        bool refused = false;
        for (const QString& q : m_cfg.dependentQueries) {
            BusyCursor cursor;
            if (!m_ctx.Data.select(q, key).isEmpty()) {
                refused = true;
                break;
            }
        }
        if (refused) {
            desktop::beep();
            messages::information(this, m_cfg.refusedText + QLatin1Char('\n') + name);
        } else {
            bool agreed = true;
            const QStringList questions = m_cfg.confirmations ? m_cfg.confirmations(name) : QStringList();
            for (const QString& q : questions) {
                if (!messages::confirm(this, q)) {
                    agreed = false;
                    break;
                }
            }
            if (agreed) {
                BusyCursor cursor;
                for (const QString& q : m_cfg.deleteAlso)
                    m_ctx.Data.execute(q, key);
                m_ctx.Data.execute(m_cfg.deleteSql, key);
                m_ctx.CommitChanges(this);
                deleted = true;
            }
        }
    } catch (const fb::FbError& e) {
        m_ctx.WriteRefused(e, this);
    }
    if (deleted || m_cfg.refreshAfterEveryDelete) refresh();
}

void ListWindow::doubleClicked()
{
    if (model->rowCount() == 0) return;
    if (!T->text().isEmpty()) {
        if (pick(T->text())) accept();
        return;
    }
    if (m_cfg.doubleClickModifies) updateClick();
}
