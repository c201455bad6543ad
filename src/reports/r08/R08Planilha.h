#pragma once

#include "R08Tabelas.h"

#include <QString>
#include <QVector>

namespace r08 {

// Writes the tables as an Excel workbook, one sheet per table in order: typed cells
// (numbers as numbers, date-times as dates), the header row frozen and filtered,
// columns as wide as their texts, and under a table with totalled columns a "Total"
// line of sums. The file is written whole or not at all: it is built beside the
// target and takes its name only once complete. Throws data::Error naming the file.
void gravaPlanilha(const QVector<Tabela> &tabelas, const QString &arquivo);

// Writes one table as CSV for the spreadsheets of the plant's office: UTF-8, a
// header row, fields separated by semicolons and quoted when they need it, decimal
// comma, date-times as dd/MM/yyyy hh:mm, lines ended by CR LF. Written whole or not
// at all. Throws data::Error naming the file.
void gravaCsv(const Tabela &tabela, const QString &arquivo);

} // namespace r08
