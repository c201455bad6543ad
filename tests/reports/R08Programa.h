#pragma once

// Runs the installed-style "r08 report" command line as a user would, for the tests
// that check its exit codes, messages and files.
#include "TestDatabase.h"

#include <QFile>
#include <QProcess>
#include <QStringList>

struct SaidaPrograma
{
    int codigo = -1; // -1 when the program crashed
    QString out, err;
};

// The role password of the test database and no settings file of the machine;
// `extra` adds or overrides environment variables, `semVariaveis` removes some.
inline SaidaPrograma rodaR08(const QString &programa, const QStringList &args, const QString &arquivoConfiguracao,
                             const QProcessEnvironment &extra = {}, const QStringList &semVariaveis = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("R08_ROLE_PASSWORD"), TestDatabase::rolePassword());
    env.insert(QStringLiteral("R08_SETTINGS_FILE"), arquivoConfiguracao);
    env.insert(extra);
    for (const QString &nome : semVariaveis)
        env.remove(nome);
    p.setProcessEnvironment(env);
    p.start(programa, args);
    if (!p.waitForFinished(60000))
        qFatal("r08 report did not finish");
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

inline SaidaPrograma rodaR08Report(const QString &programa, const QStringList &args,
                                   const QString &arquivoConfiguracao, const QProcessEnvironment &extra = {},
                                   const QStringList &semVariaveis = {})
{
    return rodaR08(programa, QStringList{QStringLiteral("report")} + args, arquivoConfiguracao, extra, semVariaveis);
}

// The test database as a host's connection text in a file at `caminho`, the test's own
// login and company 1; gives the path back.
inline QString escreveArquivoDeConexao(const QString &caminho, const TestDatabase &db)
{
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write the connection file");
    f.write((QStringLiteral("SERVER NAME=") + db.database() + QStringLiteral("\nUSER NAME=") + db.userName()
             + QStringLiteral("\nPASSWORD=") + db.password() + QStringLiteral("\nDEFAULT COMPANY=1\n"))
                .toUtf8());
    return caminho;
}
