#include "PrintReport.h"

#include "reporting/Painters.h"

#include <QPrintDialog>
#include <QPrinter>

namespace forms {

bool printWithDialog(QWidget *parent, const reporting::PageModel &model)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Report"));
    QPrintDialog dialog(&printer, parent);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setMinMax(1, qMax(1, int(model.pages.size())));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    reporting::printReport(model, printer);
    return true;
}

} // namespace forms
