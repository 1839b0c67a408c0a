// Named and numbered variant values, the lists in which callers pass several values at once (the
// foreign keys of a new row, for instance).
#pragma once

#include "foundation/core/Variant.h"

#include <QList>
#include <QString>

namespace bcv {

/// A value with a name. A value type.
struct TNamedVariant {
    QString Name;
    Variant Value;

    static TNamedVariant Create(const QString &AName, const Variant &AValue) { return {AName, AValue}; }
    /// Null for 0, else the 64-bit integer.
    static TNamedVariant CreateNullable(const QString &AName, qint64 AValue)
    {
        return {AName, AValue == 0 ? Variant::Null() : Variant(AValue)};
    }
};

/// A value with a number. A value type.
struct TIndexedVariant {
    qint32 Index = 0;
    Variant Value;

    static TIndexedVariant Create(qint32 AIndex, const Variant &AValue) { return {AIndex, AValue}; }
    /// Null for 0, else the 64-bit integer.
    static TIndexedVariant CreateNullable(qint32 AIndex, qint64 AValue)
    {
        return {AIndex, AValue == 0 ? Variant::Null() : Variant(AValue)};
    }
    /// Null for an empty text, else the text.
    static TIndexedVariant CreateNullable(qint32 AIndex, const QString &AValue)
    {
        return {AIndex, AValue.isEmpty() ? Variant::Null() : Variant(AValue)};
    }
};

/// The value of the first element named exactly AName as a 64-bit integer; 0 when there is none or
/// its value is Null (callers read 0 as "no key"). A value that is no number raises
/// EVariantTypeCastError.
inline qint64 GetNamedVariantAsInt64(const QList<TNamedVariant> &AValues, const QString &AName)
{
    for (const TNamedVariant &value : AValues)
        if (value.Name == AName)
            return value.Value.IsNull() ? 0 : value.Value.ToInt64();
    return 0;
}

} // namespace bcv
