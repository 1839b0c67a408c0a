/*
 * Exercises the column-list macros and functions of RecordColumns.h on one small list,
 * TEST_COLUMNS. The list is expanded into an index struct, a constexpr table and the accessors of
 * a test row, so all of them stay in the same order. DeclareRecordColumns then fills the indexes
 * for a schema version, and the row finds its columns through them. The tests therefore declare
 * the columns before they read or write a value.
 */
#include "datacache/RecordColumns.h"

#include <gtest/gtest.h>

using namespace bcv;

namespace {

// A list with every kind of entry: a later column, a renamed one, a field only in memory.
#define TEST_COLUMNS(COLUMN)                                                                                           \
    COLUMN(T_NAME, ftWideString, cfNull, 0, Text, Name)                                                                \
    COLUMN(T_OWNER, ftLargeint, cfNull, 0, IdGet, OwnerID)                                                             \
    COLUMN(T_DONE, ftBoolean, cfTrue, 0, Flag, Done)                                                                   \
    COLUMN(T_COUNT, ftInteger, cfZero, 0, None, )                                                                      \
    COLUMN(T_LATE, ftLargeint, cfNull, 150, Id, LateID)                                                                \
    COLUMN(T_OFFICE, ftLargeint, cfNull, 0, None, )                                                                    \
    COLUMN(Computed, ftFloat, cfZero | cfMemory, 0, DoubleGet, Computed)

struct TTestIndexes {
    TEST_COLUMNS(BCV_COLUMN_INDEX)
};

using TColumnOwner = TTestIndexes;
constexpr TRecordColumn<TColumnOwner> kColumns[] = {TEST_COLUMNS(BCV_COLUMN_ENTRY)};

class TTestRow : public TSQL_Record
{
public:
    // The row keeps a reference, so the index struct must outlive it. The tests build the row
    // first, and it still sees the indexes that DeclareRecordColumns fills in later.
    explicit TTestRow(const TTestIndexes &AIndexes) : TSQL_Record(nullptr, 8), FIndexes(AIndexes) { }
    TEST_COLUMNS(BCV_COLUMN_ACCESSOR_DECL)

private:
    const TTestIndexes &ColumnIndexes() const { return FIndexes; }
    const TTestIndexes &FIndexes;
};

using TColumnRecord = TTestRow;
TEST_COLUMNS(BCV_COLUMN_ACCESSOR_DEF)

/// The row's field names in order, "-" for a column the version lacks.
QStringList Declared(int AVersion, TTestIndexes &AIndexes)
{
    TTestRow row(AIndexes);
    DeclareRecordColumns(row, AIndexes, kColumns, AVersion, "T_OFFICE", QStringLiteral("CO_ID"));
    QStringList names;
    for (const TRecordColumn<TColumnOwner> &column : kColumns) {
        // Index is a pointer to a member of the index struct, so one loop can read the index of
        // each list entry. A negative index marks a column that was not declared.
        const int index = AIndexes.*column.Index;
        names << (index < 0 ? QStringLiteral("-") : row.GetNameByIndex(index));
    }
    return names;
}

TEST(RecordColumns, DeclaresTheColumnsOfTheSchemaVersionInListOrder)
{
    struct TCase {
        int Version;
        QStringList Names;
    };
    const TCase cases[] = {
        {149, {"T_NAME", "T_OWNER", "T_DONE", "T_COUNT", "-", "CO_ID", "Computed"}},
        {150, {"T_NAME", "T_OWNER", "T_DONE", "T_COUNT", "T_LATE", "CO_ID", "Computed"}},
    };
    for (const TCase &c : cases) {
        TTestIndexes indexes;
        EXPECT_EQ(Declared(c.Version, indexes), c.Names) << c.Version;
        // T_LATE needs version 150. At 149 it takes no place, so Computed moves up from index 6 to
        // 5.
        EXPECT_EQ(indexes.IDX_Computed, c.Version >= 150 ? 6 : 5) << c.Version;
        // Declaring again with the same struct shows that no index of the first run survives the
        // reset.
        ResetRecordColumns(indexes, kColumns);
        EXPECT_EQ(Declared(c.Version, indexes), c.Names) << "declared again after the reset, " << c.Version;
    }
}

TEST(RecordColumns, NewRowsStartWithTheFlagsInitialValues)
{
    TTestIndexes indexes;
    TTestRow row(indexes);
    DeclareRecordColumns(row, indexes, kColumns, 200);
    EXPECT_TRUE(row.GetValueByIndex(indexes.IDX_T_NAME).IsNull());
    EXPECT_TRUE(row.GetDone());
    EXPECT_EQ(row.GetValueByIndex(indexes.IDX_T_COUNT).ToInt32(), 0);
    // Zero alone would not tell a stored 0 from a null, so the null state is checked as well.
    EXPECT_FALSE(row.GetValueByIndex(indexes.IDX_T_COUNT).IsNull());
    EXPECT_EQ(row.GetComputed(), 0.0);
    EXPECT_FALSE(row.GetValueByIndex(indexes.IDX_Computed).IsNull());
}

TEST(RecordColumns, GeneratedAccessorsReadAndWriteTheirColumn)
{
    TTestIndexes indexes;
    TTestRow row(indexes);
    DeclareRecordColumns(row, indexes, kColumns, 200);
    row.SetName(QStringLiteral("  Acme  "));
    EXPECT_EQ(row.GetName(), QStringLiteral("Acme"));
    // The setter trims, and a text with nothing left is stored as null, not as an empty string.
    row.SetName(QStringLiteral("   "));
    EXPECT_TRUE(row.GetValueByIndex(indexes.IDX_T_NAME).IsNull());
    row.SetLateID(42);
    EXPECT_EQ(row.GetLateID(), 42);
    // An id of 0 means no reference and is stored as null, yet the getter of a null id returns 0
    // again.
    row.SetLateID(0);
    EXPECT_TRUE(row.GetValueByIndex(indexes.IDX_T_LATE).IsNull());
    row.SetDone(false);
    EXPECT_FALSE(row.GetDone());
    EXPECT_EQ(row.GetOwnerID(), 0);
}

TEST(RecordColumns, AColumnTheVersionLacksReadsEmpty)
{
    TTestIndexes indexes;
    TTestRow row(indexes);
    DeclareRecordColumns(row, indexes, kColumns, 100);
    // The read below proves something only if the column is really absent, so the test stops here
    // otherwise.
    ASSERT_EQ(indexes.IDX_T_LATE, -1);
    EXPECT_EQ(row.GetLateID(), 0);
}

} // namespace
