#pragma once

#include <QByteArrayList>

class QTextStream;

// "r08 report": the R08 report of one line and date, headless, to a PDF file or a
// printer, through the same command as the report window. Takes the arguments after
// the command's name as they came. Returns the exit code: 0 done, 1 error (text on
// err), 2 usage error, 3 no data (message on out).
int runReport(const QByteArrayList &arguments, QTextStream &out, QTextStream &err);
