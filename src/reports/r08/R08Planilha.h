#pragma once

#include "R08Tabelas.h"
#include "reporting/FileBatch.h"

#include <QString>
#include <QVector>

namespace r08 {

// Writes the tables as an Excel workbook, one sheet per table in order: typed cells
// (numbers as numbers, date-times as dates), the header row frozen and filtered,
// columns as wide as their texts, and under a table with totalled columns a "Total"
// line of sums. The file joins the batch, which gives it its name when the batch is
// committed. Throws base::Error naming the file.
void gravaPlanilha(const QVector<Tabela> &tabelas, const QString &arquivo, reporting::FileBatch &arquivos);

// Writes one table as CSV for the spreadsheets of the plant's office: UTF-8, a
// header row, fields separated by semicolons and quoted when they need it, decimal
// comma, date-times as dd/MM/yyyy hh:mm, lines ended by CR LF. A text that begins
// with =, +, - or @ gets an apostrophe in front, so that no spreadsheet evaluates it
// as a formula; numbers are written as they are. Into the batch, as
// gravaPlanilha. Throws base::Error naming the file.
void gravaCsv(const Tabela &tabela, const QString &arquivo, reporting::FileBatch &arquivos);

} // namespace r08
