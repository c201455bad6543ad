#pragma once

#include <QString>
#include <QVariant>

namespace reporting {

// The rows a report or sub-report prints, as the engine reads them. The engine
// addresses rows by position and stands the source on its row again after anything
// that may have moved it (a before-print callback changing a filter, a page break),
// so a source only has to answer for its current row.
class DataSource
{
public:
    virtual ~DataSource() = default;

    virtual int recordCount() const = 0;
    // Stands on the row at index (0-based); an index out of range changes nothing.
    virtual void moveTo(int index) = 0;
    virtual int position() const = 0; // -1 when there are no rows
    // A field of the current row; null when there is none. An unknown field name
    // throws base::Error.
    virtual QVariant value(const QString &field) const = 0;
};

} // namespace reporting
