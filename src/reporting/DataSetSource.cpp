/*
 * Passes row requests to the data set, but remembers a move outside its rows: the data set then
 * stays put, while position() gives the record count and known fields read as null.
 */
#include "DataSetSource.h"

#include "data/DataSet.h"

namespace reporting {

int DataSetSource::recordCount() const
{
    return m_dataSet->recordCount();
}

void DataSetSource::moveTo(int index)
{
    m_pastEnd = index < 0 || index >= m_dataSet->recordCount();
    if (!m_pastEnd)
        m_dataSet->moveTo(index);
}

int DataSetSource::position() const
{
    return m_pastEnd ? m_dataSet->recordCount() : m_dataSet->recNo();
}

QVariant DataSetSource::value(const QString &field) const
{
    // An unknown name still goes to the data set, which deals with it as usual.
    if (m_pastEnd && m_dataSet->fieldIndex(field) >= 0)
        return QVariant();
    return m_dataSet->value(field);
}

} // namespace reporting
