#pragma once

#include <QDir>
#include <QString>

// The threads of this process, as the system counts them: a command leaves none of
// its own behind.
inline int threadCount()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}
