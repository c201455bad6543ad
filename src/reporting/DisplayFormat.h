#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

class QDateTime;

namespace reporting {

// Day zero of the host's date-time numbers (30/12/1899): the date a time of day alone
// stands on, and the date of an empty date-time value.
inline QDate dayZero()
{
    return QDate(1899, 12, 30);
}

// Turns field values into the text a report prints.
//
// Date-time formats: d dd m mm yy yyyy h hh n nn s ss z zzz, case-insensitive,
// "mm" right after an hour meaning minutes; text in quotes and every other
// character print as they stand ("dd/mm/yyyy hh:nn").
// Number formats: up to three sections "positive;negative;zero"; 0 a digit always
// shown, # a digit shown when significant, "," grouping of thousands, "." the
// decimal point ("#,0;-#,0", "#,0.00"). Separators follow the regional settings
// (QLocale()). A negative value without its own section gets a leading minus.
class DisplayFormat
{
public:
    // Empty format: the value's default display (numbers as they are, dates as
    // dd/mm/yyyy with hh:nn:ss when the time is not midnight). Null prints as
    // nothing, and so does zero when blankWhenZero.
    static QString text(const QVariant &value, const QString &format = QString(), bool blankWhenZero = false);

    static QString dateTime(const QDateTime &value, const QString &format);
    static QString number(double value, const QString &format);
};

} // namespace reporting
