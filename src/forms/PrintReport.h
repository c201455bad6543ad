#pragma once

#include "reporting/PageModel.h"

class QWidget;

namespace forms {

// Prints a report the way the application prints every report: the print dialog
// first asks for printer (or PDF file), pages and copies; then the pages are
// painted on that printer. Returns false when the user cancelled the dialog.
// Printing errors throw data::Error.
bool printWithDialog(QWidget *parent, const reporting::PageModel &model);

} // namespace forms
