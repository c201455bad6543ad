#pragma once

#include <QStringList>

// r08 demo-db (PATH | --connection-file FILE) [--animals N] [--seed S] [--date DD/MM/YYYY] [--force]
// Writes the demo plant database and prints its summary. Returns the exit code.
int runDemoDbCommand(const QStringList &arguments);

// The usage line of the demo-db command.
QString demoDbUsage();
