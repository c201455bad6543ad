/*
 * Serves an open data set to Qt's table views, reading texts, ticks and titles on demand and
 * keeping no copy of the rows. resolve() turns the field names bound to the columns into field
 * indexes, and the reading methods go through those indexes. A Refresh brackets a reopening with a
 * model reset and resolves again before the views return. setColumns() sizes the bindings and
 * captions, so it has to run before bindColumn() or setCaption() touches a column.
 */
#include "LookupModel.h"

#include "SearchSql.h"
#include "data/DataSet.h"

namespace lookup {

LookupModel::LookupModel(data::DataSet &rows, QObject *parent) : QAbstractTableModel(parent), m_rows(rows) {}

LookupModel::Refresh::Refresh(LookupModel &model) : m_model(model)
{
    m_model.beginResetModel();
}

LookupModel::Refresh::~Refresh()
{
    // Resolving comes before the reset ends, because the views query the model again as soon as
    // endResetModel() signals; old indexes could then show another field's values.
    m_model.resolve();
    m_model.endResetModel();
}

void LookupModel::setColumns(int count)
{
    beginResetModel();
    m_bindings.resize(count);
    m_captions.resize(count);
    resolve();
    endResetModel();
}

void LookupModel::bindColumn(int column, const QString &fieldName)
{
    m_bindings[column] = fieldName;
    resolve();
    Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
    // With no rows, rowCount() - 1 would be -1 and the range would have no valid corner.
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, column), index(rowCount() - 1, column));
}

void LookupModel::setCaption(int column, const QString &caption)
{
    m_captions[column] = caption;
    Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
}

void LookupModel::setCheckColumn(int column)
{
    m_checkColumn = column;
}

void LookupModel::resolve()
{
    m_fields.resize(m_bindings.size());
    for (int c = 0; c < m_bindings.size(); ++c)
        m_fields[c] = m_bindings[c].isEmpty() ? -1 : m_rows.fieldIndex(m_bindings[c]);
}

QString LookupModel::text(int row, int column) const
{
    const int field = fieldOf(column);
    return field < 0 ? QString() : lookup::fieldText(m_rows.valueAt(row, field));
}

void LookupModel::rowsEdited()
{
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

int LookupModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_rows.isOpen() ? 0 : m_rows.recordCount();
}

int LookupModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_bindings.size());
}

QVariant LookupModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const bool check = index.column() == m_checkColumn;
    if (role == Qt::DisplayRole && !check)
        return text(index.row(), index.column());
    if (role == Qt::CheckStateRole && check) {
        const int field = fieldOf(index.column());
        const QVariant v = field < 0 ? QVariant() : m_rows.valueAt(index.row(), field);
        // Exactly 1 counts as ticked. A null value or an unbound column converts to 0, so its box
        // is drawn empty.
        return v.toLongLong() == 1 ? Qt::Checked : Qt::Unchecked;
    }
    return QVariant();
}

bool LookupModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const int field = fieldOf(index.column());
    // An invalid index has column -1, which equals an unset m_checkColumn; fieldOf(-1) is also -1,
    // so the field test still refuses it.
    if (role != Qt::CheckStateRole || index.column() != m_checkColumn || field < 0)
        return false;
    const bool ticked = value.toInt() == Qt::Checked;
    // The edit works on the current record, so the clicked row is made current first, and it stays
    // current afterwards.
    m_rows.moveTo(index.row());
    m_rows.edit();
    m_rows.setValue(m_rows.field(field).name, qint64(ticked ? 1 : 0));
    m_rows.post();
    Q_EMIT dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

Qt::ItemFlags LookupModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == m_checkColumn)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant LookupModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Vertical)
        return QString();
    if (section < 0 || section >= m_bindings.size())
        return QVariant();
    // A caption that was set wins even when empty, which is how a column gets a blank title.
    if (m_captions[section])
        return *m_captions[section];
    const int field = fieldOf(section);
    return field < 0 ? QString() : m_rows.field(field).name;
}

} // namespace lookup
