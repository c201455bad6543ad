#pragma once

#include <QString>

class QWidget;

namespace forms {

// The application's message boxes: modal, one OK button, the text shown word for
// word (plain text, trailing blanks kept), titled with the application's display
// name (the module's name when the host set none). They return when the user closes
// the box.
void showInformation(QWidget *parent, const QString &text);
void showWarning(QWidget *parent, const QString &text);
// The box of the standard error handling: an error icon and the error's text.
void showError(QWidget *parent, const QString &text);

} // namespace forms
