#pragma once

#include "Database.h"

#include <QAbstractTableModel>

namespace fb {

// Read-only table model over a fetched result set, for the list windows' grids. Display text
// follows the program's formats; Qt::EditRole gives the raw value for sorting and editing.
class ResultModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ResultModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    void setResult(ResultSet rs);
    const ResultSet& result() const { return m_rs; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    ResultSet m_rs;
};

} // namespace fb
