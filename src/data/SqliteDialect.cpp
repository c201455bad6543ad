#include "Dialects_p.h"
#include "base/Error.h"
#include "StatementResult_p.h"
#include "UntypedText.h"

#include "Logging_p.h"

#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QScopeGuard>
#include <algorithm>
#include <atomic>
#include <vector>
#include <sqlite3.h>
#include <sys/stat.h>

namespace data {

namespace {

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
        throw base::Error(base::Error::Kind::Database, QString::fromUtf8(sqlite3_errmsg(db)));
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

// A column of the current row: whole numbers as 64-bit integers, other numbers as
// doubles, null as a null text, texts as texts, blobs as bytes.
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

QString engineText(sqlite3 *db)
{
    return QString(reinterpret_cast<const QChar *>(sqlite3_errmsg16(db)));
}

// A value bound to the n-th parameter (from 1). Nulls of every kind (no value, a null
// text, null bytes) are NULL; whole numbers, doubles, texts and bytes keep their kind;
// anything else goes as its text.
int bindValue(sqlite3_stmt *stmt, int n, const QVariant &v)
{
    const int type = v.typeId();
    if (!v.isValid() || v.isNull() || (type == QMetaType::QString && v.toString().isNull())
        || (type == QMetaType::QByteArray && v.toByteArray().isNull()))
        return sqlite3_bind_null(stmt, n);
    switch (type) {
    case QMetaType::QByteArray: {
        const QByteArray bytes = v.toByteArray();
        return sqlite3_bind_blob(stmt, n, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    }
    case QMetaType::Int:
    case QMetaType::Bool:
        return sqlite3_bind_int(stmt, n, v.toInt());
    case QMetaType::Double:
        return sqlite3_bind_double(stmt, n, v.toDouble());
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return sqlite3_bind_int64(stmt, n, v.toLongLong());
    default: {
        const QString text = v.toString();
        return sqlite3_bind_text16(stmt, n, text.utf16(), int(text.size() * sizeof(QChar)), SQLITE_TRANSIENT);
    }
    }
}

// Prepared statements kept per session, so that a statement run again is not
// compiled again; the fewest recently used are released beyond a few dozen.
class StatementCache
{
public:
    ~StatementCache() { clear(); }

    sqlite3_stmt *take(const QString &sql)
    {
        const auto it = std::find_if(m_kept.begin(), m_kept.end(), [&sql](const auto &k) { return k.first == sql; });
        if (it == m_kept.end())
            return nullptr;
        sqlite3_stmt *stmt = it->second;
        m_kept.erase(it);
        return stmt;
    }
    void give(const QString &sql, sqlite3_stmt *stmt)
    {
        constexpr std::size_t kKept = 48;
        if (m_kept.size() >= kKept) {
            sqlite3_finalize(m_kept.front().second);
            m_kept.erase(m_kept.begin());
        }
        m_kept.emplace_back(sql, stmt);
    }
    void clear()
    {
        for (const auto &k : m_kept)
            sqlite3_finalize(k.second);
        m_kept.clear();
    }

private:
    std::vector<std::pair<QString, sqlite3_stmt *>> m_kept; // most recently used last
};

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
    explicit SqliteDialect(const HostNames &names) : Dialect(names, createSqliteText(names)) {}

    Engine engine() const override { return Engine::SQLite; }

    ~SqliteDialect() override { disconnect(); }

    // The file is opened for reading and writing (for reading only when that is all
    // the system allows), never created.
    void connect(const QString &database, const QString &, const QString &, const WaitLimits &) override
    {
        disconnect();
        m_path = pathOf(database);
        const QString fault = notAFile(m_path);
        if (!fault.isEmpty())
            throw base::Error(fault);
        sqlite3 *db = nullptr;
        const int rc = sqlite3_open_v2(QFile::encodeName(m_path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        if (rc != SQLITE_OK) {
            const QString text = db ? engineText(db) : QString::fromUtf8(sqlite3_errstr(rc));
            sqlite3_close_v2(db);
            qCInfo(lcSession).noquote() << "SQLite:" << text;
            throw base::Error(base::Error::Kind::Database, QStringLiteral("Não foi possível abrir o banco de dados %1: %2")
                            .arg(m_path, causeText(rc, text)));
        }
        try {
            setUp(db);
        } catch (...) {
            sqlite3_close_v2(db);
            throw;
        }
        QMutexLocker lock(&m_handleMutex);
        m_db = db;
    }

    // Statements still prepared on the session elsewhere (the database functions')
    // keep it until they are finalized.
    void disconnect() override
    {
        sqlite3 *db = nullptr;
        {
            QMutexLocker lock(&m_handleMutex);
            std::swap(db, m_db);
        }
        if (!db)
            return;
        m_statements.clear();
        sqlite3_close_v2(db);
    }

    void *nativeHandle() const override { return m_db; }

    bool sessionBroken() const override { return false; }
    bool sessionLost(const StatementError &) const override { return false; }

    // A statement waiting for a lock is not interrupted by the engine; it stops at
    // its next try.
    void cancelRunning() override
    {
        QMutexLocker lock(&m_handleMutex);
        if (!m_db)
            return;
        if (m_running)
            m_cancelled = true;
        sqlite3_interrupt(m_db);
    }

    QString shownDatabase(const QString &database) const override { return pathOf(database); }

    // One statement: a text that holds more is refused.
    bool run(const QString &sql, const QVariantList &values, StatementResult &result,
             StatementError &error) override
    {
        if (!m_db) {
            error = StatementError{QStringLiteral("O banco de dados %1 não está aberto.").arg(m_path), {}, {}};
            return false;
        }
        if (m_running) {
            error = overlapError();
            return false;
        }
        m_cancelled = false;
        m_running = true;
        int code = SQLITE_OK;
        const bool done = runStatement(sql, values, result, code);
        m_running = false;
        if (done)
            return true;
        error.code = QString::number(code);
        error.engineText = code == SQLITE_OK ? QString() : engineText(m_db);
        // The engine's own words for a lock or an interruption mean nothing to a user.
        if (code == SQLITE_OK)
            error.text = QStringLiteral("O texto da instrução tem mais de uma instrução; cada uma deve ser executada sozinha.");
        else if (isLock(code) && !m_cancelled)
            error.text = lockedText();
        else if ((code & 0xff) == SQLITE_INTERRUPT || isLock(code))
            error.text = QStringLiteral("A instrução foi cancelada.");
        else
            error.text = QStringLiteral("Erro no banco de dados %1: %2").arg(m_path, causeText(code, error.engineText));
        if (!error.engineText.isEmpty())
            qCInfo(lcSql).noquote() << "SQLite:" << error.engineText;
        return false;
    }

private:
    // The rules the module's statements are written for, those of the host's server
    // and of PostgreSQL: UPPER and LOWER change every letter (not only A to Z), LIKE
    // tells upper from lower case, and a name between double quotes is always a
    // column, never a text literal (so a misspelt or empty column name is an error,
    // as on the other engines).
    void setUp(sqlite3 *db)
    {
        sqlite3_extended_result_codes(db, 1);
        // The wait for another process's lock, in steps that the while-waiting hook
        // can follow.
        sqlite3_busy_handler(db, &SqliteDialect::busy, this);
        // Opening never proves the file is a database; reading the schema does. A
        // file another process holds locked is a database all the same.
        const int probe = sqlite3_exec(db, "PRAGMA schema_version", nullptr, nullptr, nullptr);
        if (probe != SQLITE_OK) {
            const QString text = engineText(db);
            qCInfo(lcSession).noquote() << "SQLite:" << text;
            if (isLock(probe))
                throw base::Error(lockedText());
            if ((probe & 0xff) == SQLITE_NOTADB)
                throw base::Error(QStringLiteral("O arquivo não é um banco de dados válido: %1").arg(m_path));
            throw base::Error(QStringLiteral("Não foi possível ler o banco de dados %1: %2").arg(m_path, causeText(probe, text)));
        }
        check(db, sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr));
        sqlite3_progress_handler(db, kStepsBetweenLooks, &SqliteDialect::working, this);
        check(db, sqlite3_exec(db, "PRAGMA case_sensitive_like = ON", nullptr, nullptr, nullptr));
        const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
        check(db, sqlite3_create_function_v2(db, "upper", 1, flags, nullptr, &changeCase<true>, nullptr, nullptr,
                                             nullptr));
        check(db, sqlite3_create_function_v2(db, "lower", 1, flags, nullptr, &changeCase<false>, nullptr, nullptr,
                                             nullptr));
    }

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

    // What went wrong, in the user's words where the engine's are known to say
    // something the user can act on; its own words otherwise.
    static QString causeText(int code, const QString &text)
    {
        static const QRegularExpression noTable(QStringLiteral("^no such table: (.+)$"));
        static const QRegularExpression noColumn(QStringLiteral("^no such column: (.+)$"));
        switch (code & 0xff) {
        case SQLITE_CORRUPT:
            return QStringLiteral("o arquivo está danificado (não se lê como banco de dados)");
        case SQLITE_NOTADB:
            return QStringLiteral("o arquivo não é um banco de dados");
        case SQLITE_CANTOPEN:
            return QStringLiteral("o arquivo não pôde ser aberto");
        case SQLITE_PERM:
        case SQLITE_READONLY:
            return QStringLiteral("sem permissão de escrita no arquivo");
        case SQLITE_FULL:
            return QStringLiteral("o disco está cheio");
        case SQLITE_IOERR:
            return QStringLiteral("falha de leitura ou escrita no disco");
        default:
            break;
        }
        if (const auto m = noTable.match(text); m.hasMatch())
            return QStringLiteral("a tabela %1 não existe").arg(m.captured(1));
        if (const auto m = noColumn.match(text); m.hasMatch())
            return QStringLiteral("a coluna %1 não existe").arg(m.captured(1));
        return text;
    }

    // The statement compiled for the text, from the cache when it ran before; null
    // with code set when it does not compile (SQLITE_OK: the text holds more than one
    // statement; SQLITE_EMPTY: it holds none, only blanks or comments).
    sqlite3_stmt *prepared(const QString &sql, int &code)
    {
        if (sqlite3_stmt *kept = m_statements.take(sql))
            return kept;
        sqlite3_stmt *stmt = nullptr;
        const void *tail = nullptr;
        code = sqlite3_prepare16_v3(m_db, sql.utf16(), int(sql.size() * sizeof(QChar)), SQLITE_PREPARE_PERSISTENT,
                                    &stmt, &tail);
        if (code != SQLITE_OK) {
            sqlite3_finalize(stmt);
            return nullptr;
        }
        if (!stmt) {
            code = SQLITE_EMPTY;
            return nullptr;
        }
        const qsizetype used = (static_cast<const QChar *>(tail) - reinterpret_cast<const QChar *>(sql.utf16()));
        if (!QStringView(sql).mid(used).trimmed().isEmpty()) {
            sqlite3_finalize(stmt);
            code = SQLITE_OK;
            return nullptr;
        }
        return stmt;
    }

    bool runStatement(const QString &sql, const QVariantList &values, StatementResult &result, int &code)
    {
        sqlite3_stmt *stmt = prepared(sql, code);
        if (!stmt)
            return code == SQLITE_EMPTY; // a text of blanks or comments: nothing to run
        const auto keep = qScopeGuard([&] {
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
            m_statements.give(sql, stmt);
        });
        for (int i = 0; i < values.size(); ++i) {
            code = bindValue(stmt, i + 1, values[i]);
            if (code != SQLITE_OK)
                return false;
        }
        const int cols = sqlite3_column_count(stmt);
        result.names.clear();
        // The declared column types are read from the statement, with or without
        // rows, so that an empty result is typed as a full one. A name keeps what
        // follows its last dot, without double quotes.
        result.declared = QVector<Declared>(cols, Declared::None);
        for (int c = 0; c < cols; ++c) {
            QString name = QString(reinterpret_cast<const QChar *>(sqlite3_column_name16(stmt, c)));
            name.remove(QLatin1Char('"'));
            result.names << name.mid(name.lastIndexOf(QLatin1Char('.')) + 1);
            result.declared[c] = fromDecltype(sqlite3_column_decltype(stmt, c));
        }
        int rc = sqlite3_step(stmt);
        while (rc == SQLITE_ROW) {
            QVector<QVariant> row(cols);
            for (int c = 0; c < cols; ++c)
                row[c] = columnValue(stmt, c);
            result.rows.append(std::move(row));
            rc = sqlite3_step(stmt);
        }
        if (rc != SQLITE_DONE) {
            code = rc;
            return false;
        }
        result.rowsAffected = cols == 0 ? sqlite3_changes(m_db) : 0;
        return true;
    }

    QString m_path;
    QMutex m_handleMutex;
    sqlite3 *m_db = nullptr;
    StatementCache m_statements;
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
