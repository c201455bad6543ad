/*
 * Parses text by the module's current date pattern and throws data::Error for impossible dates:
 * under dd/MM/yyyy, 31/02/2024 is refused.
 */
#include "StrToDate.h"

#include "FormatSettings.h"
#include "data/Error.h"

namespace database {

QDate StrToDate(const QString &text)
{
    const QDate date = QDate::fromString(text, FormatSettings::shortDateFormat());
    if (!date.isValid())
        throw data::Error(QStringLiteral("'%1' não é uma data válida").arg(text));
    return date;
}

} // namespace database
