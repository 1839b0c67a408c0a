// Office records against the real server: audited writes followed on the other workstation, the look-ups,
// the default invoicing office switched in one transaction, and the QuickBooks sync information.
#include "records/offices/tests/OfficeRecordsDbTestSupport.h"
#include "testsupport/PrintQt.h"
#include "testsupport/TestHelpers.h"

#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

using OfficeRecords = OfficeRecordsDatabase;

// False covers both an unmarked office and one not cached on that workstation, so a test that
// needs the office to be there must check that separately.
bool IsDefaultOn(TDBC_Factory *AWorkstation, qint64 AID)
{
    IDBC_CacheRecord<TDBC_OfficeRecord> office = AWorkstation->GetDBC<TDBC_Offices>()->GetRecordIntf(AID);
    return office && office->GetIsDefaultInvoice();
}

TEST_F(OfficeRecords, OfficesAreWrittenAuditedAndFollowedOnTheOtherWorkstation)
{
    const ISQL_FrameWorkSessionMutexPtr session = Session();
    TDBC_Offices &offices = Offices(FA);
    EXPECT_FALSE(offices.HasOffices());
    // The blank in front and the tab behind the name check that it is stored trimmed.
    const qint64 main
        = TDBC_OfficeRecord::CreateNewOffice(FA, QStringLiteral(" Main Street\t"), session, this, nullptr);
    ASSERT_GT(main, 0);
    EXPECT_EQ(offices.GetOfficeNameOrEmpty(main), "Main Street") << "the cache takes the insert";
    // A holds the row as soon as the insert returns, while B learns of it by polling, hence the
    // wait.
    ASSERT_TRUE(PollUntil(*FB, [&] { return Offices(FB).GetOfficeNameOrEmpty(main) == QLatin1String("Main Street"); }));
    EXPECT_TRUE(offices.HasOffices());

    {
        std::unique_ptr<TSQL_Record> copy = offices.GetRecordIntf(main)->GetCopy();
        auto &office = static_cast<TDBC_OfficeRecord &>(*copy);
        // Clears the marks on the copy so that the update covers the columns set below and not the
        // whole row.
        office.ResetModified();
        // The third address line consists of blanks and is expected as Null in the query further
        // down, not as an empty text.
        office.SetAddress(QStringLiteral(" 1 Elm "), QString(), QStringLiteral("  "), QStringLiteral("Springfield"),
            QStringLiteral("IL"), QStringLiteral("62701"), QStringLiteral("USA"));
        office.SetContactPerson(
            QStringLiteral("Ms"), QStringLiteral("Ann"), QString(), QStringLiteral("Lee"), QString());
        office.SetPhone1(QStringLiteral(" 555-0100 "));
        office.UpdateOffice(session, this, nullptr);
    }
    // CONCAT_WS leaves out Null arguments, so without COALESCE a Null column would vanish from the
    // joined text instead of showing in its place. The last null shows that neither the insert nor
    // the update put a value into CO_DEFAULT_INVOICE.
    EXPECT_EQ(
        QueryColumn(QStringLiteral("SELECT CONCAT_WS('|', CO_NAME, CO_ADDRESS_LINE1, "
                                   "COALESCE(CO_ADDRESS_LINE3, 'null'), CO_ADDRESS_CITY, CO_PHONE1, "
                                   "CO_CONTACT_PERSON_FIRST_NAME, COALESCE(CO_CONTACT_PERSON_MIDDLE_NAME, 'null'), "
                                   "COALESCE(CO_DEFAULT_INVOICE, 'null')) FROM TT_COMPANIES")),
        QStringList({"Main Street|1 Elm|null|Springfield|555-0100|Ann|null|null"}));
    ASSERT_TRUE(PollUntil(*FB, [&] {
        IDBC_CacheRecord<TDBC_OfficeRecord> onB = Offices(FB).GetRecordIntf(main);
        return onB && onB->GetCity() == QLatin1String("Springfield");
    }));
    {
        IDBC_CacheRecord<TDBC_OfficeRecord> onB = Offices(FB).GetRecordIntf(main);
        QString prefix, first, middle, last, suffix;
        onB->GetContactPerson(prefix, first, middle, last, suffix);
        // The middle name is Null in the table and comes back as an empty string.
        EXPECT_EQ(QStringList({prefix, first, middle, last, suffix}), QStringList({"Ms", "Ann", "", "Lee", ""}));
    }

    const qint64 north = TDBC_OfficeRecord::CreateNewOffice(FA, QStringLiteral("North"), session, this, nullptr);
    const qint64 old = TDBC_OfficeRecord::CreateNewOffice(FA, QStringLiteral("Old Town"), session, this, nullptr);
    // B has to know the office before it is deleted. A row already deleted when first polled would
    // not enter B's cache, and the wait for its deleted flag below would fail.
    ASSERT_TRUE(PollUntil(*FB, [&] { return !Offices(FB).GetOfficeNameOrEmpty(old).isEmpty(); }));
    // Id 0 and an id that does not exist must pass without an error or an audit row; the count of
    // actions at the end confirms the latter.
    TDBC_OfficeRecord::DeleteOffice(FA, 0, session, this, nullptr);
    TDBC_OfficeRecord::DeleteOffice(FA, old + 100, session, this, nullptr);
    TDBC_OfficeRecord::DeleteOffice(FA, old, session, this, nullptr);
    ASSERT_TRUE(PollUntil(*FB, [&] {
        IDBC_CacheRecord<TDBC_OfficeRecord> onB = Offices(FB).GetRecordIntf(old);
        return onB && onB->GetDeletedValue();
    }));
    EXPECT_EQ(offices.GetOfficeNameOrEmpty(old), "Old Town") << "a deleted office keeps its name";
    EXPECT_EQ(offices.GetOfficeNameOrEmpty(0), "");
    EXPECT_EQ(offices.GetOfficeNameOrEmpty(old + 100), "");

    // Descriptions.
    EXPECT_EQ(TDBC_OfficeRecord::GetOfficeDescription(FA, main, false, true),
        QStringLiteral("Office #%1: \"Main Street\"").arg(main));
    EXPECT_EQ(TDBC_OfficeRecord::GetOfficeDescription(FA, old, false, true),
        QStringLiteral("*DELETED* Office #%1: \"Old Town\"").arg(old));
    // The same deleted office without the marker, because the last argument asks for none.
    EXPECT_EQ(TDBC_OfficeRecord::GetOfficeDescription(FA, old, true, false),
        QStringLiteral("office #%1: \"Old Town\"").arg(old));
    EXPECT_EQ(TDBC_OfficeRecord::GetOfficeDescription(FA, 0, false, true), "New office");
    // An id that is not cached still shows its number, so the text remains of use for a row that
    // cannot be found.
    EXPECT_EQ(TDBC_OfficeRecord::GetOfficeDescription(FA, 4242, false, true), "Unknown office #4242");
    EXPECT_EQ(TDBC_OfficeRecord::GetOfficeDescription(FA, 4242, true, true), "unknown office #4242");

    // Duplicate names: (ignored id, name) -> result, deleted.
    const struct {
        qint64 Ignore;
        const char *Name;
        bool Result;
        bool Deleted;
    } cases[] = {
        {main, "MAIN street", false, true}, // only the ignored office bears it
        {north, "main STREET", true, false}, {0, "old town", true, true}, {0, "Nowhere", false, true},
        {0, " Main Street", false, true}, // the argument is not trimmed
    };
    for (const auto &c : cases) {
        // Starts as the opposite of the expected value, so the check fails if the call leaves the
        // argument unset.
        bool deleted = !c.Deleted;
        EXPECT_EQ(offices.HasDuplicateOfficeName(c.Ignore, QLatin1String(c.Name), deleted), c.Result) << c.Name;
        // The flag is True for "Nowhere" too, where nothing matched: it says something about a
        // duplicate only when the result is True.
        EXPECT_EQ(deleted, c.Deleted) << c.Name;
    }

    std::vector<qint64> visited;
    // Old Town is deleted by now, so the count is 2 and the index runs 0, 1 over Main Street and
    // North.
    offices.ForEach(TSQL_Table::fNonDeleted, [&](TDBC_OfficeRecord *ARecord, int AIndex, int ACount) {
        EXPECT_EQ(ACount, 2);
        EXPECT_EQ(AIndex, int(visited.size()));
        visited.push_back(ARecord->GetOfficeID());
    });
    EXPECT_EQ(visited, std::vector<qint64>({main, north}));

    // Audit rows are posted after the office writes, so they are waited for before being read.
    WaitForWrites();
    const QStringList actions = Actions();
    const QString all = actions.join(QLatin1Char('\n'));
    // Three inserts, one update and one delete make five; the deletes of id 0 and of the unknown
    // id add none.
    ASSERT_EQ(actions.size(), 5) << all.toStdString();
    // The order of the audit rows is left open. The bar after the id makes the match exact, so
    // that id 1 is not found in a row for id 12.
    for (const QString &expected : {QStringLiteral("101|22|%1|").arg(main), QStringLiteral("102|22|%1|").arg(main),
             QStringLiteral("101|22|%1|").arg(north), QStringLiteral("101|22|%1|").arg(old),
             QStringLiteral("103|22|%1|").arg(old)})
        EXPECT_TRUE(
            std::any_of(actions.begin(), actions.end(), [&](const QString &A) { return A.startsWith(expected); }))
            << expected.toStdString() << "\n"
            << all.toStdString();
    // The audit text of a delete names the office without the deleted marker, although its flag is
    // set.
    EXPECT_TRUE(all.contains(QStringLiteral("deleted office #%1: \"Old Town\"").arg(old))) << all.toStdString();
}

// The offices are added one at a time, and each step changes the answer for the rows before it, so
// the order of the inserts is part of the test.
TEST_F(OfficeRecords, TheDefaultInvoicingOfficeIsTheFirstLiveMarkedOrTheOnlyLiveOne)
{
    TDBC_Offices &offices = Offices(FA);
    EXPECT_EQ(offices.GetDefaultInvoiceOfficeID(), 0) << "no office";
    // The office is marked as default but deleted, so its mark must not count.
    const qint64 a = NewOffice({{"CO_NAME", Variant(QStringLiteral("A"))}, {"CO_DEFAULT_INVOICE", Variant(true)},
        {"CO_DELETED", Variant(true)}});
    EXPECT_EQ(offices.GetDefaultInvoiceOfficeID(), 0) << "only a deleted office";
    // B carries no mark and is chosen just because no other live office exists.
    const qint64 b = NewOffice({{"CO_NAME", Variant(QStringLiteral("B"))}});
    EXPECT_EQ(offices.GetDefaultInvoiceOfficeID(), b) << "the only live office";
    // With B and C both live and unmarked there is no single candidate left, and the answer falls
    // back to 0.
    const qint64 c = NewOffice({{"CO_NAME", Variant(QStringLiteral("C"))}});
    EXPECT_EQ(offices.GetDefaultInvoiceOfficeID(), 0) << "two unmarked offices";
    const qint64 d = NewOffice({{"CO_NAME", Variant(QStringLiteral("D"))}, {"CO_DEFAULT_INVOICE", Variant(true)}});
    const qint64 e = NewOffice({{"CO_NAME", Variant(QStringLiteral("E"))}, {"CO_DEFAULT_INVOICE", Variant(true)}});
    // D and E are both marked; D was added first and wins.
    EXPECT_EQ(offices.GetDefaultInvoiceOfficeID(), d) << "the first marked live office";
    // These offices matter through their rows alone; the macros keep the compiler from warning
    // about the unread ids.
    Q_UNUSED(a);
    Q_UNUSED(c);
    Q_UNUSED(e);
}

TEST_F(OfficeRecords, MakingAnOfficeTheDefaultUnmarksEveryOtherInOneWrite)
{
    const ISQL_FrameWorkSessionMutexPtr session = Session();
    const qint64 a = NewOffice({{"CO_NAME", Variant(QStringLiteral("A"))}, {"CO_DEFAULT_INVOICE", Variant(true)}});
    const qint64 b = NewOffice({{"CO_NAME", Variant(QStringLiteral("B"))}});
    // A deleted office that still bears the mark, to show that the switch clears deleted rows as
    // well.
    const qint64 d = NewOffice({{"CO_NAME", Variant(QStringLiteral("D"))}, {"CO_DEFAULT_INVOICE", Variant(true)},
        {"CO_DELETED", Variant(true)}});
    TDBC_Offices &offices = Offices(FA);
    // B never caches D: a row that is deleted when it is first polled is delivered as a delete.
    ASSERT_TRUE(PollUntil(*FB, [&] { return IsDefaultOn(FB, a) && bool(Offices(FB).GetRecordIntf(b)); }));

    {
        // The switch starts from a copy of B, so what the cache shows afterwards has come through
        // the write and not from editing the cached row.
        std::unique_ptr<TSQL_Record> copy = offices.GetRecordIntf(b)->GetCopy();
        static_cast<TDBC_OfficeRecord &>(*copy).MakeDefaultForInvoicing(session, this, nullptr);
    }
    // D's 0 is the proof that deleted rows are unmarked. IsDefaultOn below could not give it
    // alone, since it also answers False for a row not cached.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT CONCAT_WS('|', CO_NAME, CO_DEFAULT_INVOICE) FROM TT_COMPANIES "
                                         "ORDER BY CO_ID")),
        QStringList({"A|0", "B|1", "D|0"}));
    EXPECT_TRUE(IsDefaultOn(FA, b));
    EXPECT_FALSE(IsDefaultOn(FA, a)) << "the cache follows the write";
    EXPECT_FALSE(IsDefaultOn(FA, d));
    EXPECT_EQ(offices.GetDefaultInvoiceOfficeID(), b);
    // Both conditions are polled together, so the wait ends when B has taken the new mark and the
    // removal of the old one.
    ASSERT_TRUE(PollUntil(*FB, [&] { return IsDefaultOn(FB, b) && !IsDefaultOn(FB, a); }));

    // Already the default: nothing is written or audited.
    const QStringList stamps = QueryColumn(QStringLiteral("SELECT CO_DBCMT_ID FROM TT_COMPANIES ORDER BY CO_ID"));
    {
        std::unique_ptr<TSQL_Record> copy = offices.GetRecordIntf(b)->GetCopy();
        static_cast<TDBC_OfficeRecord &>(*copy).MakeDefaultForInvoicing(session, this, nullptr);
    }
    // Equal change ids show that no row was written again; comparing the marks would miss a write
    // of the same values.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT CO_DBCMT_ID FROM TT_COMPANIES ORDER BY CO_ID")), stamps);

    WaitForWrites();
    const QStringList actions = Actions();
    const QString all = actions.join(QLatin1Char('\n'));
    // One row for marking B and one for unmarking A. The count also shows that the second call
    // added nothing and that NewOffice itself is not audited.
    ASSERT_EQ(actions.size(), 2) << all.toStdString() << "\nthe deleted office loses the mark without an audit row";
    EXPECT_TRUE(all.contains(QStringLiteral("102|22|%1|").arg(b))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("office #%1: \"B\" by making this office default for invoicing").arg(b)))
        << all.toStdString();
    EXPECT_TRUE(
        all.contains(QStringLiteral("office #%1: \"A\" by making this office non-default for invoicing").arg(a)))
        << all.toStdString();
}

// The trigger lets B's marking through and refuses A's unmarking, so the error strikes halfway.
// The table, A's cache and the caller's copy must then all show the state before the call.
TEST_F(OfficeRecords, AFailedSwitchOfTheDefaultLeavesTheOldDefaultAlone)
{
    const ISQL_FrameWorkSessionMutexPtr session = Session();
    const qint64 a = NewOffice({{"CO_NAME", Variant(QStringLiteral("A"))}, {"CO_DEFAULT_INVOICE", Variant(true)}});
    const qint64 b = NewOffice({{"CO_NAME", Variant(QStringLiteral("B"))}});
    // The unmarking of A, written after B was marked, fails on the server.
    Exec(QStringLiteral("CREATE TRIGGER TT_COMPANIES_FAIL BEFORE UPDATE ON TT_COMPANIES FOR EACH ROW "
                        "BEGIN IF NEW.CO_ID = %1 AND NEW.CO_DEFAULT_INVOICE = 0 THEN "
                        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'unmarking refused'; END IF; END")
             .arg(a));
    TDBC_Offices &offices = Offices(FA);
    std::unique_ptr<TSQL_Record> copy = offices.GetRecordIntf(b)->GetCopy();
    auto &office = static_cast<TDBC_OfficeRecord &>(*copy);
    EXPECT_TRUE(
        MessageOf([&] { office.MakeDefaultForInvoicing(session, this, nullptr); }).contains("unmarking refused"));
    // The copy has to be reset because it is used again below: if it still looked like the
    // default, the second attempt would take the switch for done and write nothing.
    EXPECT_FALSE(office.GetIsDefaultInvoice()) << "the caller's row is as it was";

    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT CONCAT_WS('|', CO_NAME, COALESCE(CO_DEFAULT_INVOICE, 'null')) "
                                         "FROM TT_COMPANIES ORDER BY CO_ID")),
        QStringList({"A|1", "B|null"}))
        << "B's mark was rolled back with A's failed unmarking";
    // The cache must not keep a mark from the statement that was rolled back.
    EXPECT_TRUE(IsDefaultOn(FA, a));
    EXPECT_FALSE(IsDefaultOn(FA, b));
    EXPECT_EQ(offices.GetDefaultInvoiceOfficeID(), a);
    // Waits first, so that an audit row still on its way would be seen and the empty list means
    // something.
    WaitForWrites();
    EXPECT_EQ(Actions(), QStringList()) << "nothing is audited";

    Exec(QStringLiteral("DROP TRIGGER TT_COMPANIES_FAIL"));
    // The same object is used for the retry, which shows that the failed attempt left it fit for
    // another write.
    office.MakeDefaultForInvoicing(session, this, nullptr);
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT CONCAT_WS('|', CO_NAME, CO_DEFAULT_INVOICE) FROM TT_COMPANIES "
                                         "ORDER BY CO_ID")),
        QStringList({"A|0", "B|1"}));
    ASSERT_TRUE(PollUntil(*FB, [&] { return IsDefaultOn(FB, b) && !IsDefaultOn(FB, a); }));
}

TEST_F(OfficeRecords, QuickBooksSyncInformationIsRecordedLookedUpAndCleared)
{
    const ISQL_FrameWorkSessionMutexPtr session = Session();
    const qint64 a = NewOffice({{"CO_NAME", Variant(QStringLiteral("A"))}});
    const qint64 b = NewOffice({{"CO_NAME", Variant(QStringLiteral("B"))}});
    // Holds a file name but is deleted, for the look-up that must not find it.
    const qint64 gone = NewOffice({{"CO_NAME", Variant(QStringLiteral("Gone"))}, {"CO_DELETED", Variant(true)},
        {"CO_QUICKBOOKS_FILE_NAME", Variant(QStringLiteral("Deleted.qbw"))}});
    const qint64 companyOnly = NewOffice(
        {{"CO_NAME", Variant(QStringLiteral("C"))}, {"CO_QUICKBOOKS_COMPANY_NAME", Variant(QStringLiteral("Acme"))}});
    TDBC_Offices &offices = Offices(FA);
    // Takes a new copy from the cache on each call, so the names passed are compared with what the
    // call before has stored.
    const auto sync = [&](qint64 AID, TDateTime ATime, const char *ACompany, const char *AFile) {
        std::unique_ptr<TSQL_Record> copy = offices.GetRecordIntf(AID)->GetCopy();
        static_cast<TDBC_OfficeRecord &>(*copy).UpdateQuickBooksSyncInfo(
            ATime, QLatin1String(ACompany), QLatin1String(AFile), session, this, nullptr);
    };
    // Gives one office as company, file, first-sync day and last-sync day, with the word null for
    // Null columns. The times are cut to the day, and a missing row yields an empty string.
    const auto times = [&](qint64 AID) {
        return QueryColumn(
            QStringLiteral("SELECT CONCAT_WS('|', COALESCE(CO_QUICKBOOKS_COMPANY_NAME, 'null'), "
                           "COALESCE(CO_QUICKBOOKS_FILE_NAME, 'null'), "
                           "COALESCE(DATE_FORMAT(CO_QUICKBOOKS_SYNC_CREATED_TIMESTAMP_UTC, '%Y-%m-%d'), 'null'), "
                           "COALESCE(DATE_FORMAT(CO_QUICKBOOKS_SYNC_UPDATED_TIMESTAMP_UTC, '%Y-%m-%d'), 'null')) "
                           "FROM TT_COMPANIES WHERE CO_ID = %1")
                .arg(AID))
            .value(0);
    };
    // The values count whole days, so 46001 and 46002 are 10 and 11 December 2025.
    const TDateTime day1 = 46000; // 2025-12-09
    const TDateTime day2 = 46001;
    const TDateTime day3 = 46002;

    sync(a, day1, " Acme Inc ", "Acme.QBW");
    // The first sync sets both times to the same day, and the company name is stored without its
    // blanks.
    EXPECT_EQ(times(a), "Acme Inc|Acme.QBW|2025-12-09|2025-12-09");
    sync(a, day2, " Acme Inc ", "Acme.QBW"); // stored trimmed: the company name counts as changed
    sync(a, day3, "Acme Inc", "Acme.QBW"); // nothing changed: written, not audited
    // The first-sync day stays at the 9th, while the last-sync day has moved to the 11th although
    // the third call brought the same names.
    EXPECT_EQ(times(a), "Acme Inc|Acme.QBW|2025-12-09|2025-12-11");
    // The file name differs from A's in case alone, which gives the look-up two candidates.
    sync(b, day1, "Other", "acme.qbw");

    // File-name look-up: the argument as passed, ignoring case, first live office in cache order.
    const struct {
        const char *FileName;
        qint64 Expected;
    } lookUps[] = {{"ACME.qbw", a}, {"  ", 0}, {"", 0}, {" Acme.QBW", 0}, {"Deleted.qbw", 0}, {"none.qbw", 0}};
    // Acme.QBW is borne by A and B, and A comes first. The empty names must give 0 and not an
    // office whose file name is unset, such as C.
    for (const auto &l : lookUps)
        EXPECT_EQ(offices.GetOfficeIDByQBFilename(QLatin1String(l.FileName)), l.Expected) << l.FileName;
    ASSERT_TRUE(PollUntil(*FB, [&] { return Offices(FB).GetOfficeIDByQBFilename(QStringLiteral("acme.QBW")) == a; }));

    const auto hasSyncInfo = [&](qint64 AID) { return offices.GetRecordIntf(AID)->HasQuickBooksSyncInfo(); };
    EXPECT_TRUE(hasSyncInfo(a));
    EXPECT_FALSE(hasSyncInfo(companyOnly)) << "a company name alone is no link";

    {
        std::unique_ptr<TSQL_Record> copy = offices.GetRecordIntf(a)->GetCopy();
        static_cast<TDBC_OfficeRecord &>(*copy).DeleteQuickBooksSyncInfo(session, this, nullptr);
    }
    // The four columns are really Null, not empty texts, since COALESCE replaces Null alone.
    EXPECT_EQ(times(a), "null|null|null|null");
    EXPECT_FALSE(hasSyncInfo(a));
    // With A unlinked the same name now leads to B, whose acme.qbw matches regardless of case.
    EXPECT_EQ(offices.GetOfficeIDByQBFilename(QStringLiteral("Acme.QBW")), b);
    ASSERT_TRUE(PollUntil(*FB, [&] { return Offices(FB).GetOfficeIDByQBFilename(QStringLiteral("acme.QBW")) == b; }));
    sync(a, day3, "Acme Inc", "Acme.QBW");
    EXPECT_EQ(times(a), "Acme Inc|Acme.QBW|2025-12-11|2025-12-11") << "a new link gets a new first-sync time";

    WaitForWrites();
    const QStringList actions = Actions();
    const QString all = actions.join(QLatin1Char('\n'));
    // For A the first sync, the changed name, the removal and the new link make four, and B's sync
    // is the fifth. The sync on day3 with unchanged names is the one left out.
    ASSERT_EQ(actions.size(), 5) << all.toStdString();
    EXPECT_EQ(all.count(QStringLiteral("102|22|%1|").arg(a)), 4) << all.toStdString();
    // The audit text quotes the company name as it was passed, blanks included, while the row
    // holds it trimmed.
    EXPECT_TRUE(all.contains(
        QStringLiteral("by updating the QuickBooks sync info for Company Name \" Acme Inc \", File Name \"Acme.QBW\"")))
        << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("by deleting the QuickBooks sync info"))) << all.toStdString();
    Q_UNUSED(gone);
}

/// A database before the offices' change log.
class OldOfficeRecords : public OfficeRecordsDatabase
{
protected:
    // At this version the office row has no CO_DBCMT_ID, so there is no change id for another
    // workstation to follow.
    int TablesVersion() const override { return 203; }
};

TEST_F(OldOfficeRecords, BeforeTheChangeLogTheRowHas32ColumnsAndTheCacheIsLoadedOnce)
{
    std::unique_ptr<TDBC_Record> row = Offices(FA).CreateDatabaseRecord();
    EXPECT_EQ(row->GetFieldCount(), 32);
    EXPECT_FALSE(row->HasField(QStringLiteral("CO_DBCMT_ID")));
    // Clears the marks first, so that the mark checked below can come from SetAllValuesToDefault
    // and from nothing before it.
    row->ResetModified();
    row->SetAllValuesToDefault();
    EXPECT_EQ(row->GetValueByName(QStringLiteral("CO_DEFAULT_INVOICE")), Variant(false)) << "False, not Null";
    EXPECT_TRUE(row->GetValueByName(QStringLiteral("CO_NAME")).IsNull());
    // The last column stands in for the rest of the row.
    EXPECT_TRUE(row->GetField(row->GetFieldCount() - 1)->Modified) << "every column is marked modified";
    // If B were still loading, it might pick up the new office in that load, and the check that it
    // does not know the office would fail by chance.
    Offices(FB).WaitForLoadingToComplete(); // loaded before the office exists
    const qint64 id = TDBC_OfficeRecord::CreateNewOffice(FA, QStringLiteral("Main"), Session(), this, nullptr);
    // A sees its own insert without the change log, because the cache takes it with the write.
    EXPECT_EQ(Offices(FA).GetOfficeNameOrEmpty(id), "Main");
    EXPECT_EQ(Offices(FB).GetOfficeNameOrEmpty(id), "") << "B does not follow before a reload";
    // An explicit load reads the table again, which brings the office to B at this version.
    Offices(FB).Load();
    EXPECT_EQ(Offices(FB).GetOfficeNameOrEmpty(id), "Main");
}

} // namespace
