/*
 * Creates and drops the reference schema and stores role password hashes.
 * runReferenceSchemaScripts, dropReferenceSchema and setRolePassword start no transaction, so a
 * caller groups them between BEGIN and COMMIT; createReferenceSchema does this for the scripts
 * alone. Each script is read whole, split into statements and sent one by one, and the first
 * failure stops the run.
 */
#include "ReferenceSchema.h"

#include "SqlScript.h"
#include "base/Error.h"
#include "data/Connection.h"
#include "data/Query.h"
#include "session/HostDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace schema {

QStringList referenceSchemaScripts(data::Engine engine)
{
    const QString dir = engine == data::Engine::SQLite ? QStringLiteral(":/schema/sqlite")
                                                       : QStringLiteral(":/schema/postgresql");
    QStringList paths;
    // Name order is run order, so a script must sort after those whose objects it uses.
    const QStringList names = QDir(dir).entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    for (const QString &name : names)
        paths << dir + QLatin1Char('/') + name;
    return paths;
}

void runReferenceSchemaScripts(data::Connection &connection)
{
    const QStringList scripts = referenceSchemaScripts(connection.engine());
    if (scripts.isEmpty())
        throw base::Error(QStringLiteral("Não há esquema de referência para este banco de dados."));
    for (const QString &path : scripts) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw base::Error(QStringLiteral("Não foi possível ler o script %1.").arg(path));
        for (const QString &statement : splitSqlScript(QString::fromUtf8(file.readAll()))) {
            try {
                connection.executeRaw(statement);
            } catch (const base::Error &e) {
                // Database errors gain the script's name; others pass unchanged. The two-argument
                // arg fills both markers at once, so a %1 inside the error's own message is left
                // as it is.
                if (e.kind() != base::Error::Kind::Database)
                    throw;
                throw base::Error(base::Error::Kind::Database,
                                  QStringLiteral("Erro ao criar o esquema de referência (%1): %2")
                                      .arg(QFileInfo(path).fileName(), e.message()));
            }
        }
    }
}

void rollBack(data::Connection &connection) noexcept
{
    // executeRaw would reconnect a closed connection just to send ROLLBACK. It closes the
    // connection itself when a session is lost, and that case ends here.
    if (!connection.isOpen())
        return;
    // Callers rethrow their own error after this, so a failing ROLLBACK is swallowed and does not
    // replace it.
    try {
        connection.executeRaw(QStringLiteral("ROLLBACK"));
    } catch (...) {
    }
}

void createReferenceSchema(data::Connection &connection)
{
    // Checked before BEGIN, so an engine without scripts fails without connecting.
    if (referenceSchemaScripts(connection.engine()).isEmpty())
        throw base::Error(QStringLiteral("Não há esquema de referência para este banco de dados."));
    connection.executeRaw(QStringLiteral("BEGIN"));
    try {
        runReferenceSchemaScripts(connection);
        connection.executeRaw(QStringLiteral("COMMIT"));
    } catch (...) {
        rollBack(connection);
        throw;
    }
}

void dropReferenceSchema(data::Connection &connection)
{
    if (connection.engine() != data::Engine::PostgreSQL)
        throw base::Error(QStringLiteral("Só se remove o esquema de referência de um servidor PostgreSQL."));
    // The table and the functions live in public, outside the schemas dropped with CASCADE, so
    // they are named one by one. IF EXISTS lets the drop pass on an empty database.
    static const char *const statements[] = {
        "DROP SCHEMA IF EXISTS voran, voran_fis, voran_pcp, voran_mat, voran_pec CASCADE",
        "DROP TABLE IF EXISTS public.dual",
        "DROP FUNCTION IF EXISTS public.lpad(numeric, integer, numeric), public.lpad(numeric, integer, text),"
        " public.lpad(numeric, integer)",
    };
    for (const char *statement : statements) {
        data::Query q(connection);
        q.setSql(QString::fromLatin1(statement));
        q.execute();
    }
}

void setRolePassword(data::Connection &connection, const QString &role, const QString &password,
                     const QString &salt)
{
    QString s = salt;
    if (s.isEmpty()) {
        // Four 32-bit words are 16 random bytes, stored as 32 hex digits.
        quint32 words[4];
        QRandomGenerator::system()->fillRange(words);
        s = QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(words), sizeof words).toHex());
    }
    // Upper case makes voran_user and VORAN_USER the same role. Deleting before inserting lets a
    // new role and a changed password take the same path.
    const QString name = role.toUpper();
    data::Query del(connection);
    del.setSql(QStringLiteral("DELETE FROM voran.papel_banco WHERE nome = :nome"));
    del.setParam(QStringLiteral("nome"), name);
    del.execute();
    data::Query ins(connection);
    ins.setSql(QStringLiteral("INSERT INTO voran.papel_banco (nome, sal, senha_sha256) VALUES (:nome, :sal, :hash)"));
    ins.setParam(QStringLiteral("nome"), name);
    ins.setParam(QStringLiteral("sal"), s);
    ins.setParam(QStringLiteral("hash"), session::rolePasswordHash(s, password));
    ins.execute();
}

} // namespace schema
