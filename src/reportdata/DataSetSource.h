#pragma once

#include "reporting/DataSource.h"

namespace data {
class DataSet;
}

namespace reporting {

// A report's view of a data::DataSet (not owned; it must outlive the report run):
// the bridge between the data layer and the report engine, which know nothing of
// each other. The data set's filter decides which rows the report sees, so a
// callback may change the filter while the report runs.
class DataSetSource : public DataSource
{
public:
    explicit DataSetSource(data::DataSet &dataSet) : m_dataSet(&dataSet) {}

    int recordCount() const override;
    void moveTo(int index) override;
    int position() const override;
    QVariant value(const QString &field) const override;

private:
    data::DataSet *m_dataSet;
};

} // namespace reporting
