/*
 * Parses by the module's date pattern and turns an invalid QDate into an error that quotes the
 * text.
 */
#include "StrToDate.h"

#include "FormatSettings.h"
#include "base/Error.h"

namespace locale {

QDate StrToDate(const QString &text)
{
    const QDate date = QDate::fromString(text, FormatSettings::shortDateFormat());
    if (!date.isValid())
        throw base::Error(QStringLiteral("'%1' não é uma data válida").arg(text));
    return date;
}

} // namespace locale
