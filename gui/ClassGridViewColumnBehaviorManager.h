// The description of every grid column by name: caption, value type, alignment, format, widths,
// footer summaries and how its value is read from a row; kept in one manager by column name.
#pragma once

#include "foundation/containers/StdRecordDictionary.h"
#include "foundation/core/Currency.h"
#include "foundation/core/DateTime.h"
#include "foundation/core/Variant.h"
#include "platform/widgets/GridColumn.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace bcv {

class TSQL_Core;
class TGridViewColumnScreenTipManager;
class TScreenTipRepositoryDataModule;

/// The typed readers of one row that grid columns read their values through; each gives the
/// default when the row has no field of that name (or the field is null). The row model implements
/// it. Any thread that owns the row.
class IGridViewColumnRow
{
public:
    virtual ~IGridViewColumnRow() = default;
    virtual QString TryStringByName(const QString &AName, const QString &ADefault) const = 0;
    virtual qint64 TryIdByName(const QString &AName, qint64 ADefault) const = 0;
    virtual qint32 TryIntegerByName(const QString &AName, qint32 ADefault) const = 0;
    virtual bool TryBoolByName(const QString &AName, bool ADefault) const = 0;
    virtual Currency TryMoneyByName(const QString &AName, Currency ADefault) const = 0;
    virtual double TryDoubleByName(const QString &AName, double ADefault) const = 0;
    virtual TDateTime TryDateTimeByName(const QString &AName, TDateTime ADefault) const = 0;
    virtual Variant TryValueByName(const QString &AName, const Variant &ADefault) const = 0;
    /// The value of the row's identity field; 0 for Null or a row without one.
    virtual qint64 GetIdentityValue() const { return 0; }
};

struct TGridViewColumnBehavior;
using PGridViewColumnBehavior = TGridViewColumnBehavior *;

/// Reads a column's value from a row: a getter of the record itself.
using TGridViewColumnValueGetter = Variant (TGridViewColumnBehavior::*)(const IGridViewColumnRow &ASQL_Fields) const;
/// Builds a SELECT whose single value is the column's value for a row.
using TGridViewColumnValueSqlBuilder = std::function<QString(const IGridViewColumnRow &ASQL_Fields)>;
/// Computes a calculated column's value from a row.
using TGridViewColumnValueConvertor = std::function<Variant(const IGridViewColumnRow &ASQL_Fields)>;
/// A custom sort comparison.
using TGridViewColumnValueComparer
    = int (*)(const Variant &V1, const Variant &V2, TGridDataControllerOptions ADataControllerOptions);
/// The row fields a calculated column's value depends on, for an open connection.
using TGridViewColumnValueDependency = std::function<QStringList(TSQL_Core *ASQL_Core)>;

/// One column's description. A record handed out by pointer from its manager, which owns it; main
/// thread while it is being filled, read-only afterwards. Every Init routine returns the record.
struct TGridViewColumnBehavior {
    QString ColumnName;
    TGridValueType ValueTypeClass = TGridValueType::None;
    QString Caption;
    TAlignment HorzAlignment = taLeftJustify;
    bool AutoAlign = false;
    QString DisplayFormat; ///< for Boolean columns "ToggleSwitch" or "CheckBox" choose the editor
    int Width = 0;
    int BestFitMaxWidth = 0; ///< 0 = no limit
    bool Searchable = false;
    bool ReadOnly = false; ///< the value is not read from the row (Null)
    TGridSummaryKind FooterKind = TGridSummaryKind::None;
    QString FooterFormat;
    QString GroupFooterFormat;
    TGridViewColumnValueGetter GetValue = nullptr;
    TGridViewColumnValueSqlBuilder ValueSqlBuilder;
    TGridViewColumnValueConvertor ValueConvertor;
    TGridViewColumnValueComparer ValueComparer = nullptr;
    TGridViewColumnValueDependency ValueDependency;
    qint64 CustomFieldTemplateID = 0;
    qint64 CustomFieldEntityType = 0;
    QString CustomFieldEntityIdFieldName;
    TScreenTipRepositoryDataModule *ScreenTipRepositoryDataModule = nullptr; ///< not owned

    /// Left-aligned, no format, not read-only, then AutoAlign on.
    PGridViewColumnBehavior Init(TGridValueType AValueTypeClass, const QString &ACaption, int AWidth, bool ASearchable);
    /// Sets the seven fields, clears footer, comparer, convertor and custom field, AutoAlign off, then
    /// chooses the getter. Throws bcv::Exception "Unhandled value type class in
    /// TGridViewColumnBehavior.Init" for a value type it has no getter for.
    PGridViewColumnBehavior Init(TGridValueType AValueTypeClass, const QString &ACaption, TAlignment AHorzAlignment,
        const QString &ADisplayFormat, int AWidth, bool ASearchable, bool AReadOnly);
    /// An integer column of images with screen tips; best fit limited to the width.
    PGridViewColumnBehavior Init(
        const QString &ACaption, int AWidth, TScreenTipRepositoryDataModule *AScreenTipRepositoryDataModule);
    PGridViewColumnBehavior InitFooter(
        TGridSummaryKind AFooterKind, const QString &AFooterFormat, const QString &AGroupFooterFormat);
    /// Stores both routines and reads values through the convertor.
    PGridViewColumnBehavior InitHandlers(
        TGridViewColumnValueConvertor AValueConvertor, TGridViewColumnValueDependency AValueDependency);
    PGridViewColumnBehavior InitBestFitMaxWidth(int ABestFitMaxWidth);
    PGridViewColumnBehavior InitSqlValueBuilder(TGridViewColumnValueSqlBuilder AValueSqlBuilder);
    PGridViewColumnBehavior InitCustomField(
        qint64 ACustomFieldTemplateID, qint64 ACustomFieldEntityType, const QString &ACustomFieldEntityIdFieldName);
    /// Type, caption, width and searchable of a custom-field column; keeps the getter.
    PGridViewColumnBehavior UpdateCustomField(
        TGridValueType AValueTypeClass, const QString &ACaption, int AWidth, bool ASearchable);

    /// Applies the record to a grid column: widths, caption, value type, name, editor, header and
    /// footer alignment and summaries; a column of screen tips is handed to the screen-tip manager
    /// (which may be nullptr: the column is then set up without hints).
    void SetGridColumnBehavior(TGridViewColumnScreenTipManager *AGridViewColumnScreenTipManager,
        TGridColumn &AGridColumn, bool AChangeWidth) const;

    /// Chooses GetValue from ReadOnly and the value type; throws as Init does.
    void UpdateValueTypeGetter();

    /// The column's value in a row through GetValue; Null for a record no Init has set up. Throws
    /// what a convertor throws.
    Variant ValueOf(const IGridViewColumnRow &ASQL_Fields) const
    {
        return GetValue ? (this->*GetValue)(ASQL_Fields) : Variant::Null();
    }

    Variant GetValue_Null(const IGridViewColumnRow &ASQL_Fields) const;
    Variant GetValue_String(const IGridViewColumnRow &ASQL_Fields) const;
    Variant GetValue_LargeInt(const IGridViewColumnRow &ASQL_Fields) const;
    Variant GetValue_Integer(const IGridViewColumnRow &ASQL_Fields) const;
    Variant GetValue_Boolean(const IGridViewColumnRow &ASQL_Fields) const;
    Variant GetValue_Currency(const IGridViewColumnRow &ASQL_Fields) const;
    Variant GetValue_Float(const IGridViewColumnRow &ASQL_Fields) const;
    Variant GetValue_DateTime(const IGridViewColumnRow &ASQL_Fields) const;
    Variant GetValue_Variant(const IGridViewColumnRow &ASQL_Fields) const;
    Variant GetValue_Convert(const IGridViewColumnRow &ASQL_Fields) const;
};

/// Column name → the names of the row fields its value depends on (several entries per column).
/// Owned by its creator; any thread, one at a time.
class TGridViewColumnDependencyDictionary : public TStdNonUniqueStringKeyDictionary<QString>
{
public:
    explicit TGridViewColumnDependencyDictionary(int ACapacity);

    /// Every distinct field name the given columns map to, in the order the dictionary visits them
    /// (per column the most recently added first); unknown columns add nothing.
    QStringList GetColumnDependencyArray(const QStringList &AColumnNames) const;
};

/// The descriptions of all grid columns by name (exact case), in order of addition. Records are
/// handed out by pointer and stay where they are until deleted. Main thread while filled; not
/// copyable.
class TGridViewColumnBehaviorManager
{
public:
    explicit TGridViewColumnBehaviorManager(int AEstimatedColumnCount);
    TGridViewColumnBehaviorManager(const TGridViewColumnBehaviorManager &) = delete;
    TGridViewColumnBehaviorManager &operator=(const TGridViewColumnBehaviorManager &) = delete;

    /// The record of the name, appended empty when new; an existing record is returned unchanged
    /// apart from its name.
    PGridViewColumnBehavior AddColumnBehavior(const QString &AColumnName);
    /// The record of the name, or nullptr.
    PGridViewColumnBehavior GetColumnBehavior(const QString &AColumnName) const;
    /// True when a record was removed.
    bool DeleteColumnBehavior(const QString &AColumnName);
    void Iterate(const std::function<void(TGridViewColumnBehavior &ABehavior)> &AIterateHandler);
    int Count() const { return int(FBehaviorDictionary.Count()); }

    /// Each column mapped to the fields its dependency routine names for the connection, or to its
    /// own name when it has none. Raises what a dependency routine raises (the dictionary is freed).
    std::unique_ptr<TGridViewColumnDependencyDictionary> CreateColumnDependencyDictionary(TSQL_Core *ASQL_Core) const;

private:
    mutable TStdUniqueStringKeyRefDictionary<TGridViewColumnBehavior> FBehaviorDictionary;
};

} // namespace bcv
