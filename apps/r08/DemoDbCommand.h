#pragma once

#include <QByteArrayList>

class QTextStream;

// r08 demo-db (PATH | --connection-file FILE) [--animals N] [--seed S] [--date DD/MM/YYYY] [--force]
// Writes the demo plant database and prints its summary. Takes the arguments after the
// command's name as they came. Returns the exit code: 0 done, 1 error, 2 usage error.
int runDemoDbCommand(const QByteArrayList &arguments, QTextStream &out, QTextStream &err);
