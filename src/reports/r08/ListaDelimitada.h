#pragma once

#include <QString>
#include <QStringList>

namespace r08 {

// Splits a comma-delimited list in which blanks (characters up to and including the
// space) also separate items, the way the host's text lists read such a text:
// blanks around items are dropped; an item ends at a comma or a blank; a comma right
// after another comma (blanks between allowed), or one that is the last character,
// gives an empty item; an item that starts with a double quote runs to the next lone
// double quote, two double quotes inside standing for one.
//   "12, 7,3" -> 12 | 7 | 3      "12 7" -> 12 | 7      "1,,2," -> 1 | "" | 2 | ""
QStringList divideListaDelimitada(const QString &texto);

} // namespace r08
