#pragma once

#include "base/VariantTypes.h"

#include <QFlags>

namespace data {

// The types a result column takes in a DataSet, the same on every engine:
// whole numbers are Integer (qint64), numbers with decimals Double, dates and
// timestamps DateTime (QDateTime), everything else Text or Blob.
enum class FieldType { Unknown, Integer, Double, DateTime, Text, Blob };

using base::holdsInteger;
using base::holdsNumber;

// Per-field flags for a provider that writes edits back (update statements,
// row-locating condition, key).
enum class ProviderFlag { InUpdate = 0x1, InWhere = 0x2, InKey = 0x4, Hidden = 0x8 };
Q_DECLARE_FLAGS(ProviderFlags, ProviderFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(ProviderFlags)

} // namespace data
