#pragma once

#include <QLocale>
#include <QString>

namespace locale {

// The module's own format settings: numbers follow the workstation's regional
// settings; dates use the module's own short date format, whatever the workstation's
// or the host's. The host's settings are never touched.
class FormatSettings
{
public:
    // The Qt date pattern ("dd/MM/yyyy") of every date the module shows or reads
    // back as text: the date editor, the lookups, the report's dates, the command
    // line's options, the log.
    static QString shortDateFormat();

    // The workstation's locale for numbers, refusing group separators, so that
    // "1.234" or "1,234" is read only with the decimal separator it really has.
    static QLocale numberLocale();
    // A finite number written with the workstation's decimal separator; leading and
    // trailing blanks are allowed. ok is false for anything else.
    static double toDouble(const QString &text, bool *ok);
};

} // namespace locale
