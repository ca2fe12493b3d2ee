#pragma once

#include "Database.h"

#include <QAbstractTableModel>

#include <functional>

namespace fb {

// Read-only table model over a fetched result set, for the list windows' grids. Display text
// follows the program's formats; Qt::EditRole gives the raw value for sorting and editing.
class ResultModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ResultModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    // The columns a grid shows, in its order, with their titles: a field that the result set
    // lacks (a calculated column) shows empty. Without a view every column shows, titled by name.
    struct ViewColumn {
        QString field;
        QString title;
        Qt::Alignment titleAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        // A calculated or looked-up column: its text for a row of the result set.
        std::function<QString(const ResultSet&, int row)> compute = {};
    };
    void setView(std::vector<ViewColumn> view);

    void setResult(ResultSet rs);
    // More rows of the same columns at the end (those of `which` only, when given).
    void appendRows(const Rows& rows, const std::vector<size_t>* which = nullptr);
    void appendRows(Rows&& rows); // every row, taken over rather than copied
    const ResultSet& result() const { return m_rs; }
    // Column of the result set behind a grid column (-1 for a calculated column).
    int sourceColumn(int gridColumn) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void mapView();

    ResultSet m_rs;
    std::vector<ViewColumn> m_view;
    std::vector<int> m_map; // grid column -> result set column
};

} // namespace fb
