#pragma once

#include <QString>

class QWidget;

// The lookups' modal message boxes, each with one OK button.
namespace lookup {

void showInformation(QWidget *parent, const QString &text);
// What the application shows for a failure that ends the user's action.
void showError(QWidget *parent, const QString &text);

} // namespace lookup
