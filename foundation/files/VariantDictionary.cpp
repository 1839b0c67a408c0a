/*
 * Holds named variants beside a list of the names that were added or altered. A plain store leaves
 * that list alone, while an updating store, which SetValues uses for each of its lines, converts
 * the new value to the type already held and lists the name only if the result differs.
 */
#include "foundation/files/VariantDictionary.h"

#include "foundation/files/StdFileRoutines.h"
#include "foundation/text/TextRoutines.h"

namespace bcv {

TVariantDictionary::TVariantDictionary(qsizetype ACapacity) : FNameValuePairs(ACapacity, false) { }

void TVariantDictionary::Clear()
{
    FNameValuePairs.Clear();
    FChangedFields.clear();
}

void TVariantDictionary::MarkChanged(const QString &AParamName)
{
    // The spelling recorded first stays in the list when a later change uses other capitals.
    if (!FChangedFields.contains(AParamName, Qt::CaseInsensitive))
        FChangedFields.append(AParamName);
}

void TVariantDictionary::SetValue(const QString &AParamName, const Variant &AParamValue, bool AUpdateExisting)
{
    if (!AUpdateExisting) {
        FNameValuePairs.AddOrSetValue(AParamName, AParamValue);
        return;
    }
    Variant old;
    if (!FNameValuePairs.TryGetValueByKey(AParamName, old)) {
        FNameValuePairs.AddOrSetValue(AParamName, AParamValue);
        MarkChanged(AParamName);
        return;
    }
    // Null reads as empty text, as a variant's text form has it.
    const QString text = AParamValue.IsNull() ? QString() : AParamValue.ToString();
    Variant converted;
    // Converting into a local keeps the stored value intact if this throws. With a stored integer
    // 7, the text "7" marks nothing and "8" marks the name.
    TextToVariantOfType(text, old.VarType(), converted);
    FNameValuePairs.AddOrSetValue(AParamName, converted);
    if (converted != old)
        MarkChanged(AParamName);
}

Variant TVariantDictionary::GetValue(const QString &AParamName) const
{
    Variant value;
    return FNameValuePairs.TryGetValueByKey(AParamName, value) ? value : Variant::Null();
}

void TVariantDictionary::SetValues(const QStringList &ANameValuePairs)
{
    for (const QString &raw : ANameValuePairs) {
        const QString line = Trim(raw);
        if (line.size() <= 1 || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1String("//")))
            continue;
        // Only the first "=" separates, so "Filter=a=b" stores "a=b" under "Filter".
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        SetValue(Trim(line.left(eq)), Variant(Trim(line.mid(eq + 1))), true);
    }
}

} // namespace bcv
