/*
 * Describes grid columns by name and turns those descriptions into cell values and grid set-up. A
 * record comes from the manager's AddColumnBehavior, an Init routine fills it and picks GetValue,
 * a member pointer through which ValueOf later reads each row, and SetGridColumnBehavior copies
 * the record to a visible column. The Init routines all pass through the seven-argument one, which
 * clears footer, convertor and custom field, so the refining calls such as InitFooter and
 * InitHandlers must come after it. For queries, the manager also maps each column to the row
 * fields it needs.
 */
#include "gui/ClassGridViewColumnBehaviorManager.h"

#include "foundation/containers/StdRecordList.h"
#include "gui/ClassScreenTipRepositoryDataModule.h"
#include "gui/GridViewColumnScreenTipManager.h"

namespace bcv {

PGridViewColumnBehavior TGridViewColumnBehavior::Init(
    TGridValueType AValueTypeClass, const QString &ACaption, int AWidth, bool ASearchable)
{
    Init(AValueTypeClass, ACaption, taLeftJustify, QString(), AWidth, ASearchable, false);
    // Must follow the full Init, which switches it off. It makes whole numbers align right
    // although the alignment passed above is left.
    AutoAlign = true;
    return this;
}

PGridViewColumnBehavior TGridViewColumnBehavior::Init(TGridValueType AValueTypeClass, const QString &ACaption,
    TAlignment AHorzAlignment, const QString &ADisplayFormat, int AWidth, bool ASearchable, bool AReadOnly)
{
    ValueTypeClass = AValueTypeClass;
    Caption = ACaption;
    HorzAlignment = AHorzAlignment;
    DisplayFormat = ADisplayFormat;
    Width = AWidth;
    Searchable = ASearchable;
    ReadOnly = AReadOnly;
    BestFitMaxWidth = 0;
    FooterKind = TGridSummaryKind::None;
    FooterFormat.clear();
    GroupFooterFormat.clear();
    ValueComparer = nullptr;
    ValueConvertor = nullptr;
    CustomFieldTemplateID = 0;
    CustomFieldEntityType = 0;
    CustomFieldEntityIdFieldName.clear();
    AutoAlign = false;
    // Runs last because the choice depends on ReadOnly and ValueTypeClass. If it throws, the other
    // fields have already been overwritten.
    UpdateValueTypeGetter();
    return this;
}

PGridViewColumnBehavior TGridViewColumnBehavior::Init(
    const QString &ACaption, int AWidth, TScreenTipRepositoryDataModule *AScreenTipRepositoryDataModule)
{
    // AutoAlign stays off here, and that matters: with it on, SetGridColumnBehavior would take its
    // whole-number case and never reach the screen-tip case.
    Init(TGridValueType::Integer, ACaption, taLeftJustify, QString(), AWidth, false, false);
    BestFitMaxWidth = AWidth;
    ScreenTipRepositoryDataModule = AScreenTipRepositoryDataModule;
    return this;
}

PGridViewColumnBehavior TGridViewColumnBehavior::InitFooter(
    TGridSummaryKind AFooterKind, const QString &AFooterFormat, const QString &AGroupFooterFormat)
{
    FooterKind = AFooterKind;
    FooterFormat = AFooterFormat;
    GroupFooterFormat = AGroupFooterFormat;
    return this;
}

// Replaces whichever getter Init chose, even the Null getter of a read-only column. A later full
// Init would drop the convertor and go back to reading by type.
PGridViewColumnBehavior TGridViewColumnBehavior::InitHandlers(
    TGridViewColumnValueConvertor AValueConvertor, TGridViewColumnValueDependency AValueDependency)
{
    ValueConvertor = std::move(AValueConvertor);
    ValueDependency = std::move(AValueDependency);
    GetValue = &TGridViewColumnBehavior::GetValue_Convert;
    return this;
}

PGridViewColumnBehavior TGridViewColumnBehavior::InitBestFitMaxWidth(int ABestFitMaxWidth)
{
    BestFitMaxWidth = ABestFitMaxWidth;
    return this;
}

PGridViewColumnBehavior TGridViewColumnBehavior::InitSqlValueBuilder(TGridViewColumnValueSqlBuilder AValueSqlBuilder)
{
    ValueSqlBuilder = std::move(AValueSqlBuilder);
    return this;
}

PGridViewColumnBehavior TGridViewColumnBehavior::InitCustomField(
    qint64 ACustomFieldTemplateID, qint64 ACustomFieldEntityType, const QString &ACustomFieldEntityIdFieldName)
{
    CustomFieldTemplateID = ACustomFieldTemplateID;
    CustomFieldEntityType = ACustomFieldEntityType;
    CustomFieldEntityIdFieldName = ACustomFieldEntityIdFieldName;
    return this;
}

// Resets only the look of the column. A convertor given to InitHandlers stays in use, and the
// custom-field ids are kept, so the record still points to the same custom field.
PGridViewColumnBehavior TGridViewColumnBehavior::UpdateCustomField(
    TGridValueType AValueTypeClass, const QString &ACaption, int AWidth, bool ASearchable)
{
    ValueTypeClass = AValueTypeClass;
    Caption = ACaption;
    Width = AWidth;
    Searchable = ASearchable;
    HorzAlignment = taLeftJustify;
    DisplayFormat.clear();
    BestFitMaxWidth = 0;
    ReadOnly = false;
    FooterKind = TGridSummaryKind::None;
    FooterFormat.clear();
    GroupFooterFormat.clear();
    AutoAlign = true;
    return this;
}

void TGridViewColumnBehavior::UpdateValueTypeGetter()
{
    // Tested before the type, so a read-only column gets Null whatever its type and cannot fail
    // below.
    if (ReadOnly) {
        GetValue = &TGridViewColumnBehavior::GetValue_Null;
        return;
    }
    static const struct {
        TGridValueType Type;
        TGridViewColumnValueGetter Getter;
    } getters[] = {
        {TGridValueType::String, &TGridViewColumnBehavior::GetValue_String},
        {TGridValueType::LargeInt, &TGridViewColumnBehavior::GetValue_LargeInt},
        {TGridValueType::Integer, &TGridViewColumnBehavior::GetValue_Integer},
        {TGridValueType::Boolean, &TGridViewColumnBehavior::GetValue_Boolean},
        {TGridValueType::Currency, &TGridViewColumnBehavior::GetValue_Currency},
        {TGridValueType::Float, &TGridViewColumnBehavior::GetValue_Float},
        {TGridValueType::DateTime, &TGridViewColumnBehavior::GetValue_DateTime},
        {TGridValueType::Variant, &TGridViewColumnBehavior::GetValue_Variant},
    };
    for (const auto &entry : getters)
        if (entry.Type == ValueTypeClass) {
            GetValue = entry.Getter;
            return;
        }
    // Reached by a column that is not read-only and whose type has no entry in the table, for
    // example the default None.
    throw Exception(QStringLiteral("Unhandled value type class in TGridViewColumnBehavior.Init"));
}

Variant TGridViewColumnBehavior::GetValue_Null(const IGridViewColumnRow &) const
{
    return Variant::Null();
}

Variant TGridViewColumnBehavior::GetValue_String(const IGridViewColumnRow &ASQL_Fields) const
{
    return Variant(ASQL_Fields.TryStringByName(ColumnName, QString()));
}

Variant TGridViewColumnBehavior::GetValue_LargeInt(const IGridViewColumnRow &ASQL_Fields) const
{
    return Variant(ASQL_Fields.TryIdByName(ColumnName, 0));
}

Variant TGridViewColumnBehavior::GetValue_Integer(const IGridViewColumnRow &ASQL_Fields) const
{
    return Variant(ASQL_Fields.TryIntegerByName(ColumnName, 0));
}

Variant TGridViewColumnBehavior::GetValue_Boolean(const IGridViewColumnRow &ASQL_Fields) const
{
    return Variant(ASQL_Fields.TryBoolByName(ColumnName, false));
}

Variant TGridViewColumnBehavior::GetValue_Currency(const IGridViewColumnRow &ASQL_Fields) const
{
    return Variant(ASQL_Fields.TryMoneyByName(ColumnName, Currency {}));
}

Variant TGridViewColumnBehavior::GetValue_Float(const IGridViewColumnRow &ASQL_Fields) const
{
    return Variant(ASQL_Fields.TryDoubleByName(ColumnName, 0.0));
}

Variant TGridViewColumnBehavior::GetValue_DateTime(const IGridViewColumnRow &ASQL_Fields) const
{
    return Variant::FromDateTime(ASQL_Fields.TryDateTimeByName(ColumnName, 0.0));
}

// The typed getters above turn a missing or null field into an empty string, 0 or false; this one
// passes Null on, so such a cell can be told from a real zero.
Variant TGridViewColumnBehavior::GetValue_Variant(const IGridViewColumnRow &ASQL_Fields) const
{
    return ASQL_Fields.TryValueByName(ColumnName, Variant::Null());
}

Variant TGridViewColumnBehavior::GetValue_Convert(const IGridViewColumnRow &ASQL_Fields) const
{
    // Calling an empty std::function would throw std::bad_function_call, so a column without a
    // convertor yields Null instead.
    return ValueConvertor ? ValueConvertor(ASQL_Fields) : Variant::Null();
}

// The first matching case below decides the editor, so value type outranks screen tips, and the
// record's own alignment counts only in the last case.
void TGridViewColumnBehavior::SetGridColumnBehavior(
    TGridViewColumnScreenTipManager *AGridViewColumnScreenTipManager, TGridColumn &AGridColumn, bool AChangeWidth) const
{
    // Drops any earlier registration first, so a column reused for another record does not keep
    // the old screen tips; the screen-tip case below registers it again.
    if (AGridViewColumnScreenTipManager)
        AGridViewColumnScreenTipManager->DeleteColumn(&AGridColumn);
    if (AChangeWidth)
        AGridColumn.Width = Width;
    AGridColumn.BestFitMaxWidth = BestFitMaxWidth;
    AGridColumn.Caption = Caption;
    AGridColumn.ShowCaption = true;
    AGridColumn.ValueType = ValueTypeClass;
    AGridColumn.Name = ColumnName;

    TGridEditorProperties &editor = AGridColumn.Properties;
    // Starts from defaults so that flags of an earlier editor, such as ImmediatePost or
    // SharedCheckBox, do not survive a change of kind. The reference still names the column's own
    // properties.
    editor = TGridEditorProperties();
    const bool integral = ValueTypeClass == TGridValueType::Integer || ValueTypeClass == TGridValueType::LargeInt;
    if (ValueTypeClass == TGridValueType::Currency || ValueTypeClass == TGridValueType::Float) {
        editor.Kind = TGridEditorKind::Currency;
        editor.Alignment = Qt::AlignRight;
        editor.DisplayFormat = DisplayFormat;
        AGridColumn.HeaderAlignment = Qt::AlignRight;
    } else if (integral && AutoAlign) {
        // An Integer column from the four-argument Init lands here and aligns right; one from the
        // seven-argument Init with taLeftJustify skips this case and stays left.
        editor.Kind = TGridEditorKind::Text;
        editor.Alignment = Qt::AlignRight;
        AGridColumn.HeaderAlignment = Qt::AlignRight;
    } else if (ValueTypeClass == TGridValueType::Boolean && DisplayFormat == QLatin1String("ToggleSwitch")) {
        // The format must match exactly, including case. A Boolean column with any other format
        // falls through, and without screen tips becomes a text column using that format.
        editor.Kind = TGridEditorKind::ToggleSwitch;
        editor.ImmediatePost = true;
        editor.StateIndicatorInside = true;
        editor.CheckedText = QStringLiteral("Yes");
        editor.UncheckedText = QStringLiteral("No");
    } else if (ValueTypeClass == TGridValueType::Boolean && DisplayFormat == QLatin1String("CheckBox")) {
        editor.Kind = TGridEditorKind::CheckBox;
        editor.SharedCheckBox = true;
    } else if (ScreenTipRepositoryDataModule) {
        if (AGridViewColumnScreenTipManager)
            AGridViewColumnScreenTipManager->AddColumn(&AGridColumn, ScreenTipRepositoryDataModule, !Caption.isEmpty());
        else
            TGridViewColumnScreenTipManager::SetGridColumnProperties(
                &AGridColumn, ScreenTipRepositoryDataModule, !Caption.isEmpty());
        // Read from the grid column, not the record, so it sees what the screen-tip set-up has
        // just left there.
        if (AGridColumn.HeaderAlignment & Qt::AlignHCenter)
            AGridColumn.MinWidth = AGridColumn.BestFitMaxWidth;
    } else {
        editor.Kind = TGridEditorKind::Text;
        editor.Alignment = ToQtAlignment(HorzAlignment);
        editor.DisplayFormat = DisplayFormat;
        AGridColumn.HeaderAlignment = ToQtAlignment(HorzAlignment);
    }

    if (FooterKind != TGridSummaryKind::None) {
        // Must come after the cases above, because the summaries take the alignment they gave the
        // editor: an amount's total lines up right like its cells.
        AGridColumn.FooterSummary = {FooterKind, FooterFormat, editor.Alignment};
        AGridColumn.GroupFooterSummary = {FooterKind, GroupFooterFormat, editor.Alignment};
    }
}

TGridViewColumnDependencyDictionary::TGridViewColumnDependencyDictionary(int ACapacity)
    : TStdNonUniqueStringKeyDictionary<QString>(ACapacity, true)
{ }

QStringList TGridViewColumnDependencyDictionary::GetColumnDependencyArray(const QStringList &AColumnNames) const
{
    if (AColumnNames.isEmpty())
        return {};
    TStdUniqueStringList fields(3 * AColumnNames.size(), true);
    for (const QString &column : AColumnNames) {
        // Starts at null for each column, since Iterate uses the record as its position among the
        // entries of one key.
        PHashRecord record = nullptr;
        while (Iterate(column, record))
            fields.TryAdd(record->Value);
    }
    return fields.ToStringArray();
}

TGridViewColumnBehaviorManager::TGridViewColumnBehaviorManager(int AEstimatedColumnCount)
    : FBehaviorDictionary(AEstimatedColumnCount, true)
{ }

PGridViewColumnBehavior TGridViewColumnBehaviorManager::AddColumnBehavior(const QString &AColumnName)
{
    TGridViewColumnBehavior *behavior = FBehaviorDictionary.GetValueByKeyOrNIL(AColumnName);
    if (!behavior) {
        behavior = FBehaviorDictionary.TryAppend(AColumnName);
        *behavior = TGridViewColumnBehavior(); // pooled records keep what a deleted one left
    }
    // Set for found and new records alike; the getters look up the row field by this name, so an
    // empty one would read nothing useful.
    behavior->ColumnName = AColumnName;
    return behavior;
}

PGridViewColumnBehavior TGridViewColumnBehaviorManager::GetColumnBehavior(const QString &AColumnName) const
{
    return FBehaviorDictionary.GetValueByKeyOrNIL(AColumnName);
}

// Pointers handed out for this column must not be used afterwards. The name passed in must not be
// the record's own ColumnName, because the reset empties that before the key is looked up again.
bool TGridViewColumnBehaviorManager::DeleteColumnBehavior(const QString &AColumnName)
{
    TGridViewColumnBehavior *behavior = FBehaviorDictionary.GetValueByKeyOrNIL(AColumnName);
    if (!behavior)
        return false;
    *behavior = TGridViewColumnBehavior(); // releases its routines now
    return FBehaviorDictionary.TryDeleteByKey(AColumnName);
}

void TGridViewColumnBehaviorManager::Iterate(const std::function<void(TGridViewColumnBehavior &)> &AIterateHandler)
{
    // The handler receives the stored record, not a copy, so its changes last.
    FBehaviorDictionary.IterateRef([&](TGridViewColumnBehavior *ABehavior) { AIterateHandler(*ABehavior); });
}

std::unique_ptr<TGridViewColumnDependencyDictionary> TGridViewColumnBehaviorManager::CreateColumnDependencyDictionary(
    TSQL_Core *ASQL_Core) const
{
    auto dictionary = std::make_unique<TGridViewColumnDependencyDictionary>(2 * Count());
    FBehaviorDictionary.IterateRef([&](TGridViewColumnBehavior *ABehavior) {
        // A calculated Total depending on Price and Qty gets two entries, while a plain Name
        // column maps to itself. A routine that returns an empty list leaves its column with no
        // entry at all.
        if (ABehavior->ValueDependency) {
            for (const QString &field : ABehavior->ValueDependency(ASQL_Core))
                dictionary->Add(ABehavior->ColumnName, field);
        } else {
            dictionary->Add(ABehavior->ColumnName, ABehavior->ColumnName);
        }
    });
    return dictionary;
}

} // namespace bcv
