#pragma once

#include "ListQuery.h"
#include "core/AppContext.h"
#include "platform/fb/ResultModel.h"

#include <QColor>
#include <QDialog>
#include <QElapsedTimer>
#include <QSize>
#include <functional>
#include <optional>
#include <vector>

class QHBoxLayout;
class QVBoxLayout;
class QLabel;
class QAction;
class QLineEdit;
class QMenu;
class QStatusBar;
class QTableView;
class QTimer;
class QToolButton;

// What a list window states of its own; every behaviour is the base's.
struct ListConfig {
    struct Column {
        QString field; // column of the list query; empty for a calculated column
        QString title;
        int width = 100;
        bool centreTitle = false;
        // A looked-up or calculated column (not sortable): its text for a row.
        std::function<QString(const fb::ResultSet&, int row)> compute = {};
    };

    QString name; // the window's object name, and its geometry section when resizable
    QString caption;
    QSize designSize;
    QString baseSql; // the list query and its base order
    QString keyField;
    QString nameField; // shown in the delete messages
    std::vector<Column> columns;
    QString gridName = QStringLiteral("DBGrid1");

    // Row count: the number followed by this label, in this panel of the status bar.
    QString countLabel;
    int countPanel = 0;
    std::vector<int> panelWidths{200};

    // Search box: its name, the label before it, its grey placeholder (none when empty) and the
    // searched columns (case and accents ignored).
    QString searchName;
    bool searchUpperCase = true; // typing upper-cases the letters
    QString searchLabel;
    QString placeholder;
    QStringList searchFields;
    bool requeryOnPlaceholder = false; // a change back to the placeholder lists without the name filter

    QColor band = QColor(232, 232, 255); // even rows

    // Delete: queries that find rows using the key (parameter :KEY), the refusal text (the name
    // follows on a new line), the confirmations (each with the name), the delete (parameter :KEY).
    QStringList dependentQueries;
    QString refusedText;
    std::function<QStringList(const QString& name)> confirmations;
    QString deleteSql;
    QStringList deleteAlso; // run first, in the same transaction (what goes with the row)
    bool refreshAfterEveryDelete = false; // also when refused or declined
    bool refreshAfterAdd = true;          // false: the dialog refreshes the list itself

    // Resizable windows keep their geometry in the settings file and stretch one column.
    bool resizable = false;
    QString stretchField;

    // Button names and hints.
    QString addName = QStringLiteral("BtnAdd"), updateName = QStringLiteral("Btnupdate"),
            deleteName = QStringLiteral("BtnDelete"), closeName = QStringLiteral("BitBtn5");
    QString addHint, updateHint, deleteHint, closeHint = QStringLiteral("Fermer");
    QString addCaption, updateCaption, deleteCaption; // captions beside the pictures, when given
    bool doubleClickModifies = true;
    bool sortable = true; // titles sort the list
};

// A modal list window over one read-only query, with add / modify / delete, search as you type,
// sort by column title, banded rows, a row count, and a picker mode set through the label `T`.
class ListWindow : public QDialog {
    Q_OBJECT
public:
    ListWindow(AppContext& ctx, ListConfig config, QWidget* parent = nullptr);

    QTableView* grid;
    fb::ResultModel* model;
    QLineEdit* searchBox = nullptr;
    QStatusBar* StBr;
    QToolButton *addButton, *updateButton, *deleteButton, *closeButton;
    QLabel* T; // picker mode: empty text is ordinary use

    const QString& sql() const { return m_sql; }
    const ListConfig& config() const { return m_cfg; }
    QString panelText(int panel) const;
    int currentRow() const;
    // Value of a column in the current row (null when the list is empty).
    fb::Value current(const QString& column) const;

    // Re-runs the current query text, keeps the given key current when found, rewrites the count.
    void refresh(const std::optional<qint64>& locateKey = std::nullopt);
    // refresh() keeping the current row (by its key) and where the list is scrolled: a change
    // committed elsewhere does not move the clerk's place.
    void refreshKeepingPlace();
    // Replaces the query text and its parameters, and runs it; before the window is first shown,
    // `readNow` false keeps it for the opening's one read.
    void setQuery(const QString& sql, const fb::Params& params = {}, bool readNow = true);
    // Applies the window's row filter again to the rows already read, and rewrites the count.
    void refilter();
    // Rebuilds the query from the base query, the search box and the window's own filter (the
    // base order again), runs it and makes the first row current.
    void requery();
    // The same, before the window is first shown: the opening reads the list with its filters.
    void filterOpening();
    bool locate(qint64 key);
    // The list read to its last row now (printing, exporting, finding a row by its key).
    void readAll();
    bool reading() const { return m_reader != nullptr; }

    void addClick();
    void updateClick();
    void deleteClick();
    void titleClick(int column);

protected:
    // The dialog of the window's records: created, filled for the mode, shown and destroyed here.
    virtual std::unique_ptr<QDialog> createDialog(bool adding) = 0;
    // Picker mode: copies the current row to the caller; return true to close the list.
    virtual bool pick(const QString& mode)
    {
        (void)mode;
        return false;
    }
    // State colour of a row, painted over the band and under the selection.
    virtual std::optional<QColor> stateColour(int row) const
    {
        (void)row;
        return std::nullopt;
    }
    // Text colour of a cell, painted over the row's colours (none: the grid's own).
    virtual std::optional<QColor> textColour(int row, int column) const
    {
        (void)row;
        (void)column;
        return std::nullopt;
    }
    // The rows shown: a filter of the window's own over the rows read (the query is unchanged).
    virtual bool rowPasses(const fb::ResultSet& rows, int row) const
    {
        (void)rows;
        (void)row;
        return true;
    }
    // The current row changed, or the list was read again.
    virtual void currentChanged() {}
    // The name the delete messages give the current row.
    virtual QString deleteName() const;
    // Widgets of the window's own around the grid.
    void addAboveGrid(QWidget* widget);
    void addBelowGrid(QWidget* widget);
    // After the edit dialog has closed (a list with a looked-up column reads its lookup again).
    virtual void afterDialog() {}
    // Picker mode: copies columns of the current row into the caller's controls, found by name
    // in the parent window (edits and labels get the text). Returns false when the list is empty.
    bool fillCaller(const std::vector<std::pair<QString, QString>>& controlsAndColumns);
    // A control of the caller found by name, never one of this list's own.
    QWidget* callerControl(const QString& name) const;
    // A condition of the window's own (a town filter...), joined to the search with AND.
    virtual std::optional<listquery::Filter> extraFilter() const { return std::nullopt; }
    // A button of the window's own on the tool bar, before the close button.
    QToolButton* addToolButton(const QString& name, const QString& caption, const QString& hint, QIcon icon);
    // The "Imprimer" button, before the close button: it pops `menu` up right-aligned at its
    // lower right corner.
    QToolButton* addPrintButton(QMenu* menu);
    // A widget of the window's own on the search strip, after the search box.
    void addToSearchStrip(QWidget* widget);
    // The menu a right-click on a row pops up (the row made current first): by default the
    // record's "Historique des modifications" alone, when the window's records are journaled. A
    // window with a menu of its own returns it with historyAction() in it; nullptr shows none.
    virtual QMenu* rowMenu();
    // "Historique des modifications" of the current row; nullptr when the window's records are
    // not journaled.
    QAction* historyAction() const { return m_history; }
    void showHistory();

    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    AppContext& m_ctx;

private:
    friend class RowPainter;
    void FormShow();
    void searchChanged(const QString& text);
    void searchEntered();
    void searchLeft();
    void stretchColumn();
    void writeCount();
    void doubleClicked();
    void showPlaceholder();

    ListConfig m_cfg;
    QHBoxLayout* m_toolRow = nullptr;
    QHBoxLayout* m_searchRow = nullptr;
    QVBoxLayout* m_column = nullptr;
    // Every row the query returned, before the window's filter; held by the grid's model instead
    // while the filter hides none of them.
    const fb::ResultSet& readRows() const;
    fb::ResultSet m_read;
    bool m_readInModel = false;
    bool m_freshRead = false; // the list was read since the window began to show
    // The rows still coming: the first screen shows at once, the rest is read behind it, a part
    // at a time between the clerk's clicks and keys.
    std::unique_ptr<fb::Database::Reader> m_reader;
    QTimer* m_readTimer = nullptr;
    // Read behind but not yet handed to the grid, and since when the grid was last given rows.
    fb::Rows m_pending;
    QElapsedTimer m_handedOver;
    // The reading behind waits for the list's first rows to be painted (or this long at most, for
    // a window that is not painted).
    QTimer* m_paintWait = nullptr;
    void readBehindOncePainted();
    void readMore(int budgetMs);
    void appendRead(fb::Rows more);
    void readFailed(const fb::FbError& e);
    // The row of `key` made current when it is among the rows read.
    bool selectKey(qint64 key);
    // refreshKeepingPlace(): the row, column and scroll to give back once the row is read.
    struct KeptPlace {
        std::optional<qint64> key;
        int column = 0, scrolled = 0;
    };
    std::optional<KeptPlace> m_keptPlace;
    void placeKept();
    QString m_sql;
    fb::Params m_params;
    bool m_placeholderShown = false;
    bool m_shown = false;
    QAction* m_history = nullptr;
    QMenu* m_rowMenu = nullptr;
};
