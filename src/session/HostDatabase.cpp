/*
 * Supplies the host's object names, recognises a host database and hashes role passwords.
 * Recognition queries the engine's own catalogue, and notAHostDatabase turns a negative answer
 * into a message for the user. No state is kept beyond the constant table of names.
 */
#include "HostDatabase.h"

#include "base/Error.h"
#include "data/Connection.h"
#include "data/DataSet.h"
#include "data/Query.h"

#include <QCryptographicHash>
#include <QFileInfo>

namespace session {

const data::HostNames &hostNames()
{
    static const data::HostNames names{
        {QStringLiteral("voran"), QStringLiteral("voran_fis"), QStringLiteral("voran_pcp"),
         QStringLiteral("voran_mat"), QStringLiteral("voran_pec")},
        QStringLiteral("voran"),
        QStringLiteral("voran_user"),
        QStringLiteral("pkg_"),
        QStringLiteral("set_role"),
        QString(), // the key that names the database belongs to the host's connection text
    };
    return names;
}

bool holdsReferenceSchema(data::Connection &connection)
{
    data::Query q(connection);
    // One marker stands for the whole schema, so a partly created one also passes. count(*) yields
    // a row even when nothing matches.
    q.setSql(connection.engine() == data::Engine::PostgreSQL
                 ? QStringLiteral("SELECT count(*) FROM pg_namespace WHERE nspname = 'voran_fis'")
                 : QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'empresa'"));
    return q.open().value(0).toInt() > 0;
}

QString notAHostDatabase(data::Connection &connection)
{
    try {
        if (holdsReferenceSchema(connection))
            return QString();
    } catch (const base::Error &) {
        return QString();
    }
    const QString name = connection.dialect().shownDatabase(connection.database());
    // SQLite opens a zero-byte file as a valid database without tables, so the query succeeds and
    // only the size separates the two messages.
    if (connection.engine() == data::Engine::SQLite && QFileInfo(name).size() == 0)
        return QStringLiteral("O arquivo %1 está vazio: não é um banco de dados da planta.").arg(name);
    return QStringLiteral("O banco de dados %1 não tem as tabelas do sistema: não é um banco de dados da planta.").arg(name);
}

QString rolePasswordHash(const QString &salt, const QString &password)
{
    // fnSetRole compares this text exactly with the stored senha_sha256: changing the order,
    // encoding or hex case would reject existing passwords.
    return QString::fromLatin1(
        QCryptographicHash::hash((salt + password).toUtf8(), QCryptographicHash::Sha256).toHex());
}

} // namespace session
