/*
 * Feeds a fetched result set to Qt's item views, through an optional view that picks, orders,
 * titles or computes the columns. setView and setResult may come in either order, since both
 * rebuild m_map through mapView, and data and headerData then read through that map. A cell is
 * decoded from its packed row at the moment it is asked for. Changes to rows or columns stand
 * between Qt's begin and end calls, which attached views rely on to stay in step.
 */
#include "ResultModel.h"

namespace fb {

void ResultModel::setView(std::vector<ViewColumn> view)
{
    beginResetModel();
    m_view = std::move(view);
    mapView();
    endResetModel();
}

void ResultModel::setResult(ResultSet rs)
{
    beginResetModel();
    m_rs = std::move(rs);
    mapView();
    endResetModel();
}

void ResultModel::appendRows(const Rows& rows, const std::vector<size_t>* which)
{
    const size_t count = which ? which->size() : rows.size();
    if (count == 0) return;
    // Qt wants the first and last new row, both inclusive, before the data changes: 3 rows added
    // to 10 announce 10 to 12. With nothing to add the last would come before the first, hence the
    // early return.
    beginInsertRows({}, m_rs.rowCount(), m_rs.rowCount() + int(count) - 1);
    if (which)
        for (size_t r : *which)
            m_rs.rows.appendFrom(rows, r);
    else
        for (size_t r = 0; r < rows.size(); ++r)
            m_rs.rows.appendFrom(rows, r);
    endInsertRows();
}

void ResultModel::appendRows(Rows&& rows)
{
    if (rows.empty()) return;
    beginInsertRows({}, m_rs.rowCount(), m_rs.rowCount() + int(rows.size()) - 1);
    m_rs.rows.append(std::move(rows));
    endInsertRows();
}

void ResultModel::mapView()
{
    m_map.clear();
    if (m_view.empty()) {
        for (int i = 0; i < int(m_rs.columns.size()); ++i)
            m_map.push_back(i);
        return;
    }
    // A column without a field name gets -1 with no lookup, so it can show text only through its
    // compute function.
    for (const auto& v : m_view)
        m_map.push_back(v.field.isEmpty() ? -1 : m_rs.columnIndex(v.field));
}

int ResultModel::sourceColumn(int gridColumn) const
{
    return gridColumn >= 0 && gridColumn < int(m_map.size()) ? m_map[size_t(gridColumn)] : -1;
}

int ResultModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rs.rowCount();
}

int ResultModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_map.size());
}

QVariant ResultModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rs.rowCount()) return {};
    // A compute function goes before the field and answers the display role alone: for editing or
    // alignment such a column gives nothing.
    if (!m_view.empty() && index.column() < int(m_view.size())) {
        const auto& compute = m_view[size_t(index.column())].compute;
        if (compute) return role == Qt::DisplayRole ? QVariant(compute(m_rs, index.row())) : QVariant();
    }
    const int c = sourceColumn(index.column());
    if (c < 0) return {};
    const Column& col = m_rs.columns[size_t(c)];
    // A value is decoded from the row only for the roles that show it.
    switch (role) {
    case Qt::DisplayRole:
        return m_rs.rows[size_t(index.row())][size_t(c)].toString();
    case Qt::EditRole:
        return m_rs.rows[size_t(index.row())][size_t(c)].toVariant();
    case Qt::TextAlignmentRole:
        if (col.type == Column::Type::Integer || col.type == Column::Type::Decimal || col.type == Column::Type::Double)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant ResultModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    if (section < 0 || section >= columnCount()) return {};
    // mapView makes one entry per view column, so a section below columnCount() is also a valid
    // index into m_view.
    if (!m_view.empty()) {
        if (role == Qt::DisplayRole) return m_view[size_t(section)].title;
        if (role == Qt::TextAlignmentRole) return int(m_view[size_t(section)].titleAlignment);
        return {};
    }
    if (role == Qt::DisplayRole) return m_rs.columns[size_t(m_map[size_t(section)])].name;
    return {};
}

} // namespace fb
