// In-memory tables without a database: ownership, identities, filters, searches and the secondary
// indexes with their conflict rule.
#include "sql/rows/ClassSQL_Table.h"

#include <gtest/gtest.h>

#include <set>

using namespace bcv;

namespace {

// Turns a refusal into its message text for EXPECT_EQ; an action that goes through gives the
// marker text instead.
QString MessageOf(const std::function<void()> &AAction)
{
    try {
        AAction();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QStringLiteral("<no exception>");
}

const QString kText = QStringLiteral("NAME");
const QString kParent = QStringLiteral("PARENT_ID");
const QString kKind = QStringLiteral("KIND");
const QString kGuid = QStringLiteral("GID");

/// Counts the rows alive, so that tests see which the table frees.
class TCountedRow : public TSQL_Record
{
public:
    static inline int Alive = 0;

    TCountedRow()
        : TSQL_Record(
            nullptr, QStringLiteral("T"), QStringLiteral("ID"), 0, FIdIdx, QStringLiteral("DELETED"), false, FDelIdx, 6)
    {
        // The last argument receives the field's index. It is a static shared by all rows of this
        // class, so tests can address fields by index once a first row has been built.
        AddField(kText, ftWideString, Variant::Null(), FTextIdx);
        AddField(kParent, ftLargeint, Variant::Null(), FParentIdx);
        AddField(kKind, ftLargeint, Variant::Null(), FKindIdx);
        AddField(kGuid, ftGuid, Variant::Null(), FGuidIdx);
        // Counted last, because a constructor that throws is not followed by the destructor that
        // would count down again.
        ++Alive;
    }
    ~TCountedRow() override { --Alive; }

    // They start at -1, the value the constructor takes for an index not yet known; later rows
    // pass in the values the first one left.
    static inline int FIdIdx = -1, FDelIdx = -1, FTextIdx = -1, FParentIdx = -1, FKindIdx = -1, FGuidIdx = -1;
};

// The row comes back as a bare pointer and belongs to the caller until AddRecord takes it with
// true.
TCountedRow *NewRow(qint64 AId, const QString &AText = QString(), qint64 AParent = 0)
{
    auto *row = new TCountedRow;
    row->SetIdentityValue(AId);
    row->SetStringByName(kText, AText);
    row->SetIdOrZeroByName(kParent, AParent);
    return row;
}

class SqlTable : public ::testing::Test
{
protected:
    // The counter is static and outlives a test, so it is reset to keep one failing test from
    // spoiling the next.
    void SetUp() override { TCountedRow::Alive = 0; }
    // Runs after the locals of the test body are destroyed, tables included. A count above 0 means
    // a leaked row, one below 0 a row freed twice.
    void TearDown() override { EXPECT_EQ(TCountedRow::Alive, 0) << "a table leaked or freed a row twice"; }

    static std::unique_ptr<TSQL_Table> NewTable()
    {
        return std::make_unique<TSQL_Table>(
            nullptr, [] { return std::unique_ptr<TSQL_Record>(new TCountedRow); }, QStringLiteral("T"),
            QStringLiteral("ID"), QStringLiteral("DELETED"), QString(), 0);
    }
    // ANegative sets the direction in which the table hands out local identities: -1, -2 and so
    // on, or 1, 2 and so on.
    static std::unique_ptr<TSQL_IdentityTable> NewIdentityTable(bool ANegative)
    {
        return std::make_unique<TSQL_IdentityTable>(
            nullptr, [] { return std::unique_ptr<TSQL_Record>(new TCountedRow); }, QStringLiteral("T"),
            QStringLiteral("ID"), QStringLiteral("DELETED"), QString(), ANegative, 0);
    }
};

TEST_F(SqlTable, OwnedRowsAreFreedByTheirTableAndOthersByTheirCreator)
{
    auto first = NewTable(), second = NewTable();
    TCountedRow *owned = NewRow(1);
    first->AddRecord(owned, true);
    EXPECT_EQ(owned->SQL_Table(), first.get());
    // The second table must not free this row even though it was offered as owned, because the
    // first table still holds it.
    EXPECT_EQ(MessageOf([&] { second->AddRecord(owned, true); }),
        QStringLiteral("Database record already belongs to another list in TSQL_Table.Add"));
    EXPECT_EQ(TCountedRow::Alive, 1) << "a refused owned row is left alone";

    // Declared after the tables, so it is destroyed before them. Both tables must have let go of
    // the row by then, the first through Clear and the second through DeleteRecordByEntityID.
    std::unique_ptr<TCountedRow> shared(NewRow(2));
    first->AddRecord(shared.get(), false);
    second->AddRecord(shared.get(), false);
    first->Clear();
    second->DeleteRecordByEntityID(2);
    EXPECT_EQ(TCountedRow::Alive, 1) << "only the owned row went";
    EXPECT_FALSE(first->HasRecordByEntityID(1));

    first->AddRecord(NewRow(3), true);
    // Remove differs from Delete in that the row survives and passes to the caller, with its link
    // to the table cut.
    TSQL_Record *detached = first->RemoveRecordByEntityID(3);
    ASSERT_NE(detached, nullptr);
    EXPECT_EQ(detached->SQL_Table(), nullptr);
    EXPECT_EQ(first->GetCount(), 0);
    delete detached; // the caller's now
    EXPECT_EQ(first->RemoveRecordByEntityID(3), nullptr);
}

TEST_F(SqlTable, RowsStayFindableThroughManyAddsAndRemovalsInAnyOrder)
{
    // Keys that crowd the same slots (multiples of a large power of two) and plain ones; removals from
    // the middle, the end and by position, then adds again.
    auto table = NewTable();
    std::vector<qint64> keys;
    // Every third key is shifted, so 3 becomes 12884901888 and its lower 32 bits are all zero; the
    // other keys stay small.
    for (qint64 i = 1; i <= 3000; ++i)
        keys.push_back(i % 3 == 0 ? i << 32 : i);
    for (qint64 key : keys)
        table->AddRecord(NewRow(key), true);
    // keys[7] is 8, which is already in the table. The refused row must be freed as well, which
    // the count of living rows checks further down.
    EXPECT_EQ(MessageOf([&] { table->AddRecord(NewRow(keys[7]), true); }),
        QStringLiteral("Key already exists in TStdUniqueKeyGenericDictionary<TKey, TValue>.Add"));
    std::set<qint64> present(keys.begin(), keys.end());
    for (size_t i = 0; i < keys.size(); i += 2) {
        table->DeleteRecordByEntityID(keys[i]);
        present.erase(keys[i]);
    }
    // The false argument removes the rows instead of marking them. The set below is thinned with
    // the same condition to stay comparable.
    table->DeleteRecords(
        TSQL_Table::fAll, false, [](TSQL_Record *ARecord) { return ARecord->GetIdentityValue() % 5 == 1; });
    std::erase_if(present, [](qint64 AKey) { return AKey % 5 == 1; });
    // These keys are new: the plain ones end at 3000 and the shifted ones begin far above 5200.
    for (qint64 key = 5000; key < 5200; ++key) {
        table->AddRecord(NewRow(key), true);
        present.insert(key);
    }
    ASSERT_EQ(table->GetCount(), int(present.size()));
    EXPECT_EQ(TCountedRow::Alive, int(present.size()));
    // Compared as a set because the order of positions after removals is not part of the test.
    // Together with the equal counts it also proves that no row is listed twice.
    std::set<qint64> listed;
    for (int i = 0; i < table->GetCount(); ++i)
        listed.insert(table->GetItem(i)->GetIdentityValue());
    EXPECT_EQ(listed, present);
    for (qint64 key : keys) {
        const TSQL_Record *row = table->FindRecordByEntityID(key);
        EXPECT_EQ(row != nullptr, present.count(key) == 1) << key;
        if (row) {
            EXPECT_EQ(row->GetIdentityValue(), key);
        }
    }
    // The first invalid position is the count itself. A single arg() fills both %1 markers.
    EXPECT_EQ(MessageOf([&] { table->GetItem(table->GetCount()); }),
        QStringLiteral("Index %1 is out of bounds (Count = %1) in TStdGenericDictionary<TKey, TValue>.GetValueByIndex")
            .arg(table->GetCount()));
}

TEST_F(SqlTable, RowsWithoutIdentityGetLocalIdentitiesOnlyInAnIdentityTable)
{
    // A plain table takes 0 as a key like any other, so the first such row is accepted and the
    // second is a duplicate.
    auto plain = NewTable();
    plain->AddRecord(NewRow(0), true);
    EXPECT_EQ(MessageOf([&] { plain->AddRecord(NewRow(0), true); }),
        QStringLiteral("Key already exists in TStdUniqueKeyGenericDictionary<TKey, TValue>.Add"));
    EXPECT_EQ(TCountedRow::Alive, 1) << "an owned row whose add failed is freed";

    for (const bool negative : {true, false}) {
        auto items = NewIdentityTable(negative);
        const qint64 sign = negative ? -1 : 1;
        EXPECT_EQ(items->AddRecord(NewRow(0), true), 1 * sign);
        EXPECT_EQ(items->AddRecord(NewRow(0), true), 2 * sign);
        // A given identity that lies further in the table's own direction moves the counter along:
        // after 7 the next local one is 8, not 3.
        EXPECT_EQ(items->AddRecord(NewRow(7 * sign), true), 7 * sign);
        EXPECT_EQ(items->AddRecord(NewRow(0), true), 8 * sign);
        EXPECT_EQ(items->AddRecord(NewRow(100 * -sign), true), 100 * -sign) << "identities of the other sign";
        EXPECT_EQ(items->AddRecord(NewRow(0), true), 9 * sign) << "leave the counter alone";

        const std::unique_ptr<TSQL_Table> copy = items->GetCopy(true);
        EXPECT_EQ(copy->GetCount(), 6);
        // The counter is held without its sign, hence 9 in both directions. The cast relies on
        // GetCopy making a table of the same class, and the copied counter keeps the copy from
        // handing out identities already in use.
        EXPECT_EQ(static_cast<TSQL_IdentityTable &>(*copy).LastUsedId(), 9);
        EXPECT_EQ(copy->GetItem(0)->GetIdentityValue(), 1 * sign);
    }

    // This row is a plain TSQL_Record, so the count of living rows does not cover it.
    TSQL_IdentityTable noIdentity(nullptr, {}, QStringLiteral("T"), QString(), QString(), QString(), true, 0);
    EXPECT_EQ(MessageOf([&] { noIdentity.AddRecord(new TSQL_Record(nullptr, 1), true); }),
        QStringLiteral("Cannot set identity value because identity field name is not defined"));
}

TEST_F(SqlTable, FiltersTellDeletedFromLiveRows)
{
    auto table = NewTable();
    for (qint64 id : {1, 2, 3, 4})
        table->AddRecord(NewRow(id, QStringLiteral("n%1").arg(id)), true);
    table->FindRecordByEntityID(2)->SetDeletedValue(true);

    QList<qint64> visited;
    const bool stopped = table->Iterate(TSQL_Table::fAll, [&](TSQL_Record *ARecord, bool &AStop) {
        visited << ARecord->GetIdentityValue();
        // Set during the second visit, which still completes; the loop ends before row 3, and
        // Iterate reports the stop by returning true.
        AStop = visited.size() == 2;
    });
    EXPECT_TRUE(stopped);
    EXPECT_EQ(visited, (QList<qint64> {1, 2}));

    visited.clear();
    table->ForEach(TSQL_Table::fDeleted, [&](TSQL_Record *ARecord) { visited << ARecord->GetIdentityValue(); });
    EXPECT_EQ(visited, QList<qint64> {2});
    EXPECT_EQ(table->GetNonDeletedCount(), 3);

    auto empty = NewTable();
    // A number outside the named filters is noticed only when a row is tested against it, so the
    // empty table lets it pass and the filled one throws.
    const auto filter3 = TSQL_Table::TRecordFilter(3);
    EXPECT_NO_THROW(empty->ForEach(filter3, [](TSQL_Record *) {}));
    EXPECT_EQ(MessageOf([&] { table->ForEach(filter3, [](TSQL_Record *) {}); }),
        QStringLiteral("Invalid record filter value: 3"));

    table->DeleteRecords(TSQL_Table::fNonDeleted, true, [](TSQL_Record *) { return true; });
    EXPECT_EQ(table->GetCount(), 4) << "marked, not removed";
    EXPECT_EQ(table->GetNonDeletedCount(), 0);

    // fAll also reaches rows already marked deleted, so 1 and 3 really leave the table, while 2
    // and 4 stay as marked rows.
    table->DeleteRecords(
        TSQL_Table::fAll, false, [](TSQL_Record *ARecord) { return ARecord->GetIdentityValue() % 2 == 1; });
    // The list of identities skips marked rows, yet the lookup by identity still finds them.
    EXPECT_EQ(table->GetAllRecordsIds(), QList<qint64> {}) << "the rest are deleted";
    EXPECT_EQ(table->GetCount(), 2);
    EXPECT_TRUE(table->HasRecordByEntityID(2) && table->HasRecordByEntityID(4));
}

TEST_F(SqlTable, SearchesSeeOnlyLiveRows)
{
    auto table = NewTable();
    table->AddRecord(NewRow(1, QStringLiteral("Müller"), 10), true);
    table->AddRecord(NewRow(2, QStringLiteral("MÜLLER"), 10), true);
    table->AddRecord(NewRow(3, QStringLiteral("müller"), 11), true);
    table->AddRecord(NewRow(0, QStringLiteral("müller"), 10), true); // no identity: never live
    table->FindRecordByEntityID(3)->SetDeletedValue(true);

    const int textIdx = TCountedRow::FTextIdx;
    // Case is ignored for the umlaut too, but ü and ue remain different. Row 3 would match and is
    // left out because it is deleted.
    EXPECT_EQ(table->FindRecordsWithTextFieldValue(textIdx, QStringLiteral("mÜller")), (QList<qint64> {1, 2}));
    EXPECT_EQ(table->CountRecordsWithTextFieldValue(textIdx, QStringLiteral("Mueller")), 0);
    EXPECT_EQ(table->FindRecordsWithIdFieldValue(kParent, 10), (QList<qint64> {1, 2}));
    // The only row under parent 11 is the deleted one. The search takes the field by name or by
    // index.
    EXPECT_EQ(table->FindRecordsWithIdFieldValue(TCountedRow::FParentIdx, 11), QList<qint64> {});
    EXPECT_EQ(table->FindFirstRecordWithIdFieldValue(kParent, 10)->GetIdentityValue(), 1);
    EXPECT_EQ(table->FindFirstRecordWithIdFieldValue(kParent, 12), nullptr);
    EXPECT_EQ(table->GetAllRecordsIds(), (QList<qint64> {1, 2}));
}

TEST_F(SqlTable, UpdateRecordCopiesIntoTheRowOrAddsACopy)
{
    auto table = NewIdentityTable(true);
    table->AddRecord(NewRow(5, QStringLiteral("old")), true);
    TCountedRow changed;
    changed.SetIdentityValue(5);
    changed.SetStringByName(kText, QStringLiteral("new"));
    // The values are copied into the row the table already has, so pointers to that row stay valid
    // and the given row remains the caller's.
    EXPECT_EQ(table->UpdateRecord(changed), 5);
    EXPECT_EQ(table->FindRecordByEntityID(5)->GetStringByName(kText), QStringLiteral("new"));
    EXPECT_EQ(table->FindRecordByEntityID(5)->SQL_Table(), table.get()) << "still owned";

    changed.SetIdentityValue(6);
    // An identity that is neither 0 nor present is an error; the row is not quietly added.
    EXPECT_EQ(MessageOf([&] { table->UpdateRecord(changed); }),
        QStringLiteral("Record not found in the SQL Table with RecordID=6"));
    changed.SetIdentityValue(0);
    // Identity 0 means a new row: a copy is added under the next local identity. That is -1,
    // because the positive 5 did not move the negative counter.
    EXPECT_EQ(table->UpdateRecord(changed), -1);
    EXPECT_EQ(changed.GetIdentityValue(), 0) << "the given row keeps its identity";
    EXPECT_EQ(table->GetCount(), 2);
}

TEST_F(SqlTable, UniqueIndexesKeepTheLargerIdentityFindable)
{
    auto table = NewTable();
    auto *byName = table->TableIndexes().CreateUniqueStringTableIndex(kText);
    table->TableIndexes().CreateUniqueGuidTableIndex(kGuid);
    auto *byParent = table->TableIndexes().CreateNonUniqueIdTableIndex(kParent);

    table->AddRecord(NewRow(5, QStringLiteral("a"), 1), true);
    // The return value is the identity of the row that stays, so a caller can learn from it that
    // its own row lost. The loser is owned and has to be freed.
    EXPECT_EQ(table->AddRecord(NewRow(3, QStringLiteral("a"), 1), true), 5) << "the smaller identity loses";
    EXPECT_EQ(table->GetCount(), 1);
    EXPECT_EQ(byName->Find(QStringLiteral("a"))->GetIdentityValue(), 5);

    // Here the row already in the table gives way: 5 leaves the table and its indexes before 9 can
    // be found under the same name.
    EXPECT_EQ(table->AddRecord(NewRow(9, QStringLiteral("a"), 1), true), 9) << "the larger identity wins";
    EXPECT_EQ(table->GetCount(), 1);
    EXPECT_EQ(byName->Find(QStringLiteral("a"))->GetIdentityValue(), 9);
    EXPECT_EQ(byName->Find(QStringLiteral("b")), nullptr);

    // Both rows carry the zero GUID, so the second unique index refuses after the first took the row:
    // the winner stays in both indexes, the loser in none.
    table->AddRecord(NewRow(4, QStringLiteral("b"), 1), true);
    EXPECT_EQ(table->GetCount(), 1);
    EXPECT_EQ(byName->Find(QStringLiteral("b")), nullptr);
    EXPECT_EQ(byName->Find(QStringLiteral("a"))->GetIdentityValue(), 9);
    QList<qint64> children;
    // The non-unique index has no conflicts of its own, so it shows whether the losers 3, 5 and 4,
    // all with parent 1, were taken out again.
    byParent->Iterate(1, [&](TSQL_Record *ARecord) { children << ARecord->GetIdentityValue(); });
    EXPECT_EQ(children, QList<qint64> {9});

    TCountedRow notOwned;
    notOwned.SetIdentityValue(20);
    notOwned.SetStringByName(kText, QStringLiteral("c"));
    // It needs a GUID of its own; with the zero GUID it would clash with row 9 and, having the
    // larger identity, push it out.
    notOwned.SetGuidOrZeroByName(kGuid, TGUID::createUuid());
    table->AddRecord(&notOwned, false);
    EXPECT_EQ(byName->Find(QStringLiteral("c")), &notOwned);
    // Clear empties the indexes as well. It also has to come before the end of the test, since
    // notOwned is destroyed earlier than the table that points to it.
    table->Clear();
    EXPECT_EQ(byName->Find(QStringLiteral("a")), nullptr);
}

TEST_F(SqlTable, NonUniqueIndexFindsChildrenAndLetsTheHandlerRemoveThem)
{
    auto table = NewTable();
    auto *byParent = table->TableIndexes().CreateNonUniqueIdTableIndex(kParent);
    for (qint64 id = 1; id <= 6; ++id) {
        // Rows 1 to 4 go under parent 100, rows 5 and 6 under 200; the odd ones get kind 1.
        TCountedRow *row = NewRow(id, QString(), id <= 4 ? 100 : 200);
        row->SetIdOrZeroByName(kKind, id % 2);
        table->AddRecord(row, true);
    }
    table->FindRecordByEntityID(3)->SetDeletedValue(true);
    const int kind = TCountedRow::FKindIdx, parent = TCountedRow::FParentIdx;
    // The first argument is the index key, followed by two pairs of field and value that must both
    // match. Rows 1 and 3 fit, and with 3 deleted the answer does not depend on the order in the
    // index.
    EXPECT_EQ(byParent->FindFirstNonDeleted(100, kind, 1, parent, 100)->GetIdentityValue(), 1) << "3 is deleted";
    // Key 100 finds rows, but none of them has parent 200, so the extra condition rules them all
    // out.
    EXPECT_EQ(byParent->FindFirstNonDeleted(100, kind, 1, parent, 200), nullptr);
    EXPECT_EQ(byParent->FindFirstNonDeleted(300, kind, 0, parent, 300), nullptr);

    QList<qint64> removed;
    // The handler deletes the row being visited, which changes the very index that is iterated;
    // the walk must still reach the rest. Iterate also visits the deleted row 3, unlike
    // FindFirstNonDeleted. The identity is read first, as the row is gone after the call.
    byParent->Iterate(100, [&](TSQL_Record *ARecord) {
        removed << ARecord->GetIdentityValue();
        table->DeleteRecordByEntityID(ARecord->GetIdentityValue());
    });
    // Sorted because the order of rows under one key is not part of the test.
    std::sort(removed.begin(), removed.end());
    EXPECT_EQ(removed, (QList<qint64> {1, 2, 3, 4}));
    EXPECT_EQ(table->GetCount(), 2);
    EXPECT_EQ(MessageOf([&] {
        table->TableIndexes().CreateNonUniqueIdTableIndex(QStringLiteral("NOPE"));
        table->AddRecord(NewRow(7), true);
    }),
        QStringLiteral("Field \"NOPE\" not found"));
    EXPECT_FALSE(table->HasRecordByEntityID(7)) << "a row no index could take is not left half-entered";
}

} // namespace
