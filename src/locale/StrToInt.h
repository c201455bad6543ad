#pragma once

#include <QString>

namespace locale {

// The application's standard conversion of a text to a 32-bit whole number: leading
// blanks are skipped, then an optional sign, then decimal digits up to the end of the
// text. Anything else (a trailing blank, a letter, an empty text, a number outside
// the 32-bit range) throws base::Error "'<text>' não é um valor inteiro válido".
int StrToInt(const QString &text);

} // namespace locale
