#include "DialectText_p.h"
#include "Dialects_p.h"
#include "Error.h"
#include "StatementResult_p.h"
#include "UntypedText.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <algorithm>
#include <atomic>
#include <sqlite3.h>
#include <sys/stat.h>

namespace data {

namespace {

// The driver hands out its sqlite3* and sqlite3_stmt* as opaque pointer types.
template <typename T>
T *driverHandle(const QVariant &v, const char *typeName)
{
    if (v.isValid() && qstrcmp(v.typeName(), typeName) == 0)
        return *static_cast<T *const *>(v.constData());
    return nullptr;
}

template <bool Upper>
void changeCase(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    const QString s = QString::fromUtf8(text, sqlite3_value_bytes(argv[0]));
    const QByteArray out = (Upper ? s.toUpper() : s.toLower()).toUtf8();
    sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

void check(sqlite3 *db, int rc)
{
    if (rc != SQLITE_OK)
        throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(db)));
}

Declared fromDecltype(const char *decl)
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

QString dateText(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// Dates are stored as "yyyy-MM-dd" text and timestamps with their time of day; a
// date-time at midnight stands for a date, so that it compares equal to the stored date.
QString dateTimeText(const QDateTime &dt)
{
    if (dt.time() == QTime(0, 0))
        return dateText(dt.date());
    return dt.toString(dt.time().msec() ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")
                                        : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// A column of the current row as the driver gives it: whole numbers as 64-bit
// integers, other numbers as doubles, null as a null text, texts as texts, blobs
// as bytes.
QVariant columnValue(sqlite3_stmt *stmt, int c)
{
    switch (sqlite3_column_type(stmt, c)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(stmt, c)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, c));
    case SQLITE_NULL:
        return QVariant(QMetaType::fromType<QString>());
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, c)), sqlite3_column_bytes(stmt, c)));
    default:
        return QVariant(QString(reinterpret_cast<const QChar *>(sqlite3_column_text16(stmt, c)),
                                sqlite3_column_bytes16(stmt, c) / qsizetype(sizeof(QChar))));
    }
}

// A failed step, reported as the driver reports it (a generic error is asked
// again of the reset statement, which knows the specific one).
QSqlError stepError(sqlite3_stmt *stmt, int rc)
{
    const bool generic = rc == SQLITE_ERROR || rc == SQLITE_CONSTRAINT;
    const int code = generic ? sqlite3_reset(stmt) : rc;
    sqlite3 *db = sqlite3_db_handle(stmt);
    const QSqlError error(QCoreApplication::translate("QSQLiteResult", "Unable to fetch row"),
                          QString(reinterpret_cast<const QChar *>(sqlite3_errmsg16(db))),
                          QSqlError::ConnectionError, QString::number(code));
    if (!generic)
        sqlite3_reset(stmt);
    return error;
}

// How long a statement waits for another process's lock on a SQLite file, and how
// long it sleeps between two tries.
constexpr int kBusyTimeoutMs = 5000;
constexpr int kBusyPauseMs = 10;
// Virtual machine steps between two looks at the while-waiting hook's clock.
constexpr int kStepsBetweenLooks = 1000;

QString pathOf(const QString &database)
{
    QString path = database.trimmed();
    if (path.startsWith(QLatin1String("sqlite:"), Qt::CaseInsensitive))
        path = path.mid(7);
    return path;
}

// What stands at a path that is not a regular file, as the user is told; empty for
// a regular file (or a link to one).
QString notAFile(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("Banco de dados não encontrado: %1").arg(path);
    const auto kind = [&]() -> QString {
        if (S_ISREG(st.st_mode))
            return QString();
        if (S_ISDIR(st.st_mode))
            return QStringLiteral("uma pasta");
        if (S_ISFIFO(st.st_mode))
            return QStringLiteral("uma fila (FIFO)");
        if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
            return QStringLiteral("um dispositivo");
        if (S_ISSOCK(st.st_mode))
            return QStringLiteral("um soquete");
        return QStringLiteral("um arquivo especial");
    }();
    if (kind.isEmpty())
        return QString();
    return QStringLiteral("O caminho do banco de dados é %1, não um arquivo de banco de dados: %2").arg(kind, path);
}

class SqliteDialect final : public Dialect
{
public:
    explicit SqliteDialect(const HostNames &names) : Dialect(names), m_rewriter(names) {}

    Engine engine() const override { return Engine::SQLite; }

    QString translate(const QString &sql) const override
    {
        return rewriteOutsideLiterals(sql, [this](const QString &text) {
            QString s = m_rewriter.packageCalls(text, false);
            s = m_rewriter.withoutSchemas(s);
            return m_rewriter.serverWords(s, QStringLiteral("sysdate()"), QStringLiteral("user()"),
                                         QStringLiteral("group_concat("));
        });
    }

    QString typedLiteral(const QVariant &v) const override
    {
        switch (v.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
            return QString::number(v.toDouble(), 'g', 17);
        case QMetaType::QDate:
            return quotedText(dateText(v.toDate()));
        case QMetaType::QDateTime:
            return quotedText(dateTimeText(v.toDateTime()));
        case QMetaType::QByteArray:
            return QStringLiteral("X'%1'").arg(QString::fromLatin1(v.toByteArray().toHex()));
        default:
            return quotedText(isUntypedText(v) ? untypedTextOf(v) : v.toString());
        }
    }

    QString placeholder(const QVariant &) const override { return QStringLiteral("?"); }
    QString positional(int) const override { return QStringLiteral("?"); }

    // SQLite has no roles: the database's own function checks the role's password.
    QString enableRoleStatement() const override
    {
        if (names().roleFunction.isEmpty())
            return QString();
        return QStringLiteral("SELECT %1(%2, :senha)").arg(names().roleFunction, quotedText(names().role.toUpper()));
    }

    QVariant toDriver(const QVariant &v) const override
    {
        if (isUntypedText(v))
            return untypedTextOf(v);
        switch (v.typeId()) {
        case QMetaType::QDate:
            return dateText(v.toDate());
        case QMetaType::QDateTime:
            return dateTimeText(v.toDateTime());
        case QMetaType::Bool:
            return v.toBool() ? 1 : 0;
        default:
            return v;
        }
    }

    QString driverName() const override { return QStringLiteral("QSQLITE"); }

    void configure(QSqlDatabase &db, const QString &database, const WaitLimits &) override
    {
        m_path = pathOf(database);
        const QString fault = notAFile(m_path);
        if (!fault.isEmpty())
            throw Error(fault);
        db.setDatabaseName(m_path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
    }

    // The rules the module's statements are written for, those of the host's server
    // and of PostgreSQL: UPPER and LOWER change every letter (not only A to Z), LIKE
    // tells upper from lower case, and a name between double quotes is always a
    // column, never a text literal (so a misspelt or empty column name is an error,
    // as on the other engines).
    void sessionStarted(const QSqlDatabase &db) override
    {
        sqlite3 *handle = driverHandle<sqlite3>(db.driver()->handle(), "sqlite3*");
        if (!handle)
            throw DatabaseError(QStringLiteral("Conexão SQLite sem manipulador."));
        // The wait for another process's lock, in steps that the while-waiting hook
        // can follow.
        sqlite3_busy_handler(handle, &SqliteDialect::busy, this);
        // Opening never proves the file is a database; reading the schema does. A
        // file another process holds locked is a database all the same.
        const int probe = sqlite3_exec(handle, "PRAGMA schema_version", nullptr, nullptr, nullptr);
        if (probe != SQLITE_OK) {
            const QString text = QString::fromUtf8(sqlite3_errmsg(handle));
            if (isLock(probe))
                throw Error(lockedText());
            if ((probe & 0xff) == SQLITE_NOTADB)
                throw Error(QStringLiteral("O arquivo não é um banco de dados válido: %1").arg(m_path));
            throw Error(QStringLiteral("Não foi possível ler o banco de dados %1: %2").arg(m_path, text));
        }
        check(handle, sqlite3_db_config(handle, SQLITE_DBCONFIG_DQS_DML, 0, nullptr));
        sqlite3_progress_handler(handle, kStepsBetweenLooks, &SqliteDialect::working, this);
        check(handle, sqlite3_exec(handle, "PRAGMA case_sensitive_like = ON", nullptr, nullptr, nullptr));
        const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
        check(handle, sqlite3_create_function_v2(handle, "upper", 1, flags, nullptr, &changeCase<true>,
                                                 nullptr, nullptr, nullptr));
        check(handle, sqlite3_create_function_v2(handle, "lower", 1, flags, nullptr, &changeCase<false>,
                                                 nullptr, nullptr, nullptr));
        QMutexLocker lock(&m_handleMutex);
        m_handle = handle;
    }

    void sessionEnding() override
    {
        QMutexLocker lock(&m_handleMutex);
        m_handle = nullptr;
    }

    bool sessionBroken(const QSqlDatabase &) const override { return false; }
    bool sessionLost(const QSqlError &) const override { return false; }

    // A statement waiting for a lock is not interrupted by the engine; it stops at
    // its next try.
    void cancelRunning() override
    {
        QMutexLocker lock(&m_handleMutex);
        if (!m_handle)
            return;
        if (m_running)
            m_cancelled = true;
        sqlite3_interrupt(m_handle);
    }

    QString shownDatabase(const QString &database) const override { return pathOf(database); }

    // The driver compiles one statement and refuses a text that holds more.
    bool run(const QSqlDatabase &db, const QString &sql, const QVariantList &values, StatementResult &result,
             QSqlError &error) override
    {
        if (m_running) {
            error = overlapError();
            return false;
        }
        m_cancelled = false;
        m_running = true;
        const bool done = runStatement(db, sql, values, result, error);
        m_running = false;
        if (done)
            return true;
        // The engine's own words for a lock or an interruption mean nothing to a user.
        const int code = error.nativeErrorCode().toInt();
        if (isLock(code) && !m_cancelled)
            error = QSqlError(QString(), lockedText(), QSqlError::StatementError, error.nativeErrorCode());
        else if ((code & 0xff) == SQLITE_INTERRUPT || isLock(code))
            error = QSqlError(QString(), QStringLiteral("A instrução foi cancelada."), QSqlError::StatementError,
                              error.nativeErrorCode());
        return false;
    }

private:
    // The engine's progress handler: the statement is at work.
    static int working(void *self)
    {
        static_cast<SqliteDialect *>(self)->waited();
        return 0;
    }

    // The engine's busy handler: another connection holds a lock; true to try again.
    static int busy(void *self, int tries)
    {
        auto *d = static_cast<SqliteDialect *>(self);
        if (tries == 0)
            d->m_busyClock.start();
        const qint64 left = kBusyTimeoutMs - d->m_busyClock.elapsed();
        if (left <= 0 || d->m_cancelled)
            return 0;
        sqlite3_sleep(int(std::min<qint64>(left, kBusyPauseMs)));
        d->waited();
        return d->m_cancelled ? 0 : 1;
    }

    static bool isLock(int code) { return (code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED; }

    QString lockedText() const
    {
        return QStringLiteral("O banco de dados está bloqueado por outro processo (ainda ocupado após %1 s): %2")
            .arg(kBusyTimeoutMs / 1000)
            .arg(m_path);
    }

    bool runStatement(const QSqlDatabase &db, const QString &sql, const QVariantList &values,
                      StatementResult &result, QSqlError &error)
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
        if (!q.prepare(sql)) {
            error = q.lastError();
            return false;
        }
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values[i]);
        if (!q.exec()) {
            error = q.lastError();
            return false;
        }
        result.rowsAffected = q.numRowsAffected();
        const QSqlRecord rec = q.record();
        const int cols = rec.count();
        result.names.clear();
        for (int c = 0; c < cols; ++c)
            result.names << rec.fieldName(c);
        // The declared column types are read from the statement, with or without
        // rows, so that an empty result is typed as a full one.
        result.declared = QVector<Declared>(cols, Declared::None);
        if (auto *stmt = driverHandle<sqlite3_stmt>(q.result()->handle(), "sqlite3_stmt*")) {
            for (int c = 0; c < cols; ++c)
                result.declared[c] = fromDecltype(sqlite3_column_decltype(stmt, c));
        }
        sqlite3_stmt *stmt = driverHandle<sqlite3_stmt>(q.result()->handle(), "sqlite3_stmt*");
        if (!stmt) {
            while (q.next()) {
                QVector<QVariant> row(cols);
                for (int c = 0; c < cols; ++c)
                    row[c] = q.value(c);
                result.rows.append(std::move(row));
            }
            return true;
        }
        // The driver has stepped onto the first row when it ran the statement; that
        // row and the next ones are read from the statement itself, with the values
        // the driver would give, without its row cache.
        if (!q.next())
            return true;
        int rc = SQLITE_ROW;
        while (rc == SQLITE_ROW) {
            QVector<QVariant> row(cols);
            for (int c = 0; c < cols; ++c)
                row[c] = columnValue(stmt, c);
            result.rows.append(std::move(row));
            rc = sqlite3_step(stmt);
        }
        if (rc != SQLITE_DONE) {
            error = stepError(stmt, rc);
            return false;
        }
        return true;
    }

    HostNameRewriter m_rewriter;
    QString m_path;
    QMutex m_handleMutex;
    sqlite3 *m_handle = nullptr;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_cancelled{false};
    QElapsedTimer m_busyClock;
};

} // namespace

std::unique_ptr<Dialect> createSqliteDialect(const HostNames &names)
{
    return std::make_unique<SqliteDialect>(names);
}

} // namespace data
