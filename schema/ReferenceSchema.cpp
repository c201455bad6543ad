/*
 * Builds the reference schema from SQL scripts held in the program's resources, and stores
 * database roles with salted password hashes. The engine selects a script directory, and its files
 * are split into statements that run one by one in a single transaction, so that a failure at any
 * point undoes the earlier ones. Storing a role opens no transaction of its own and works on
 * tables that must already exist.
 */
#include "ReferenceSchema.h"

#include "SqlScript.h"
#include "data/Connection.h"
#include "data/Error.h"
#include "data/Query.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>

namespace schema {

// The file name decides the running order, and it is compared as text: 10 sorts before 2, so
// numbers need leading zeros. A directory that does not exist yields an empty list, which
// createReferenceSchema turns into an error.
QStringList referenceSchemaScripts(data::Engine engine)
{
    const QString dir = engine == data::Engine::SQLite ? QStringLiteral(":/schema/sqlite")
                                                       : QStringLiteral(":/schema/postgresql");
    QStringList paths;
    const QStringList names = QDir(dir).entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    for (const QString &name : names)
        paths << dir + QLatin1Char('/') + name;
    return paths;
}

void createReferenceSchema(data::Connection &connection)
{
    const QStringList scripts = referenceSchemaScripts(connection.engine());
    // Checked before the connection is opened, so an engine without scripts fails with no session
    // started.
    if (scripts.isEmpty())
        throw data::Error(QStringLiteral("Não há esquema de referência para este banco de dados."));
    connection.open();
    QSqlDatabase db = connection.handle();
    if (!db.transaction())
        throw data::DatabaseError(db.lastError().text());
    for (const QString &path : scripts) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            db.rollback();
            throw data::Error(QStringLiteral("Não foi possível ler o script %1.").arg(path));
        }
        for (const QString &statement : splitSqlScript(QString::fromUtf8(file.readAll()))) {
            QSqlQuery q(db);
            if (!q.exec(statement)) {
                // The message is copied first because finishing the query and rolling back can
                // replace the stored error. The query is finished so that no active statement
                // stands in the way of the rollback.
                const QString text = q.lastError().text();
                q.finish();
                db.rollback();
                throw data::DatabaseError(QStringLiteral("Erro ao criar o esquema de referência (%1): %2")
                                              .arg(QFileInfo(path).fileName(), text));
            }
        }
    }
    if (!db.commit()) {
        const QString text = db.lastError().text();
        db.rollback();
        throw data::DatabaseError(text);
    }
}

// The salt goes in as the text stored in the sal column, not as bytes decoded from hex; whoever
// checks a password must join the two in the same way.
QString rolePasswordHash(const QString &salt, const QString &password)
{
    return QString::fromLatin1(
        QCryptographicHash::hash((salt + password).toUtf8(), QCryptographicHash::Sha256).toHex());
}

void setRolePassword(data::Connection &connection, const QString &role, const QString &password,
                     const QString &salt)
{
    QString s = salt;
    if (s.isEmpty()) {
        // Four 32-bit words are 16 random bytes, written as 32 hex characters.
        quint32 words[4];
        QRandomGenerator::system()->fillRange(words);
        s = QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(words), sizeof words).toHex());
    }
    // Roles are stored in upper case, so voran_user and VORAN_USER are the same row.
    const QString name = role.toUpper();
    data::Query del(connection);
    // Deleting first lets one insert serve both a new role and a changed password.
    del.setSql(QStringLiteral("DELETE FROM voran.papel_banco WHERE nome = :nome"));
    del.setParam(QStringLiteral("nome"), name);
    del.execute();
    data::Query ins(connection);
    ins.setSql(QStringLiteral("INSERT INTO voran.papel_banco (nome, sal, senha_sha256) VALUES (:nome, :sal, :hash)"));
    ins.setParam(QStringLiteral("nome"), name);
    ins.setParam(QStringLiteral("sal"), s);
    ins.setParam(QStringLiteral("hash"), rolePasswordHash(s, password));
    ins.execute();
}

} // namespace schema
