// The value kinds, entity kinds and filter kinds of custom fields, their captions and masks, and the
// display text of a stored value.
#pragma once

#include "datacache/StatusEnumeration.h"
#include "foundation/core/Variant.h"

#include <QString>
#include <functional>

namespace bcv {

/// Stored as its ordinal in CFT_FIELD_TYPE.
enum TCustomFieldType : qint32 {
    cftUnknown,
    cftText,
    cftInteger,
    cftFloat,
    cftDate,
    cftTime,
    cftColor,
    cftMoney,
    cftBoolean,
    cftRating,
    cftSingleChoice,
    cftMultipleChoice,
    cftRecord,
};
constexpr int kCustomFieldTypeCount = cftRecord + 1;

/// Stored as its ordinal in CFI_ENTITY_TYPE; its bit (1 shl ordinal) in template masks.
enum TCustomFieldEntityType : qint32 {
    enUnknown,
    enClients,
    enTasks,
    enProjects,
    enPersons,
    enCompanies,
};

/// One per field kind, same ordinals; cftfAll stands where cftUnknown stands.
enum TCustomFieldTypeFilter : qint32 {
    cftfAll,
    cftfText,
    cftfInteger,
    cftfFloat,
    cftfDate,
    cftfTime,
    cftfColor,
    cftfMoney,
    cftfBoolean,
    cftfRating,
    cftfSingleChoice,
    cftfMultipleChoice,
    cftfRecord,
};

/// The grid value types a custom-field column can have.
enum TCustomFieldGridValueType { cfvString, cfvLargeInt, cfvFloat, cfvCurrency };

QString CustomFieldTypeToText(TCustomFieldType AType);
int CustomFieldTypeToInt(TCustomFieldType AType);
/// cftUnknown outside 0..12.
TCustomFieldType IntToCustomFieldType(int AValue);
/// Every kind offered for new templates (all but Unknown, Color and Record), in ordinal order.
void ForEachSelectableCustomFieldType(const std::function<void(TCustomFieldType AType)> &AProc);

QString CustomFieldTypeFilterToText(TCustomFieldTypeFilter AFilter);
qint64 CustomFieldTypeToFilterValue(TCustomFieldType AType);
/// 0..12 as is, cftUnknown for anything else.
TCustomFieldType FilterValueToCustomFieldType(qint64 AValue);
/// Appends the twelve kinds Text to Record with their ordinals; does not clear the list.
void PopulateCustomFieldTypeFilter(TStringObjectList &AStrings);

QString CustomFieldEntityTypeToSingularText(TCustomFieldEntityType AType);
QString CustomFieldEntityTypeToPluralText(TCustomFieldEntityType AType);
qint64 CustomFieldEntityTypeToBitMask(TCustomFieldEntityType AType);
/// Clients, tasks, projects in this order.
void ForEachCustomFieldEntityType(const std::function<void(TCustomFieldEntityType AType)> &AProc);
/// The same with the running index 0, 1, 2.
void EnumerateCustomFieldEntityTypes(const std::function<void(int AIndex, TCustomFieldEntityType AType)> &AProc);
/// The plural captions of the set bits 0..5 joined with ", "; empty for 0.
QString CustomFieldEntityTypeMaskToText(qint64 AMask);

/// The display text of a stored value; empty for Null.
QString CustomFieldValueToText(TCustomFieldType AType, const Variant &AValue);
/// The grid cell of a stored value: Null for kinds without a column (and ordinals above 12), numbers
/// unchanged for Integer, Float and Money, the display text otherwise.
Variant CustomFieldValueToGridVariant(TCustomFieldType AType, const Variant &AValue);
/// The column a kind gets: false for kinds without a column.
bool CustomFieldDefaultBehavior(
    TCustomFieldType AType, TCustomFieldGridValueType &AValueType, int &AWidth, bool &ASearchable);

/// The helpers of the pick lists.
struct TCustomFieldTypeHelper {
    /// Clears the list, then adds the selectable kinds with their ordinals.
    static void Populate(TStringObjectList &AStrings);
};

} // namespace bcv
