#include "MaskedDateEdit.h"

#include "locale/FormatSettings.h"
#include "locale/StrToDate.h"

#include <QRegularExpression>

namespace r08 {

namespace {

// The mask of the module's date format: a digit wherever the pattern has a day,
// month or year letter ("dd/MM/yyyy" gives "99/99/9999").
QString mascara()
{
    static const QRegularExpression letras(QStringLiteral("[dMy]"));
    return QString(locale::FormatSettings::shortDateFormat()).replace(letras, QStringLiteral("9"))
           + QStringLiteral(";_");
}

} // namespace

MaskedDateEdit::MaskedDateEdit(QWidget *parent) : QLineEdit(parent)
{
    setInputMask(mascara());
}

QDate MaskedDateEdit::date() const
{
    return QDate::fromString(text(), locale::FormatSettings::shortDateFormat());
}

void MaskedDateEdit::setDate(const QDate &date)
{
    if (date.isValid())
        setText(date.toString(locale::FormatSettings::shortDateFormat()));
    else
        clear();
}

void MaskedDateEdit::confirmDate() const
{
    if (isComplete())
        locale::StrToDate(text());
}

} // namespace r08
