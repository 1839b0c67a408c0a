// Return types against the real server: audited writes followed on the other workstation, duplicates and
// the pick list, clients' texts untouched, and the two settings read by the load and written back.
#include "records/offices/tests/OfficeRecordsDbTestSupport.h"
#include "testsupport/PrintQt.h"
#include "testsupport/TestHelpers.h"

#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

using ReturnTypeRecords = OfficeRecordsDatabase;

// Stops at the first record whose name matches exactly, including case, and gives 0 when there is
// none.
qint64 IdOf(TDBC_ReturnTypes &AReturnTypes, const QString &AName)
{
    qint64 id = 0;
    AReturnTypes.Iterate(true, [&](TDBC_ReturnTypeRecord *ARecord, bool &AStop) {
        AStop = ARecord->GetReturnTypeName() == AName;
        if (AStop)
            id = ARecord->GetReturnTypeID();
    });
    return id;
}

// Two return types are created, then one is renamed and the other deleted. Each step is checked on
// A, on B or in the tables, and the audit rows are counted at the end.
TEST_F(ReturnTypeRecords, ReturnTypesAreWrittenAuditedAndNeverTouchClients)
{
    const ISQL_FrameWorkSessionMutexPtr session = Session();
    TDBC_ReturnTypes &returnTypes = ReturnTypes(FA);
    // The blanks around the name must go: the lookup below searches for the bare 1040.
    TDBC_ReturnTypeRecord::CreateNewReturnType(FA, QStringLiteral(" 1040 "), session, this, nullptr);
    TDBC_ReturnTypeRecord::CreateNewReturnType(FA, QStringLiteral("1120S"), session, this, nullptr);
    const qint64 individual = IdOf(returnTypes, QStringLiteral("1040"));
    const qint64 corporate = IdOf(returnTypes, QStringLiteral("1120S"));
    ASSERT_GT(individual, 0) << "stored trimmed and cached with the write";
    ASSERT_TRUE(PollUntil(*FB, [&] { return IdOf(ReturnTypes(FB), QStringLiteral("1120S")) == corporate; }));
    // The client holds its return type as text, so the rename and the deletion below must not
    // reach it.
    Exec(QStringLiteral("INSERT INTO TT_CUSTOMERS (CUSTOMER_NAME, CUSTOMER_RETURN_TYPE) VALUES ('Acme', '1040')"));

    TDBC_ReturnTypeRecord::ChangeReturnTypeName(FA, individual, QStringLiteral("1040-SR"), session, this, nullptr);
    TDBC_ReturnTypeRecord::ChangeReturnTypeName(FA, 4242, QStringLiteral("x"), session, this, nullptr);
    EXPECT_EQ(TDBC_ReturnTypeRecord::GetReturnTypeName(FA, individual), "1040-SR");
    TDBC_ReturnTypeRecord::DeleteReturnType(FA, corporate, session, this, nullptr);
    TDBC_ReturnTypeRecord::DeleteReturnType(FA, 0, session, this, nullptr);
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT CUSTOMER_RETURN_TYPE FROM TT_CUSTOMERS")), QStringList({"1040"}))
        << "clients keep their text";
    // The deleted record must still be found on B, with its flag set, so this waits for a flagged
    // record and not for a missing one.
    ASSERT_TRUE(PollUntil(*FB, [&] {
        IDBC_CacheRecord<TDBC_ReturnTypeRecord> onB = ReturnTypes(FB).GetRecordIntf(corporate);
        return onB && onB->GetDeletedValue()
            && TDBC_ReturnTypeRecord::GetReturnTypeName(FB, individual) == QLatin1String("1040-SR");
    }));

    // A deleted name may be used again.
    TDBC_ReturnTypeRecord::CreateNewReturnType(FA, QStringLiteral("1065"), session, this, nullptr);
    // The stale entry must disappear, since the list is replaced and not added to. 1040-SR and
    // 1065 remain, while the deleted 1120S is left out.
    TStringObjectList items {{QStringLiteral("stale"), 1}};
    returnTypes.PopulateStrings(items);
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0], qMakePair(QStringLiteral("1040-SR"), individual));
    EXPECT_EQ(items[1].first, "1065");

    // Case is ignored, so 1040-sr hits 1040-SR, but that row does not count against its own id.
    // 1120s hits the deleted row, which the flag reports. The flag is also true when nothing
    // matches, so it tells something only together with a true result.
    const struct {
        qint64 Ignore;
        const char *Name;
        bool Result;
        bool Deleted;
    } cases[] = {
        {0, "1040-sr", true, false},
        {individual, "1040-SR", false, true},
        {0, "1120s", true, true},
        {0, "990", false, true},
    };
    for (const auto &c : cases) {
        // Starts as the opposite of the expected value, so a flag left unwritten fails the check.
        bool deleted = !c.Deleted;
        EXPECT_EQ(returnTypes.HasDuplicateReturnTypeName(c.Ignore, QLatin1String(c.Name), deleted), c.Result) << c.Name;
        EXPECT_EQ(deleted, c.Deleted) << c.Name;
    }

    // In these four calls the third argument gives the lower-case start and the last one adds the
    // deleted mark. Id 0 reads as a new return type, an id without a record as unknown.
    EXPECT_EQ(TDBC_ReturnTypeRecord::GetReturnTypeDescription(FA, corporate, false, true),
        QStringLiteral("*DELETED* Return type #%1: \"1120S\"").arg(corporate));
    EXPECT_EQ(TDBC_ReturnTypeRecord::GetReturnTypeDescription(FA, corporate, true, false),
        QStringLiteral("return type #%1: \"1120S\"").arg(corporate));
    EXPECT_EQ(TDBC_ReturnTypeRecord::GetReturnTypeDescription(FA, 0, false, false), "New return type");
    EXPECT_EQ(TDBC_ReturnTypeRecord::GetReturnTypeDescription(FA, 4242, true, false), "unknown return type #4242");

    // An empty message would mean that the insert went through.
    EXPECT_FALSE(MessageOf([&] {
        TDBC_ReturnTypeRecord::CreateNewReturnType(FA, QStringLiteral("   "), session, this, nullptr);
    }).isEmpty())
        << "a blank name is refused by the table";

    WaitForWrites();
    const QStringList actions = Actions();
    const QString all = actions.join(QLatin1Char('\n'));
    // Three creations, one rename and one deletion make five. The calls with ids 4242 and 0 and
    // the refused blank name leave no row.
    ASSERT_EQ(actions.size(), 5) << all.toStdString();
    // The third part of each text is the return type's id. The row of 1065 is covered by the count
    // alone.
    for (const QString &expected :
        {QStringLiteral("101|25|%1|").arg(individual), QStringLiteral("101|25|%1|").arg(corporate),
            QStringLiteral("102|25|%1|").arg(individual), QStringLiteral("103|25|%1|").arg(corporate)})
        EXPECT_TRUE(all.contains(expected)) << expected.toStdString() << "\n" << all.toStdString();
}

// The flags live in the cache from load to load, and a write compares the new values with these
// flags, not with the table. The steps below make the two differ on purpose.
TEST_F(ReturnTypeRecords, SettingsAreReadByTheLoadAndOnlyChangedOnesWritten)
{
    TDBC_ReturnTypes &returnTypes = ReturnTypes(FA);
    returnTypes.WaitForLoadingToComplete();
    ReturnTypes(FB).WaitForLoadingToComplete(); // B has read the settings before A changes them
    EXPECT_FALSE(returnTypes.AllowOnlyServicedReturnTypes());
    EXPECT_TRUE(returnTypes.AllowOptionalReturnType());

    // Sorted by name, the serviced setting comes first and the optional one second.
    const QString values = QStringLiteral("SELECT Value FROM TT_COMPANY_SETTINGS ORDER BY Name");
    EXPECT_FALSE(returnTypes.SetReturnTypeSettings(false, true)) << "unchanged";
    // Changed behind the cache's back: only the setting that differs from the cached flag is written.
    Exec(QStringLiteral("UPDATE TT_COMPANY_SETTINGS SET Value = 'junk' WHERE Name = 'AllowOnlyServicedReturnTypes'"));
    // The first flag equals the cached one, so its junk text survives; the second goes from true
    // to false and is written as 0.
    EXPECT_TRUE(returnTypes.SetReturnTypeSettings(false, false));
    EXPECT_EQ(QueryColumn(values), QStringList({"junk", "0"}));
    EXPECT_FALSE(returnTypes.AllowOptionalReturnType());
    // Now the first flag differs from the cached one, and its write replaces the junk text with 1.
    EXPECT_TRUE(returnTypes.SetReturnTypeSettings(true, false));
    EXPECT_EQ(QueryColumn(values), QStringList({"1", "0"}));

    EXPECT_TRUE(ReturnTypes(FB).AllowOptionalReturnType()) << "B reads them with its next load";
    // Without the wait, the flags could be read before the new load has set them.
    ReturnTypes(FB).Load();
    ReturnTypes(FB).WaitForLoadingToComplete();
    EXPECT_TRUE(ReturnTypes(FB).AllowOnlyServicedReturnTypes());
    EXPECT_FALSE(ReturnTypes(FB).AllowOptionalReturnType());

    // Null, empty text, 0 and false in any letter case read as false. The other texts here read as
    // true: the blank in " 0" is not trimmed, and "no" has no special meaning.
    const struct {
        Variant Value;
        bool Expected;
    } readings[] = {{Variant::Null(), false}, {Variant(QString()), false}, {Variant(QStringLiteral("0")), false},
        {Variant(QStringLiteral("fAlSe")), false}, {Variant(QStringLiteral("1")), true},
        {Variant(QStringLiteral(" 0")), true}, {Variant(QStringLiteral("no")), true}};
    for (const auto &r : readings)
        EXPECT_EQ(TDBC_ReturnTypes::SettingValueToBool(r.Value), r.Expected) << r.Value.ToString().toStdString();

    // The cached flag is still true, so setting it to false counts as a change and returns true,
    // although there is no row left to update.
    Exec(QStringLiteral("DELETE FROM TT_COMPANY_SETTINGS WHERE Name = 'AllowOnlyServicedReturnTypes'"));
    EXPECT_TRUE(returnTypes.SetReturnTypeSettings(false, false));
    EXPECT_EQ(QueryColumn(values), QStringList({"0"})) << "a missing row stays missing";
    // The load finds no row for this setting, and the flag must come out false.
    returnTypes.Load();
    returnTypes.WaitForLoadingToComplete();
    EXPECT_FALSE(returnTypes.AllowOnlyServicedReturnTypes());
}

/// A database before the return types' deleted flag and change log.
class OldReturnTypeRecords : public OfficeRecordsDatabase
{
protected:
    int TablesVersion() const override { return 200; }
};

TEST_F(OldReturnTypeRecords, BeforeTheChangeLogADeleteRemovesTheRow)
{
    const ISQL_FrameWorkSessionMutexPtr session = Session();
    std::unique_ptr<TDBC_Record> row = ReturnTypes(FA).CreateDatabaseRecord();
    // The record follows the older table: with 2 fields there is none for the deleted flag.
    EXPECT_EQ(row->GetFieldCount(), 2);
    TDBC_ReturnTypeRecord::CreateNewReturnType(FA, QStringLiteral("1040"), session, this, nullptr);
    const qint64 id = IdOf(ReturnTypes(FA), QStringLiteral("1040"));
    ASSERT_GT(id, 0);
    TDBC_ReturnTypeRecord::DeleteReturnType(FA, id, session, this, nullptr);
    // With no flag to set, the deletion has to take the row itself.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT COUNT(*) FROM TT_RETURN_TYPES")), QStringList({"0"}));
    bool deleted = false;
    // In the newer table a deleted name is still found and reported as deleted, like 1120s above;
    // here nothing is left to match.
    EXPECT_FALSE(ReturnTypes(FA).HasDuplicateReturnTypeName(0, QStringLiteral("1040"), deleted));
}

} // namespace
