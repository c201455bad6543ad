/*
 * Creates the demo database in one of two places: a new SQLite file or an existing PostgreSQL
 * database. Both overloads check the target first, refuse to overwrite unless replace is set, and
 * then let DemoPlant write the content and return its summary. The file variant builds everything
 * under a temporary name and renames it at the end; the server variant passes on whether old
 * objects must be dropped and refreshes the planner statistics afterwards.
 */
#include "DemoDatabase.h"

#include "ReferenceSchema.h"
#include "base/Error.h"
#include "data/Connection.h"
#include "data/Query.h"
#include "session/HostDatabase.h"
#include "session/SqliteFunctions.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <filesystem>
#include <sys/stat.h>

namespace schema {

namespace {

// What the process's umask leaves of read and write for everyone.
QFile::Permissions newFilePermissions()
{
    // The mask can be read only by setting a new one, so it is set to 0 and restored at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // With a mask of 022 this leaves 0644: read and write for the owner, read for group and
    // others.
    const mode_t mode = 0666 & ~mask;
    const std::pair<mode_t, QFile::Permissions> bits[] = {
        {S_IRUSR, QFile::ReadOwner | QFile::ReadUser}, {S_IWUSR, QFile::WriteOwner | QFile::WriteUser},
        {S_IRGRP, QFile::ReadGroup},                   {S_IWGRP, QFile::WriteGroup},
        {S_IROTH, QFile::ReadOther},                   {S_IWOTH, QFile::WriteOther},
    };
    QFile::Permissions permissions;
    for (const auto &[bit, permission] : bits) {
        if (mode & bit)
            permissions |= permission;
    }
    return permissions;
}

} // namespace

// The checks run from the path itself to its folder, so nothing is created until all have passed.
DemoPlantSummary createDemoDatabase(const QString &path, const DemoPlantOptions &options, bool replace)
{
    const QFileInfo target(path);
    if (path.trimmed().isEmpty())
        throw base::Error(QStringLiteral("Informe o caminho do banco de demonstração."));
    // Applies even with replace set: a directory of that name is never overwritten.
    if (target.exists() && !target.isFile())
        throw base::Error(QStringLiteral("%1 não é um arquivo.").arg(path));
    if (target.exists() && !replace)
        throw base::Error(QStringLiteral("O arquivo %1 já existe; use --force para substituí-lo.").arg(path));
    const QDir folder = target.absoluteDir();
    if (!folder.exists())
        throw base::Error(QStringLiteral("A pasta %1 não existe.").arg(QDir::toNativeSeparators(folder.path())));

    // Placed in the target's own folder so that the final rename stays within one file system. Qt
    // replaces the XXXXXX with a unique part.
    QTemporaryFile temporary(folder.filePath(QStringLiteral(".%1.XXXXXX").arg(target.fileName())));
    if (!temporary.open())
        throw base::Error(QStringLiteral("Não foi possível criar um arquivo em %1: %2")
                              .arg(QDir::toNativeSeparators(folder.path()), temporary.errorString()));
    // Only the handle is closed; the file and its name remain, and SQLite opens it by that name.
    temporary.close();

    DemoPlantSummary summary;
    {
        // The inner scope ends the connection's life before the file is renamed.
        data::Connection connection;
        connection.setHostNames(session::hostNames());
        connection.setDatabase(temporary.fileName());
        // Registered before open(), so the functions are in place when the plant is written.
        connection.addOpenHook(session::installSqliteFunctions);
        connection.open();
        summary = DemoPlant(options).write(connection);
        connection.close();
    }

    // The temporary file was made private; the database gets the permissions of
    // the file it replaces, or those of any new file.
    QFile::setPermissions(temporary.fileName(),
                          target.exists() ? QFile::permissions(path) : newFilePermissions());

    // std::filesystem::rename replaces an existing target on POSIX systems, whereas QFile::rename
    // refuses to. The error_code form reports failure without throwing.
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(temporary.fileName()).constData(),
                            QFile::encodeName(target.absoluteFilePath()).constData(), error);
    if (error)
        throw base::Error(QStringLiteral("Não foi possível gravar %1: %2")
                              .arg(path, QString::fromLocal8Bit(error.message().c_str())));
    // Until here every exception lets the destructor delete the temporary file; after the rename
    // there is nothing left to clean up.
    temporary.setAutoRemove(false);
    return summary;
}

// The engine is checked before opening, so a wrong kind of connection fails without being
// contacted.
DemoPlantSummary createDemoDatabase(data::Connection &connection, const DemoPlantOptions &options, bool replace)
{
    if (connection.engine() != data::Engine::PostgreSQL)
        throw base::Error(QStringLiteral("Informe um servidor PostgreSQL (postgresql://servidor[:porta]/banco): %1")
                              .arg(connection.database()));
    connection.open();
    const bool holds = session::holdsReferenceSchema(connection);
    if (holds && !replace)
        throw base::Error(QStringLiteral("O banco de dados %1 já contém o esquema de referência; "
                                         "use --force para substituí-lo.")
                              .arg(connection.database()));
    // Past the check above, holds can be true only together with replace, so passing it on
    // requests the drop only where the user agreed to it.
    const DemoPlantSummary summary = DemoPlant(options).write(connection, holds);
    // The planner's statistics of the new rows at once, not when the server's own
    // maintenance comes round to them.
    data::Query analyze(connection);
    analyze.setSql(QStringLiteral("DO $$ DECLARE t record; BEGIN"
                                  " FOR t IN SELECT schemaname, tablename FROM pg_tables WHERE schemaname LIKE 'voran%' LOOP"
                                  " EXECUTE format('ANALYZE %I.%I', t.schemaname, t.tablename);"
                                  " END LOOP; END $$"));
    analyze.execute();
    return summary;
}

} // namespace schema
