#include "Query.h"

#include "Connection.h"
#include "DataSet.h"
#include "Error.h"
#include "SqlText_p.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <cmath>
#include <functional>
#include <optional>
#include <sqlite3.h>

namespace data {

namespace {

struct ParamRef
{
    qsizetype start;
    qsizetype length;
    QString name; // upper-cased
};

// Finds ":name" outside string literals, quoted identifiers and comments.
// "::" (a PostgreSQL cast) and ":=" are not parameters.
QVector<ParamRef> scanParams(const QString &sql)
{
    QVector<ParamRef> refs;
    auto isIdentStart = [](QChar c) { return c.isLetter() || c == QLatin1Char('_'); };
    auto isIdent = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); };
    forEachSqlPiece(sql, [&](SqlPiece kind, qsizetype start, qsizetype end) {
        if (kind != SqlPiece::Code)
            return;
        qsizetype i = start;
        while (i < end) {
            if (sql[i] != QLatin1Char(':')) {
                ++i;
                continue;
            }
            if (i + 1 < end && sql[i + 1] == QLatin1Char(':')) {
                i += 2;
                continue;
            }
            if (i + 1 < end && isIdentStart(sql[i + 1]) && (i == 0 || sql[i - 1] != QLatin1Char(':'))) {
                qsizetype j = i + 1;
                while (j < end && isIdent(sql[j]))
                    ++j;
                refs.append({i, j - i, sql.mid(i + 1, j - i - 1).toUpper()});
                i = j;
                continue;
            }
            ++i;
        }
    });
    return refs;
}

bool looksLikeDateTime(const QString &s)
{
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

// What the engine declares about a column, before the values are looked at.
enum class Declared { None, Integer, Decimal, Number, DateTime, Text, Blob };

Declared fromSqliteDecltype(const char *decl)
{
    if (!decl || !*decl)
        return Declared::None;
    const QString t = QString::fromLatin1(decl).toUpper();
    if (t.contains(QLatin1String("DATE")) || t.contains(QLatin1String("TIME")))
        return Declared::DateTime;
    if (t.contains(QLatin1String("INT")))
        return Declared::Integer;
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("TEXT")) || t.contains(QLatin1String("CLOB")))
        return Declared::Text;
    if (t.contains(QLatin1String("BLOB")))
        return Declared::Blob;
    if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")) || t.contains(QLatin1String("DOUB")))
        return Declared::Decimal;
    static const QRegularExpression scaled(QStringLiteral(R"(\(\s*\d+\s*,\s*(\d+)\s*\))"));
    const auto m = scaled.match(t);
    if (m.hasMatch())
        return m.captured(1).toInt() > 0 ? Declared::Decimal : Declared::Integer;
    return Declared::Number;
}

Declared fromQtField(const QSqlField &f)
{
    switch (f.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return Declared::Integer;
    case QMetaType::Double:
        // numeric(p,s): precision() holds the scale for the PostgreSQL driver
        if (f.precision() > 0)
            return Declared::Decimal;
        return f.precision() == 0 ? Declared::Integer : Declared::Number;
    case QMetaType::Float:
        return Declared::Decimal;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QTime:
        return Declared::DateTime;
    case QMetaType::QByteArray:
        return Declared::Blob;
    case QMetaType::QString:
        return Declared::Text;
    default:
        return Declared::None;
    }
}

bool isWhole(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    case QMetaType::Double: {
        const double d = v.toDouble();
        return std::isfinite(d) && std::floor(d) == d && std::fabs(d) < 9.0e15;
    }
    default:
        return false;
    }
}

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

// Runs the statement and hands its query to consume, which reads the result.
void run(Connection &connection, const QString &text, const QVector<std::pair<QString, QVariant>> &params,
         const std::function<void(QSqlQuery &)> &consume)
{
    connection.open();
    const Dialect &dialect = connection.dialect();
    const QVector<ParamRef> refs = scanParams(text);

    QString sql;
    QVariantList values;
    qsizetype last = 0;
    for (const ParamRef &r : refs) {
        QVariant value;
        for (const auto &p : params) {
            if (p.first == r.name) {
                value = p.second;
                break;
            }
        }
        sql += QStringView(text).mid(last, r.start - last);
        QString placeholder = dialect.placeholder(value);
        if (placeholder.contains(QLatin1Char('?'))) {
            values.append(dialect.toDriver(value));
            placeholder.replace(QLatin1Char('?'), dialect.positional(int(values.size())));
        }
        sql += placeholder;
        last = r.start + r.length;
    }
    sql += QStringView(text).mid(last);
    sql = dialect.translate(sql);

    // A failed statement reports the database's text. When the server had ended the
    // session, the connection is closed as well, so that the next statement connects
    // again and runs the session set-up on a new session.
    const auto fail = [&connection](const QSqlQuery &q) {
        const QSqlError error = q.lastError();
        if (connection.sessionLost(error))
            connection.close();
        throw DatabaseError(error.text());
    };
    const auto newQuery = [&connection] {
        QSqlQuery q(connection.handle());
        q.setForwardOnly(true);
        q.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
        return q;
    };

    if (values.isEmpty()) {
        // Without parameters the text goes as it is: PostgreSQL cannot prepare
        // utility statements (CREATE DATABASE, SET ROLE, ...).
        QSqlQuery q = newQuery();
        if (!q.exec(sql))
            fail(q);
        Q_EMIT connection.executed(sql);
        consume(q);
        return;
    }
    std::optional<QSqlQuery> local;
    QSqlQuery *q = connection.keptStatement(sql);
    if (!q) {
        local.emplace(newQuery());
        if (!local->prepare(sql))
            fail(*local);
        q = connection.engine() == Engine::PostgreSQL ? connection.keepStatement(sql, std::move(*local)) : &*local;
    }
    for (int i = 0; i < values.size(); ++i)
        q->bindValue(i, values[i]);
    if (!q->exec())
        fail(*q);
    Q_EMIT connection.executed(sql);
    consume(*q);
    q->finish();
}

// Every row of the result, with what the engine declares about each column.
void fetch(QSqlQuery &q, bool sqlite, QSqlRecord &rec, QVector<Declared> &declared, QVector<QVector<QVariant>> &rows)
{
    rec = q.record();
    const int cols = rec.count();
    declared = QVector<Declared>(cols, Declared::None);
    if (sqlite) {
        // The declared column types are read from the statement, with or without
        // rows, so that an empty result is typed as a full one. The driver hands out
        // its "sqlite3_stmt*" as an opaque pointer type.
        const QVariant h = q.result()->handle();
        auto *stmt = h.isValid() && qstrcmp(h.typeName(), "sqlite3_stmt*") == 0
            ? *static_cast<sqlite3_stmt *const *>(h.constData())
            : nullptr;
        if (stmt) {
            for (int c = 0; c < cols; ++c)
                declared[c] = fromSqliteDecltype(sqlite3_column_decltype(stmt, c));
        }
    }
    while (q.next()) {
        QVector<QVariant> row(cols);
        for (int c = 0; c < cols; ++c)
            row[c] = q.value(c);
        rows.append(std::move(row));
    }
    if (!sqlite) {
        for (int c = 0; c < cols; ++c)
            declared[c] = fromQtField(rec.field(c));
    }
}

} // namespace

Query::Query(Connection &connection) : m_connection(&connection) {}

void Query::setSql(const QString &text)
{
    m_lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
}

void Query::clear()
{
    m_lines.clear();
    m_params.clear();
}

QStringList Query::paramNames() const
{
    QStringList names;
    for (const ParamRef &r : scanParams(text())) {
        if (!names.contains(r.name))
            names << r.name;
    }
    return names;
}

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
    return QVariant();
}

int Query::execute()
{
    int rows = 0;
    run(*m_connection, text(), m_params, [&rows](QSqlQuery &q) { rows = q.numRowsAffected(); });
    return rows;
}

DataSet Query::open()
{
    QSqlRecord rec;
    QVector<Declared> declared;
    QVector<QVector<QVariant>> rows;
    const bool sqlite = m_connection->engine() == Engine::SQLite;
    run(*m_connection, text(), m_params, [&](QSqlQuery &q) { fetch(q, sqlite, rec, declared, rows); });
    const int cols = rec.count();

    QVector<FieldDef> fields(cols);
    for (int c = 0; c < cols; ++c) {
        fields[c].name = rec.fieldName(c);
        fields[c].type = decide(declared[c], rows, c);
    }
    for (auto &row : rows) {
        for (int c = 0; c < cols; ++c)
            row[c] = convert(row[c], fields[c].type);
    }

    DataSet ds;
    ds.setFields(fields);
    ds.setRows(std::move(rows));
    ds.finishLoad();
    return ds;
}

} // namespace data
