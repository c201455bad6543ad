/*
 * Keeps one date pattern for the whole process and reads numbers through a locale built from the
 * system's on each call.
 */
#include "FormatSettings.h"

#include <cmath>

namespace database {

namespace {

QString &shortDatePattern()
{
    static QString pattern = QStringLiteral("dd/MM/yyyy");
    return pattern;
}

} // namespace

QString FormatSettings::shortDateFormat()
{
    return shortDatePattern();
}

void FormatSettings::setShortDateFormat(const QString &pattern)
{
    shortDatePattern() = pattern;
}

QLocale FormatSettings::numberLocale()
{
    QLocale locale = QLocale::system();
    locale.setNumberOptions(locale.numberOptions() | QLocale::RejectGroupSeparator);
    return locale;
}

double FormatSettings::toDouble(const QString &text, bool *ok)
{
    // Text that fails to convert, or reads as infinity or NaN, gives 0.0, so only ok tells it from
    // a typed zero; ok must not be null.
    bool converted = false;
    const double value = numberLocale().toDouble(text, &converted);
    *ok = converted && std::isfinite(value);
    return *ok ? value : 0.0;
}

} // namespace database
