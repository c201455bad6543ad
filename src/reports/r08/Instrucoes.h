#pragma once

#include "data/Query.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace data {
class Connection;
}

namespace r08 {

struct R08Campos;

// The lines of one of the report's statements, kept as sql/<nome>.sql among the
// module's resources. A line "#include <arquivo>" stands for the lines of that file
// of the same folder (a part several statements share).
QStringList instrucao(const QString &nome);

// The statement sql/<nome>.sql on the connection, with the scratch keys it names
// (:CHAVE_CAMARAS, …; ChavesClausula.h) bound. The connection must outlive the query.
data::Query consulta(data::Connection &connection, const QString &nome);

// Binds the inputs the report's statements filter by: the production line, the
// slaughter date and the destination, lot and quarantine-chamber flags in force.
void defineFiltros(data::Query &query, double idLinhaProducao, const QDate &dataAbate, const R08Campos &campos);

} // namespace r08
