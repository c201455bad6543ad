#include "FileBatch.h"

#include "base/Error.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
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

// Writes the whole content to an open file and closes it unless asked to keep it
// open; 0, or the errno of the failure.
int writeAll(int fd, const QByteArray &content, bool keepOpen)
{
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
    if (!keepOpen && ::close(fd) != 0 && !error && errno != EINTR)
        error = errno;
    return error;
}

// Writes the whole content into a new file under `path`; 0, or the errno of the
// failure (the file is then removed).
int writeNew(const QByteArray &path, const QByteArray &content, mode_t mode)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0)
        return errno;
    const int error = writeAll(fd, content, false);
    if (error)
        ::unlink(path.constData());
    return error;
}

// Writes the whole content into a file without a name in `folder`, which no stopped
// or killed process can leave behind; the open file (>= 0), or minus the errno of the
// failure. -EOPNOTSUPP: the file system has no such files.
int writeUnnamed(const QByteArray &folder, const QByteArray &content, mode_t mode)
{
    const int fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd < 0)
        return errno == EISDIR || errno == EINVAL ? -EOPNOTSUPP : -errno;
    const int error = writeAll(fd, content, true);
    if (error) {
        ::close(fd);
        return -error;
    }
    return fd;
}

// Gives an unnamed file the name `path`; 0 or an errno.
int giveName(int fd, const QByteArray &path)
{
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, path.constData(), AT_SYMLINK_FOLLOW) == 0)
        return 0;
    const int error = errno;
    // Without /proc the file itself may be linked, where the process is allowed to.
    if (error == ENOENT && ::access("/proc/self/fd", F_OK) != 0
        && ::linkat(fd, "", AT_FDCWD, path.constData(), AT_EMPTY_PATH) == 0)
        return 0;
    return error;
}

// The signals that stop a run from the terminal or the session held back while the
// targets take their names, so that a run stopped then ends with every target renamed
// and no temporary left beside them; delivered as soon as it is done.
class HoldStopSignals
{
public:
    HoldStopSignals()
    {
        sigset_t stop;
        sigemptyset(&stop);
        for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT})
            sigaddset(&stop, signal);
        pthread_sigmask(SIG_BLOCK, &stop, &m_before);
    }
    ~HoldStopSignals() { pthread_sigmask(SIG_SETMASK, &m_before, nullptr); }
    HoldStopSignals(const HoldStopSignals &) = delete;
    HoldStopSignals &operator=(const HoldStopSignals &) = delete;

private:
    sigset_t m_before;
};

} // namespace

FileBatch::~FileBatch()
{
    for (const Entry &entry : m_entries) {
        if (entry.unnamed >= 0)
            ::close(entry.unnamed);
        if (!m_committed && !entry.temporary.isEmpty())
            ::unlink(entry.temporary.constData());
    }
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
    Entry entry{target, what, QFile::encodeName(resolved), {}, {}, -1, false};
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
    // Unnamed until commit where the file system allows, else hidden beside the target.
    const int unnamed = writeUnnamed(QFile::encodeName(QFileInfo(resolved).absolutePath()), content, mode);
    if (unnamed >= 0) {
        entry.unnamed = unnamed;
        if (replacing)
            ::fchmod(unnamed, mode); // the bits the umask took
        m_entries.push_back(std::move(entry));
        return;
    }
    if (unnamed != -EOPNOTSUPP)
        fail(entry, -unnamed);
    int error = EEXIST;
    for (int attempt = 0; error == EEXIST && attempt < 100; ++attempt) {
        entry.temporary = besideTarget(resolved, ".");
        error = writeNew(entry.temporary, content, mode);
    }
    if (error) {
        entry.temporary.clear();
        fail(entry, error);
    }
    if (replacing)
        ::chmod(entry.temporary.constData(), mode); // the bits the umask took
    m_entries.push_back(std::move(entry));
}

void FileBatch::commit()
{
    const HoldStopSignals hold;
    for (Entry &entry : m_entries) {
        struct stat existing;
        if (entry.unnamed >= 0 && ::lstat(entry.targetPath.constData(), &existing) != 0) {
            // A new file takes its name at once, never having had another.
            const int error = giveName(entry.unnamed, entry.targetPath);
            if (!error) {
                ::close(entry.unnamed);
                entry.unnamed = -1;
                entry.renamed = true;
                continue;
            }
            if (error != EEXIST) {
                undo();
                fail(entry, error);
            }
            // Created meanwhile by someone else: replaced as any existing file.
        }
        if (entry.unnamed >= 0) {
            int error = EEXIST;
            for (int attempt = 0; error == EEXIST && attempt < 100; ++attempt) {
                entry.temporary = besideTarget(QFile::decodeName(entry.targetPath), ".");
                error = giveName(entry.unnamed, entry.temporary);
            }
            if (error) {
                entry.temporary.clear();
                undo();
                fail(entry, error);
            }
            ::close(entry.unnamed);
            entry.unnamed = -1;
        }
        // The file it replaces stays under a second name until every rename is done: a
        // second link to it, or, where the file system has no links, the file itself
        // for the moment of the rename.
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

base::Error writeError(const QString &what, const QString &target, const QString &reason)
{
    return base::Error(base::Error::Kind::Output,
                       QStringLiteral("Não foi possível gravar o %1 \"%2\": %3").arg(what, target, reason));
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
