/*
 * Shows a grid of vehicles by days, with coloured bars for bookings and contracts, and lets a
 * clerk add, change, delete, print or pick a booking there. Data takes one path: build() reads
 * vehicles, bookings and outings, lays them out as cells and hands these to the grid, whose paint
 * code turns runs of equal cells into bars. Actions travel the other way: a row and column are
 * turned back into a vehicle, a day and a booking through the same cells. Row order is therefore
 * shared by the vehicle keys, the captions and the cells, and the three must be filled together.
 * The dialog reads the database on its first showing, then after its own edits, moves and followed
 * changes.
 */
#include "FrmReservation.h"

#include "core/Windows.h"

#include "ContractDocuments.h"
#include "FrmAjoutLocation.h"
#include "FrmAjoutReservation.h"
#include "core/Changes.h"
#include "core/DbErrors.h"
#include "platform/Formats.h"
#include "platform/report/FrmPreview.h"
#include "platform/widgets/Accessible.h"
#include "platform/widgets/BusyCursor.h"
#include "platform/widgets/Messages.h"
#include "reference/FormParts.h"
#include "reference/FrmHistorique.h"

#include <QContextMenuEvent>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QStatusBar>
#include <QToolButton>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QVBoxLayout>


namespace {

// Fills a booking's bar, which is painted after the contract bars and so covers them on shared
// days.
const QColor BarRed(255, 0, 0);
const QColor BarOut(0, 90, 170);   // out on a contract
const QColor BarLate(150, 60, 0);  // out on a contract past its planned return
const QColor Stripe(230, 230, 230);

} // namespace

namespace {

// A header painting its sections itself, flat in one colour with a thin border: a style sheet
// would put the whole grid under the style sheet engine, whose measuring and painting of the
// sections cost more than the planning's statements. The vertical one holds the vehicles'
// captions (the table keeps none); the horizontal one reads the days from the table.
class FlatHeader : public QHeaderView {
public:
    FlatHeader(Qt::Orientation orientation, const QColor& background, bool bold, QWidget* parent)
        : QHeaderView(orientation, parent), m_background(background)
    {
        QFont f = font();
        f.setBold(bold);
        setFont(f);
    }
    // Indexed by logical section, that is by grid row; it belongs to the vertical header and stays
    // empty in the horizontal one.
    QStringList captions;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        if (!rect.isValid()) return;
        // The section of the current cell is painted darker, so the clerk can follow the chosen
        // cell to its vehicle and day. The selection model is tested first because a header
        // without a model has none.
        const bool current =
            selectionModel() &&
            (orientation() == Qt::Vertical ? selectionModel()->currentIndex().row()
                                           : selectionModel()->currentIndex().column()) == logicalIndex;
        painter->fillRect(rect, current ? m_background.darker(125) : m_background);
        painter->setPen(QColor(0xc0, 0xc0, 0xc0));
        // With a one-pixel pen drawRect reaches one pixel further right and down than the
        // rectangle it is given, hence the -1 that keeps the border inside the section.
        painter->drawRect(rect.adjusted(0, 0, -1, -1));
        painter->setPen(Qt::black);
        // A row without a caption is painted blank rather than read past the end of the list, as
        // rows and captions are set by separate calls.
        const QString text = orientation() == Qt::Vertical
                                 ? (logicalIndex < captions.size() ? captions[logicalIndex] : QString())
                                 : model()->headerData(logicalIndex, orientation()).toString();
        painter->drawText(rect.adjusted(4, 0, -4, 0),
                          (orientation() == Qt::Vertical ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter, text);
    }
    QSize sectionSizeFromContents(int logicalIndex) const override
    {
        // Only the days' captions (two lines) set the header's height; a vehicle's row is fixed.
        if (orientation() == Qt::Vertical) return {width(), defaultSectionSize()};
        const QString text = model()->headerData(logicalIndex, orientation()).toString();
        // Without the single-line flag, size() measures a text holding a line break as two lines.
        // The extra 8 pixels of width are the 4 on each side that paintSection leaves around the
        // text.
        const QSize size = fontMetrics().size(0, text);
        return {size.width() + 8, size.height() + 8};
    }

private:
    QColor m_background;
};

// The days' cells hold nothing: only the chosen one is drawn (its highlight and focus), the
// stripes by the view and the bars by the grid.
class DayCell : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (option.state & (QStyle::State_Selected | QStyle::State_HasFocus))
            QStyledItemDelegate::paint(painter, option, index);
    }
};

} // namespace

// Builds an empty grid with no items: the captions of the rows live in the header and the bars
// come from the cells. The vertical header must stay a FlatHeader, because setRowCaptions and
// rowCaption cast to it without checking.
PlanningGrid::PlanningGrid(QWidget* parent) : QTableWidget(parent)
{
    setHorizontalHeader(new FlatHeader(Qt::Horizontal, Qt::yellow, false, this));
    setVerticalHeader(new FlatHeader(Qt::Vertical, QColor(0, 128, 192), true, this));
    setItemDelegate(new DayCell(this));
    setObjectName(QStringLiteral("StGrid"));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false); // Tab leaves the planning; the arrows move in it
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // Makes a right click emit customContextMenuRequested, which the dialog connects to its own
    // menu.
    setContextMenuPolicy(Qt::CustomContextMenu);
    horizontalHeader()->setDefaultSectionSize(70);
    // Sections stay in place, so a row or column number means the same thing in the cells, the
    // captions and on screen; bars spanning several days rely on it too.
    horizontalHeader()->setSectionsMovable(false);
    verticalHeader()->setDefaultSectionSize(25);
    verticalHeader()->setSectionsMovable(false);
    verticalHeader()->setFixedWidth(180);
    // Striped rows: white, then light grey.
    setAlternatingRowColors(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::AlternateBase, Stripe);
    setPalette(pal);
}

// Replaces the captions of every row at once, in the order of the rows. The model knows nothing of
// them and sends no change signal, so the header must be repainted by hand.
void PlanningGrid::setRowCaptions(const QStringList& captions)
{
    static_cast<FlatHeader*>(verticalHeader())->captions = captions;
    verticalHeader()->viewport()->update();
}

// Answers an empty text for a row outside the captions, including the -1 of a grid with no current
// cell.
QString PlanningGrid::rowCaption(int row) const
{
    const QStringList& captions = static_cast<FlatHeader*>(verticalHeader())->captions;
    return row >= 0 && row < captions.size() ? captions[row] : QString();
}

QString barCaption(const QFontMetrics& metrics, const QString& caption, int width)
{
    // The 4 pixels are the 2 that drawBarCaption leaves on each side: a bar 100 pixels wide offers
    // 96 to the text. The two figures must change together.
    return metrics.elidedText(caption, Qt::ElideRight, width - 4);
}

void drawBarCaption(QPainter& p, const QRect& bar, const QString& caption)
{
    // A short bar shows the start of its caption and "…", never its middle.
    const QString shown = barCaption(p.fontMetrics(), caption, bar.width());
    // A caption that comes back unchanged fits and is centred; a shortened one is aligned left so
    // that its beginning is what shows.
    p.drawText(bar.adjusted(2, 0, -2, 0), shown == caption ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter, shown);
}

// Gives the cell's place in viewport coordinates, even without an item in it. A cell scrolled out
// of sight still gets a rectangle beyond the edge, so a bar partly out of view keeps its true
// length.
QRect PlanningGrid::cellRect(int row, int column) const
{
    return visualRect(model()->index(row, column));
}

void PlanningGrid::paintEvent(QPaintEvent* event)
{
    // The base class paints stripes, grid and chosen cell first; the bars go over them. Its
    // painting has ended by the time the painter below opens on the same viewport, which takes one
    // painter at a time.
    QTableWidget::paintEvent(event);
    QPainter p(viewport());
    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    // Only the rows in sight.
    const int top = std::max(0, rowAt(0));
    // rowAt answers -1 when the rows end above the bottom edge, and the last row of cells is then
    // the limit. The loop tests the size of the cells again, since the grid's row count is set
    // apart from them.
    const int bottom = rowAt(viewport()->height()) < 0 ? int(cells.size()) - 1 : rowAt(viewport()->height());
    for (int r = top; r <= bottom && r < int(cells.size()); ++r) {
        const auto& row = cells[size_t(r)];
        // First the days the vehicle is out on a contract, under any booking.
        for (int c = 0; c < int(row.size());) {
            const reservations::Cell& cell = row[size_t(c)];
            if (!cell.out()) {
                ++c;
                continue;
            }
            int last = c;
            // Extends the bar while the next day has the same contract. With contracts 7, 7, 7, 0
            // from column 0, last stops at 2, one bar covers three days and the scan resumes at
            // column 3.
            while (last + 1 < int(row.size()) && row[size_t(last + 1)].contract == cell.contract)
                ++last;
            // Joins the first and last day into one rectangle, then draws it in slightly so that
            // the grid lines and the neighbouring bars stay distinct.
            const QRect bar = cellRect(r, c).united(cellRect(r, last)).adjusted(1, 2, -1, -2);
            p.fillRect(bar, cell.late ? BarLate : BarOut);
            p.setPen(Qt::white);
            // A short bar shows the start of its caption, never its middle.
            drawBarCaption(p, bar, cell.contractName + (cell.late ? QStringLiteral(" (en retard)") : QString()));
            c = last + 1;
        }
        // Second pass over the same row, once its contract bars are all drawn: a booking must end
        // up on top of them.
        for (int c = 0; c < int(row.size());) {
            if (!row[size_t(c)].booked()) {
                ++c;
                continue;
            }
            // A run: the adjacent days that show the same booking, one bar.
            int last = c;
            while (last + 1 < int(row.size()) && row[size_t(last + 1)].booking == row[size_t(c)].booking)
                ++last;
            const QRect bar = cellRect(r, c).united(cellRect(r, last)).adjusted(1, 2, -1, -2);
            p.fillRect(bar, BarRed);
            // The hatching goes day by day over the red, which shows between its lines, and before
            // the outline and the name so that these stay readable.
            for (int d = c; d <= last; ++d)
                if (row[size_t(d)].overlap) // another booking on that day: never hidden under one name
                    p.fillRect(cellRect(r, d).adjusted(1, 2, -1, -2), QBrush(QColor(90, 0, 0), Qt::BDiagPattern));
            p.setPen(Qt::gray);
            p.drawRect(bar);
            p.setPen(Qt::white);
            drawBarCaption(p, bar, row[size_t(c)].name);
            c = last + 1;
        }
    }
}

FrmReservation::FrmReservation(AppContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("FrmReservation"));
    setWindowTitle(QStringLiteral("Réservations"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    setSizeGripEnabled(true);
    resize(1280, 600);
    // Colours by palette, not style sheet (see FlatHeader).
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor(211, 211, 211));
    setPalette(grey);
    setAutoFillBackground(true);

    auto* header = new QLabel(QStringLiteral("Planning des réservations"), this);
    header->setObjectName(QStringLiteral("Panel1"));
    header->setFixedHeight(34);
    header->setAlignment(Qt::AlignCenter);
    QPalette red = header->palette();
    red.setColor(QPalette::Window, QColor(255, 60, 60));
    red.setColor(QPalette::WindowText, Qt::white);
    header->setPalette(red);
    header->setAutoFillBackground(true);
    QFont big = header->font();
    big.setPointSize(14);
    header->setFont(big);
    // A hidden label whose text is the dialog's mode. An opener that wants pick mode must set
    // "AjoutLocation" before the first showing, when the help line is chosen; open() reads it
    // again at each call.
    T = new QLabel(QStringLiteral("Réservation"), this);
    T->setObjectName(QStringLiteral("T"));
    T->hide();

    auto button = [this](const QString& name, const QString& text, const QString& hint) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setText(text);
        b->setToolTip(hint);
        b->setMinimumWidth(36);
        return b;
    };
    BtnJourPrec = button(QStringLiteral("BtnJourPrec"), QStringLiteral("<"), QStringLiteral("Jour précédent"));
    BtnSemPrec = button(QStringLiteral("BtnSemPrec"), QStringLiteral("<<"), QStringLiteral("Deux semaines avant"));
    BtnSemSuiv = button(QStringLiteral("BtnSemSuiv"), QStringLiteral(">>"), QStringLiteral("Deux semaines après"));
    BtnJourSuiv = button(QStringLiteral("BtnJourSuiv"), QStringLiteral(">"), QStringLiteral("Jour suivant"));
    BtnActualiser = button(QStringLiteral("BtnActualiser"), QString(), QStringLiteral("Aujourd'hui"));
    BtnActualiser->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    DtpArrivee = namedDatePicker(this, QStringLiteral("DtpArrivee"));
    DtpDepart = namedDatePicker(this, QStringLiteral("DtpDepart"));
    for (QDateEdit* d : {DtpArrivee, DtpDepart}) {
        d->setReadOnly(true); // they show the days shown
        d->setCalendarPopup(false);
        d->setButtonSymbols(QAbstractSpinBox::NoButtons);
    }
    DtpArrivee->setAccessibleName(QStringLiteral("Premier jour affiché"));
    DtpDepart->setAccessibleName(QStringLiteral("Dernier jour affiché"));
    auto* bar = new QHBoxLayout;
    for (QToolButton* b : {BtnSemPrec, BtnJourPrec})
        bar->addWidget(b);
    bar->addSpacing(12);
    bar->addWidget(new QLabel(QStringLiteral("Du"), this));
    bar->addWidget(DtpArrivee);
    bar->addWidget(new QLabel(QStringLiteral("Au"), this));
    bar->addWidget(DtpDepart);
    bar->addSpacing(12);
    for (QToolButton* b : {BtnJourSuiv, BtnSemSuiv, BtnActualiser})
        bar->addWidget(b);
    bar->addStretch(1);

    StGrid = new PlanningGrid(this);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    auto item = [this](const QString& name, const QString& text) {
        QAction* a = PopupMenu1->addAction(text);
        a->setObjectName(name);
        return a;
    };
    Imprimer1 = item(QStringLiteral("Imprimer1"), QStringLiteral("Imprimer"));
    PopupMenu1->addSeparator();
    Ajouter1 = item(QStringLiteral("Ajouter1"), QStringLiteral("Ajouter"));
    Supprimer1 = item(QStringLiteral("Supprimer1"), QStringLiteral("Supprimer"));
    HistoriqueModifications1 =
        item(QStringLiteral("HistoriqueModifications1"), QStringLiteral("Historique des modifications"));
    Fermer1 = item(QStringLiteral("Fermer1"), QStringLiteral("Fermer"));
    // Opens the journal limited to the current cell's booking, by its key. A free cell does
    // nothing.
    connect(HistoriqueModifications1, &QAction::triggered, this, [this] {
        const qint64 booking = bookingAt(StGrid->currentRow(), StGrid->currentColumn());
        if (booking == 0) return;
        windows::Scope scope;
        scope.keyField = QStringLiteral("ID_RESERVATION");
        scope.key = scope.title = QString::number(booking);
        windows::openScoped(QStringLiteral("FrmJournal"), m_ctx, this, scope);
    });

    auto* status = new QStatusBar(this);
    // How to book, said under the grid; the keyboard does the same: arrows move, Enter opens.
    LAide = new QLabel(QStringLiteral("Double-cliquez sur une case libre pour réserver (ou Entrée) ; "
                                      "double-cliquez sur une réservation pour l'ouvrir."),
                       this);
    LAide->setObjectName(QStringLiteral("LAide"));
    LAide->setContentsMargins(6, 2, 6, 2);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(header);
    v->addLayout(bar);
    v->addWidget(StGrid, 1);
    v->addWidget(LAide);
    v->addWidget(status);
    // Return and the keypad's Enter are different keys, so each needs its shortcut. The widget
    // context limits them to the moment the grid itself has the focus.
    for (int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        auto* enter = new QShortcut(QKeySequence(key), StGrid, nullptr, nullptr, Qt::WidgetShortcut);
        connect(enter, &QShortcut::activated, this, [this] {
            if (StGrid->currentRow() >= 0 && StGrid->currentColumn() >= 0)
                open(StGrid->currentRow(), StGrid->currentColumn());
        });
    }

    connect(BtnJourPrec, &QToolButton::clicked, this, [this] { move(-1); });
    connect(BtnJourSuiv, &QToolButton::clicked, this, [this] { move(1); });
    // Fourteen days against fifteen shown: one day stays in view as a landmark. From 1 to 15
    // March, ">>" leads to 15 to 29 March.
    connect(BtnSemPrec, &QToolButton::clicked, this, [this] { move(-14); });
    connect(BtnSemSuiv, &QToolButton::clicked, this, [this] { move(14); });
    connect(BtnActualiser, &QToolButton::clicked, this, [this] { move(0); });
    connect(StGrid, &QTableWidget::cellDoubleClicked, this, &FrmReservation::open);
    connect(StGrid, &QWidget::customContextMenuRequested, this, &FrmReservation::menuAbout);
    // Turns a method taking a row and a column into a slot acting on the current cell, and does
    // nothing when there is none. The slot outlives the constructor, so the method pointer is
    // captured by value.
    auto current = [this](void (FrmReservation::*action)(int, int)) {
        return [this, action] {
            if (StGrid->currentRow() >= 0 && StGrid->currentColumn() >= 0)
                (this->*action)(StGrid->currentRow(), StGrid->currentColumn());
        };
    };
    connect(Imprimer1, &QAction::triggered, this, current(&FrmReservation::print));
    connect(Ajouter1, &QAction::triggered, this, current(&FrmReservation::open));
    connect(Supprimer1, &QAction::triggered, this, current(&FrmReservation::remove));

    // A booking or contract committed on any workstation shows at once, the cursor kept.
    followChanges(this, m_ctx,
                  {QStringLiteral("RESERVATION"), QStringLiteral("LOCATION"), QStringLiteral("VEHICULE"),
                   QStringLiteral("CLIENT")},
                  [this] {
                      // Before the first showing there is nothing to refresh: showEvent will read
                      // the data itself.
                      if (!m_shown) return;
                      const int row = StGrid->currentRow(), column = StGrid->currentColumn();
                      build();
                      // The cursor returns to its position, not to its vehicle, and the position
                      // is checked again because the new list may be shorter.
                      if (row >= 0 && row < StGrid->rowCount() && column >= 0 && column < StGrid->columnCount())
                          StGrid->setCurrentCell(row, column);
                  });
}

// The set-up runs at the first showing alone; a dialog hidden and shown again keeps its cells and
// cursor. The mode is read here rather than in the constructor, which leaves the opener time to
// set it.
void FrmReservation::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_shown) return;
    m_shown = true;
    restoreWindowPlace(this, m_ctx.settings(), QStringLiteral("FrmReservation"));
    // Opened from a contract to take a booking into it: nothing is booked here.
    if (T->text() == QLatin1String("AjoutLocation"))
        LAide->setText(QStringLiteral("Double-cliquez sur une réservation (ou Entrée) pour la reprendre dans le "
                                      "contrat."));
    build();
    accessible::nameFromScreen(this);
    // The keys work in the grid from the start: the first vehicle's first day.
    StGrid->setFocus(Qt::OtherFocusReason);
    if (StGrid->rowCount() > 0 && StGrid->columnCount() > 0 && StGrid->currentRow() < 0) StGrid->setCurrentCell(0, 0);
}

// Accepting, rejecting and closing the window all pass through here, so the place is kept however
// the dialog ends. It is saved before the base class hides the window, under the name showEvent
// restores it from.
void FrmReservation::done(int result)
{
    keepWindowPlace(this, m_ctx.settings(), QStringLiteral("FrmReservation"));
    QDialog::done(result);
}

// Zero is a command, not a distance: it returns to the current date, read anew at each call.
void FrmReservation::move(int days)
{
    m_first = days == 0 ? QDate::currentDate() : m_first.addDays(days);
    build();
}

// Reads the planning again from the first day and replaces what the grid shows. It can run at any
// time after construction; callers that want the cursor on a given cell set it afterwards.
void FrmReservation::build()
{
    BusyCursor busy;
    // The first day counts among those shown: fifteen days from 1 March end on 15 March, hence the
    // minus one.
    const QDate last = m_first.addDays(Days - 1);
    DtpArrivee->setDate(m_first);
    DtpDepart->setDate(last);
    std::vector<reservations::Booking> bookings;
    std::vector<reservations::Outing> outings;
    QStringList names;
    m_vehicles.clear();
    try {
        const fb::ResultSet vehicles = m_ctx.Data.select(
            QStringLiteral("SELECT ID_VEHICULE , MARQUE, MODEL, TARIF\nFROM VEHICULE\nORDER BY MARQUE ASC, MODEL ASC"));
        // Key and caption are added together for each row, so position r names the same vehicle in
        // both lists and, through place(), in the cells.
        for (const auto& row : vehicles.rows) {
            m_vehicles.push_back(row[0].toInt());
            names << row[1].toString() + QStringLiteral(" - ") + row[2].toString();
        }
        bookings = reservations::bookingsBetween(m_ctx.Data, m_first, last);
        outings = reservations::outingsBetween(m_ctx.Data, m_first, last);
    } catch (const fb::FbError& e) {
        showDatabaseError(this, e);
    }
    StGrid->setRowCount(int(m_vehicles.size()));
    StGrid->setColumnCount(Days);
    QStringList captions;
    for (int c = 0; c < Days; ++c) {
        const QDate d = m_first.addDays(c);
        // The line break gives the two-line caption that the horizontal header measures for its
        // height.
        captions << reservations::dayName(d) + QLatin1Char('\n') + reservations::dayCaption(d);
    }
    // Captions are handed over only when they differ from the last ones set, which spares the
    // header work on a refresh of the same days or the same fleet.
    if (captions != m_dayCaptions) {
        StGrid->setHorizontalHeaderLabels(captions);
        m_dayCaptions = captions;
    }
    if (names != m_vehicleCaptions) {
        StGrid->setRowCaptions(names);
        m_vehicleCaptions = names;
    }
    // Cells must be laid out from the very vehicle list and first day used above, since clicks are
    // translated back through them. They are a plain vector, so the repaint has to be asked for.
    StGrid->cells = reservations::place(m_vehicles, bookings, m_first, Days, outings);
    StGrid->viewport()->update();
}

// Zero stands both for a free day and for a position outside the grid, such as the -1 of no
// current cell, so callers need a single test.
qint64 FrmReservation::bookingAt(int row, int column) const
{
    if (row < 0 || row >= int(StGrid->cells.size()) || column < 0 || column >= Days) return 0;
    return StGrid->cells[size_t(row)][size_t(column)].booking;
}

// Zero for a row without a vehicle, which makes open() stop at once.
qint64 FrmReservation::vehicleAt(int row) const
{
    return row >= 0 && row < int(m_vehicles.size()) ? m_vehicles[size_t(row)] : 0;
}

// Acts according to mode and cell: in pick mode a booking goes to the contract and the planning
// closes if it was taken; otherwise a booked day opens for change and a free one for adding.
void FrmReservation::open(int row, int column)
{
    if (vehicleAt(row) == 0 || column < 0 || column >= Days) return;
    const qint64 booking = bookingAt(row, column);
    if (T->text() == QLatin1String("AjoutLocation")) {
        if (booking != 0 && pickBooking(booking)) accept();
        return; // a free day: nothing
    }
    {
        // The inner block destroys the edit dialog before the planning is read again.
        FrmAjoutReservation dialog(m_ctx, this);
        m_ctx.EditMode = booking ? QStringLiteral("U") : QStringLiteral("I");
        // The column is the distance from the first day shown: with 1 March first, column 3
        // proposes 4 March.
        if (!booking)
            dialog.prepareAdd(vehicleAt(row), m_first.addDays(column));
        // The cells may be older than the database, so the booking can be gone by now; the clerk
        // is told, and the build below takes its bar away.
        if (booking && !dialog.prepareModify(booking))
            messages::information(this, FrmAjoutReservation::goneText());
        else
            dialog.exec();
    }
    build();
    StGrid->setCurrentCell(row, column);
}

// Answers true once the contract has received the booking; on false the planning stays open for
// another choice. The parent must be the contract dialog itself, otherwise nothing is read.
bool FrmReservation::pickBooking(qint64 booking)
{
    auto* contract = qobject_cast<FrmAjoutLocation*>(parentWidget());
    if (!contract) return false;
    try {
        // The left joins keep the booking's row even when its customer or vehicle is not found,
        // with nulls in their columns. The whole row goes to takeBooking, so this column list is
        // also what the contract dialog receives.
        const fb::ResultSet rs = m_ctx.Data.select(
            QStringLiteral("SELECT  A.ID_CLIENT, B.NOM_CLIENT , A.ID_VEHICULE,C.MODEL , C.MARQUE, A.DATE_DEPART, "
                           "A.DATE_RETOUR, A.NBRE_JOUR, A.TARIF , A.AVANCE ,  A.HEURE_DEPART,  "
                           "A.HEURE_RETOUR,C.KILOMETRAGE, C.KM_AUTORISE,C.PRIX_KMP FROM RESERVATION A LEFT JOIN "
                           "CLIENT B   ON A.ID_CLIENT = B.ID_CLIENT LEFT JOIN VEHICULE C   ON "
                           "A.ID_VEHICULE=C.ID_VEHICULE  WHERE A.ID_RESERVATION =:ID_RESERVATION"),
            {{QStringLiteral("ID_RESERVATION"), booking}});
        if (rs.isEmpty()) return false;
        // The booking's customer reaches a contract: a flagged one only when the clerk says so.
        if (!history::confirmFlagged(this, m_ctx.Data, rs.value(0, QStringLiteral("ID_CLIENT")).toInt(),
                                     rs.value(0, QStringLiteral("NOM_CLIENT")).toString()))
            return false;
        // Called inside the try, so a database error raised while the contract takes the booking
        // is shown here as well and counts as not taken.
        contract->takeBooking(rs);
    } catch (const fb::FbError& e) {
        showDatabaseError(this, e);
        return false;
    }
    return true;
}

// Deletes the cell's booking after two agreements; refusing the first skips the second question.
// The planning is read again in every case past the free-cell test, even after a refusal.
void FrmReservation::remove(int row, int column)
{
    const qint64 booking = bookingAt(row, column);
    if (booking == 0) return;
    if (messages::confirm(this, QStringLiteral("Etes-vous sûr de vouloir supprimer la réservation sélectionnée ?")) &&
        messages::confirm(this, QStringLiteral("Confirmez-vous la supression la réservation sélectionnée ? "))) {
        try {
            // Declared inside the try so that the busy cursor is gone before the handler reports
            // an error.
            BusyCursor busy;
            m_ctx.Data.execute(QStringLiteral("DELETE FROM RESERVATION WHERE ID_RESERVATION =:ID_RESERVATION"),
                               {{QStringLiteral("ID_RESERVATION"), booking}});
            m_ctx.CommitChanges(this);
        } catch (const fb::FbError& e) {
            m_ctx.WriteRefused(e, this);
        }
    }
    build();
    StGrid->setCurrentCell(row, column);
}

// Reads the booking afresh by its key rather than from the cells, then previews its voucher with
// the details needed to send it by e-mail.
void FrmReservation::print(int row, int column)
{
    const qint64 booking = bookingAt(row, column);
    if (booking == 0) return;
    ReservationPrint p;
    try {
        BusyCursor busy;
        p = readReservationPrint(m_ctx, booking);
    } catch (const fb::FbError& e) {
        showDatabaseError(this, e);
        return;
    }
    std::unique_ptr<report::Report> voucher = FrmRptReservation(p);
    mailing::Document d{QStringLiteral("Bon de réservation"), QStringLiteral("le bon de votre réservation")};
    // Without a booking row the document keeps its title and text alone, with no number, customer
    // or dates filled in here.
    if (!p.booking.isEmpty()) {
        d.number = p.booking.value(0, QStringLiteral("NO_RESERVATION")).toString().trimmed();
        const fb::Value c = p.booking.value(0, QStringLiteral("ID_CLIENT"));
        // A booking without a customer gives 0, the null being tested before the conversion.
        d.customer = c.isNull() ? 0 : c.toInt();
        d.from = p.booking.value(0, QStringLiteral("DATE_DEPART")).toDate();
        d.to = p.booking.value(0, QStringLiteral("DATE_RETOUR")).toDate();
    }
    previewReport(*voucher, m_ctx.settings(), this, mailing::mailerFor(m_ctx, d));
}

void FrmReservation::menuAbout(const QPoint& at)
{
    const QModelIndex index = StGrid->indexAt(at);
    // The cell under the pointer becomes current before the menu opens, because the menu's actions
    // work on the current cell. A click beside the cells leaves the earlier choice in place.
    if (index.isValid()) StGrid->setCurrentCell(index.row(), index.column());
    const bool booked = bookingAt(StGrid->currentRow(), StGrid->currentColumn()) != 0;
    // One action serves both cases, since open() itself tells a booked day from a free one; only
    // its wording changes.
    Ajouter1->setText(booked ? QStringLiteral("Modifier") : QStringLiteral("Ajouter"));
    Supprimer1->setEnabled(booked);
    // The history entry needs both a booking and a journal window that can be opened on one key.
    HistoriqueModifications1->setVisible(booked && windows::hasScoped(QStringLiteral("FrmJournal")));
    // The position comes in the viewport's coordinates, so it is the viewport, not the grid with
    // its headers, that converts it to the screen.
    PopupMenu1->popup(StGrid->viewport()->mapToGlobal(at));
}
