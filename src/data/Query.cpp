/*
 * Keeps a statement as lines with named parameters, runs it through the connection's dialect and
 * turns the result into a typed data set. Both execute() and open() go through run(), which opens
 * the connection, binds the current text and values, logs the outcome and throws on failure. For
 * open(), decide() then picks one type per column from the declared type or, failing that, from
 * the values, and convert() brings the values to it. sendAhead() binds in the same way but hands
 * the statement to the dialect without waiting here for a result.
 */
#include "Query.h"

#include "Connection.h"
#include "DataSet.h"
#include "base/Error.h"
#include "FieldType.h"
#include "Logging_p.h"
#include "SqlText_p.h"
#include "StatementResult_p.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <cmath>
#include <vector>

namespace data {

namespace {

bool looksLikeDateTime(const QString &s)
{
    // The time is optional, and so are its seconds and a fraction of one to six digits:
    // "2024-01-01" and "2024-01-01T10:00" match, "2024-01-01 10" does not. Only the shape is
    // tested, not the ranges of the numbers.
    static const QRegularExpression re(
        QStringLiteral(R"(^\d{4}-\d{2}-\d{2}([ T]\d{2}:\d{2}(:\d{2}(\.\d{1,6})?)?)?$)"));
    return re.match(s).hasMatch();
}

QDateTime parseDateTime(const QString &s)
{
    static const QString formats[] = {
        QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"), QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"),
        QStringLiteral("yyyy-MM-dd HH:mm:ss"),     QStringLiteral("yyyy-MM-ddTHH:mm:ss"),
        QStringLiteral("yyyy-MM-dd HH:mm"),        QStringLiteral("yyyy-MM-ddTHH:mm"),
    };
    // Ten characters can only be a bare date here, which becomes midnight; none of the formats
    // below would take it.
    if (s.size() == 10)
        return QDateTime(QDate::fromString(s, QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
    QString t = s;
    // Keep milliseconds only: "2024-01-01 10:00:00.123456" -> ".123"
    const qsizetype dot = t.indexOf(QLatin1Char('.'));
    if (dot > 0 && t.size() - dot > 4)
        t.truncate(dot + 4);
    for (const QString &f : formats) {
        const QDateTime dt = QDateTime::fromString(t, f);
        if (dt.isValid())
            return dt;
    }
    return QDateTime();
}

bool isWhole(const QVariant &v)
{
    if (holdsInteger(v))
        return true;
    if (v.typeId() != QMetaType::Double)
        return false;
    const double d = v.toDouble();
    // Below 9.0e15 a double still represents every whole number exactly (that holds up to 2^53,
    // about 9.007e15), so turning it into a 64-bit integer loses nothing. Infinity has to be
    // excluded by name, because it equals its own floor.
    return std::isfinite(d) && std::floor(d) == d && std::fabs(d) < 9.0e15;
}

// A specific declared type wins without a look at the rows; only Number and None are settled by
// the values. Then 1 and 2.0 give Integer, 1 and 2.5 give Double, 1 and "abc" give Text, and a
// single byte array makes the whole column Blob. Such a column can therefore change type from one
// result to the next.
FieldType decide(Declared declared, const QVector<QVector<QVariant>> &rows, int col)
{
    switch (declared) {
    case Declared::Integer:
        return FieldType::Integer;
    case Declared::Decimal:
        return FieldType::Double;
    case Declared::DateTime:
        return FieldType::DateTime;
    case Declared::Text:
        return FieldType::Text;
    case Declared::Blob:
        return FieldType::Blob;
    case Declared::Number:
    case Declared::None:
        break;
    }
    bool any = false, allWhole = true, allNumeric = true, allDates = true, anyBlob = false;
    for (const auto &row : rows) {
        const QVariant &v = row[col];
        if (v.isNull())
            continue;
        any = true;
        const int t = v.typeId();
        const bool numeric = t == QMetaType::Int || t == QMetaType::UInt || t == QMetaType::LongLong
                          || t == QMetaType::ULongLong || t == QMetaType::Double;
        allNumeric = allNumeric && numeric;
        allWhole = allWhole && isWhole(v);
        anyBlob = anyBlob || t == QMetaType::QByteArray;
        allDates = allDates
                && (t == QMetaType::QDate || t == QMetaType::QDateTime
                    || (t == QMetaType::QString && looksLikeDateTime(v.toString())));
    }
    // This test must come first: with no value seen, the "all" flags are still true and an empty
    // column would pass for whole numbers whatever its declaration.
    if (!any)
        return declared == Declared::Number ? FieldType::Integer : FieldType::Text;
    if (anyBlob)
        return FieldType::Blob;
    if (allNumeric)
        return allWhole ? FieldType::Integer : FieldType::Double;
    if (allDates)
        return FieldType::DateTime;
    return FieldType::Text;
}

QVariant convert(const QVariant &v, FieldType type)
{
    // A typed null, such as the null QString that the SQLite dialect returns, becomes an invalid
    // QVariant, so that callers meet a single form of null.
    if (v.isNull())
        return QVariant();
    switch (type) {
    case FieldType::Integer:
        if (v.typeId() == QMetaType::Double)
            return QVariant(qint64(std::llround(v.toDouble())));
        return QVariant(v.toLongLong());
    case FieldType::Double:
        return QVariant(v.toDouble());
    case FieldType::DateTime:
        // Rebuilding from date and time drops any zone or offset and keeps the clock reading:
        // 12:00 UTC becomes 12:00 local, not a converted hour.
        if (v.typeId() == QMetaType::QDateTime)
            return QVariant(QDateTime(v.toDateTime().date(), v.toDateTime().time()));
        if (v.typeId() == QMetaType::QDate)
            return QVariant(QDateTime(v.toDate(), QTime(0, 0)));
        return QVariant(parseDateTime(v.toString()));
    case FieldType::Text:
        return QVariant(v.toString());
    case FieldType::Blob:
        return QVariant(v.toByteArray());
    case FieldType::Unknown:
        break;
    }
    return v;
}

// The statement as the diagnostics show it: on one line, every literal in it written
// '…' (a value the user typed may be personal), cut short after a few lines' worth.
QString shownStatement(const QString &sql)
{
    QString out;
    forEachSqlPiece(sql, [&](SqlPiece kind, qsizetype start, qsizetype end) {
        out += kind == SqlPiece::Literal ? QStringLiteral("'…'") : sql.mid(start, end - start);
    });
    // Literals are masked before the cut, while their closing quotes are still there to be found.
    out = out.simplified();
    constexpr qsizetype kShown = 160;
    if (out.size() > kShown)
        out = out.left(kShown) + QStringLiteral(" …");
    return out;
}

// Runs the statement with its parameters bound, through the connection's dialect,
// and reads its whole result.
StatementResult run(Connection &connection, const QString &text, const QVector<std::pair<QString, QVariant>> &params)
{
    connection.open();
    Dialect &dialect = connection.dialect();
    const BoundStatement bound = dialect.text().bind(text, params);
    const QString &sql = bound.sql;

    StatementResult result;
    StatementError error;
    QElapsedTimer clock;
    clock.start();
    const bool done = dialect.run(sql, bound.values, result, error);
    if (lcSql().isInfoEnabled()) {
        const qint64 rows = result.names.isEmpty() ? result.rowsAffected : result.rows.size();
        // Nanoseconds are cut to whole microseconds, then shown as milliseconds: 1234567 becomes
        // 1234, then 1.234. Logging comes before the error check so that failed statements are
        // timed too.
        qCInfo(lcSql).noquote().nospace() << clock.nsecsElapsed() / 1000 / 1000.0 << " ms, "
                                          << (done ? QStringLiteral("%1 linhas").arg(rows) : QStringLiteral("falhou"))
                                          << ": " << shownStatement(sql);
    }
    if (!done) {
        // A failed statement reports the database's text. When the server had ended
        // the session, the connection is closed as well, so that the next statement
        // connects again and runs the session set-up on a new session.
        if (connection.sessionLost(error))
            connection.close();
        throw base::Error(base::Error::Kind::Database, error.text);
    }
    // Reached only after success, and carries the bound text rather than the caller's.
    Q_EMIT connection.executed(sql);
    return result;
}

} // namespace

Query::Query(Connection &connection) : m_connection(&connection) {}

void Query::setSql(const QString &text)
{
    // "\r\n" stands first in the pattern so that it counts as one break; otherwise "a\r\nb" would
    // gain an empty line in the middle.
    m_lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
}

void Query::clear()
{
    m_lines.clear();
    m_params.clear();
}

QStringList Query::paramNames() const
{
    // The text is parsed again at each call, so the names follow edits made through sql().
    QStringList names;
    for (const NamedParameter &r : StatementText::namedParameters(text())) {
        if (!names.contains(r.name))
            names << r.name;
    }
    return names;
}

// Keeps one entry per name: setting "id" to 1 and then "ID" to 2 leaves a single ID with 2.
void Query::setParam(const QString &name, const QVariant &value)
{
    const QString key = name.toUpper();
    for (auto &p : m_params) {
        if (p.first == key) {
            p.second = value;
            return;
        }
    }
    m_params.append({key, value});
}

QVariant Query::param(const QString &name) const
{
    const QString key = name.toUpper();
    for (const auto &p : m_params) {
        if (p.first == key)
            return p.second;
    }
    // A name never set reads the same as one set to an invalid QVariant.
    return QVariant();
}

void Query::sendAhead()
{
    m_connection->open();
    Dialect &dialect = m_connection->dialect();
    // Bound exactly as in run(), so a later open() or execute() with unchanged text and parameters
    // presents the same statement to the dialect.
    const BoundStatement bound = dialect.text().bind(text(), m_params);
    dialect.sendAhead(bound.sql, bound.values);
    qCInfo(lcSql).noquote() << "enviada adiante:" << shownStatement(bound.sql);
}

int Query::execute()
{
    return run(*m_connection, text(), m_params).rowsAffected;
}

DataSet Query::open()
{
    StatementResult result = run(*m_connection, text(), m_params);
    QVector<QVector<QVariant>> &rows = result.rows;
    const int cols = int(result.names.size());

    QVector<FieldDef> fields(cols);
    for (int c = 0; c < cols; ++c) {
        fields[c].name = result.names[c];
        // Types are settled for all columns before any value is converted, since decide() reads
        // the values as the driver gave them.
        fields[c].type = decide(result.declared[c], rows, c);
    }
    // A value that already has its field's type stays as it is (a date-time is
    // always made again, as a local one).
    std::vector<int> keepType(size_t(cols), QMetaType::UnknownType);
    for (int c = 0; c < cols; ++c) {
        switch (fields[c].type) {
        case FieldType::Integer:
            keepType[c] = QMetaType::LongLong;
            break;
        case FieldType::Double:
            keepType[c] = QMetaType::Double;
            break;
        case FieldType::Text:
            keepType[c] = QMetaType::QString;
            break;
        case FieldType::Blob:
            keepType[c] = QMetaType::QByteArray;
            break;
        default:
            break;
        }
    }
    for (auto &row : rows) {
        for (int c = 0; c < cols; ++c) {
            QVariant &v = row[c];
            // Nulls go through convert() even when their type matches, to become invalid.
            // Date-time columns keep UnknownType in keepType, which no actual value has, so their
            // values are converted as well.
            if (v.typeId() != keepType[c] || v.isNull())
                v = convert(v, fields[c].type);
        }
    }

    DataSet ds;
    ds.setFields(fields);
    ds.setRows(std::move(rows));
    ds.finishLoad();
    return ds;
}

} // namespace data
