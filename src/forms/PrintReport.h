#pragma once

#include "reporting/PageModel.h"

class QWidget;

namespace forms {

// Prints a report the way the application prints every report: the print dialog
// first asks for printer (or PDF file), pages and copies; then the pages are
// painted on that printer, the job named after the report's title. Returns false
// when the user cancelled the dialog. Printing errors throw reporting::Error.
bool printWithDialog(QWidget *parent, const reporting::PageModel &model);

// The file the print dialog suggests for printing to PDF: the report's title with
// ".pdf" in the user's documents folder.
QString suggestedPdfFile(const reporting::PageModel &model);

} // namespace forms
