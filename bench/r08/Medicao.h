#pragma once

#include <QByteArray>
#include <QFile>
#include <ctime>

// What the R08 benchmarks read from the process: its peak resident memory and the
// processor time it has used (the figure that counts on a machine other jobs keep busy).
namespace medicao {

inline qint64 picoDeMemoriaKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &linha : f.readAll().split('\n')) {
        if (linha.startsWith("VmHWM:"))
            return linha.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

inline double cpuMs()
{
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

} // namespace medicao
