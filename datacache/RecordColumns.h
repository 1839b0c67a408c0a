// One description per column of a controller's table: from a single column list come the controller's
// IDX_ positions, the columns a new row declares for the open schema version, and the row's typed
// accessors. Adding a column is one line in the list. See docs/contributing.md.
#pragma once

#include "foundation/core/Currency.h"
#include "foundation/core/Variant.h"
#include "platform/dataaccess/FieldType.h"
#include "sql/rows/ClassSQL_Record.h"

#include <QLatin1String>
#include <QString>
#include <cstddef>

namespace bcv {

/// A column's initial value in a new row (the low bits) and whether it lives only in memory.
enum TColumnFlags : unsigned {
    cfNull = 0, ///< Null
    cfFalse = 1, ///< false
    cfTrue = 2, ///< true
    cfZero = 3, ///< 0 of the column's type
    cfMemory = 4, ///< a field of the row that is never read from or written to the table
};

/// One column of a table as a controller C declares it. Index is C's IDX_ position of the column.
template<class C> struct TRecordColumn {
    const char *Name;
    TFieldType Type;
    unsigned Flags;
    int FromVersion; ///< declared from this schema version on; 0: every version
    int C::*Index;
};

/// The initial value the flags give a column of the type.
Variant RecordColumnInitialValue(TFieldType AType, unsigned AFlags);

/// Adds the columns the schema version has to the row, in list order, fixing the controller's positions;
/// the others keep -1. ARenamed, when given, is declared under AName instead (a column whose name changed
/// with a schema version). Called with the controller's column lock held.
template<class C, std::size_t N>
void DeclareRecordColumns(TSQL_Record &ARecord, C &AIndexes, const TRecordColumn<C> (&AColumns)[N], int AVersion,
    const char *ARenamed = nullptr, const QString &AName = QString())
{
    for (const TRecordColumn<C> &column : AColumns) {
        if (AVersion < column.FromVersion)
            continue;
        const QString name = ARenamed && qstrcmp(column.Name, ARenamed) == 0 ? AName : QString::fromLatin1(column.Name);
        const Variant initial = RecordColumnInitialValue(column.Type, column.Flags);
        if (column.Flags & cfMemory)
            ARecord.AddNonPersistentField(name, column.Type, initial, AIndexes.*column.Index);
        else
            ARecord.AddField(name, column.Type, initial, AIndexes.*column.Index);
    }
}

/// Sets every position of the list to -1 (the controller was cleared).
template<class C, std::size_t N> void ResetRecordColumns(C &AIndexes, const TRecordColumn<C> (&AColumns)[N])
{
    for (const TRecordColumn<C> &column : AColumns)
        AIndexes.*column.Index = -1;
}

// ---- Accessor kinds: the C++ type of a column's value and how the row reads and writes it. A getter of a
// column the open database lacks (position -1) reads the empty value; a setter passes on what the row
// raises for it.

struct TColumnId {
    using Type = qint64;
    using Param = qint64;
    static Type Get(const TSQL_Record &ARecord, int AIndex)
    {
        return AIndex < 0 ? 0 : ARecord.GetIdOrZeroByIndex(AIndex);
    }
    /// Null for 0.
    static void Set(TSQL_Record &ARecord, int AIndex, Param AValue) { ARecord.SetIdOrZeroByIndex(AIndex, AValue); }
};

struct TColumnText {
    using Type = QString;
    using Param = const QString &;
    static Type Get(const TSQL_Record &ARecord, int AIndex)
    {
        return AIndex < 0 ? QString() : ARecord.GetStringByIndex(AIndex);
    }
    /// Trimmed; Null when nothing remains.
    static void Set(TSQL_Record &ARecord, int AIndex, Param AValue) { ARecord.SetStringByIndex(AIndex, AValue); }
};

struct TColumnFlag {
    using Type = bool;
    using Param = bool;
    static Type Get(const TSQL_Record &ARecord, int AIndex)
    {
        return AIndex < 0 ? false : ARecord.GetBoolOrFalseByIndex(AIndex);
    }
    static void Set(TSQL_Record &ARecord, int AIndex, Param AValue)
    {
        ARecord.SetValueByIndex(AIndex, Variant(AValue));
    }
};

struct TColumnInt {
    using Type = qint32;
    using Param = qint32;
    static Type Get(const TSQL_Record &ARecord, int AIndex)
    {
        return AIndex < 0 ? 0 : ARecord.GetIntegerOrZeroByIndex(AIndex);
    }
    /// Stores 0 too.
    static void Set(TSQL_Record &ARecord, int AIndex, Param AValue) { ARecord.SetIntegerByIndex(AIndex, AValue); }
};

struct TColumnDouble {
    using Type = double;
    using Param = double;
    static Type Get(const TSQL_Record &ARecord, int AIndex)
    {
        return AIndex < 0 ? 0 : ARecord.GetDoubleOrZeroByIndex(AIndex);
    }
    static void Set(TSQL_Record &ARecord, int AIndex, Param AValue) { ARecord.SetDoubleOrZeroByIndex(AIndex, AValue); }
};

struct TColumnDate {
    using Type = TDateTime;
    using Param = TDateTime;
    static Type Get(const TSQL_Record &ARecord, int AIndex)
    {
        return AIndex < 0 ? 0 : ARecord.GetDateTimeOrZeroByIndex(AIndex);
    }
    /// Null for 0.
    static void Set(TSQL_Record &ARecord, int AIndex, Param AValue)
    {
        ARecord.SetDateTimeOrZeroByIndex(AIndex, AValue);
    }
};

struct TColumnMoney {
    using Type = Currency;
    using Param = Currency;
    /// Raises the row's currency error for a value that is neither Null nor a number.
    static Type Get(const TSQL_Record &ARecord, int AIndex)
    {
        return AIndex < 0 ? Currency() : ARecord.GetMoneyByIndex(AIndex);
    }
    static void Set(TSQL_Record &ARecord, int AIndex, Param AValue) { ARecord.SetMoneyByIndex(AIndex, AValue); }
};

} // namespace bcv

// ---- The column list. A table's columns are one macro, one line per column, in table order:
//
//   #define BCV_CUSTOMER_COLUMNS(COLUMN)   (each line continued with a backslash)
//       COLUMN(CUSTOMER_NAME, ftWideString, cfNull, 0, Text, CustomerName)
//       COLUMN(REFERRAL_I_ID, ftLargeint, cfNull, 179, IdGet, ReferralInvoiceID)
//
// COLUMN(name, field type, flags, first schema version, accessor kind, accessor name). The kind is one of
// Id, Text, Flag, Int, Double, Date, Money (a getter Get<name> and a setter Set<name>), the same with Get
// after it (the getter only), or None (no accessor; the name is left empty). Hand-written accessors stay
// for columns whose value needs more than a plain read (enumerations, computed fallbacks).
//
// The expansions:
// - BCV_COLUMN_INDEX inside the controller (or its index struct): `int IDX_<name> = -1;` per column.
// - BCV_COLUMN_ENTRY inside an array of TRecordColumn<TColumnOwner>, with `using TColumnOwner = ...;`
//   naming the class that holds the positions.
// - BCV_COLUMN_ACCESSOR_DECL inside the row class (public), BCV_COLUMN_ACCESSOR_DEF in its .cpp with
//   `using TColumnRecord = ...;` naming the row class. The row class provides `ColumnIndexes()`, the
//   controller's positions.

#define BCV_COLUMN_INDEX(NAME, TYPE, FLAGS, FROM, KIND, ACCESSOR) int IDX_##NAME = -1;
#define BCV_COLUMN_ENTRY(NAME, TYPE, FLAGS, FROM, KIND, ACCESSOR) {#NAME, TYPE, FLAGS, FROM, &TColumnOwner::IDX_##NAME},
#define BCV_COLUMN_ACCESSOR_DECL(NAME, TYPE, FLAGS, FROM, KIND, ACCESSOR) BCV_COLUMN_DECL_##KIND(ACCESSOR)
#define BCV_COLUMN_ACCESSOR_DEF(NAME, TYPE, FLAGS, FROM, KIND, ACCESSOR) BCV_COLUMN_DEF_##KIND(NAME, ACCESSOR)

#define BCV_COLUMN_GETTER_DECL_(KIND, ACCESSOR) ::bcv::TColumn##KIND::Type Get##ACCESSOR() const;
#define BCV_COLUMN_SETTER_DECL_(KIND, ACCESSOR) void Set##ACCESSOR(::bcv::TColumn##KIND::Param AValue);
#define BCV_COLUMN_GETTER_DEF_(KIND, NAME, ACCESSOR)                                                                   \
    ::bcv::TColumn##KIND::Type TColumnRecord::Get##ACCESSOR() const                                                    \
    {                                                                                                                  \
        return ::bcv::TColumn##KIND::Get(*this, ColumnIndexes().IDX_##NAME);                                           \
    }
#define BCV_COLUMN_SETTER_DEF_(KIND, NAME, ACCESSOR)                                                                   \
    void TColumnRecord::Set##ACCESSOR(::bcv::TColumn##KIND::Param AValue)                                              \
    {                                                                                                                  \
        ::bcv::TColumn##KIND::Set(*this, ColumnIndexes().IDX_##NAME, AValue);                                          \
    }

#define BCV_COLUMN_DECL_None(ACCESSOR)
#define BCV_COLUMN_DEF_None(NAME, ACCESSOR)
#define BCV_COLUMN_DECL_Id(A) BCV_COLUMN_GETTER_DECL_(Id, A) BCV_COLUMN_SETTER_DECL_(Id, A)
#define BCV_COLUMN_DECL_Text(A) BCV_COLUMN_GETTER_DECL_(Text, A) BCV_COLUMN_SETTER_DECL_(Text, A)
#define BCV_COLUMN_DECL_Flag(A) BCV_COLUMN_GETTER_DECL_(Flag, A) BCV_COLUMN_SETTER_DECL_(Flag, A)
#define BCV_COLUMN_DECL_Int(A) BCV_COLUMN_GETTER_DECL_(Int, A) BCV_COLUMN_SETTER_DECL_(Int, A)
#define BCV_COLUMN_DECL_Double(A) BCV_COLUMN_GETTER_DECL_(Double, A) BCV_COLUMN_SETTER_DECL_(Double, A)
#define BCV_COLUMN_DECL_Date(A) BCV_COLUMN_GETTER_DECL_(Date, A) BCV_COLUMN_SETTER_DECL_(Date, A)
#define BCV_COLUMN_DECL_Money(A) BCV_COLUMN_GETTER_DECL_(Money, A) BCV_COLUMN_SETTER_DECL_(Money, A)
#define BCV_COLUMN_DECL_IdGet(A) BCV_COLUMN_GETTER_DECL_(Id, A)
#define BCV_COLUMN_DECL_TextGet(A) BCV_COLUMN_GETTER_DECL_(Text, A)
#define BCV_COLUMN_DECL_FlagGet(A) BCV_COLUMN_GETTER_DECL_(Flag, A)
#define BCV_COLUMN_DECL_IntGet(A) BCV_COLUMN_GETTER_DECL_(Int, A)
#define BCV_COLUMN_DECL_DoubleGet(A) BCV_COLUMN_GETTER_DECL_(Double, A)
#define BCV_COLUMN_DECL_DateGet(A) BCV_COLUMN_GETTER_DECL_(Date, A)
#define BCV_COLUMN_DECL_MoneyGet(A) BCV_COLUMN_GETTER_DECL_(Money, A)
#define BCV_COLUMN_DEF_Id(N, A) BCV_COLUMN_GETTER_DEF_(Id, N, A) BCV_COLUMN_SETTER_DEF_(Id, N, A)
#define BCV_COLUMN_DEF_Text(N, A) BCV_COLUMN_GETTER_DEF_(Text, N, A) BCV_COLUMN_SETTER_DEF_(Text, N, A)
#define BCV_COLUMN_DEF_Flag(N, A) BCV_COLUMN_GETTER_DEF_(Flag, N, A) BCV_COLUMN_SETTER_DEF_(Flag, N, A)
#define BCV_COLUMN_DEF_Int(N, A) BCV_COLUMN_GETTER_DEF_(Int, N, A) BCV_COLUMN_SETTER_DEF_(Int, N, A)
#define BCV_COLUMN_DEF_Double(N, A) BCV_COLUMN_GETTER_DEF_(Double, N, A) BCV_COLUMN_SETTER_DEF_(Double, N, A)
#define BCV_COLUMN_DEF_Date(N, A) BCV_COLUMN_GETTER_DEF_(Date, N, A) BCV_COLUMN_SETTER_DEF_(Date, N, A)
#define BCV_COLUMN_DEF_Money(N, A) BCV_COLUMN_GETTER_DEF_(Money, N, A) BCV_COLUMN_SETTER_DEF_(Money, N, A)
#define BCV_COLUMN_DEF_IdGet(N, A) BCV_COLUMN_GETTER_DEF_(Id, N, A)
#define BCV_COLUMN_DEF_TextGet(N, A) BCV_COLUMN_GETTER_DEF_(Text, N, A)
#define BCV_COLUMN_DEF_FlagGet(N, A) BCV_COLUMN_GETTER_DEF_(Flag, N, A)
#define BCV_COLUMN_DEF_IntGet(N, A) BCV_COLUMN_GETTER_DEF_(Int, N, A)
#define BCV_COLUMN_DEF_DoubleGet(N, A) BCV_COLUMN_GETTER_DEF_(Double, N, A)
#define BCV_COLUMN_DEF_DateGet(N, A) BCV_COLUMN_GETTER_DEF_(Date, N, A)
#define BCV_COLUMN_DEF_MoneyGet(N, A) BCV_COLUMN_GETTER_DEF_(Money, N, A)
