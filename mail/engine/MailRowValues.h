// Column values of the mail rows: empty texts, zero ids and zero times are stored as Null.
#pragma once

#include "foundation/core/DateTime.h"
#include "foundation/core/Variant.h"

namespace bcv {

/// The trimmed text, Null when empty.
inline Variant TextOrNull(const QString &AText)
{
    const QString text = AText.trimmed();
    return text.isEmpty() ? Variant::Null() : Variant(text);
}

inline Variant IdOrNull(qint64 AId)
{
    return AId == 0 ? Variant::Null() : Variant(AId);
}

inline Variant TimeOrNull(TDateTime ATime)
{
    return ATime == 0 ? Variant::Null() : Variant::FromDateTime(ATime);
}

} // namespace bcv
