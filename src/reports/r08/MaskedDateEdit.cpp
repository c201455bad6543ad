#include "MaskedDateEdit.h"

#include "database/FormatSettings.h"
#include "database/StrToDate.h"

MaskedDateEdit::MaskedDateEdit(QWidget *parent) : QLineEdit(parent)
{
    setInputMask(QStringLiteral("99/99/9999;_"));
}

QDate MaskedDateEdit::date() const
{
    return QDate::fromString(text(), database::FormatSettings::shortDateFormat());
}

void MaskedDateEdit::setDate(const QDate &date)
{
    if (date.isValid())
        setText(date.toString(database::FormatSettings::shortDateFormat()));
    else
        clear();
}

void MaskedDateEdit::confirmDate() const
{
    if (isComplete())
        database::StrToDate(text());
}
