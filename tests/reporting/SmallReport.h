#pragma once

#include "data/DataSet.h"
#include "reporting/Report.h"
#include "reporting/TextElement.h"

#include <QDateTime>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>

#include <QStringList>
#include <QVariant>
#include <QVector>

// A data set of the given fields and rows, loaded as a statement would leave it.
inline data::DataSet table(const QStringList &fields, const QVector<QVector<QVariant>> &rows)
{
    QVector<data::FieldDef> defs;
    for (const QString &name : fields)
        defs.append(data::FieldDef{name});
    data::DataSet set;
    set.setFields(defs);
    set.setRows(rows);
    set.finishLoad();
    return set;
}

// A small page (100 x 100 mm, margins 5) framed by a 10 mm header with a label and a
// 5 mm footer with "Página N de M" right-aligned, generated at a fixed time.
inline void smallPage(reporting::Report &report)
{
    using reporting::TextElement;
    report.setPaperSize(QSizeF(100, 100));
    report.setMargins(QMarginsF(5, 5, 5, 5));
    report.pageHeader().setHeight(10);
    report.pageHeader().addLabel(QStringLiteral("Cabeçalho"), QRectF(0, 0, 90, 5));
    report.pageFooter().setHeight(5);
    report.pageFooter()
        .addSystemVariable(TextElement::SystemVariable::PageNofM, QRectF(50, 0, 40, 5))
        .setAlignment(Qt::AlignRight | Qt::AlignTop);
    report.setGeneratedAt(QDateTime(QDate(2024, 2, 29), QTime(13, 45)));
    report.setPageDescription(QStringLiteral("Página %1 de %2"));
}
