#include "PrintReport.h"

#include "Messages.h"
#include "ReportProgress.h"
#include "base/Error.h"
#include "data/Connection.h"
#include "data/Dialect.h"
#include "reporting/FileIdentity.h"
#include "reporting/Painters.h"
#include "session/TGlobal_Library.h"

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

// The file of the module's open SQLite database; empty on a server or before the
// module's data module exists.
QString openDatabaseFile()
{
    const data::Connection *connection = nullptr;
    try {
        connection = session::Global_Library().DBXConnection;
    } catch (const base::Error &) {
        return QString();
    }
    if (connection->engine() != data::Engine::SQLite)
        return QString();
    QString path = connection->database().trimmed();
    if (path.startsWith(QLatin1String("sqlite:"), Qt::CaseInsensitive))
        path = path.mid(7);
    return path;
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
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        const QString database = openDatabaseFile();
        if (!database.isEmpty() && reporting::sameFile(printer.outputFileName(), database)) {
            showWarning(parent, QStringLiteral("O arquivo %1 é o banco de dados aberto e não pode receber o "
                                               "relatório. Escolha outro arquivo.")
                                    .arg(QDir::toNativeSeparators(printer.outputFileName())));
            return false;
        }
    }
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        lastPdfFolder() = QFileInfo(printer.outputFileName()).absolutePath();
    ReportProgress progress(parent);
    reporting::printReport(model, printer, progress.progress());
    progress.end();
    return true;
}

} // namespace forms
