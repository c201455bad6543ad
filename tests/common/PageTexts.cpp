/*
 * Picks text runs out of a page by linear search, comparing case-sensitively. The pointers
 * returned point into page.texts, so the page must outlive them and its texts must not change
 * meanwhile.
 */
#include "PageTexts.h"

using reporting::Page;
using reporting::TextRun;

QStringList textsOf(const Page &page)
{
    QStringList out;
    for (const TextRun &run : page.texts)
        out.append(run.text);
    return out;
}

QList<const TextRun *> runsOf(const Page &page, const QString &text)
{
    QList<const TextRun *> out;
    for (const TextRun &run : page.texts) {
        if (run.text == text)
            out.append(&run);
    }
    return out;
}

QList<const TextRun *> runsStartingWith(const Page &page, const QString &prefix)
{
    QList<const TextRun *> out;
    for (const TextRun &run : page.texts) {
        if (run.text.startsWith(prefix))
            out.append(&run);
    }
    return out;
}

const TextRun *findText(const Page &page, const QString &text)
{
    for (const TextRun &run : page.texts) {
        if (run.text == text)
            return &run;
    }
    return nullptr;
}

// Goes through runsOf rather than findText so that duplicates are noticed: with "Total" twice on
// the page, findText gives the first run and this gives null.
const TextRun *onlyText(const Page &page, const QString &text)
{
    const QList<const TextRun *> runs = runsOf(page, text);
    return runs.size() == 1 ? runs.first() : nullptr;
}

QStringList textsOf(const QList<const TextRun *> &runs)
{
    QStringList out;
    for (const TextRun *run : runs)
        out.append(run->text);
    return out;
}
