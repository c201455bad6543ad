/*
 * Takes the raw SQLite handle out of an open Qt connection, changes its settings, then replaces
 * the built-in upper and lower with versions that use QString's case mapping. The first refusal
 * throws, leaving earlier settings in force. These settings belong to the connection, not the
 * database file, so each new connection needs them applied again.
 */
#include "SqliteRules.h"

#include "Error.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QString>
#include <QVariant>
#include <sqlite3.h>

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
    // The byte array dies when this function returns, so SQLITE_TRANSIENT makes SQLite keep its
    // own copy.
    sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

void check(sqlite3 *db, int rc)
{
    if (rc != SQLITE_OK)
        throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(db)));
}

} // namespace

void applySqliteRules(const QSqlDatabase &db)
{
    // The driver hands out its "sqlite3*" as an opaque pointer type.
    const QVariant v = db.driver()->handle();
    sqlite3 *handle = nullptr;
    // The type name is compared before the cast, so another driver's handle stays null and ends in
    // the throw below.
    if (v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0)
        handle = *static_cast<sqlite3 *const *>(v.constData());
    if (!handle)
        throw DatabaseError(QStringLiteral("Conexão SQLite sem manipulador."));
    check(handle, sqlite3_db_config(handle, SQLITE_DBCONFIG_DQS_DML, 0, nullptr));
    check(handle, sqlite3_exec(handle, "PRAGMA case_sensitive_like = ON", nullptr, nullptr, nullptr));
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    check(handle, sqlite3_create_function_v2(handle, "upper", 1, flags, nullptr, &changeCase<true>,
                                             nullptr, nullptr, nullptr));
    check(handle, sqlite3_create_function_v2(handle, "lower", 1, flags, nullptr, &changeCase<false>,
                                             nullptr, nullptr, nullptr));
}

} // namespace data
