#pragma once

#include <QString>
#include <QVariant>
#include <QVector>

namespace r08 {

class R08Command;

// The report's rows as plain tables for the spreadsheet and CSV exports, read from
// the data sets of the command's last run with data, with the same filters and in
// the same order as the printed report.

struct Coluna
{
    enum class Tipo { Texto, Inteiro, Decimal, DataHora };
    QString titulo;
    Tipo tipo = Tipo::Texto;
    bool somaNoTotal = false; // the table's total line sums this column
};

struct Tabela
{
    QString nome;
    QVector<Coluna> colunas;
    QVector<QVector<QVariant>> linhas; // one value per column; null: an empty cell
    bool temTotal() const;
    // The column's sum over the rows.
    double total(int coluna) const;
};

// "Carcaças": one row per carcass half printed, chamber by chamber.
Tabela tabelaCarcacas(R08Command &command);
// "Resumo": the summary rows; its numeric columns are totalled.
Tabela tabelaResumo(R08Command &command);
// "Legendas": the summary's legends, one row per line of each.
Tabela tabelaLegendas(R08Command &command);

} // namespace r08
