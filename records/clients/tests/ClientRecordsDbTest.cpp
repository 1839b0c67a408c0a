// Client, service and folder records against the real server: audited writes in the order of their audit
// rows, a second workstation's cache following each write, the look-ups, and the folder tree.
#include "foundation/threads/ThreadErrorHook.h"
#include "records/clients/tests/ClientRecordsDbTestSupport.h"
#include "testsupport/PrintQt.h"
#include "testsupport/TestHelpers.h"

#include <gtest/gtest.h>
#include <mutex>

using namespace bcv;
using namespace bcv::test;

namespace {

using ClientRecords = ClientRecordsDatabase;

// Answers 99 while the workstation's cache has no such client. That value equals none of the
// statuses the tests compare with, so a poll goes on waiting and a plain comparison fails instead
// of reading through a null record.
TCustomerStatus StatusOn(TDBC_Factory *AWorkstation, qint64 AID)
{
    IDBC_CacheRecord<TDBC_CustomerRecord> client = AWorkstation->GetDBC<TDBC_Customers>()->GetRecordIntf(AID);
    return client ? client->GetCustomerStatus() : TCustomerStatus(99);
}

// Takes one client through six changes on workstation A and checks after each that B's cache
// follows. The audit rows are compared by position at the end, so each forked write is waited for
// before the next starts; two jobs in the pool at once could be written in either order.
TEST_F(ClientRecords, ClientWritesAreAuditedAfterTheWriteAndFollowedOnTheOtherWorkstation)
{
    // Office 3 is set here because the last check of the test looks for it in the audit rows.
    const qint64 id = NewClient({{"CUSTOMER_TP_FIRST_NAME", Variant(QStringLiteral("John"))},
        {"CUSTOMER_TP_LAST_NAME", Variant(QStringLiteral("Smith"))},
        {"CUSTOMER_SERVICED_BY_OFFICE_ID", Variant(qint64(3))}});
    ASSERT_GT(id, 0);
    // B has to hold the new client first, so that the polls below observe the updates and not the
    // late arrival of the insert.
    ASSERT_TRUE(PollUntil(*FB, [&] { return Customers(FB).GetConsolidatedName(id) == QLatin1String("John Smith"); }));

    const ISQL_FrameWorkSessionMutexPtr session = Session();
    TDBC_CustomerRecord::InactivateCustomer(FA, id, session, this, nullptr); // forked
    WaitForWrites();
    // Reads as active 0, deleted 0: inactivating leaves the deleted flag alone.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT CONCAT_WS('|', CUSTOMER_ACTIVE, CUSTOMER_DELETED) FROM TT_CUSTOMERS")),
        QStringList({"0|0"}));
    ASSERT_TRUE(PollUntil(*FB, [&] { return StatusOn(FB, id) == csInactive; }));

    // Made active again first, so that the delete below has both flags to change, from 1|0 to 0|1.
    TDBC_CustomerRecord::ActivateCustomer(FA, id, session, this, nullptr);
    WaitForWrites();
    TDBC_CustomerRecord::DeleteCustomer(FA, id, session, this, nullptr);
    WaitForWrites();
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT CONCAT_WS('|', CUSTOMER_ACTIVE, CUSTOMER_DELETED) FROM TT_CUSTOMERS")),
        QStringList({"0|1"}))
        << "deleted and inactive in one statement";
    // A deleted client stays in the cache with its flag set, so the poll looks at the flags and
    // not for the record to vanish.
    ASSERT_TRUE(PollUntil(*FB, [&] {
        IDBC_CacheRecord<TDBC_CustomerRecord> onB = Customers(FB).GetRecordIntf(id);
        return onB && onB->GetDeletedValue() && !onB->GetCustomerActive();
    }));

    // The false asks for the client to come back inactive. This one call accounts for two audit
    // rows, 106 for the undelete and 337 for the inactivation.
    TDBC_CustomerRecord::UndeleteCustomer(FA, id, false, session, this, nullptr);
    WaitForWrites();
    ASSERT_TRUE(PollUntil(*FB, [&] { return StatusOn(FB, id) == csInactive; }));

    // Reassigned twice on one worker: from nobody to user 7, then all of user 7's clients back to nobody.
    TDBC_Customers &customers = Customers(FA);
    // Both calls share one job and get its worker, so they run one after the other on that thread.
    // The job captures locals by reference, which holds because WaitForWrites comes before they go
    // out of scope.
    customers.ThreadPool()->Fork([&](TStdPooledThread *AWorker) {
        // The write methods work on a private copy, not on the shared cache record. The copy must
        // also carry the new representative after the first call, or the second would not
        // recognise user 7 as the same user.
        std::unique_ptr<TSQL_Record> copy = customers.GetRecordIntf(id)->GetCopy();
        auto &client = static_cast<TDBC_CustomerRecord &>(*copy);
        client.ReassignClientRepresentative(7, session, this, AWorker);
        client.ReassignClientRepresentative(7, session, this, AWorker); // the same user: nothing
    });
    WaitForWrites();
    ASSERT_TRUE(PollUntil(*FB, [&] { return Customers(FB).GetCustomerRepresentativeID(id) == 7; }));
    // User id 0 stands for nobody: the call moves the clients of user 7 to unassigned, which the
    // cache then answers as 0.
    TDBC_CustomerRecordTable::ChangeClientRepresentativeByUser(FA, 7, 0, session, this, nullptr);
    WaitForWrites();
    ASSERT_TRUE(PollUntil(*FB, [&] { return Customers(FB).GetCustomerRepresentativeID(id) == 0; }));

    // An audit line starts with the action code, the entity code and the record id. Code 2 stands
    // for a client here, so inactivating client 1 starts with "337|2|1|".
    const QString c = QStringLiteral("2|%1|").arg(id);
    const QString described = QStringLiteral("client #%1: \"John Smith\"").arg(id);
    const QStringList actions = Actions();
    // Seven rows from six changes: inactivate, activate, delete, two for the undelete, and one for
    // each real reassignment. The repeated assignment to user 7 adds none.
    ASSERT_EQ(actions.size(), 7) << actions.join(QLatin1Char('\n')).toStdString();
    const char *const expected[][2] = {{"337", "inactivated "}, {"336", "activated "}, {"103", "deleted "},
        {"106", "undeleted "}, {"337", "inactivated "}, {"335", "changed client representative for "},
        {"335", "changed client representative for "}};
    for (int i = 0; i < 7; ++i) {
        EXPECT_TRUE(actions[i].startsWith(QLatin1String(expected[i][0]) + QLatin1Char('|') + c))
            << actions[i].toStdString();
        EXPECT_TRUE(actions[i].contains(QLatin1String(expected[i][1]) + described)) << actions[i].toStdString();
    }
    EXPECT_TRUE(actions[5].contains(QStringLiteral("from unassigned to user #7: \"Jane\"")))
        << actions[5].toStdString();
    EXPECT_TRUE(actions[6].contains(QStringLiteral("from user #7: \"Jane\" to unassigned")))
        << actions[6].toStdString();
    // DISTINCT folds equal offices together, so a single "3" comes back only when no row has
    // another office or none.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT DISTINCT OFFICE_ID FROM TT_ACTIONS")), QStringList({"3"}))
        << "the client's office is named in each audit row";
}

// Makes the server refuse the update and follows the failure to its two receivers, the thread
// error hook and the callback of the caller. Nothing may be left behind as if the delete had
// happened: no audit row and no change in the cache.
TEST_F(ClientRecords, AFailedForkedDeleteLeavesNoAuditRowAndReachesTheWindowThatAsked)
{
    const qint64 id = NewClient({{"CUSTOMER_NAME", Variant(QStringLiteral("Acme"))}});
    // The trigger fires for updates alone and is created after the insert. The delete fails under
    // it because deleting a client is an update of its flags.
    Exec(QStringLiteral("CREATE TRIGGER refuse_customer_update BEFORE UPDATE ON TT_CUSTOMERS FOR EACH ROW "
                        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'updates refused'"));
    std::mutex lock;
    QStringList hooked;
    // The hook is called on the pool's worker, hence the lock around the list. The callback's text
    // needs none, since it is written on the main thread, which also reads it.
    const TThreadErrorHandler previous = SetThreadErrorHandler([&](const QString &AWhere, const QString &AMessage) {
        std::lock_guard guard(lock);
        hooked << AWhere + QStringLiteral(": ") + AMessage;
    });
    QString shown;
    TDBC_CustomerRecord::DeleteCustomer(
        FA, id, Session(), this, nullptr, [&](const QString &AMessage) { shown = AMessage; });
    WaitForWrites();
    // Waiting for the worker is not enough: the callback is delivered through the main thread,
    // whose event loop has to run before the text arrives.
    EXPECT_TRUE(RunEventLoopUntil([&] { return !shown.isEmpty(); }));
    // Put back before the checks, because a failing ASSERT returns at once and would leave a
    // handler installed that refers to dead locals.
    SetThreadErrorHandler(previous);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Deleting client #%1: ").arg(id))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("updates refused"))) << shown.toStdString();
    // One failure is reported once, even though the callback hears of it too.
    ASSERT_EQ(hooked.size(), 1);
    EXPECT_TRUE(hooked.front().contains(QStringLiteral("updates refused")));
    EXPECT_TRUE(Actions().isEmpty()) << "no audit row for a write that did not happen";
    // The cache still shows the client as active, so the cached row was not changed ahead of the
    // refused statement.
    EXPECT_EQ(StatusOn(FA, id), csActive);
}

// An undelete writes two audit rows, and without a worker they keep their order only if they share
// a job. A single round could come out right by chance, so the test makes three.
TEST_F(ClientRecords, AnUndeleteWithoutWorkerPostsItsTwoAuditRowsInOrder)
{
    const qint64 id = NewClient({{"CUSTOMER_NAME", Variant(QStringLiteral("Acme"))}});
    TDBC_CustomerRecord::DeleteCustomer(FA, id, Session(), this, nullptr);
    WaitForWrites();
    // Rounds 0 and 2 ask for an active client and give 106,336; round 1 asks for an inactive one
    // and gives 106,337. Hence the counts of 2 and 1 below.
    for (int i = 0; i < 3; ++i) {
        // Copied from the cache afresh in each round, so the undelete starts from the deleted
        // state that the round before left.
        std::unique_ptr<TSQL_Record> copy = Customers(FA).GetRecordIntf(id)->GetCopy();
        static_cast<TDBC_CustomerRecord &>(*copy).UndeleteCustomer(i % 2 == 0, Session(), this, nullptr);
        WaitForWrites();
        // Deletes again, so that the next round has something to undelete. The 103 row this adds
        // falls between the pairs and does not split them.
        static_cast<TDBC_CustomerRecord &>(*copy).DeleteCustomer(Session(), this, nullptr);
        WaitForWrites();
    }
    // Keeps the text before the first bar, so "106|2|5|..." becomes "106".
    QStringList codes;
    for (const QString &action : Actions())
        codes << action.section(QLatin1Char('|'), 0, 0);
    // Each undelete's pair is written in order, 106 first.
    const QString joined = codes.join(QLatin1Char(','));
    EXPECT_EQ(joined.count(QStringLiteral("106,336")), 2) << joined.toStdString();
    EXPECT_EQ(joined.count(QStringLiteral("106,337")), 1) << joined.toStdString();
}

// Three clients with overlapping data serve all the look-ups: a primary one, its partner, and a
// deleted one that resembles the partner. Most expected values depend on what must not be found or
// counted.
TEST_F(ClientRecords, LookUpsCountsAndPortalMatch)
{
    const auto text = [](const char *AValue) { return Variant(QString::fromUtf8(AValue)); };
    // Taxpayer and spouse share the address, apart from its case, and the code. A portal match on
    // them must still count as one client and answer the taxpayer. The blanks around the filing
    // status are there for the status list below.
    const qint64 primary = NewClient({{"CUSTOMER_TP_LAST_NAME", text("Primary")},
        {"CUSTOMER_SERVICED_BY_OFFICE_ID", Variant(qint64(4))}, {"CUSTOMER_FILING_STATUS", text(" Single ")},
        {"CUSTOMER_TP_EMAIL", text("Pat@Example.com")}, {"CUSTOMER_TP_SSN4", text("1234")},
        {"CUSTOMER_SP_EMAIL", text("pat@example.com")}, {"CUSTOMER_SP_SSN4", text("1234")},
        {"WEB_PASSWORD", text("stored")}, {"CUSTOMER_SERVICES_PROVIDED", text("<11>")}});
    // The last four digits of the EIN, 6789, serve as this client's portal code. Its tags hold
    // both <1> and <11>, so that a search for part of a tag would show.
    const qint64 partner = NewClient({{"PRIMARY_CUSTOMER_ID", Variant(primary)},
        {"CUSTOMER_SERVICED_BY_OFFICE_ID", Variant(qint64(4))}, {"REFERRAL_BY", Variant(primary)},
        {"CUSTOMER_FILING_STATUS", text("Single")}, {"CUSTOMER_TP_EMAIL", text("sam@example.com")},
        {"CUSTOMER_EIN", text("12-3456789")}, {"CUSTOMER_SERVICES_PROVIDED", text("<1><11>")}});
    // Same address and same last four EIN digits as the partner. Only the deleted flag keeps this
    // client from making the portal match ambiguous.
    const qint64 gone = NewClient({{"PRIMARY_CUSTOMER_ID", Variant(primary)},
        {"CUSTOMER_SERVICED_BY_OFFICE_ID", Variant(qint64(4))}, {"CUSTOMER_FILING_STATUS", text("Joint")},
        {"CUSTOMER_TP_EMAIL", text("sam@example.com")}, {"CUSTOMER_EIN", text("99-9996789")}});
    TDBC_CustomerRecord::DeleteCustomer(FA, gone, Session(), this, nullptr);
    WaitForWrites();
    TDBC_Customers &customers = Customers(FA);

    EXPECT_EQ(
        customers.GetSecondaryCustomerIDs(primary), QStringList({QString::number(partner), QString::number(gone)}))
        << "deleted partners are listed";
    EXPECT_TRUE(customers.GetSecondaryCustomerIDs(0).isEmpty()) << "id 0 lists nothing";
    EXPECT_TRUE(customers.HasSecondaryCustomers(primary));
    // Three clients were filed under office 4, and one of them is deleted.
    EXPECT_EQ(customers.GetCustomerCountByOffice(4), 2) << "deleted clients are not counted";
    EXPECT_EQ(customers.GetCustomerCountByReferral(primary), 1);
    // No client here has a representative, yet id 0 counts none of them: it does not mean "clients
    // without one".
    EXPECT_EQ(customers.GetCustomerCountByUser(0), 0);
    // " Single " and "Single" fold into one trimmed entry, and "Joint" is missing because only the
    // deleted client has it.
    EXPECT_EQ(customers.GetFilingStatusList()->ToStringArray(), QStringList({"Single"}));
    EXPECT_EQ(customers.GetPrimaryCustomerID(partner), primary);
    EXPECT_EQ(customers.GetCustomerWebPassword(primary), "stored");
    TStdUniqueIdList services(2, true);
    services.Add(1);
    EXPECT_EQ(customers.GetCustomerServicesProvidedCount(services), 1) << "<1> does not match <11>";
    services.Add(11);
    // The count adds up per service, not per client: <1> fits the partner, <11> fits the primary
    // and the partner, so 1 + 2 = 3 from two clients.
    EXPECT_EQ(customers.GetCustomerServicesProvidedCount(services), 3);

    Exec(QStringLiteral("INSERT INTO TT_DOCS (DOC_ID, CUSTOMER_ID) VALUES (50, %1)").arg(primary));
    // Set to values that neither call below should answer, so an output left untouched would show.
    qint64 docClient = -1;
    TEmailRecipients recipients = rcpTaxpayer;
    QString recipientText;
    customers.GetCustomerEmailRecipientsForDocument(50, docClient, recipients, recipientText);
    EXPECT_EQ(docClient, primary);
    EXPECT_EQ(recipients, rcpBoth);
    // The taxpayer's address carries the name, the nameless spouse's stands bare. Both are kept
    // although they differ only in case.
    EXPECT_EQ(recipientText, "Primary <Pat@Example.com>, pat@example.com");
    EXPECT_TRUE(customers.CanEmailToCustomer(primary, rcpSpouse));
    EXPECT_FALSE(customers.CanEmailToCustomer(partner, rcpSpouse)) << "the partner has only a taxpayer address";
    EXPECT_FALSE(customers.CanEmailToCustomer(9999));
    // Document 51 does not exist, and the outputs are reset to no client and no recipients instead
    // of keeping those of document 50.
    customers.GetCustomerEmailRecipientsForDocument(51, docClient, recipients, recipientText);
    EXPECT_EQ(docClient, 0);
    EXPECT_EQ(recipients, rcpNone);

    struct Case {
        const char *Login, *Code;
        qint64 Match;
        TDBC_Customers::TCustomerPersonType Person;
        const char *Password;
    } cases[] = {
        {" PAT@example.com ", "1234", primary, TDBC_Customers::cptTaxpayer, "stored"},
        {"sam@example.com", "6789", partner, TDBC_Customers::cptTaxpayer, ""}, // not the deleted client
        {"sam@example.com", "5678", 0, TDBC_Customers::cptUnknown, ""},
        {"pat@example.com", "", 0, TDBC_Customers::cptUnknown, ""},
    };
    for (const Case &c : cases) {
        // Both outputs start with wrong values, so the cases without a match also prove that they
        // are cleared.
        QString password = QStringLiteral("x");
        TDBC_Customers::TCustomerPersonType person = TDBC_Customers::cptSpouse;
        EXPECT_EQ(customers.SOA_MatchCustomer(
                      nullptr, QLatin1String(c.Login), QLatin1String(c.Code), password, person, nullptr),
            c.Match)
            << c.Login << " " << c.Code;
        EXPECT_EQ(person, c.Person);
        EXPECT_EQ(password, QLatin1String(c.Password));
    }
    QString password;
    // The check passed in accepts everything, so the refusal can only come from the missing
    // password. The same login and code did match the partner above, where no check was given.
    EXPECT_EQ(customers.SOA_GetCustomerPassword(nullptr, QStringLiteral("sam@example.com"), QStringLiteral("6789"),
                  password, [](const QString &) { return true; }),
        0)
        << "a client without a portal password is no candidate when a check is given";
    // 001234 also ends in 1234, so this client now fits the same login and code as the primary
    // one. The answer is 0, not the first of the two.
    NewClient({{"CUSTOMER_TP_EMAIL", text("pat@example.com")}, {"CUSTOMER_TP_SSN4", text("001234")}});
    EXPECT_EQ(customers.SOA_GetCustomerPassword(
                  nullptr, QStringLiteral("pat@example.com"), QStringLiteral("1234"), password, nullptr),
        0)
        << "two clients fit: refused";
    EXPECT_EQ(password, "");
}

// Clears one folder name from more than a hundred clients at once, deleted ones included, and
// checks that other names survive.
TEST_F(ClientRecords, FolderMappingsAreClearedInBatches)
{
    // Rows 1 to 120 get " shared ", rows 121 to 130 get "other", and the odd rows are deleted. The
    // sequence table comes from MariaDB's Sequence engine.
    Exec(QStringLiteral("INSERT INTO TT_CUSTOMERS (CUSTOMER_SYNC_FOLDER_NAME, CUSTOMER_DELETED) "
                        "SELECT IF(seq <= 120, ' shared ', 'other'), seq % 2 FROM seq_1_to_130"));
    // Client 1 leaves the shared folder before the clearing, so 119 clients still have it.
    Customers(FA).CreateFolderMapping(1, QStringLiteral("Mine"));
    // The name fits without regard to case and outer blanks: "SHARED" clears the rows that hold "
    // shared ".
    Customers(FA).ClearFolderMappingForFolder(QStringLiteral("SHARED"));
    // The rows are sorted by the joined text, not by the count, which is why 10 and 119 come
    // before "1|Mine".
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT CONCAT(COUNT(*), '|', COALESCE(CUSTOMER_SYNC_FOLDER_NAME, '-')) FROM "
                                         "TT_CUSTOMERS GROUP BY CUSTOMER_SYNC_FOLDER_NAME ORDER BY 1")),
        QStringList({"10|other", "119|-", "1|Mine"}));
    // Adds client 1 to the 119 cleared before, which makes 120 without a mapping. The ten others
    // are still untouched.
    Customers(FA).ClearFolderMappingForCustomer(1);
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT COUNT(*) FROM TT_CUSTOMERS WHERE CUSTOMER_SYNC_FOLDER_NAME IS NULL")),
        QStringList({"120"}));
    EXPECT_EQ(Customers(FA).FN_CUSTOMER_SERVICED_BY_OFFICE_ID(), "CUSTOMER_SERVICED_BY_OFFICE_ID");
}

// Follows two services through creation, renaming and deletion, and checks how tag sets such as
// <1><2> turn into names and back. Deleting a service also has to take its tag out of the clients
// that hold it.
TEST_F(ClientRecords, ServicesResolveTagSetsAndLeaveClientsWhenDeleted)
{
    const ISQL_FrameWorkSessionMutexPtr session = Session();
    // The blanks around the name are dropped when it is stored, as the names read back below show.
    const qint64 books = TDBC_ServicesProvidedRecord::CreateNewServicesProvided(
        FA, QStringLiteral(" Bookkeeping "), session, this, nullptr);
    const qint64 payroll
        = TDBC_ServicesProvidedRecord::CreateNewServicesProvided(FA, QStringLiteral("payroll"), session, this, nullptr);
    TDBC_ServicesProvided &services = Services(FA);
    ASSERT_TRUE(PollUntil(*FB, [&] { return bool(Services(FB).GetRecordIntf(payroll)); })) << "the insert reaches B";
    // The tags follow the order of the names asked for. "PAYROLL" repeats the first name in
    // another case and adds nothing, and an unknown name is skipped.
    EXPECT_EQ(services.GetServicesProvidedTagSet({"payroll", "Bookkeeping", "PAYROLL", "none"}),
        QStringLiteral("<%1><%2>").arg(payroll).arg(books));
    const QString tags = QStringLiteral("<%1><99><%2>").arg(payroll).arg(books);
    // The names come out sorted, not in tag order: payroll is first in the tags but second here.
    // The unknown id 99 is left out without an error.
    EXPECT_EQ(services.GetServicesProvidedNames(tags, QStringLiteral(", ")), "Bookkeeping, payroll");
    EXPECT_EQ(services.GetServicesProvidedNameArray(QString()), QStringList());
    // Starts as true, so the false below must have been set by the call.
    bool deleted = true;
    EXPECT_TRUE(services.HasDuplicateServicesProvidedName(QStringLiteral("BOOKKEEPING"), 0, deleted));
    EXPECT_FALSE(deleted);
    // The service whose id is passed is left out of the search, so a service may keep its own
    // name.
    EXPECT_FALSE(services.HasDuplicateServicesProvidedName(QStringLiteral("bookkeeping"), books, deleted));
    // Tags are numbered from 1 in the message. <1> is read as the first, so the x stands where the
    // second should begin.
    EXPECT_EQ(MessageOf([&] { services.GetServicesProvidedNames(QStringLiteral("<1>x"), QStringLiteral(",")); }),
        "Tag #2 does not start with \"<\": <1>x");

    // One client holds both services and the other only the one to be deleted, which gives the two
    // outcomes below: a shortened tag set and an empty one.
    const qint64 client = NewClient({{"CUSTOMER_NAME", Variant(QStringLiteral("Acme"))},
        {"CUSTOMER_SERVICES_PROVIDED", Variant(QStringLiteral("<%1><%2>").arg(books).arg(payroll))}});
    const qint64 other = NewClient({{"CUSTOMER_SERVICES_PROVIDED", Variant(QStringLiteral("<%1>").arg(payroll))}});
    TDBC_ServicesProvidedRecord::ChangeServicesProvidedName(FA, books, QStringLiteral("Books"), session, this, nullptr);
    // Read with no wait in between, so a rename without a worker has to have reached the local
    // cache by the time it returns.
    EXPECT_EQ(TDBC_ServicesProvidedRecord::GetServicesProvidedName(FA, books), "Books")
        << "the cache follows the write";
    // A name of blanks would be stored as NULL, which the column refuses: refused with the user's message.
    for (const QString &blank : {QString(), QStringLiteral(" \t ")}) {
        EXPECT_EQ(MessageOf([&] {
            TDBC_ServicesProvidedRecord::ChangeServicesProvidedName(FA, books, blank, session, this, nullptr);
        }),
            "Empty service name is not allowed.");
        EXPECT_EQ(MessageOf([&] {
            TDBC_ServicesProvidedRecord::CreateNewServicesProvided(FA, blank, session, this, nullptr);
        }),
            "Empty service name is not allowed.");
    }
    EXPECT_EQ(TDBC_ServicesProvidedRecord::GetServicesProvidedName(FA, books), "Books");

    TStdUniqueIdList doomed(1, true);
    doomed.Add(payroll);
    TDBC_ServicesProvidedRecordTable::DeleteServicesProvided(FA, doomed, true, session, this, nullptr);
    WaitForWrites();
    // The first client keeps the other tag. The second has none left and its column becomes NULL,
    // not an empty text.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT CONCAT_WS('|', CUSTOMER_ID, COALESCE(CUSTOMER_SERVICES_PROVIDED, "
                                         "'null')) FROM TT_CUSTOMERS ORDER BY CUSTOMER_ID")),
        QStringList({QStringLiteral("%1|<%2>").arg(client).arg(books), QStringLiteral("%1|null").arg(other)}));
    ASSERT_TRUE(PollUntil(*FB, [&] {
        IDBC_CacheRecord<TDBC_ServicesProvidedRecord> onB = Services(FB).GetRecordIntf(payroll);
        return onB && onB->GetDeletedValue();
    }));
    EXPECT_TRUE(services.HasDuplicateServicesProvidedName(QStringLiteral("Payroll"), 0, deleted));
    // Tells the caller that the clash is with a deleted service, which still counts as having the
    // name.
    EXPECT_TRUE(deleted) << "only a deleted service has the name";
    EXPECT_EQ(services.GetServicesProvidedNames(tags, QStringLiteral(", ")), "Books, payroll")
        << "a deleted service still resolves";

    // Posts without a worker are forked one by one, so their rows may be written in either order.
    const QStringList actions = Actions();
    const QString all = actions.join(QLatin1Char('\n'));
    // Two creations, one rename, one deletion and one change for each of the two clients make six.
    // The refused blank names leave no row.
    ASSERT_EQ(actions.size(), 6) << all.toStdString();
    for (const QString &expected : {QStringLiteral("101|26|%1|").arg(books), QStringLiteral("102|26|%1|").arg(books),
             QStringLiteral("103|26|%1|").arg(payroll), QStringLiteral("102|2|%1|").arg(client),
             QStringLiteral("102|2|%1|").arg(other)})
        EXPECT_TRUE(
            std::any_of(actions.begin(), actions.end(), [&](const QString &A) { return A.startsWith(expected); }))
            << expected.toStdString() << "\n"
            << all.toStdString();
    // The client's row names the service that caused the change, so the reason can be read without
    // looking for the service's own row.
    EXPECT_TRUE(all.contains(QStringLiteral("by deleting service #%1: \"payroll\"").arg(payroll))) << all.toStdString();
}

// Builds a small tree and moves, hides, deletes and undeletes part of it. Each change covers the
// whole subtree, and the deletes carry the filed documents along.
TEST_F(ClientRecords, FolderTreeIsMovedHiddenDeletedAndUndeletedWithItsDocuments)
{
    const ISQL_FrameWorkSessionMutexPtr session = Session();
    // The tree is Taxes > 2019 > Q1, with Other beside Taxes at the root. Parent 0 means the root.
    const qint64 taxes = NewFolder(QStringLiteral("Taxes"), 0);
    const qint64 year = NewFolder(QStringLiteral("2019"), taxes);
    const qint64 quarter = NewFolder(QStringLiteral("Q1"), year);
    const qint64 other = NewFolder(QStringLiteral("Other"), 0);
    // Document a lies in 2019, b and c in Q1, d in Other. c is deleted from the start, which
    // matters for the counts and for the undelete.
    Exec(QStringLiteral("INSERT INTO TT_DOCS (DOC_TITLE, CATEGORY_ID, DOC_DELETED) VALUES ('a', %1, 0), ('b', %2, 0), "
                        "('c', %2, 1), ('d', %3, 0)")
             .arg(year)
             .arg(quarter)
             .arg(other));
    TDBC_DocumentFolders &folders = Folders(FA);
    EXPECT_EQ(folders.GetFolderPath(quarter, QStringLiteral(" \\ "), -1), "Taxes \\ 2019 \\ Q1");
    // The third argument names the folder at which the path stops, and that folder is left out.
    // With -1 no folder fits and the path runs up to the root.
    EXPECT_EQ(folders.GetFolderPath(quarter, QStringLiteral("\\"), taxes), "2019\\Q1");
    EXPECT_EQ(TDBC_DocumentFolderRecord::GetDocumentFolderDescription(FA, year, true, false),
        QStringLiteral("document folder #%1: \"Taxes \\ 2019\"").arg(year));
    EXPECT_EQ(
        TDBC_DocumentFolderRecord::GetDocumentFolderDescription(FA, 9999, false, false), "Unknown document folder");
    // Below Taxes lie a in 2019 and b in Q1; the deleted c is not counted. Without the subfolders,
    // 2019 has only a.
    EXPECT_EQ(folders.CountDocuments(taxes, true), 2);
    EXPECT_EQ(folders.CountDocuments(year, false), 1);
    EXPECT_EQ(folders.GetChildFolderCount(taxes, true), 2);
    // Q1 is a grandchild of Taxes, so the true makes the search go below the direct children. Case
    // does not matter.
    EXPECT_EQ(folders.FindChildFolder(QStringLiteral("q1"), taxes, true), quarter);
    EXPECT_TRUE(folders.HasFolderNameUnderParent(QStringLiteral("OTHER"), 0, 0));

    // A move into the folder's own subtree is refused before anything is written.
    for (const qint64 target : {taxes, quarter})
        EXPECT_EQ(MessageOf([&] {
            TDBC_DocumentFolderRecord::ChangeParentDocumentFolder(FA, taxes, target, session, this, nullptr);
        }),
            TDBC_DocumentFolderRecord::kCyclicMoveMessage);
    EXPECT_EQ(folders.GetParentFolderID(taxes), 0);

    // Only 2019 is written; Q1 comes along because it keeps 2019 as its parent. From here on Taxes
    // has no subfolders and the changes to Other do not touch it.
    TDBC_DocumentFolderRecord::ChangeParentDocumentFolder(FA, year, other, session, this, nullptr);
    EXPECT_EQ(folders.GetFolderPath(quarter, QStringLiteral("\\"), -1), "Other\\2019\\Q1") << "the cache follows";
    ASSERT_TRUE(PollUntil(*FB, [&] { return Folders(FB).GetParentFolderID(year) == other; }));

    // Three folders are hidden: Other, 2019 and Q1. The poll also asks for Q1's own flag, which
    // proves that it was written there and not merely inherited from a parent.
    TDBC_DocumentFolderRecord::MakeDocumentFolderTreeHidden(FA, other, true, session, this, nullptr);
    ASSERT_TRUE(
        PollUntil(*FB, [&] { return Folders(FB).BranchIsHidden(quarter, false) && Folders(FB).GetHidden(quarter); }));

    TDBC_DocumentFolderRecord::MakeDocumentFolderTreeDeleted(FA, other, true, session, this, nullptr);
    // The + 0 makes the hidden flag print as a number. Taxes stays 0|0 because 2019 had moved out
    // of it before.
    EXPECT_EQ(
        QueryColumn(QStringLiteral("SELECT CONCAT_WS('|', CATEGORY_NAME, CATEGORY_HIDDEN + 0, CATEGORY_DELETED) FROM "
                                   "TT_CATEGORIES ORDER BY CATEGORY_ID")),
        QStringList({"Taxes|0|0", "2019|1|1", "Q1|1|1", "Other|1|1"}));
    // All four documents now lie under Other. Three are newly deleted and c was deleted before, so
    // the sum is 4.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT SUM(DOC_DELETED) FROM TT_DOCS")), QStringList({"4"}));
    ASSERT_TRUE(PollUntil(*FB, [&] { return Folders(FB).BranchIsDeleted(quarter, false); }));
    EXPECT_EQ(folders.CountDocuments(other, true), 0);

    // The undelete makes no difference between documents deleted with the tree and those deleted
    // earlier: c comes back too, so the sum falls to 0.
    TDBC_DocumentFolderRecord::MakeDocumentFolderTreeDeleted(FA, other, false, session, this, nullptr);
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT SUM(CATEGORY_DELETED) FROM TT_CATEGORIES")), QStringList({"0"}))
        << "the folders come back with their documents";
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT SUM(DOC_DELETED) FROM TT_DOCS")), QStringList({"0"}));
    ASSERT_TRUE(PollUntil(*FB, [&] { return !Folders(FB).BranchIsDeleted(quarter, true); }));

    TDBC_DocumentFolderRecord::ChangeParentDocumentFolder(FA, year, 0, session, this, nullptr);
    WaitForWrites();
    // The root is passed as 0 but stored as NULL.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT COALESCE(CATEGORY_PARENT, 'null') FROM TT_CATEGORIES WHERE "
                                         "CATEGORY_ID=%1")
                              .arg(year)),
        QStringList({"null"}));
    const QStringList actions = Actions();
    const QString folderActions = actions.join(QLatin1Char('\n'));
    // One row for the move, three folders each for hiding, deleting and undeleting, and one for
    // the move to the root: 11. The refused moves leave none.
    EXPECT_EQ(actions.size(), 1 + 3 + 3 + 3 + 1) << folderActions.toStdString();
    EXPECT_TRUE(folderActions.contains(QStringLiteral("under a new parent root document folder")))
        << folderActions.toStdString();
    EXPECT_TRUE(folderActions.contains(QStringLiteral("under a new parent document folder #%1: \"Other\"").arg(other)))
        << folderActions.toStdString();
    // The four codes stand for the four kinds of change made above, with 18 as the entity code of
    // a folder.
    for (const char *code : {"328|18|", "330|18|", "331|18|", "334|18|"})
        EXPECT_TRUE(folderActions.contains(QLatin1String(code))) << code;
}

// Walks up the parents have to end even if the stored tree has a loop, and a failing count must
// raise. Otherwise a damaged tree could hang a caller, and an error could pass for a small number
// of documents.
TEST_F(ClientRecords, FolderWalksEndAtACycleStoredInTheDatabaseAndCountsDoNotHideFailures)
{
    const qint64 a = NewFolder(QStringLiteral("A"), 0);
    const qint64 b = NewFolder(QStringLiteral("B"), a);
    // Written by SQL because the folder calls refuse such a move. A now has B as its parent and B
    // has A.
    Exec(QStringLiteral("UPDATE TT_CATEGORIES SET CATEGORY_PARENT=%1 WHERE CATEGORY_ID=%2").arg(b).arg(a));
    // The cache has to take up the change made behind its back first, or the walks below would see
    // a tree without a loop.
    ASSERT_TRUE(PollUntil(*FA, [&] { return Folders(FA).GetParentFolderID(a) == b; }));
    TDBC_DocumentFolders &folders = Folders(FA);
    // The walk goes from A to B, meets A again and stops, so each folder appears once.
    EXPECT_EQ(folders.GetFolderPath(a, QStringLiteral("\\"), -1), "B\\A");
    EXPECT_FALSE(folders.IsFolderChildUnderParent(a, 12345));
    EXPECT_FALSE(folders.BranchIsHidden(a, true));
    // Walking down is stricter than walking up: a partial list of ids could lead to a partial
    // delete, so the loop raises here.
    EXPECT_FALSE(MessageOf([&] { folders.GetFolderTreeIDs(a); }).isEmpty()) << "the tree refuses the cycle";

    // With the table gone, the count's statement has to fail.
    Exec(QStringLiteral("DROP TABLE TT_DOCS"));
    EXPECT_FALSE(MessageOf([&] { folders.CountDocuments(a, false); }).isEmpty())
        << "a failing count raises instead of answering a partial total";
}

// Covers writes that an office triggers on its clients and single writes on one client, then
// compares the number of audit rows with the number of real changes.
TEST_F(ClientRecords, OfficeWritesPortalPasswordsAndCodes)
{
    // Both clients belong to office 4, but only this one has QuickBooks data to clear.
    const qint64 synced = NewClient({{"CUSTOMER_SERVICED_BY_OFFICE_ID", Variant(qint64(4))},
        {"CUSTOMER_QUICKBOOKS_SYNC_DIRECTION", Variant(qint32(1))},
        {"CUSTOMER_QUICKBOOKS_LIST_ID", Variant(QStringLiteral("QB-1"))},
        {"CUSTOMER_SERVICES_PROVIDED", Variant(QStringLiteral("<3>"))}});
    const qint64 plain = NewClient({{"CUSTOMER_SERVICED_BY_OFFICE_ID", Variant(qint64(4))}});
    TDBC_Customers &customers = Customers(FA);
    const ISQL_FrameWorkSessionMutexPtr session = Session();
    customers.DeleteQuickBooksSyncInfoForOffice(4, session, this, nullptr);
    WaitForWrites();
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT CONCAT_WS('|', CUSTOMER_ID, COALESCE(CUSTOMER_QUICKBOOKS_LIST_ID, "
                                         "'null'), CUSTOMER_QUICKBOOKS_SYNC_DIRECTION) FROM TT_CUSTOMERS ORDER BY 1")),
        QStringList({QStringLiteral("%1|null|0").arg(synced), QStringLiteral("%1|null|0").arg(plain)}));
    EXPECT_EQ(Actions().size(), 1) << "a client without QuickBooks data is not written";

    // One copy serves all the single writes below. It is taken after the office write has
    // finished, so it starts from the cleared QuickBooks values.
    std::unique_ptr<TSQL_Record> copy = customers.GetRecordIntf(synced)->GetCopy();
    auto &client = static_cast<TDBC_CustomerRecord &>(*copy);
    // The client holds <3>, and 33 must not be taken for it.
    client.DeleteServicesProvided(33, session, this, nullptr); // not held: nothing
    client.DeleteServicesProvided(3, session, this, nullptr);
    client.ChangeCustomerCode(QStringLiteral(" C-9 "), session, this, nullptr);
    // Blanks are accepted and audited as a password change. The password generated next replaces
    // the value, so only the audit row shows that this call happened.
    client.ChangeClientPortalPassword(QStringLiteral("   "), session, this, nullptr);
    const QString generated = client.CreateNewClientPortalPassword(session, this, nullptr);
    EXPECT_EQ(generated.size(), 12);
    // Clears the office of both clients, which gives two audit rows.
    customers.DeleteServicedByOffice(4, session, this, nullptr);
    WaitForWrites();
    // The server compares the password, so the result shows 1 and not its text. The code has lost
    // its outer blanks.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT CONCAT_WS('|', COALESCE(CUSTOMER_SERVICES_PROVIDED, 'null'), "
                                         "CUSTOMER_CODE, WEB_PASSWORD = '%1', COALESCE(CUSTOMER_SERVICED_BY_OFFICE_ID, "
                                         "'null')) FROM TT_CUSTOMERS WHERE CUSTOMER_ID=%2")
                              .arg(generated)
                              .arg(synced)),
        QStringList({"null|C-9|1|null"}));
    EXPECT_EQ(customers.GetCustomerCountByOffice(4), 0) << "the cache follows the office writes";
    const QString all = Actions().join(QLatin1Char('\n'));
    // One row for the QuickBooks data, four for the service, the code and the two password writes,
    // and two for the office: 7. The call for service 33 adds none.
    EXPECT_EQ(Actions().size(), 1 + 4 + 2) << all.toStdString();
    EXPECT_FALSE(all.contains(generated)) << "the password is never written into an audit row";
    for (const char *text : {"by clearing the QuickBooks sync", "by deleting unknown service provided #3",
             "by setting a new customer code", "changed client portal password for ",
             "generated a new client portal password for ", "by clearing the serviced by office"})
        EXPECT_TRUE(all.contains(QLatin1String(text))) << text << "\n" << all.toStdString();
}

// Checks the names, values, person and order of the macros a client row adds. This client lacks
// the taxpayer's last name and the spouse's first name, to show what fills a gap.
TEST_F(ClientRecords, MacrosOfAClientRow)
{
    const qint64 id = NewClient({{"CUSTOMER_NAME", Variant(QStringLiteral("Acme"))},
        {"CUSTOMER_TP_FIRST_NAME", Variant(QStringLiteral("John"))}, {"CUSTOMER_CODE", Variant(QStringLiteral("C-1"))},
        {"CUSTOMER_SP_LAST_NAME", Variant(QStringLiteral("Doe"))},
        {"WEB_PASSWORD", Variant(QStringLiteral("stored"))}});
    // Records each macro as name=value/person, where 1 is the taxpayer, 2 the spouse and 0 the
    // client as a whole.
    struct TMacros : IRichTextMacroManager {
        void AddMacro(const QString &AName, const QString &AValue, TCustomerMacroModifier AModifier) override
        {
            Lines << QStringLiteral("%1=%2/%3").arg(AName, AValue).arg(int(AModifier));
        }
        QStringList Lines;
    } macros;
    Customers(FA).GetRecordIntf(id)->AddCustomerMacros(macros);
    // A missing single name is filled with "Client", but CLIENT_NAME uses only what is there:
    // "John", not "John Client".
    EXPECT_EQ(macros.Lines.mid(0, 5),
        QStringList({"FIRST_NAME=John/1", "CLIENT_FIRST_NAME=John/1", "LAST_NAME=Client/1", "CLIENT_LAST_NAME=Client/1",
            "CLIENT_NAME=John/1"}));
    // The taxpayer's macros take positions 0 to 6 and the spouse's 7 to 13. The first five of each
    // are compared.
    EXPECT_EQ(macros.Lines.mid(7, 5),
        QStringList({"FIRST_NAME=Client/2", "CLIENT_FIRST_NAME=Client/2", "LAST_NAME=Doe/2", "CLIENT_LAST_NAME=Doe/2",
            "CLIENT_NAME=Doe/2"}));
    // Runs to the end of the list, so a macro added after CLIENT_ID would fail the check. An empty
    // address is still added, so its macro resolves to nothing.
    EXPECT_EQ(macros.Lines.mid(14),
        QStringList({"COMPANY_NAME=Acme/0", "CLIENT_COMPANY_NAME=Acme/0", "CLIENT_ADDRESS=/0",
            "CLIENT_FULL_NAME=Acme: John (Partner: Doe)/0", "WEB_PASSWORD=stored/0", "CLIENT_CODE=C-1/0",
            QStringLiteral("CLIENT_ID=%1/0").arg(id)}));
}

/// The client table of older schema versions: the office column under its old name, no referral
/// invoices, no change-id column.
class OldClientRecords : public ClientRecordsDatabase
{
protected:
    // Makes the fixture open the tables as version 191, below the 196 that brings the change-id
    // column.
    int TablesVersion() const override { return FVersion; }
    void PrepareTables() override
    {
        // Gives the table the office column name that the code uses for this version.
        Exec(QStringLiteral("ALTER TABLE TT_CUSTOMERS CHANGE CUSTOMER_SERVICED_BY_OFFICE_ID CO_ID BIGINT NULL"));
    }
    static inline int FVersion = 191;
};

// Callers go on using the current column name and the records translate it, so both the insert and
// the later write have to end up in CO_ID.
TEST_F(OldClientRecords, OfficeIsReadAndWrittenThroughTheOldColumn)
{
    const qint64 id = NewClient({{"CUSTOMER_SERVICED_BY_OFFICE_ID", Variant(qint64(5))}});
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT CO_ID FROM TT_CUSTOMERS")), QStringList({"5"}));
    std::unique_ptr<TSQL_Record> copy = Customers(FA).GetRecordIntf(id)->GetCopy();
    auto &client = static_cast<TDBC_CustomerRecord &>(*copy);
    EXPECT_EQ(client.GetCustomerOfficeID(), 5);
    EXPECT_EQ(client.GetReferralInvoiceID(), 0);
    // The position stays -1 for a column that the open version lacks, and code has to test for
    // that before reading it.
    EXPECT_EQ(client.DbcmtIdIndex(), -1);
    EXPECT_EQ(Customers(FA).FN_CUSTOMER_SERVICED_BY_OFFICE_ID(), "CO_ID");
    // The job uses the local copy by reference, so the wait below must come before the copy goes
    // out of scope. With a worker given, the write runs on that thread at once.
    Customers(FA).ThreadPool()->Fork(
        [&](TStdPooledThread *AWorker) { client.DeleteServicedByOffice(Session(), this, AWorker); });
    WaitForWrites();
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT COALESCE(CO_ID, 'null') FROM TT_CUSTOMERS")), QStringList({"null"}));
    // Read without polling, since this is the workstation that wrote. The NULL in the column is
    // answered as office 0.
    EXPECT_EQ(Customers(FA).GetCustomerOfficeID(id), 0) << "the local cache follows the write";
}

} // namespace
