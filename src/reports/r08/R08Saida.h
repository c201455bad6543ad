#pragma once

#include "reporting/Progress.h"

#include <QString>
#include <optional>

namespace r08 {

class R08Command;

// Where the printed report of a command goes.
struct R08Destino
{
    enum class Tipo { Pdf, Impressora };
    Tipo tipo = Tipo::Pdf;
    QString arquivo;    // Pdf: the file
    QString impressora; // Impressora: the printer's name; empty for the system's default
    bool pdfA = false;  // Pdf: PDF/A-1b, for the plant's archive
    bool mapa = false;  // the chamber map first (the command must have read it)
};

// Everything one run of the command writes, from the same data sets: the printed
// report and the exports. The workbook has the sheets "Carcaças", "Resumo" and
// "Legendas"; the CSV holds the carcass sheet alone.
struct R08Saidas
{
    std::optional<R08Destino> relatorio;
    QString planilha, csv; // files; empty when not asked for
    // The chamber map alone as a PNG picture (the command must have read the map),
    // its pages one under the other, at dpi dots per inch.
    QString mapaPng;
    int dpi = 150;
};

// Writes the outputs of the command's last run with data, without a dialog, all or
// none: every file is built beside its target first, the report is printed, and only
// then do the files take their names; when any of this fails no target has changed.
// Throws base::Error: of the general kind when the printer is not there, of the output
// kind when a file or the printer fails. The watcher hears of each page laid out, then of each page
// written or printed.
void geraSaidas(R08Command &command, const R08Saidas &saidas, const reporting::Progress &progresso = {});

// The printed report alone, to a PDF file or to the named (or default) printer.
void geraRelatorio(R08Command &command, const R08Destino &destino, const reporting::Progress &progresso = {});

} // namespace r08
