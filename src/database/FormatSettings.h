#pragma once

#include <QLocale>
#include <QString>

namespace database {

// The module's own format settings: numbers follow the workstation's regional
// settings; dates use a short date format of the module's own, set when the module
// loads. The host's settings are never touched.
class FormatSettings
{
public:
    // A Qt date pattern: "dd/MM/yyyy", the module's own.
    static QString shortDateFormat();
    static void setShortDateFormat(const QString &pattern);

    // The workstation's locale for numbers, refusing group separators, so that
    // "1.234" or "1,234" is read only with the decimal separator it really has.
    static QLocale numberLocale();
    // A finite number written with the workstation's decimal separator; leading and
    // trailing blanks are allowed. ok is false for anything else.
    static double toDouble(const QString &text, bool *ok);
};

} // namespace database
