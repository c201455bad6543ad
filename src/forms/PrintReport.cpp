#include "PrintReport.h"

#include "reporting/Painters.h"

#include <QDir>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>

namespace forms {

QString suggestedPdfFile(const reporting::PageModel &model)
{
    const QString name = model.title.isEmpty() ? QStringLiteral("relatorio") : model.title;
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    return QDir(folder).filePath(name + QStringLiteral(".pdf"));
}

bool printWithDialog(QWidget *parent, const reporting::PageModel &model)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(model.title);
    QPrintDialog dialog(&printer, parent);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setMinMax(1, qMax(1, int(model.pages.size())));
    // The dialog's own suggestion for printing to a file is the working folder;
    // the report's file goes to the user's documents under the report's name. The
    // printer keeps no file name, so a real printer stays the dialog's first choice.
    if (auto *file = dialog.findChild<QLineEdit *>(QStringLiteral("filename")))
        file->setText(suggestedPdfFile(model));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    reporting::printReport(model, printer);
    return true;
}

} // namespace forms
