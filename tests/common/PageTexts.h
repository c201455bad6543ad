#pragma once

#include "reporting/PageModel.h"

#include <QList>
#include <QStringList>

// Reading the texts of a laid-out page, for the tests of the report engine and of the
// reports built on it. Runs are returned in the order they were laid out.

// Every text of the page.
QStringList textsOf(const reporting::Page &page);
// The runs whose text is exactly text.
QList<const reporting::TextRun *> runsOf(const reporting::Page &page, const QString &text);
// The runs whose text starts with prefix.
QList<const reporting::TextRun *> runsStartingWith(const reporting::Page &page, const QString &prefix);
// The first run whose text is exactly text; null when there is none.
const reporting::TextRun *findText(const reporting::Page &page, const QString &text);
// The one run whose text is exactly text; null when there is none or more than one.
const reporting::TextRun *onlyText(const reporting::Page &page, const QString &text);
// The texts of runs.
QStringList textsOf(const QList<const reporting::TextRun *> &runs);
