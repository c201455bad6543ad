/*
 * Fills a database with a generated plant day in a single transaction: options are checked first,
 * then schema, role password, catalog and day rows are written in that order, and an exception on
 * the way rolls all of it back. One seeded DemoRandom supplies the salt and then the day's draws,
 * so the order of draws decides the rows. The summary goes to the day writer, and write adds the
 * date, seed and catalog counts after the commit.
 */
#include "DemoPlant.h"

#include "DemoCatalog_p.h"
#include "DemoDay_p.h"
#include "DemoRandom.h"
#include "ReferenceSchema.h"
#include "base/Error.h"
#include "data/Connection.h"

#include <QLocale>

namespace schema {

DemoPlant::DemoPlant(DemoPlantOptions options) : m_options(std::move(options)) {}

DemoPlantSummary DemoPlant::write(data::Connection &connection, bool replace)
{
    // The checks come before BEGIN because executeRaw opens a closed connection: bad options end
    // here without reaching the database.
    if (m_options.animals < 1 || m_options.animals > kMaxAnimals)
        throw base::Error(QStringLiteral("A quantidade de animais deve estar entre 1 e %1.").arg(kMaxAnimals));
    if (!m_options.date.isValid())
        throw base::Error(QStringLiteral("Data do abate inválida."));
    // A PostgreSQL server enables the role by membership; only SQLite keeps a password.
    const bool rolePassword = connection.engine() == data::Engine::SQLite;
    if (rolePassword && m_options.rolePassword.isEmpty())
        throw base::Error(QStringLiteral("A senha do papel do banco de dados não foi informada."));

    connection.executeRaw(QStringLiteral("BEGIN"));
    DemoPlantSummary summary;
    try {
        if (replace)
            dropReferenceSchema(connection);
        runReferenceSchemaScripts(connection);
        DemoRandom random(m_options.seed);
        // Two separate statements fix which draw comes first; calls inside one expression could be
        // evaluated in either order. Both are taken even where no password is stored, so the day's
        // rows start from the same random state on each engine.
        const quint64 high = random.next();
        const quint64 low = random.next();
        const QString salt = QString::number(high, 16) + QString::number(low, 16);
        if (rolePassword)
            setRolePassword(connection, QStringLiteral("VORAN_USER"), m_options.rolePassword, salt);
        DemoCatalog::write(connection);
        writeDemoDay(connection, m_options, random, summary);
        connection.executeRaw(QStringLiteral("COMMIT"));
    } catch (...) {
        rollBack(connection);
        throw;
    }
    summary.date = m_options.date;
    summary.seed = m_options.seed;
    summary.companies = int(DemoCatalog::companies().size());
    for (const DemoCatalog::Company &c : DemoCatalog::companies())
        summary.perHalfCompanies += c.perHalf ? 1 : 0;
    summary.lines = int(DemoCatalog::lines().size());
    return summary;
}

QString DemoPlantSummary::text(const QString &where) const
{
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    // Each arg fills the lowest marker left, so the calls must follow the numbers. Counts passed
    // through br get Brazilian grouping: 12000 animals print as 12.000, with 24.000 half
    // carcasses.
    return QStringLiteral(
               "Planta de demonstração gravada em %1: %2 empresas (%3 com classificação por meia-carcaça), "
               "%4 linhas de produção, %5 câmaras (%6 de sequestro) com %7 endereços; abate de %8 com %9 animais "
               "(%10 meias-carcaças, %11 rastreados) em %12 lotes de %13 ordens de compra, %14 pecuaristas e "
               "%15 propriedades rurais; %16 anomalias registradas; %17 aberturas de câmara no dia, %18 ainda abertas; "
               "semente %19.")
        .arg(where)
        .arg(companies)
        .arg(perHalfCompanies)
        .arg(lines)
        .arg(chambers)
        .arg(quarantineChambers)
        .arg(addresses)
        .arg(date.toString(QStringLiteral("dd/MM/yyyy")))
        .arg(br.toString(animals))
        .arg(br.toString(animals * 2))
        .arg(br.toString(traced))
        .arg(lots)
        .arg(orders)
        .arg(owners)
        .arg(farms)
        .arg(br.toString(anomalies))
        .arg(openings)
        .arg(openChambers)
        .arg(seed);
}

} // namespace schema
