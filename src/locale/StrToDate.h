#pragma once

#include <QDate>
#include <QString>

namespace locale {

// The application's standard conversion of a text to a date, in the module's short
// date format (FormatSettings::shortDateFormat()). A text that is not a real date in
// that format (31/02/2026, a letter, an empty text) throws base::Error
// "'<text>' não é uma data válida".
QDate StrToDate(const QString &text);

} // namespace locale
