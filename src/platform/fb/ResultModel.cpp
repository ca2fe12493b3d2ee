#include "ResultModel.h"

namespace fb {

void ResultModel::setResult(ResultSet rs)
{
    beginResetModel();
    m_rs = std::move(rs);
    endResetModel();
}

int ResultModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rs.rowCount();
}

int ResultModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rs.columns.size());
}

QVariant ResultModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rs.rowCount() || index.column() >= columnCount()) return {};
    const Value& v = m_rs.rows[size_t(index.row())][size_t(index.column())];
    const Column& c = m_rs.columns[size_t(index.column())];
    switch (role) {
    case Qt::DisplayRole: return v.toString();
    case Qt::EditRole: return v.toVariant();
    case Qt::TextAlignmentRole:
        if (c.type == Column::Type::Integer || c.type == Column::Type::Decimal || c.type == Column::Type::Double)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    default: return {};
    }
}

QVariant ResultModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal && section >= 0 && section < columnCount()) return m_rs.columns[size_t(section)].name;
    if (orientation == Qt::Vertical) return section + 1;
    return {};
}

} // namespace fb
