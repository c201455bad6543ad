#pragma once

#include "data/DataSet.h"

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
