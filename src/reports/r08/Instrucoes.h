#pragma once

#include <QString>
#include <QStringList>

namespace r08 {

// The lines of one of the report's statements, kept as sql/<nome>.sql among the
// module's resources. A line "#include <arquivo>" stands for the lines of that file
// of the same folder (a part several statements share).
QStringList instrucao(const QString &nome);

} // namespace r08
