#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <QVector>
#include <optional>

namespace data {
class DataSet;
}

namespace lookup {

// The rows of a lookup's data set as a table of grid columns. Each column is bound
// to a field by name (letter case ignored, resolved whenever the rows change), or
// to nothing; one column may be a check box over a 0/1 field, ticked by editing the
// row in memory. The data set is not owned and must outlive the model; every open
// or close of it must happen inside a Refresh.
class LookupModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    LookupModel(data::DataSet &rows, QObject *parent);

    // Wraps a change of the data set's rows: the views forget them meanwhile.
    class Refresh
    {
    public:
        explicit Refresh(LookupModel &model);
        ~Refresh();
        Refresh(const Refresh &) = delete;
        Refresh &operator=(const Refresh &) = delete;

    private:
        LookupModel &m_model;
    };

    void setColumns(int count);
    void bindColumn(int column, const QString &fieldName);
    QString boundField(int column) const { return m_bindings.value(column); }
    int fieldOf(int column) const { return m_fields.value(column, -1); }
    void setCaption(int column, const QString &caption);
    void setCheckColumn(int column);
    // The text a column shows for a row (empty for an unbound column).
    QString text(int row, int column) const;
    // Tells the views that values of every row changed (after edits made directly
    // on the data set).
    void rowsEdited();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void resolve();

    data::DataSet &m_rows;
    QStringList m_bindings;
    QVector<int> m_fields; // resolved field index per column, -1 when unbound
    QVector<std::optional<QString>> m_captions;
    int m_checkColumn = -1;
};

} // namespace lookup
