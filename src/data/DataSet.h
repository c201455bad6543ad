#pragma once

#include "FieldType.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>

namespace data {

class Query;

struct FieldDef
{
    QString name; // as the database returned it
    FieldType type = FieldType::Unknown;
    ProviderFlags providerFlags = ProviderFlags(ProviderFlag::InUpdate) | ProviderFlag::InWhere;
    bool required = false;
};

// An in-memory copy of a query result: every row is fetched on open.
// Navigation (first/next/eof), field access by name regardless of letter case,
// local edits (edit/setValue/post, never written back), bookmarks and a text
// filter of the form "FIELD = value" (value a number or a 'quoted text') that can
// be switched off, changed and switched on while open. With a filter on, the data
// set shows only matching rows and stands on the first of them.
//
// A data set may be tied to a query (its provider, not owned): open() then runs
// the query again with the query's current parameters.
class DataSet
{
public:
    DataSet();
    explicit DataSet(Query *provider);
    DataSet(const DataSet &) = default;
    DataSet &operator=(const DataSet &) = default;
    DataSet(DataSet &&) noexcept = default;
    DataSet &operator=(DataSet &&) noexcept = default;

    void setProvider(Query *provider) { m_provider = provider; }
    Query *provider() const { return m_provider; }

    void open();  // runs the provider; throws base::Error
    void close(); // drops the rows; fields stay known
    bool isOpen() const { return m_open; }

    // Fields
    int fieldCount() const { return m_fields.size(); }
    const FieldDef &field(int index) const { return m_fields.at(index); }
    FieldDef &field(int index) { return m_fields[index]; }
    int fieldIndex(const QString &name) const;     // -1 when absent
    FieldDef &fieldByName(const QString &name);    // throws base::Error when absent
    QStringList fieldNames() const;

    // Navigation over the visible (filtered) rows
    int recordCount() const { return m_visible.size(); }
    bool isEmpty() const { return m_visible.isEmpty(); }
    void first();
    void next();
    void prior();
    void last();
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    int recNo() const { return m_pos; } // 0-based among visible rows, -1 when empty
    void moveTo(int visibleIndex);

    // Values of the current row; an absent field throws base::Error.
    QVariant value(const QString &name) const;
    QVariant value(int fieldIndex) const;
    bool isNull(const QString &name) const { return value(name).isNull(); }
    // A value of any visible row without moving to it (for item views); null when
    // the row or the field does not exist.
    QVariant valueAt(int visibleIndex, int fieldIndex) const;

    // Local edits of the current row
    void edit();
    void setValue(const QString &name, const QVariant &v);
    void post();
    void cancel();
    bool isEditing() const { return m_editing; }

    // Bookmarks identify a row whatever the filter.
    using Bookmark = int;
    Bookmark bookmark() const;
    bool gotoBookmark(Bookmark b); // false when the row is not visible

    // Filter "FIELD = value"
    void setFilter(const QString &text);
    QString filter() const { return m_filterText; }
    void setFiltered(bool on);
    bool filtered() const { return m_filtered; }

    // Builders for the data layer and for tests
    void setFields(const QVector<FieldDef> &fields);
    void appendRow(const QVector<QVariant> &row);
    void setRows(QVector<QVector<QVariant>> rows);
    void finishLoad(); // marks open, applies the filter, stands on the first row

private:
    void rebuildVisible();
    void rowsChanged();
    void dropValueIndex();
    const QVector<int> &allRows();
    const QVector<int> &rowsMatchingFilter();
    const QVector<QVariant> &currentRow() const;

    Query *m_provider = nullptr;
    QVector<FieldDef> m_fields;
    // fieldIndex's answers, by the name asked, each with the field's name as it was
    // then: a field renamed since (field() gives it out to change) no longer matches.
    struct KnownField
    {
        int index;
        QString name;
    };
    mutable QHash<QString, KnownField> m_fieldIndexes;
    QVector<QVector<QVariant>> m_rows;
    QVector<int> m_visible;
    int m_pos = -1;
    bool m_eof = true, m_bof = true, m_open = false;
    bool m_editing = false;
    QVector<QVariant> m_editBuffer;
    QString m_filterText;
    bool m_filtered = false;
    int m_filterField = -1;
    QVariant m_filterValue;

    // Built on first use and dropped when the rows change, so that switching the
    // filter between values (a report filters per page) costs the rows it keeps,
    // not a pass over all rows. Row lists are in row order and shared, not copied.
    QVector<int> m_allRows;
    bool m_allRowsBuilt = false;
    int m_indexField = -1; // field of the value index; -1 when there is none
    bool m_indexNumeric = false;
    QHash<double, QVector<int>> m_numberIndex;
    QHash<QString, QVector<int>> m_textIndex;
};

} // namespace data
