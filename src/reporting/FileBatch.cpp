#include "FileBatch.h"

#include "Error.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace reporting {

namespace {

// A free name beside the target: "." + its name + tag + six random characters.
QByteArray besideTarget(const QString &target, const char *tag)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const QFileInfo info(target);
    QByteArray suffix(6, 'x');
    for (char &c : suffix)
        c = letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
    return QFile::encodeName(info.absoluteDir().filePath(QLatin1Char('.') + info.fileName())) + tag + suffix;
}

// Writes the whole content into a new file; 0, or the errno of the failure (the file
// is then removed).
int writeNew(const QByteArray &path, const QByteArray &content, mode_t mode)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0)
        return errno;
    int error = 0;
    qsizetype done = 0;
    while (!error && done < content.size()) {
        const ssize_t n = ::write(fd, content.constData() + done, size_t(content.size() - done));
        if (n > 0)
            done += n;
        else if (n == 0)
            error = ENOSPC;
        else if (errno != EINTR)
            error = errno;
    }
    // Some file systems tell of a full disk only when the data reach it.
    if (!error && ::fdatasync(fd) != 0 && errno != EINVAL)
        error = errno;
    if (::close(fd) != 0 && !error && errno != EINTR)
        error = errno;
    if (error)
        ::unlink(path.constData());
    return error;
}

} // namespace

FileBatch::~FileBatch()
{
    if (m_committed)
        return;
    for (const Entry &entry : m_entries)
        ::unlink(entry.temporary.constData());
}

void FileBatch::fail(const Entry &entry, int error) const
{
    throw writeError(entry.what, entry.target, systemReason(error));
}

void FileBatch::add(const QString &target, const QByteArray &content, const QString &what)
{
    // A link is followed: the file it names is the one replaced.
    const QFileInfo info(target);
    const QString resolved = info.isSymLink() ? info.symLinkTarget() : target;
    Entry entry{target, what, QFile::encodeName(resolved), {}, {}, false};
    mode_t mode = 0666; // less the process's umask, as every new file
    struct stat existing;
    const bool replacing = ::stat(entry.targetPath.constData(), &existing) == 0;
    if (replacing) {
        if (S_ISDIR(existing.st_mode))
            fail(entry, EISDIR);
        // A device or a pipe is no file to put another in the place of.
        if (!S_ISREG(existing.st_mode))
            throw writeError(what, target, QStringLiteral("não é um arquivo comum."));
        // A file the user keeps from being written is not replaced either.
        if (::access(entry.targetPath.constData(), W_OK) != 0)
            fail(entry, errno);
        mode = existing.st_mode & 07777;
    }
    int error = EEXIST;
    for (int attempt = 0; error == EEXIST && attempt < 100; ++attempt) {
        entry.temporary = besideTarget(resolved, ".");
        error = writeNew(entry.temporary, content, mode);
    }
    if (error)
        fail(entry, error);
    if (replacing)
        ::chmod(entry.temporary.constData(), mode); // the bits the umask took
    m_entries.push_back(std::move(entry));
}

void FileBatch::commit()
{
    for (Entry &entry : m_entries) {
        // The file it replaces stays under a second name until every rename is done: a
        // second link to it, or, where the file system has no links, the file itself
        // for the moment of the rename.
        struct stat existing;
        if (::lstat(entry.targetPath.constData(), &existing) == 0) {
            entry.backup = besideTarget(QFile::decodeName(entry.targetPath), ".old.");
            if (::link(entry.targetPath.constData(), entry.backup.constData()) != 0
                && ::rename(entry.targetPath.constData(), entry.backup.constData()) != 0) {
                const int error = errno;
                entry.backup.clear();
                undo();
                fail(entry, error);
            }
        }
        if (::rename(entry.temporary.constData(), entry.targetPath.constData()) != 0) {
            const int error = errno;
            if (!entry.backup.isEmpty())
                ::rename(entry.backup.constData(), entry.targetPath.constData());
            undo();
            fail(entry, error);
        }
        entry.renamed = true;
    }
    m_committed = true;
    for (const Entry &entry : m_entries) {
        if (!entry.backup.isEmpty())
            ::unlink(entry.backup.constData());
    }
}

// Puts back what the renames so far replaced.
void FileBatch::undo()
{
    for (Entry &entry : m_entries) {
        if (!entry.renamed)
            continue;
        if (entry.backup.isEmpty())
            ::unlink(entry.targetPath.constData());
        else
            ::rename(entry.backup.constData(), entry.targetPath.constData());
        entry.renamed = false;
    }
}

Error writeError(const QString &what, const QString &target, const QString &reason)
{
    return Error(QStringLiteral("Não foi possível gravar o %1 \"%2\": %3").arg(what, target, reason));
}

QString systemReason(int error)
{
    switch (error) {
    case ENOSPC: return QStringLiteral("não há espaço livre no disco.");
    case EDQUOT: return QStringLiteral("a cota de disco do usuário acabou.");
    case EFBIG: return QStringLiteral("o arquivo passa do tamanho máximo permitido.");
    case EROFS: return QStringLiteral("o sistema de arquivos é somente leitura.");
    case EACCES:
    case EPERM: return QStringLiteral("permissão negada.");
    case ENOENT: return QStringLiteral("a pasta não existe.");
    case ENOTDIR: return QStringLiteral("uma parte do caminho não é uma pasta.");
    case EISDIR: return QStringLiteral("é uma pasta.");
    case ENAMETOOLONG: return QStringLiteral("o nome é longo demais.");
    case EIO: return QStringLiteral("erro de leitura ou gravação no dispositivo.");
    case EBUSY: return QStringLiteral("o arquivo está em uso pelo sistema.");
    case ELOOP: return QStringLiteral("o caminho tem ligações simbólicas demais.");
    default:
        return QStringLiteral("erro do sistema %1 (%2).").arg(error).arg(QString::fromLocal8Bit(std::strerror(error)));
    }
}

} // namespace reporting
