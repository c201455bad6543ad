/*
 * Answers each request for rows straight from the data set, keeping no position of its own; a move
 * outside the current rows is dropped.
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
    if (index >= 0 && index < m_dataSet->recordCount())
        m_dataSet->moveTo(index);
}

int DataSetSource::position() const
{
    return m_dataSet->recNo();
}

QVariant DataSetSource::value(const QString &field) const
{
    return m_dataSet->value(field);
}

} // namespace reporting
