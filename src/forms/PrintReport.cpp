#include "PrintReport.h"

#include "ReportProgress.h"
#include "reporting/Painters.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>

namespace forms {

namespace {

// The folder of the last file printed to while the module is loaded.
QString &lastPdfFolder()
{
    static QString folder;
    return folder;
}

} // namespace

QString suggestedPdfFile(const reporting::PageModel &model)
{
    const QString name = model.title.isEmpty() ? QStringLiteral("relatorio") : model.title;
    QString folder = lastPdfFolder();
    if (folder.isEmpty() || !QDir(folder).exists()) {
        // Many machines have no documents folder, though the system names one.
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (folder.isEmpty() || !QDir(folder).exists())
            folder = QDir::homePath();
    }
    return QDir(folder).filePath(name + QStringLiteral(".pdf"));
}

bool printWithDialog(QWidget *parent, const reporting::PageModel &model)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(model.title);
    // The dialog and its printer properties start from the report's own paper, so
    // they show a landscape report as landscape.
    if (!model.pages.isEmpty())
        printer.setPageLayout(reporting::pageLayoutFor(model.pages.first().size));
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
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        lastPdfFolder() = QFileInfo(printer.outputFileName()).absolutePath();
    ReportProgress progress(parent);
    reporting::printReport(model, printer, progress.progress());
    progress.end();
    return true;
}

} // namespace forms
