/*
 * Points XDG_RUNTIME_DIR at a per-user folder under the temporary path, but only once that folder
 * has passed the checks on type, owner and mode.
 */
#include "RuntimeEnvironment.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <cerrno>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host {

void provideRuntimeDirectory()
{
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return;
    // Named as Qt names its own choice, after the user.
    const passwd *user = ::getpwuid(::getuid());
    const QByteArray dir = QFile::encodeName(QDir::tempPath()) + "/runtime-"
                           + (user && user->pw_name ? QByteArray(user->pw_name) : QByteArray::number(::getuid()));
    // A folder left by an earlier run is accepted here and judged below like a new one.
    if (::mkdir(dir.constData(), 0700) != 0 && errno != EEXIST)
        return;
    struct stat st;
    // lstat does not follow links, so a symbolic link of this name fails S_ISDIR.
    if (::lstat(dir.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()
        || (st.st_mode & 0777) != 0700)
        return;
    qputenv("XDG_RUNTIME_DIR", dir);
}

} // namespace host
