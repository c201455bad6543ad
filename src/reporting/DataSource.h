#pragma once

#include <QString>
#include <QVariant>

namespace reporting {

// The rows a report or sub-report prints, as the engine reads them. The engine
// addresses rows by position and positions the source again after anything that
// may have moved it (a before-print callback changing a filter, a page break), so
// a source only has to answer for its current row.
class DataSource
{
public:
    virtual ~DataSource() = default;

    virtual int recordCount() const = 0;
    // Stands on the row at index (0-based); out of range leaves no current row.
    virtual void moveTo(int index) = 0;
    virtual int position() const = 0; // -1 when there is no current row
    // A field of the current row; null when there is none. An unknown field name
    // throws data::Error.
    virtual QVariant value(const QString &field) const = 0;

    void first() { moveTo(0); }
    void next() { moveTo(position() + 1); }
    bool eof() const { return position() < 0 || position() >= recordCount(); }
};

} // namespace reporting
