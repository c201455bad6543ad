/*
 * Holds every fetched row in m_rows and shows them through m_visible, a list of indices into
 * m_rows; m_pos is in turn an index into m_visible. Loading replaces the rows, then finishLoad()
 * resolves the filter against the current fields, rebuilds m_visible and stands on the first row.
 * Edits go to a copy of the current row, which post() writes back into m_rows. Code that changes
 * rows must drop the cached row lists, and m_visible must be rebuilt before rows are read through
 * it again.
 */
#include "DataSet.h"

#include "base/Error.h"
#include "Query.h"

#include <QRegularExpression>

namespace data {

DataSet::DataSet() = default;

DataSet::DataSet(Query *provider) : m_provider(provider) {}

void DataSet::open()
{
    if (!m_provider)
        throw base::Error(QStringLiteral("Conjunto de dados sem consulta associada."));
    // Runs into a separate result, so a query that throws leaves the old fields and rows in place.
    DataSet result = m_provider->open();
    // Fields keep the flags and required marks set on this data set.
    const QVector<FieldDef> previous = m_fields;
    m_fields = result.m_fields;
    m_fieldIndexes.clear();
    for (FieldDef &f : m_fields) {
        for (const FieldDef &p : previous) {
            if (p.name.compare(f.name, Qt::CaseInsensitive) == 0) {
                f.providerFlags = p.providerFlags;
                f.required = p.required;
            }
        }
    }
    m_rows = std::move(result.m_rows);
    // Must come before finishLoad(), which would otherwise take m_visible from lists built for the
    // old rows, whose indices may lie past the new ones.
    rowsChanged();
    finishLoad();
}

// The fields and filter settings stay, so a later open() carries the field flags over and applies
// the same filter again.
void DataSet::close()
{
    m_rows.clear();
    rowsChanged();
    m_visible.clear();
    m_pos = -1;
    m_eof = m_bof = true;
    m_open = false;
    m_editing = false;
}

int DataSet::fieldIndex(const QString &name) const
{
    // A report asks for the same few fields by name for every row it prints: the
    // answer is kept by the name as asked, and checked on use against the field's
    // name as it was found (an exact comparison, much cheaper than one that ignores
    // letter case).
    if (const auto it = m_fieldIndexes.constFind(name); it != m_fieldIndexes.cend()) {
        const int i = it->index;
        if (i < m_fields.size() && m_fields[i].name == it->name)
            return i;
    }
    // The first match wins when names differ only in letter case. A miss is not remembered, so an
    // absent name is searched for each time.
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0) {
            m_fieldIndexes.insert(name, {i, m_fields[i].name});
            return i;
        }
    }
    return -1;
}

FieldDef &DataSet::fieldByName(const QString &name)
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw base::Error(QStringLiteral("Campo '%1' não encontrado.").arg(name));
    return m_fields[i];
}

QStringList DataSet::fieldNames() const
{
    QStringList names;
    for (const FieldDef &f : m_fields)
        names << f.name;
    return names;
}

void DataSet::first()
{
    m_editing = false;
    m_pos = m_visible.isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = m_visible.isEmpty();
}

// Drops an unposted edit. Passing the end leaves m_pos on the last row and only sets m_eof: with 3
// rows, the third next() after first() keeps m_pos at 2 and turns eof() on.
void DataSet::next()
{
    m_editing = false;
    m_bof = false;
    if (m_pos + 1 < m_visible.size())
        ++m_pos;
    else
        m_eof = true;
}

void DataSet::prior()
{
    m_editing = false;
    m_eof = false;
    if (m_pos > 0)
        --m_pos;
    else
        m_bof = true;
}

// Sets m_eof at once, where next() needs one step past the last row. On an empty set the position
// becomes -1.
void DataSet::last()
{
    m_editing = false;
    m_pos = m_visible.size() - 1;
    m_eof = true;
    m_bof = m_visible.isEmpty();
}

// An index out of range is ignored and leaves a pending edit alone; a valid one drops it.
void DataSet::moveTo(int visibleIndex)
{
    if (visibleIndex < 0 || visibleIndex >= m_visible.size())
        return;
    m_editing = false;
    m_pos = visibleIndex;
    m_eof = m_bof = false;
}

// During an edit the buffer stands in for the stored row, so readers see the unposted values.
const QVector<QVariant> &DataSet::currentRow() const
{
    if (m_pos < 0 || m_pos >= m_visible.size())
        throw base::Error(QStringLiteral("Conjunto de dados sem registro corrente."));
    return m_editing ? m_editBuffer : m_rows[m_visible[m_pos]];
}

QVariant DataSet::value(const QString &name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw base::Error(QStringLiteral("Campo '%1' não encontrado.").arg(name));
    return value(i);
}

// Gives a null value when there is no current row or the index is out of range, while the overload
// by name throws for an unknown field.
QVariant DataSet::value(int fieldIndex) const
{
    if (m_visible.isEmpty() || m_pos < 0)
        return QVariant();
    return currentRow().value(fieldIndex);
}

QVariant DataSet::valueAt(int visibleIndex, int fieldIndex) const
{
    if (visibleIndex < 0 || visibleIndex >= m_visible.size())
        return QVariant();
    if (m_editing && visibleIndex == m_pos)
        return m_editBuffer.value(fieldIndex);
    return m_rows[m_visible[visibleIndex]].value(fieldIndex);
}

// Called again during an edit, it copies the buffer onto itself, so pending values are kept.
// Throws when there is no current row.
void DataSet::edit()
{
    m_editBuffer = currentRow();
    m_editing = true;
}

void DataSet::setValue(const QString &name, const QVariant &v)
{
    if (!m_editing)
        edit();
    const int i = fieldIndex(name);
    if (i < 0)
        throw base::Error(QStringLiteral("Campo '%1' não encontrado.").arg(name));
    m_editBuffer[i] = v;
}

void DataSet::post()
{
    if (!m_editing)
        return;
    const int row = m_visible[m_pos];
    if (m_indexField >= 0) {
        const QVariant before = m_rows[row].value(m_indexField), after = m_editBuffer.value(m_indexField);
        // QVariant can find values of different types equal, such as int 1 and double 1.0, so the
        // type is compared as well before the index is kept.
        if (before.typeId() != after.typeId() || before != after)
            dropValueIndex();
    }
    // The row keeps its place in m_rows, so the list of all rows stays valid and rowsChanged() is
    // not needed.
    m_rows[row] = m_editBuffer;
    m_editing = false;
    // A posted value may take the row out of (or into) the filter; without one
    // the visible rows stay as they are (ticking every row stays linear).
    if (!m_filtered || m_filterField < 0)
        return;
    // After the rebuild m_pos may mean another row, so the row is found again by its index in
    // m_rows. If the filter now hides it, the first visible row becomes current.
    const Bookmark b = row;
    rebuildVisible();
    if (!gotoBookmark(b))
        first();
}

void DataSet::cancel()
{
    m_editing = false;
}

// The index in m_rows, which filter changes do not affect but a reload does. The -1 for no row
// never occurs in m_visible, so gotoBookmark() refuses it.
DataSet::Bookmark DataSet::bookmark() const
{
    return (m_pos >= 0 && m_pos < m_visible.size()) ? m_visible[m_pos] : -1;
}

bool DataSet::gotoBookmark(Bookmark b)
{
    const int i = m_visible.indexOf(b);
    if (i < 0)
        return false;
    moveTo(i);
    return true;
}

void DataSet::setFilter(const QString &text)
{
    // Group 1 is the field, group 2 a quoted text, group 3 a bare value without spaces. NOTE =
    // 'it''s' filters on the text it's, CODE = 12 on the number 12.
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*([A-Za-z_][A-Za-z0-9_]*)\s*=\s*(?:'((?:[^']|'')*)'|(\S+))\s*$)"));
    m_filterText = text;
    // Stays -1 for a blank text, which rebuildVisible() reads as no filter.
    m_filterField = -1;
    m_filterValue = QVariant();
    if (!text.trimmed().isEmpty()) {
        const auto m = re.match(text);
        if (!m.hasMatch())
            throw base::Error(QStringLiteral("Filtro inválido: %1").arg(text));
        m_filterField = fieldIndex(m.captured(1));
        if (m_filterField < 0)
            throw base::Error(QStringLiteral("Campo '%1' não encontrado.").arg(m.captured(1)));
        // Tests whether the quoted form took part in the match, not whether it has content, so ''
        // is a text and not a bad number.
        if (m.capturedStart(2) >= 0) {
            m_filterValue = m.captured(2).replace(QStringLiteral("''"), QStringLiteral("'"));
        } else {
            bool ok = false;
            // QString reads numbers in the C locale: 1.5 is accepted, 1,5 is refused.
            const double d = m.captured(3).toDouble(&ok);
            if (!ok)
                throw base::Error(QStringLiteral("Filtro inválido: %1").arg(text));
            m_filterValue = d;
        }
    }
    if (m_filtered && m_open) {
        rebuildVisible();
        first();
    }
}

void DataSet::setFiltered(bool on)
{
    m_filtered = on;
    if (m_open) {
        rebuildVisible();
        first();
    }
}

void DataSet::setFields(const QVector<FieldDef> &fields)
{
    m_fields = fields;
    m_fieldIndexes.clear();
}

// The new row is not visible until m_visible is rebuilt, normally by finishLoad() after the last
// append.
void DataSet::appendRow(const QVector<QVariant> &row)
{
    m_rows.append(row);
    rowsChanged();
}

void DataSet::setRows(QVector<QVector<QVariant>> rows)
{
    m_rows = std::move(rows);
    rowsChanged();
}

void DataSet::rowsChanged()
{
    m_allRows.clear();
    m_allRowsBuilt = false;
    dropValueIndex();
}

void DataSet::dropValueIndex()
{
    m_indexField = -1;
    m_numberIndex.clear();
    m_textIndex.clear();
}

void DataSet::finishLoad()
{
    m_open = true;
    m_editing = false;
    if (!m_filterText.isEmpty())
        setFilter(m_filterText); // the field index may have changed
    // Needed even after setFilter(), which rebuilds only when filtering is switched on.
    rebuildVisible();
    first();
}

const QVector<int> &DataSet::allRows()
{
    if (!m_allRowsBuilt) {
        m_allRows.resize(m_rows.size());
        for (int i = 0; i < m_rows.size(); ++i)
            m_allRows[i] = i;
        m_allRowsBuilt = true;
    }
    return m_allRows;
}

// A number in the filter matches a cell that reads as the same number; a text
// matches a cell whose text is the same. Null never matches.
const QVector<int> &DataSet::rowsMatchingFilter()
{
    static const QVector<int> none;
    const bool numeric = m_filterValue.typeId() == QMetaType::Double;
    // The index holds every value of one field, so going from CODE = 1 to CODE = 2 is a single
    // lookup. CODE = '1' changes the kind of key and builds it anew.
    if (m_indexField != m_filterField || m_indexNumeric != numeric) {
        m_numberIndex.clear();
        m_textIndex.clear();
        for (int i = 0; i < m_rows.size(); ++i) {
            // A row shorter than the field list is treated as having null there.
            if (m_filterField >= m_rows[i].size())
                continue;
            const QVariant &cell = m_rows[i].at(m_filterField);
            if (cell.isNull())
                continue;
            if (numeric) {
                bool ok = false;
                // Text cells take part too: a cell holding "10" matches the number 10, one holding
                // "abc" is left out.
                const double v = cell.toDouble(&ok);
                if (ok && v == v) // NaN equals nothing
                    m_numberIndex[v].append(i);
            } else {
                m_textIndex[cell.toString()].append(i);
            }
        }
        m_indexField = m_filterField;
        m_indexNumeric = numeric;
    }
    if (numeric) {
        const auto it = m_numberIndex.constFind(m_filterValue.toDouble());
        return it == m_numberIndex.constEnd() ? none : *it;
    }
    const auto it = m_textIndex.constFind(m_filterValue.toString());
    return it == m_textIndex.constEnd() ? none : *it;
}

// Leaves m_pos untouched, so each caller must reposition afterwards with first() or
// gotoBookmark().
void DataSet::rebuildVisible()
{
    m_visible = (m_filtered && m_filterField >= 0) ? rowsMatchingFilter() : allRows();
}

} // namespace data
