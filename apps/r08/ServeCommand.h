#pragma once

#include <QByteArrayList>
#include <QTextStream>

// "r08 serve": the chamber board on the plant's network. Returns the exit code.
int runServe(const QByteArrayList &arguments, QTextStream &out, QTextStream &err);
