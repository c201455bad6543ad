#pragma once

#include "reporting/PageModel.h"

class QWidget;

namespace forms {

// Prints a report the way the application prints every report: the print dialog
// first asks for printer (or PDF file), pages and copies; then the pages are
// painted on that printer, the job named after the report's title, with the progress
// of ReportProgress. Returns false when the user cancelled the dialog. Printing
// errors throw base::Error; printing stopped by the user throws
// base::Cancelled. A PDF file that is the module's open database is refused with
// a warning, and nothing is printed (false).
bool printWithDialog(QWidget *parent, const reporting::PageModel &model);

// The file the print dialog suggests for printing to PDF: the report's title with
// ".pdf" in the folder of the last file printed to while the module is loaded; at
// first in the user's documents folder, or the home folder where there is none.
QString suggestedPdfFile(const reporting::PageModel &model);

} // namespace forms
