#include "MaskedDateEdit.h"

namespace {
const QString kFormat = QStringLiteral("dd/MM/yyyy");
}

MaskedDateEdit::MaskedDateEdit(QWidget *parent) : QLineEdit(parent)
{
    setInputMask(QStringLiteral("99/99/9999;_"));
}

QDate MaskedDateEdit::date() const
{
    return QDate::fromString(text(), kFormat);
}

void MaskedDateEdit::setDate(const QDate &date)
{
    if (date.isValid())
        setText(date.toString(kFormat));
    else
        clear();
}
