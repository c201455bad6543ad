#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace data {

// A parameter value that the engine reads as it reads a quoted literal written in
// the statement: as the type of what it is compared with (a number column takes it
// as a number, a date column as a date in the session's format). It still travels
// bound, apart from the statement's text.
//
// It is carried in a type Qt Core owns (a one-entry map under a key no other value
// uses), never in a meta-type of the module's own: Qt Core outlives the module when a
// host unloads it, and a type the module registered there would be left pointing into
// the unloaded copy, for the next copy to meet.

inline const QString &untypedTextKey()
{
    static const QString key = QStringLiteral("r08:untyped-text");
    return key;
}

// The value to bind for `text`.
inline QVariant untypedText(const QString &text)
{
    return QVariantMap{{untypedTextKey(), text}};
}

inline bool isUntypedText(const QVariant &v)
{
    if (v.typeId() != QMetaType::QVariantMap)
        return false;
    const QVariantMap map = v.toMap();
    return map.size() == 1 && map.contains(untypedTextKey());
}

// The text an untyped value holds (empty for any other value).
inline QString untypedTextOf(const QVariant &v)
{
    return isUntypedText(v) ? v.toMap().value(untypedTextKey()).toString() : QString();
}

} // namespace data
