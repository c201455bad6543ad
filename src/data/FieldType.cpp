/*
 * Tells by a variant's stored type alone, converting nothing, whether it holds a number: the text
 * "12" does not.
 */
#include "FieldType.h"

#include <QVariant>

namespace data {

bool holdsInteger(const QVariant &v)
{
    // A null variant of a listed type still counts; bool and char do not.
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool holdsNumber(const QVariant &v)
{
    return holdsInteger(v) || v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

} // namespace data
