#pragma once

// What the tests of several workstations on one server share: a demo plant day,
// values read from it, and "r08 report" runs compared by the text of their PDFs.
#include "PdfTools.h"
#include "TestDatabase.h"
#include "data/Connection.h"
#include "data/DataSet.h"
#include "data/Query.h"
#include "schema/demo/DemoDatabase.h"

#include <QDate>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <memory>

namespace reportruns {

inline const QDate kDia(2024, 3, 5);

// The report's text without the time it was printed at.
inline QString semRelogio(QString texto)
{
    static const QRegularExpression agora(
        QStringLiteral(R"(%1 \d{2}:\d{2}(:\d{2})?)")
            .arg(QRegularExpression::escape(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")))));
    return texto.replace(agora, QStringLiteral("<agora>"));
}

// A database of its own on the test server, for a test whose programs read neither
// the machine's settings file (semConfiguracao names a file that is not there) nor
// a role password from the environment.
inline std::unique_ptr<TestDatabase> bancoNoServidor(const QString &semConfiguracao)
{
    qputenv("R08_SETTINGS_FILE", semConfiguracao.toLocal8Bit());
    qunsetenv("R08_ROLE_PASSWORD");
    qputenv("R08_TEST_ENGINE", "postgresql");
    return std::make_unique<TestDatabase>();
}

// The first column of every row of a statement, as text.
inline QStringList valores(data::Connection &c, const QString &sql)
{
    data::Query q(c);
    q.setSql(sql);
    data::DataSet ds = q.open();
    QStringList out;
    for (ds.first(); !ds.eof(); ds.next())
        out << ds.value(0).toString();
    return out;
}

// The demo plant's day kDia on the connection's database, and the ordinary chambers
// that hold halves of company 1 that day.
inline QStringList criaPlanta(data::Connection &c, int animais, quint64 semente)
{
    schema::DemoPlantOptions opcoes;
    opcoes.animals = animais;
    opcoes.seed = semente;
    opcoes.date = kDia;
    schema::createDemoDatabase(c, opcoes, false);
    return valores(c, QStringLiteral(
                          "SELECT DISTINCT c.codigo_camara FROM voran_pec.registro_abate r"
                          " JOIN voran_mat.endereco_almoxarifado e ON e.id_endereco_almoxarifado = r.id_endereco_almoxarifado"
                          " JOIN voran_mat.camara c ON c.id_camara = e.id_camara AND c.tipo_camara = 'C'"
                          " WHERE r.codigo_empresa = 1 ORDER BY 1"));
}

// "r08 report" of line 1 on kDia through a connection file, with the given filters,
// started (not waited for); no settings file of the machine.
inline std::unique_ptr<QProcess> iniciaRelatorio(const QString &conexao, const QString &configuracao,
                                                 const QStringList &filtros, const QString &pdf)
{
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("R08_SETTINGS_FILE"), configuracao);
    p->setProcessEnvironment(env);
    p->start(QStringLiteral(R08_BINARY),
             QStringList{QStringLiteral("report"), QStringLiteral("--connection-file"), conexao, QStringLiteral("--line"),
                         QStringLiteral("1"), QStringLiteral("--date"), kDia.toString(QStringLiteral("dd/MM/yyyy"))}
                 + filtros + QStringList{QStringLiteral("--pdf"), pdf});
    return p;
}

// The report's text once the run has ended, or how it failed.
inline QString textoDoRelatorio(QProcess &p, const QString &pdf)
{
    if (!p.waitForFinished(300000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("falhou: ") + QString::fromUtf8(p.readAllStandardError());
    return semRelogio(pdftools::text(pdf));
}

} // namespace reportruns
