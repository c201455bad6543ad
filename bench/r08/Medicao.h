#pragma once

#include "schema/demo/DemoDatabase.h"

#include <QByteArray>
#include <QDate>
#include <QFile>
#include <QString>
#include <QtGlobal>
#include <ctime>

// What the R08 benchmarks read from the process: its resident memory (now and at its
// peak) and the processor time it has used (the figure that counts on a machine other
// jobs keep busy).
namespace medicao {

// The role password of the demo databases the benchmarks write.
inline const QString kSenha = QStringLiteral("BENCH0SENHA0DO0PAPEL");

// Before the application object: no display needed (unless one is chosen), and the
// role password where the module's commands read it.
inline void preparaProcesso()
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("R08_ROLE_PASSWORD", kSenha.toUtf8());
}

// A figure of /proc/self/status in kB ("VmHWM:", "VmRSS:"), -1 when unreadable.
inline qint64 statusKb(const char *campo)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &linha : f.readAll().split('\n')) {
        if (linha.startsWith(campo))
            return linha.mid(qstrlen(campo)).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

inline qint64 picoDeMemoriaKb()
{
    return statusKb("VmHWM:");
}

// The memory the process holds now.
inline qint64 residenteKb()
{
    return statusKb("VmRSS:");
}

inline double cpuMs()
{
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// The demo plant's day of that many animals written to a new SQLite file, its role
// protected by kSenha.
inline void escrevePlanta(const QString &banco, int animais, const QDate &dia)
{
    schema::DemoPlantOptions opcoes;
    opcoes.animals = animais;
    opcoes.date = dia;
    opcoes.rolePassword = kSenha;
    schema::createDemoDatabase(banco, opcoes, false);
}

} // namespace medicao
