/*
 * Supplies the fixed date pattern and reads numbers by the system's locale.
 */
#include "FormatSettings.h"

#include <cmath>

namespace locale {

QString FormatSettings::shortDateFormat()
{
    return QStringLiteral("dd/MM/yyyy");
}

QLocale FormatSettings::numberLocale()
{
    QLocale locale = QLocale::system();
    locale.setNumberOptions(locale.numberOptions() | QLocale::RejectGroupSeparator);
    return locale;
}

double FormatSettings::toDouble(const QString &text, bool *ok)
{
    bool converted = false;
    // QLocale also accepts texts such as "inf" and "nan"; the finite check turns them into
    // failures.
    const double value = numberLocale().toDouble(text, &converted);
    *ok = converted && std::isfinite(value);
    return *ok ? value : 0.0;
}

} // namespace locale
