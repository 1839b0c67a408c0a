// Variant values by name that remember which names were added or changed, so that an owner (the
// office-wide settings) writes back only those.
#pragma once

#include "foundation/containers/StdRecordDictionary.h"
#include "foundation/core/Variant.h"

#include <QStringList>

namespace bcv {

/// Names are compared exactly (case matters); the changed names without regard to case. Not
/// thread-safe: the owner serialises access.
class TVariantDictionary
{
public:
    explicit TVariantDictionary(qsizetype ACapacity);
    TVariantDictionary(const TVariantDictionary &) = delete;
    TVariantDictionary &operator=(const TVariantDictionary &) = delete;

    /// Empties the values and the changed names.
    void Clear();
    /// Without AUpdateExisting: stores the value as given, changed names untouched. With it: a new
    /// name is stored and marked changed; an existing one gets the value's text converted to the
    /// stored value's type (TextToVariantOfType), and is marked changed only when that differs from
    /// the old value. Conversion errors pass on (e.g. "Can not determine string type (target type is
    /// NULL)" for a stored Null) and leave the stored value as it was.
    void SetValue(const QString &AParamName, const Variant &AParamValue, bool AUpdateExisting);
    /// The stored value, or Null when the name is absent.
    Variant GetValue(const QString &AParamName) const;
    /// Stores each "Name=Value" line as text with AUpdateExisting set; blank, one-character, ";" and
    /// "//" lines and lines without "=" are skipped; name and value are trimmed.
    void SetValues(const QStringList &ANameValuePairs);

    /// The names added or changed since the owner last cleared the list; the owner reads and clears it.
    QStringList &ChangedFields() { return FChangedFields; }
    const QStringList &ChangedFields() const { return FChangedFields; }

private:
    void MarkChanged(const QString &AParamName);

    TStdUniqueStringKeyValDictionary<Variant> FNameValuePairs;
    QStringList FChangedFields;
};

} // namespace bcv
