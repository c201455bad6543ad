#pragma once

#include "reporting/Progress.h"

#include <QString>

namespace r08 {

class R08Command;

// Where the printed report of a command goes.
struct R08Destino
{
    enum class Tipo { Pdf, Impressora };
    Tipo tipo = Tipo::Pdf;
    QString arquivo;    // Pdf: the file, written whole or not at all
    QString impressora; // Impressora: the printer's name; empty for the system's default
    bool pdfA = false;  // Pdf: PDF/A-1b, for the plant's archive
};

// Lays out the report of the command's last run with data and sends it to the
// destination, without a dialog: a PDF file, or the named (or default) printer.
// Throws data::Error when the printer is not there and reporting::Error when the
// file or the printer fails; a PDF is then not written at all. The watcher hears of
// each page laid out, then of each page written or printed.
void geraRelatorio(R08Command &command, const R08Destino &destino, const reporting::Progress &progresso = {});

// The same day as the printed report of the command's last run with data, from the
// same data sets: a workbook with the sheets "Carcaças", "Resumo" and "Legendas", or
// the carcass sheet alone as CSV. Each file is written whole or not at all; errors
// throw data::Error.
void exportaPlanilha(R08Command &command, const QString &arquivo);
void exportaCsv(R08Command &command, const QString &arquivo);

} // namespace r08
