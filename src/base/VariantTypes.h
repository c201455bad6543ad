#pragma once

#include <QMetaType>
#include <QVariant>

// What a value's type says about it, read the same way by the data layer (binding,
// typing columns) and by the report engine (formatting what it prints).
namespace base {

// True when a value holds one of the whole-number types (int, long, long long, short,
// signed or not), whatever its value.
inline bool holdsInteger(const QVariant &v)
{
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

// True when a value holds a whole-number type, double or float.
inline bool holdsNumber(const QVariant &v)
{
    return holdsInteger(v) || v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

} // namespace base
