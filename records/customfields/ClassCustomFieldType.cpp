/*
 * Turns the ordinals of custom field types and entity types into captions, bit masks, grid
 * settings and display texts. Two constant tables indexed by ordinal hold the facts for each kind,
 * and the functions are thin lookups on them. Ordinals that come from outside are range-checked
 * before a lookup, and unknown ones give an empty text, a null or the unknown kind. The grid value
 * builds on the display text, except for kinds whose number goes to the grid unchanged. Nothing
 * here keeps state between calls.
 */
#include "records/customfields/ClassCustomFieldType.h"

#include "foundation/text/TextRoutines.h"
#include "foundation/threads/CurrencyRoutines.h"
#include "sql/driver/ValueTexts.h"

#include <array>

namespace bcv {

namespace {

// Facts about one field kind. HasColumn decides whether the grid settings count at all: for a kind
// without a column the value type, width and search flag are never read. Selectable is independent
// of it, as Color has a column but is not offered for new templates.
struct TFieldKind {
    const char *Caption;
    bool Selectable;
    bool HasColumn;
    // When true the cell receives the stored value itself, so ValueType must name the matching
    // number type. When false the cell receives text and ValueType has to be cfvString.
    bool RawGridValue;
    TCustomFieldGridValueType ValueType;
    int Width;
    bool Searchable;
};

// Indexed by TCustomFieldType.
constexpr std::array<TFieldKind, kCustomFieldTypeCount> kFieldKinds {{
    {"", false, false, false, cfvString, 150, true},
    {"Text", true, true, false, cfvString, 150, true},
    {"Integer", true, true, true, cfvLargeInt, 75, true},
    {"Float", true, true, true, cfvFloat, 75, true},
    {"Date", true, true, false, cfvString, 150, false},
    {"Time", true, true, false, cfvString, 150, false},
    {"Color", false, true, false, cfvString, 75, false},
    {"Money", true, true, true, cfvCurrency, 75, false},
    {"Yes/No", true, true, false, cfvString, 75, false},
    {"Rating", true, true, false, cfvString, 75, false},
    {"Single Choice", true, true, false, cfvString, 150, true},
    {"Multiple Choice", true, true, false, cfvString, 150, true},
    {"Record", false, false, false, cfvString, 150, true},
}};

struct TEntityKind {
    const char *Singular;
    const char *Plural;
};

// The position of a row is its ordinal, so a new entity type needs its row at the same place as in
// the enum. The blank first row stands for the unknown type.
constexpr std::array<TEntityKind, 6> kEntityKinds {{
    {"", ""},
    {"Client", "Clients"},
    {"Task", "Tasks"},
    {"Project", "Projects"},
    {"Person", "Persons"},
    {"Company", "Companies"},
}};

bool IsKnownType(int AValue)
{
    return AValue >= 0 && AValue < kCustomFieldTypeCount;
}

// Returns a pointer into the constant table, valid for the whole run, or null for an ordinal
// outside it.
const TEntityKind *EntityKind(TCustomFieldEntityType AType)
{
    const int index = int(AType);
    return index >= 0 && index < int(kEntityKinds.size()) ? &kEntityKinds[index] : nullptr;
}

} // namespace

QString CustomFieldTypeToText(TCustomFieldType AType)
{
    return IsKnownType(AType) ? QString::fromLatin1(kFieldKinds[AType].Caption) : QString();
}

int CustomFieldTypeToInt(TCustomFieldType AType)
{
    return int(AType);
}

TCustomFieldType IntToCustomFieldType(int AValue)
{
    return IsKnownType(AValue) ? TCustomFieldType(AValue) : cftUnknown;
}

void ForEachSelectableCustomFieldType(const std::function<void(TCustomFieldType AType)> &AProc)
{
    for (int i = 0; i < kCustomFieldTypeCount; ++i)
        if (kFieldKinds[i].Selectable)
            AProc(TCustomFieldType(i));
}

void TCustomFieldTypeHelper::Populate(TStringObjectList &AStrings)
{
    AStrings.clear();
    ForEachSelectableCustomFieldType([&](TCustomFieldType AType) {
        AStrings.append({CustomFieldTypeToText(AType), qint64(AType)});
    });
}

QString CustomFieldTypeFilterToText(TCustomFieldTypeFilter AFilter)
{
    // Needed because both enums share their ordinals: 0 would otherwise be looked up as the
    // unknown type and give an empty caption instead of "All".
    if (AFilter == cftfAll)
        return QStringLiteral("All");
    return CustomFieldTypeToText(TCustomFieldType(int(AFilter)));
}

qint64 CustomFieldTypeToFilterValue(TCustomFieldType AType)
{
    return qint64(AType);
}

TCustomFieldType FilterValueToCustomFieldType(qint64 AValue)
{
    // The range is tested on the full 64-bit value before the cast. Narrowed first, 4294967297
    // would turn into 1 and pass as Text.
    return AValue >= 0 && AValue < kCustomFieldTypeCount ? TCustomFieldType(AValue) : cftUnknown;
}

void PopulateCustomFieldTypeFilter(TStringObjectList &AStrings)
{
    // Starts at Text, so the "All" entry is not among the items added.
    for (int i = cftfText; i <= cftfRecord; ++i)
        AStrings.append({CustomFieldTypeFilterToText(TCustomFieldTypeFilter(i)), qint64(i)});
}

QString CustomFieldEntityTypeToSingularText(TCustomFieldEntityType AType)
{
    const TEntityKind *kind = EntityKind(AType);
    return kind ? QString::fromLatin1(kind->Singular) : QString();
}

QString CustomFieldEntityTypeToPluralText(TCustomFieldEntityType AType)
{
    const TEntityKind *kind = EntityKind(AType);
    return kind ? QString::fromLatin1(kind->Plural) : QString();
}

qint64 CustomFieldEntityTypeToBitMask(TCustomFieldEntityType AType)
{
    // Clients (1) give 2, tasks (2) give 4 and projects (3) give 8, so a template for clients and
    // tasks has the mask 6.
    return qint64(1) << int(AType);
}

void ForEachCustomFieldEntityType(const std::function<void(TCustomFieldEntityType AType)> &AProc)
{
    // Persons and companies have captions and mask bits but are not visited, so lists built from
    // this loop do not offer them.
    for (TCustomFieldEntityType type : {enClients, enTasks, enProjects})
        AProc(type);
}

void EnumerateCustomFieldEntityTypes(const std::function<void(int AIndex, TCustomFieldEntityType AType)> &AProc)
{
    int index = 0;
    // The index counts the visits and is not the ordinal: clients come with index 0 although their
    // ordinal is 1.
    ForEachCustomFieldEntityType([&](TCustomFieldEntityType AType) { AProc(index++, AType); });
}

QString CustomFieldEntityTypeMaskToText(qint64 AMask)
{
    QString text;
    // Goes from the lowest bit up, so the captions follow the ordinals: mask 6 gives "Clients,
    // Tasks".
    for (int i = 0; i < int(kEntityKinds.size()); ++i)
        if (AMask & CustomFieldEntityTypeToBitMask(TCustomFieldEntityType(i)))
            text = JoinWithSeparator(text, QString::fromLatin1(kEntityKinds[i].Plural), QStringLiteral(", "));
    return text;
}

QString CustomFieldValueToText(TCustomFieldType AType, const Variant &AValue)
{
    // Missing values leave here, so the conversions below meet only values that are present.
    if (AValue.IsNull() || AValue.IsEmpty())
        return QString();
    switch (AType) {
    case cftText:
        return CompactWhiteSpace(AValue.ToString());
    case cftDate:
        return DateToYmdText(false, AValue.ToDouble());
    case cftTime:
        return TimeToHmsText(AValue.ToDouble());
    case cftMoney:
        return CurrencyToText(AValue.ToCurrency(), 2, false);
    case cftBoolean:
        return AValue.ToBool() ? QStringLiteral("Yes") : QStringLiteral("No");
    case cftMultipleChoice:
        // The chosen options are kept one per line, so "Red\r\nBlue" is shown as "Red, Blue" in a
        // single line.
        return Trim(AValue.ToString()).replace(QStringLiteral("\r\n"), QStringLiteral(", "));
    // Kinds without a format of their own, such as Integer, Float, Color, Rating and Single
    // Choice, show the value's plain text.
    default:
        return AValue.ToString();
    }
}

Variant CustomFieldValueToGridVariant(TCustomFieldType AType, const Variant &AValue)
{
    // The range test has to come first, as it protects the table lookup behind it.
    if (!IsKnownType(AType) || !kFieldKinds[AType].HasColumn)
        return Variant::Null();
    if (kFieldKinds[AType].RawGridValue)
        return AValue;
    return Variant(CustomFieldValueToText(AType, AValue));
}

bool CustomFieldDefaultBehavior(
    TCustomFieldType AType, TCustomFieldGridValueType &AValueType, int &AWidth, bool &ASearchable)
{
    // The outputs are set before the check, so the caller gets usable settings even when the
    // answer is false. For Money they are then replaced by currency, width 75 and not searchable.
    AValueType = cfvString;
    AWidth = 150;
    ASearchable = true;
    if (!IsKnownType(AType) || !kFieldKinds[AType].HasColumn)
        return false;
    AValueType = kFieldKinds[AType].ValueType;
    AWidth = kFieldKinds[AType].Width;
    ASearchable = kFieldKinds[AType].Searchable;
    return true;
}

} // namespace bcv
