#pragma once

#include <QDate>
#include <QLineEdit>

// A date typed through the mask of the module's date format (dd/mm/yyyy). The editor
// holds a date only while its text is a whole, real date; an empty or half-typed text
// holds none.
class MaskedDateEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit MaskedDateEdit(QWidget *parent);

    // The date typed, or a null date.
    QDate date() const;
    // Shows the date; a null date empties the editor.
    void setDate(const QDate &date);
};
