#pragma once

#include <QDate>
#include <QLineEdit>

namespace r08 {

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

    // Every place of the mask is filled. A complete text that is not a real date
    // (31/02/2026) is one the editor refuses when the user leaves it.
    bool isComplete() const { return hasAcceptableInput(); }
    // Throws the standard conversion error naming the text when the editor holds a
    // complete text that is no real date; an empty or half-typed text passes.
    void confirmDate() const;
};

} // namespace r08
