#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>

namespace data {

// A parameter value that the engine reads as it reads a quoted literal written in
// the statement: as the type of what it is compared with (a number column takes it
// as a number, a date column as a date in the session's format). It still travels
// bound, apart from the statement's text. Bind it as QVariant::fromValue(...).
struct UntypedText
{
    QString text;
};

} // namespace data

Q_DECLARE_METATYPE(data::UntypedText)

namespace data {

inline bool isUntypedText(const QVariant &v)
{
    return v.metaType() == QMetaType::fromType<UntypedText>();
}

} // namespace data
