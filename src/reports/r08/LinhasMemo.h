#pragma once

#include <QString>
#include <QStringList>

namespace r08 {

// Reading the filter boxes of the report window: one value per line. Blanks are the
// space and every control character.

// The lines of the text that hold something besides blanks, first to last, each
// exactly as typed (surrounding blanks included).
QStringList linhasComValor(const QString &texto);

// The text without its leading and trailing blanks.
QString semBrancosNasPontas(const QString &texto);

// True when the text holds nothing but blanks.
bool soBrancos(const QString &texto);

} // namespace r08
