// Audit records against the real server: preparing, the sentence, the row in both forms, batches,
// delivery to another workstation and the notification mails.
#include "foundation/text/EmailAddress.h"
#include "foundation/threads/ThreadErrorHook.h"
#include "security/tests/UserActionTestSupport.h"
#include "testsupport/PrintQt.h"

#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

/// The HTML value of the message's macro of that name, empty when it has none.
QString MacroHtmlValue(const TSystemEmailMessage &AMessage, const char *AName)
{
    for (const TSystemEmailMacro &macro : AMessage.Macros)
        if (macro.Name == QLatin1String(AName))
            return macro.HtmlValue;
    return QString();
}

// Fixture for tests that post records to the database and read the rows back. It adds two known
// users, a collector for reported failures, a check for leaked records and a helper that fills a
// batch.
class UserActionPost : public UserActionDatabase
{
protected:
    void SetUp() override
    {
        UserActionDatabase::SetUp();
        // Jane is the actor in most tests, and the number 3 in her entry is what turns up as
        // OFFICE_ID in the rows she writes. Neither user has a mail address here; tests about
        // mails replace the whole set.
        TestUsers::Set({{5, {QStringLiteral("Bob"), QString(), 0}}, {7, {QStringLiteral("Jane"), QString(), 3}}});
    }

    /// Failures reported to the thread error hook while the test runs, instead of failing it.
    struct TReportedFailures {
        TReportedFailures()
        {
            // Installing the handler returns the one that was active, which is kept for the
            // destructor. The new one captures this object, so the object must stay in place until
            // the old handler is back.
            FPrevious = SetThreadErrorHandler([this](const QString &, const QString &AMessage) {
                // The lock allows a failure to be reported from another thread while the test
                // reads the list.
                std::lock_guard guard(FLock);
                FMessages << AMessage;
            });
        }
        // Puts the former handler back, so that failures after the test are no longer written into
        // a destroyed object.
        ~TReportedFailures() { SetThreadErrorHandler(FPrevious); }
        QStringList Messages() const
        {
            // The list is copied under the lock, so the caller can go through it without holding
            // the lock.
            std::lock_guard guard(FLock);
            return FMessages;
        }

        mutable std::mutex FLock;
        QStringList FMessages;
        TThreadErrorHandler FPrevious;
    };

    /// Whether every record prepared in the session is gone (each holds the session's guard). The changes
    /// queued for the listeners carry copies of written records until they are delivered.
    bool AllRecordsFreed(TSQL_FrameWorkSession &ASession)
    {
        // Delivery is started by hand, because copies waiting in the queue would keep the count
        // above zero although the records themselves are gone.
        FA->WakeUpBroadcasting();
        return RunEventLoopUntil([&ASession] { return ASession.GetSessionMutexCount() == 0; });
    }

    /// Prepares a record that a batch table keeps back.
    void Push(TDBC_UserActionRecordTable &ATable, TSQL_FrameWorkSession &ASession, const QString &AObject)
    {
        std::unique_ptr<TDBC_UserActionRecord> record
            = Prepare(TUserActionType::uatCreate, taeInvoiceItem, 0, ASession);
        // The callback replaces the writing: Post passes the record to it, and the table becomes
        // the owner. It holds the table by reference, so the table must exist until Post has run.
        record->ForObject(AObject).PushUserActions(
            [&ATable](std::unique_ptr<TDBC_UserActionRecord> ARecord) { ATable.Push(std::move(ARecord)); });
        TDBC_UserActionRecord::Post(std::move(record), nullptr, nullptr);
    }
};

// Follows one record all the way: posted through FA, written as a row, then found by the polling
// of FB and delivered to its listener as an insert of that row's id.
TEST_F(UserActionPost, APostedActionWritesItsRowAndReachesTheOtherWorkstation)
{
    TSQL_FrameWorkSession &session = NewSession(7);
    TRecordingListener onB;
    // Subscribing comes before posting, so the insert cannot slip past the listener.
    FB->Subscribe(onB.Listener(), Mask({etUserAction}));

    std::unique_ptr<TDBC_UserActionRecord> record = Prepare(TUserActionType::uatUpdate, taeTask, 12, session);
    record->ForCustomerID(5).ForProjectID(9).ForObject(QStringLiteral("task \"Payroll\""));
    PostAndWait(std::move(record));

    // The task id appears twice, as ACTION_ENTITY_ID and in the TASK_ID column of its kind. The
    // project is stored in TICKET_ID. USER_ID stays null because the action concerns no user; Jane
    // as the actor is in ACTION_OWNER. The sentence adds project and client after the description.
    EXPECT_EQ(Rows({"ACTION_TYPE", "ACTION_OWNER", "ACTION_ENTITY_TYPE", "ACTION_ENTITY_ID", "TASK_ID", "CUSTOMER_ID",
                  "TICKET_ID", "OFFICE_ID", "ACTION_INPUT_ORIGIN", "ACTION_ERROR_INDICATOR", "USER_ID", "ACTION_INFO"}),
        QStringList({"ACTION_TYPE=102|ACTION_OWNER=7|ACTION_ENTITY_TYPE=4|ACTION_ENTITY_ID=12|TASK_ID=12|CUSTOMER_ID=5|"
                     "TICKET_ID=9|OFFICE_ID=3|ACTION_INPUT_ORIGIN=2|ACTION_ERROR_INDICATOR=0|USER_ID=|"
                     "ACTION_INFO=User #7: \"Jane\" updated task \"Payroll\" for project #9 for client #5"}));
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT ACTION_TIMESTAMP IS NOT NULL AND ACTION_TIMESTAMP_UTC IS NOT NULL AND "
                                         "ACTION_DBCMT_ID IS NOT NULL FROM TT_ACTIONS")),
        QStringList({"1"}));

    // The id is read back from the table so that the wait below can look for exactly this row
    // among the transactions received.
    const qint64 id = QueryColumn(QStringLiteral("SELECT ACTION_ID FROM TT_ACTIONS")).value(0).toLongLong();
    FB->WakeUpPolling();
    EXPECT_TRUE(RunEventLoopUntil(
        [&] {
            for (const TDBC_MonitorTransaction &mt : onB.Transactions())
                if (mt.TransactionType == ttInsert && mt.EntityType == etUserAction && mt.EntityID == id)
                    return true;
            return false;
        },
        15000))
        << onB.Lines().join('\n').toStdString();
    // The listener is a local object, so it has to be taken off before the test returns and
    // destroys it.
    FB->Unsubscribe(&onB);
}

// Each case sets up a session and a record, posts it, and compares owner, entity id, error
// indicator and sentence. A session without a user speaks as "Client #5" when a portal client is
// logged in and as "System user" otherwise, and in both cases the owner is null. Without a
// description the name of the kind is used, as in "System user created Note".
TEST_F(UserActionPost, SentencesNameTheActorTheActionAndTheEntitiesItConcerns)
{
    struct TCase {
        const char *Name;
        qint64 UserID;
        TUserInputOrigin Origin;
        qint64 PortalClientID;
        TUserActionType Code;
        TUserActionEntityType Kind;
        qint64 EntityID;
        // Adds the facts of the case to the prepared record before it is posted.
        std::function<void(TDBC_UserActionRecord &)> Fluent;
        const char *Expected; // owner|entity id|error indicator|sentence
    };
    const TCase cases[] = {
        {"client-portal client without user", 0, uioAPI, 5, TUserActionType::uatDocumentAddByClient, taeDocument, 40,
            [](TDBC_UserActionRecord &r) { r.ForObject(QStringLiteral("document \"W-2.pdf\"")).ForCustomerID(5); },
            "|40|0|Client #5 added document \"W-2.pdf\" for client #5"},
        {"nobody logged in, no description", 0, uioService, 0, TUserActionType::uatCreate, taeNote, 3,
            [](TDBC_UserActionRecord &) {}, "|3|0|System user created Note"},
        {"assignee is the remembered user", 7, uioService, 0, TUserActionType::uatTaskReassign, taeTask, 12,
            [](TDBC_UserActionRecord &r) {
                // Bob is given both as the user concerned and as the assignee. The sentence must
                // name him once, in the part about the assignment, and not add "for user #5" as
                // well.
                r.ForObject(QStringLiteral("task"))
                    .ForUserID(5)
                    .ForAssignee(5, TWF_OwnerAssignmentMode::oamFromTaskTemplate);
            },
            "7|12|0|User #7: \"Jane\" reassigned task and assigned it to user #5: \"Bob\" as the default owner from "
            "the "
            "task template"},
        {"error without entity id", 7, uioService, 0, TUserActionType::uatCreateFailed, taeTask, 0,
            [](TDBC_UserActionRecord &r) {
                // Setting the error text raises the indicator to 2 and appends "due to the error:
                // disk full" to the sentence. Entity id 0 is written as null, which is why the
                // expected text has nothing between the first two bars.
                r.ForObject(QStringLiteral("task")).SetErrorIndicator(QStringLiteral("disk full"));
            },
            "7||2|User #7: \"Jane\" failed to create task due to the error: disk full"},
        {"invoice item unlinked", 7, uioService, 0, TUserActionType::uatUnlink, taeInvoiceItem, 77,
            [](TDBC_UserActionRecord &r) { r.ForObject(QStringLiteral("item")).ForInvoiceID(4).ForWorkTimeID(6); },
            "7|77|0|User #7: \"Jane\" unlinked item for invoice #4"},
        {"invoice item created", 7, uioService, 0, TUserActionType::uatCreate, taeInvoiceItem, 77,
            [](TDBC_UserActionRecord &r) { r.ForObject(QStringLiteral("item")).ForInvoiceID(4).ForWorkTimeID(6); },
            "7|77|0|User #7: \"Jane\" created item for invoice #4 for work time #6"},
        {"document with invoice and payment", 7, uioService, 0, TUserActionType::uatUpdate, taeDocument, 40,
            [](TDBC_UserActionRecord &r) {
                // Payment 8 is set as well, but the sentence names the invoice and the client and
                // leaves the payment out. In a similar way, work time 6 is named when an invoice
                // item is created and not when it is unlinked.
                r.ForObject(QStringLiteral("document")).ForInvoiceID(4).ForPaymentID(8).ForCustomerID(5);
            },
            "7|40|0|User #7: \"Jane\" updated document for invoice #4 for client #5"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TSQL_FrameWorkSession &session = NewSession(c.UserID, c.Origin, c.PortalClientID);
        std::unique_ptr<TDBC_UserActionRecord> record = Prepare(c.Code, c.Kind, c.EntityID, session);
        c.Fluent(*record);
        PostAndWait(std::move(record));
        const QString expected = QString::fromUtf8(c.Expected);
        // The rows of earlier cases stay in the table, so the last one is compared. Taking the
        // section from the third bar to the end keeps the sentence whole even if it contained a
        // bar, and passing all four values to one arg call keeps percent signs in them from being
        // taken for markers.
        EXPECT_EQ(Rows({"ACTION_OWNER", "ACTION_ENTITY_ID", "ACTION_ERROR_INDICATOR", "ACTION_INFO"}).last(),
            QStringLiteral("ACTION_OWNER=%1|ACTION_ENTITY_ID=%2|ACTION_ERROR_INDICATOR=%3|ACTION_INFO=%4")
                .arg(expected.section('|', 0, 0), expected.section('|', 1, 1), expected.section('|', 2, 2),
                    expected.section('|', 3)));
    }
}

// Facts given to a record must be readable before it is posted and must survive copying, including
// those kept beside the columns in Remembered.
TEST_F(UserActionPost, PreparedRecordsRememberTheirFactsAndCopiesKeepThem)
{
    TSQL_FrameWorkSession &portal = NewSession(0, uioAPI, 5);
    std::unique_ptr<TDBC_UserActionRecord> record = Prepare(TUserActionType::uatUpdate, taeUser, 0, portal);
    EXPECT_EQ(record->GetActionOwnerID(), 0);
    EXPECT_EQ(record->LoggedInCustomerID(), 5);
    EXPECT_EQ(record->GetUserActionEntityID(), 0);

    TSQL_FrameWorkSession &jane = NewSession(7);
    record = Prepare(TUserActionType::uatUpdate, taeUser, 7, jane);
    record->ForGlAccountID(7).ForDepositID(9).ForAssignee(42, TWF_OwnerAssignmentMode::oamFromTaskTemplate);
    // Two user columns must not be mixed up: asking for the user entity gives the actor, 7, while
    // the assignee 42 goes to USER_ID.
    EXPECT_EQ(record->GetEntityFieldValue(taeUser), 7) << "the actor, not USER_ID";
    EXPECT_EQ(record->GetValueByName(QStringLiteral("USER_ID")).ToInt64(), 42);
    const std::unique_ptr<TSQL_Record> copy = record->GetCopy();
    // The cast to a reference throws std::bad_cast if the copy is of the base type, so it also
    // proves that GetCopy keeps the class of the record.
    const auto &copied = dynamic_cast<const TDBC_UserActionRecord &>(*copy);
    EXPECT_EQ(copied.Remembered().GlAccountID, 7);
    EXPECT_EQ(copied.Remembered().DepositID, 9);
    EXPECT_EQ(copied.GetUserActionType(), TUserActionType::uatUpdate);
}

TEST_F(UserActionPost, ABatchIsWrittenInPushOrderBeforeThePoppingRecordWithFreshIds)
{
    // Takes id 1 in advance. The batch must then receive 2 to 4 and the invoice 5, which shows
    // that ids are assigned at writing time and not when the records are pushed.
    Exec(QStringLiteral("INSERT INTO TT_ACTIONS (ACTION_INFO) VALUES ('earlier')"));
    TSQL_FrameWorkSession &session = NewSession(7);
    auto batch = std::make_unique<TDBC_UserActionRecordTable>(FA);
    for (const char *item : {"item one", "item two", "item three"})
        Push(*batch, session, QString::fromUtf8(item));
    EXPECT_EQ(batch->GetCount(), 3);
    EXPECT_EQ(Rows({"ACTION_ID"}).size(), 1) << "pushing writes nothing";

    std::unique_ptr<TDBC_UserActionRecord> invoice = Prepare(TUserActionType::uatUpdate, taeInvoice, 4, session);
    // The callback moves the batch out of the local variable, so it can deliver it once. The
    // variable must still exist when the record is posted, which holds because the test waits for
    // the posting to finish.
    invoice->ForObject(QStringLiteral("invoice")).PopUserActions([&batch] { return std::move(batch); });
    PostAndWait(std::move(invoice));

    EXPECT_EQ(Rows({"ACTION_ID", "ACTION_INFO"}),
        QStringList({"ACTION_ID=1|ACTION_INFO=earlier", "ACTION_ID=2|ACTION_INFO=User #7: \"Jane\" created item one",
            "ACTION_ID=3|ACTION_INFO=User #7: \"Jane\" created item two",
            "ACTION_ID=4|ACTION_INFO=User #7: \"Jane\" created item three",
            "ACTION_ID=5|ACTION_INFO=User #7: \"Jane\" updated invoice"}));
    EXPECT_TRUE(AllRecordsFreed(session));
}

// The records are written one by one in push order, and the first failure ends the rest: "item
// one" stays in the table, "boom" is refused, and neither "item two" nor the invoice is written.
TEST_F(UserActionPost, AFailingBatchIsReportedAndFreedWithThePoppingRecord)
{
    // The trigger makes the server itself refuse a single row by its text, so the failure happens
    // in the middle of the batch and not at its start. 45000 is the SQL state for errors raised by
    // user code.
    Exec(QStringLiteral("CREATE TRIGGER TT_ACTIONS_REFUSE BEFORE INSERT ON TT_ACTIONS FOR EACH ROW BEGIN IF "
                        "NEW.ACTION_INFO LIKE '%boom%' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'boom refused'; "
                        "END IF; END"));
    TReportedFailures reported;
    TLogCapture log;
    TSQL_FrameWorkSession &session = NewSession(7);
    auto batch = std::make_unique<TDBC_UserActionRecordTable>(FA);
    for (const char *item : {"item one", "boom", "item two"})
        Push(*batch, session, QString::fromUtf8(item));
    std::unique_ptr<TDBC_UserActionRecord> invoice = Prepare(TUserActionType::uatUpdate, taeInvoice, 4, session);
    invoice->ForObject(QStringLiteral("invoice")).PopUserActions([&batch] { return std::move(batch); });
    PostAndWait(std::move(invoice));

    EXPECT_EQ(Rows({"ACTION_INFO"}), QStringList({"ACTION_INFO=User #7: \"Jane\" created item one"}));
    ASSERT_EQ(reported.Messages().size(), 1);
    EXPECT_TRUE(reported.Messages()[0].contains(QLatin1String("boom refused"))) << reported.Messages()[0].toStdString();
    // Of the three pushed records one was written and one failed, so a single record is left to be
    // counted as held back. The refused record is not part of that number.
    EXPECT_EQ(log.Messages()
                  .filter(QLatin1String("1 held-back record(s) and the action \"updated invoice\" were not "
                                        "written: boom refused"))
                  .size(),
        1)
        << log.Messages().join('\n').toStdString();
    EXPECT_TRUE(AllRecordsFreed(session)) << "the failed, the unwritten and the popping records";
}

// The names, the object and the note all contain markup or text that looks like a macro. The
// checks follow them into the subject, which is plain text and keeps them as they are, and into
// the HTML, where they must be escaped. Each recipient gets wording of his own.
TEST_F(UserActionPost, NotificationMailsArePerRecipientEscapedAndHandedToTheSender)
{
    // Jane has an address, so she is left out for being the actor and not for lack of a mailbox.
    // The false at the end of the last entry marks that user as inactive.
    TestUsers::Set({{7, {QStringLiteral("Jane"), QStringLiteral("jane@example.com"), 3}},
        {8, {QStringLiteral("Bob <b>"), QStringLiteral("bob@example.com"), 0}},
        {9, {QStringLiteral("Ann & Co"), QStringLiteral("ann@example.com"), 0}},
        {10, {QStringLiteral("Old"), QStringLiteral("old@example.com"), 0, false}}});
    StoreSystemMessageTemplate(QStringLiteral("<html><body>#SYSTEM_MESSAGE#</body></html>"));
    TSQL_FrameWorkSession &session = NewSession(7);
    const TUserEmailNotificationReasonGetter reasons = [](TUserActionType, TUserActionEntityType, qint64 AUserID) {
        return AUserID == 8 ? QStringLiteral("You own tasks of <clients>") : QStringLiteral("Watcher");
    };
    TExtRichText note;
    // Has markup, a macro-like word and a line break in one text, so that one comparison covers
    // all three kinds of conversion.
    note.PlainText = QStringLiteral("Call <them> #TASK_INFO#\nsoon");

    std::unique_ptr<TDBC_UserActionRecord> record
        = Prepare(TUserActionType::uatTaskReassign, taeTask, 12, session, reasons);
    record->ForObject(QStringLiteral("task <script>x()</script> #NOTE#"))
        .ForAssignee(8, TWF_OwnerAssignmentMode::oamManual)
        .ForNote(note)
        .SetErrorIndicator(QStringLiteral("secret failure"));
    PostAndWait(std::move(record));

    // The error text belongs to the audit row. The loop over the macros further down makes sure
    // that it does not reach the recipients.
    EXPECT_TRUE(Rows({"ACTION_INFO"}).value(0).endsWith(QLatin1String(" due to the error: secret failure")));
    const std::vector<TSystemEmailMessage> mails = Sender(session).Scheduled();
    ASSERT_EQ(mails.size(), 2u) << "the actor and the inactive user are not told";

    // The body is the template; the scheduler fills its macros (SYSTEM_MESSAGE, which places NOTE).
    const TSystemEmailMessage &bob = mails[0];
    EXPECT_EQ(bob.Recipients, FormatEmailAddress(QStringLiteral("Bob <b>"), QStringLiteral("bob@example.com")));
    // Bob is the assignee, so his mail says "to you" where the others read his name.
    EXPECT_EQ(bob.Subject,
        QStringLiteral("User #7: \"Jane\" reassigned task <script>x()</script> #NOTE# and assigned it "
                       "to you"));
    EXPECT_EQ(bob.HtmlBody, QStringLiteral("<html><body>#SYSTEM_MESSAGE#</body></html>"));
    const QString bobMessage = MacroHtmlValue(bob, "SYSTEM_MESSAGE");
    // The number sign is escaped as well as the HTML characters: #NOTE# in the task's name becomes
    // &#35;NOTE&#35;, so filling in the macros cannot put the note there. The link and the bold
    // tags are added after escaping and stay real markup.
    EXPECT_TRUE(bobMessage.startsWith(QLatin1String("Dear Bob &lt;b&gt;,<br><br>\r\nUser &#35;7: "
                                                    "&quot;Jane&quot; reassigned <a href=\"bcx:TaskID=12|DatabaseGUID="
                                                    "{GUID}\"><b>task &lt;script&gt;x()&lt;/script&gt; &#35;NOTE&#35;"
                                                    "</b></a> and assigned it to you.")))
        << bobMessage.toStdString();
    // This #NOTE# is a real macro placed by the message, in contrast to the escaped one in the
    // task's name. Its value is checked separately in the next step, where the line break has
    // become a br tag.
    EXPECT_TRUE(bobMessage.contains(QLatin1String("Note</h1><br>\r\n#NOTE#"))) << bobMessage.toStdString();
    EXPECT_EQ(MacroHtmlValue(bob, "NOTE"), QStringLiteral("Call &lt;them&gt; &#35;TASK_INFO&#35;<br>soon"));
    EXPECT_TRUE(bobMessage.endsWith(QLatin1String("<b>Notification reason: </b>You own tasks of &lt;clients&gt; and "
                                                  "subscribed to email notifications.</font>")))
        << bobMessage.toStdString();
    for (const TSystemEmailMacro &macro : bob.Macros) {
        EXPECT_FALSE(macro.HtmlValue.contains(QLatin1String("<script>"))) << macro.Name.toStdString();
        EXPECT_FALSE(macro.HtmlValue.contains(QLatin1String("secret failure"))) << macro.Name.toStdString();
    }

    const TSystemEmailMessage &ann = mails[1];
    const QString annMessage = MacroHtmlValue(ann, "SYSTEM_MESSAGE");
    // Ann is not the assignee, so her mail names Bob by number and name: unescaped in the subject,
    // escaped in the body.
    EXPECT_TRUE(ann.Subject.endsWith(QLatin1String(" and assigned it to user #8: \"Bob <b>\"")));
    EXPECT_TRUE(annMessage.contains(QLatin1String("Dear Ann &amp; Co,")));
    EXPECT_TRUE(annMessage.contains(QLatin1String(" and assigned it to user &#35;8: &quot;Bob &lt;b&gt;&quot;.")))
        << annMessage.toStdString();
    EXPECT_TRUE(annMessage.contains(QLatin1String("</b>Watcher and subscribed")));
}

// Ann would be a valid recipient, so the empty schedule can only come from the template that was
// not stored. The audit row must not depend on the mails.
TEST_F(UserActionPost, WithoutTheTemplateTheMailsAreDroppedAndLoggedButTheRowIsWritten)
{
    TestUsers::Set({{7, {QStringLiteral("Jane"), QString(), 3}},
        {9, {QStringLiteral("Ann"), QStringLiteral("ann@example.com"), 0}}});
    TLogCapture log;
    TSQL_FrameWorkSession &session = NewSession(7);
    PostAndWait(Prepare(TUserActionType::uatCreate, taeCustomer, 5, session,
        [](TUserActionType, TUserActionEntityType, qint64) { return QStringLiteral("Watcher"); }));

    EXPECT_EQ(Rows({"CUSTOMER_ID"}), QStringList({"CUSTOMER_ID=5"}));
    EXPECT_TRUE(Sender(session).Scheduled().empty());
    // The missing template is logged once for the action.
    EXPECT_EQ(log.Messages().filter(QLatin1String("\"SystemMessageEmailTemplate\" was not found")).size(), 1)
        << log.Messages().join('\n').toStdString();
}

TEST_F(UserActionPost, TheTableLoadsOneEntitysHistoryNewestFirst)
{
    TestUsers::Set({{7, {QStringLiteral("Jane"), QString(), 3}}, {8, {QStringLiteral("Bob"), QString(), 0}}});
    TSQL_FrameWorkSession &jane = NewSession(7);
    TSQL_FrameWorkSession &bob = NewSession(8);
    // Gives the rows the ids 1 to 4 in this order, with Bob's as number 2. Jane's history must
    // then be 4, 3, 1.
    for (TSQL_FrameWorkSession *session : {&jane, &bob, &jane, &jane})
        PostAndWait(Prepare(TUserActionType::uatUpdate, taeCustomer, 5, *session));

    TDBC_UserActions &actions = *FA->GetDBC<TDBC_UserActions>();
    EXPECT_EQ(actions.GetEntityFieldName(taeUser, false), QStringLiteral("USER_ID"));
    EXPECT_EQ(actions.GetEntityFieldName(taeOrgEntityLinkType, false), QStringLiteral("ORG_ENTITY_LINK_TYPE_ID"));

    TDBC_UserActionRecordTable table(FA);
    // For a user the history is looked up by the actor. The rows concern client 5 and have no
    // USER_ID, so a search in that column would find none of them.
    table.LoadTable(taeUser, 7);
    QList<qint64> ids;
    // Iterate returns false when it reached the end and true when the callback stopped it, as the
    // second call below shows.
    EXPECT_FALSE(table.Iterate([&ids](TDBC_UserActionRecord *ARecord, bool &) {
        ids << ARecord->GetIdentityValue();
        EXPECT_EQ(ARecord->GetActionOwnerID(), 7);
        EXPECT_EQ(ARecord->GetUserActionEntityType(), taeCustomer);
    }));
    EXPECT_EQ(ids, QList<qint64>({4, 3, 1}));

    int visited = 0;
    // The comparison is evaluated before the assignment, so the flag becomes true at the second
    // record and the third is not visited.
    EXPECT_TRUE(table.Iterate([&visited](TDBC_UserActionRecord *, bool &AStop) { AStop = ++visited == 2; }));
    EXPECT_EQ(visited, 2);

    // Passing false asks for a copy without the records; it must still belong to the same
    // TDBC_UserActions.
    const std::unique_ptr<TSQL_Table> empty = table.GetCopy(false);
    EXPECT_EQ(empty->GetCount(), 0);
    EXPECT_EQ(dynamic_cast<TDBC_UserActionRecordTable &>(*empty).ParentDBC(), &actions);
}

/// The same on a database below schema 196, which stores legacy codes and has no kind column.
class UserActionLegacy : public UserActionPost
{
protected:
    int TablesVersion() const override { return 195; }
};

// The same calls as on a current database must work although columns are missing. The office has
// no column here and is simply not stored, and update on a task (102) is written as legacy code
// 21.
TEST_F(UserActionLegacy, RowsAreWrittenAndReadInTheLegacyForm)
{
    TSQL_FrameWorkSession &session = NewSession(7);
    std::unique_ptr<TDBC_UserActionRecord> record = Prepare(TUserActionType::uatUpdate, taeTask, 12, session);
    record->ForObject(QStringLiteral("task")).ForOfficeID(3).SetErrorIndicator(QStringLiteral("late"));
    PostAndWait(std::move(record));
    // Uses the same code 21 as the posted row, but with a project id and no task id. The two rows
    // can then be told apart by their id columns alone.
    Exec(QStringLiteral("INSERT INTO TT_ACTIONS (ACTION_TYPE, TICKET_ID) VALUES (21, 9)"));

    EXPECT_EQ(Rows({"ACTION_TYPE", "TASK_ID", "ACTION_OWNER", "ACTION_INFO"}).value(0),
        QStringLiteral("ACTION_TYPE=21|TASK_ID=12|ACTION_OWNER=7|ACTION_INFO=User #7: \"Jane\" updated task due to the "
                       "error: late"));

    TDBC_UserActions &actions = *FA->GetDBC<TDBC_UserActions>();
    // An index of -1 marks a column that this schema does not have. Code that reads a field
    // through such an index has to check for it first.
    EXPECT_EQ(actions.IDX_ACTION_ENTITY_TYPE, -1);
    EXPECT_EQ(actions.IDX_OFFICE_ID, -1);
    EXPECT_GE(actions.IDX_WT_ID, 0);
    // Without USER_ID the lookup for a user falls back to ACTION_OWNER, whereas a kind with no
    // column at all gives an empty name.
    EXPECT_EQ(actions.GetEntityFieldName(taeUser, false), QStringLiteral("ACTION_OWNER"));
    EXPECT_EQ(actions.GetEntityFieldName(taeOffice, true), QString());
    TSQL_SelectQueryBuilder builder;
    actions.InitUserActionsQueryBuilder(builder);
    // WT_ID must close the column list. A newer column after it would make the query fail on a
    // table of this version.
    EXPECT_TRUE(builder.SelectSQL.endsWith(QLatin1String("[TT_ACTIONS].[NOTE_ID], [TT_ACTIONS].[WT_ID]")))
        << builder.SelectSQL.toStdString();
    EXPECT_EQ(builder.FromSQL, QStringLiteral("FROM [TT_ACTIONS]"));

    TDBC_UserActionRecordTable tasks(FA);
    tasks.LoadTable(taeTask, 12);
    ASSERT_EQ(tasks.GetCount(), 1);
    // There is no kind column to read, so the kind is worked out from code 21 and the filled
    // TASK_ID. The project row below has the same code and gives taeProject.
    EXPECT_EQ(static_cast<TDBC_UserActionRecord *>(tasks.GetItem(0))->GetUserActionEntityType(), taeTask);
    TDBC_UserActionRecordTable projects(FA);
    projects.LoadTable(taeProject, 9);
    ASSERT_EQ(projects.GetCount(), 1);
    EXPECT_EQ(static_cast<TDBC_UserActionRecord *>(projects.GetItem(0))->GetUserActionEntityType(), taeProject);
    TDBC_UserActionRecordTable offices(FA);
    offices.LoadTable(taeOffice, 3);
    // Without an office column there is nothing to filter by. The result must be empty and must
    // not turn into a load of the whole table.
    EXPECT_EQ(offices.GetCount(), 0);
}

} // namespace

namespace {

/// The columns and the entity columns on the schema versions where the table changed.
class UserActionsOnVersion : public UserActionPost, public testing::WithParamInterface<int>
{
protected:
    int TablesVersion() const override { return GetParam(); }
};

// Checks the column names, the field indexes and one written row on each schema version in the
// list at the end. On version 190, for example, work time has its column (from 188), while the
// invoice template (from 200) still gives an empty name.
TEST_P(UserActionsOnVersion, ColumnsAndEntityColumnsFollowTheSchemaVersion)
{
    const int version = GetParam();
    TDBC_UserActions &actions = *FA->GetDBC<TDBC_UserActions>();
    struct TCase {
        TUserActionEntityType Kind;
        bool Primary;
        int From; // the first version with the column; below it the name is empty
        const char *Column;
        const char *Before; // the name below From
    };
    const TCase cases[] = {
        {taeUser, true, 0, "ACTION_OWNER", ""},
        {taeUser, false, 196, "USER_ID", "ACTION_OWNER"},
        {taeWorkTime, false, 188, "WT_ID", ""},
        {taeInvoiceTemplate, false, 200, "INVOICE_TEMPLATE_ID", ""},
        {taeOrgEntityLinkType, true, 205, "ORG_ENTITY_LINK_TYPE_ID", ""},
        {taeInvoiceItem, false, 196, "ACTION_ENTITY_ID", ""},
        {taeUnknown, false, 0, "", ""},
    };
    for (const TCase &c : cases)
        EXPECT_EQ(
            actions.GetEntityFieldName(c.Kind, c.Primary), QString::fromUtf8(version >= c.From ? c.Column : c.Before))
            << int(c.Kind) << " on " << version;
    EXPECT_EQ(actions.IDX_WT_ID >= 0, version >= 188);
    EXPECT_EQ(actions.IDX_ACTION_DBCMT_ID >= 0, version >= 196);
    EXPECT_EQ(actions.IDX_USER_ID >= 0, version >= 196);
    EXPECT_EQ(actions.IDX_ORG_ENTITY_LINK_TYPE_ID >= 0, version >= 205);

    TSQL_FrameWorkSession &session = NewSession(7);
    std::unique_ptr<TDBC_UserActionRecord> record = Prepare(TUserActionType::uatBeginWork, taeTask, 12, session);
    record->ForWorkTimeID(7).ForObject(QStringLiteral("task"));
    EXPECT_EQ(record->Remembered().WorkTimeID, 7);
    // The work time is remembered on every version, but the column value reads 0 below 188, where
    // there is no WT_ID to hold it.
    EXPECT_EQ(record->GetWorkTimeID(), version >= 188 ? 7 : 0);
    PostAndWait(std::move(record));
    // From 196 on the row holds the new code 307; below that, beginning work on a task is written
    // as legacy code 6.
    EXPECT_EQ(Rows({"ACTION_TYPE", "TASK_ID"}),
        QStringList({version >= 196 ? "ACTION_TYPE=307|TASK_ID=12" : "ACTION_TYPE=6|TASK_ID=12"}));
}

// 187 and 188 lie on both sides of the work time column, 204 and 205 on both sides of the
// relationship type column. The changes at 196 and 200 are covered by the step from 190 to 204.
INSTANTIATE_TEST_SUITE_P(Versions, UserActionsOnVersion, testing::Values(187, 188, 190, 204, 205));

} // namespace

namespace {

TEST_F(UserActionPost, LegacyRowsAreUpgradedToTheCurrentForm)
{
    // The first row is a document with a client and no user. The second has a code and nothing
    // else, not even a time, to show that an upgrade copes with nulls.
    Exec(QStringLiteral("INSERT INTO TT_ACTIONS (ACTION_TYPE, CUSTOMER_ID, DOC_ID, ACTION_TIMESTAMP) VALUES "
                        "(5, 5, 40, '2024-03-01 10:00:00'), (14, NULL, NULL, NULL)"));
    TDBC_UserActionRecordTable table(FA);
    // The call is qualified to reach the base class overload, which loads without an entity to
    // filter by. Sorting by ACTION_ID makes item 0 the document row.
    table.TDBC_Table::LoadTable(QList<TIndexedVariant>(), QStringLiteral("ACTION_ID"), QStringList());
    ASSERT_EQ(table.GetCount(), 2);
    EXPECT_EQ(static_cast<TDBC_UserActionRecord *>(table.GetItem(0))->GetUserActionEntityType(), taeDocument);
    table.Consume([](TDBC_UserActionRecord *ARecord) { ARecord->UpgradeToPollingDB(); });

    // Code 5 with a client and no user becomes 204 with origin 3, the value of uioAPI, and the
    // kind and entity id are filled in. Code 14 becomes 0 with an unknown kind, no id and origin
    // 2, uioService. The UTC time is derived from the local one, so it stays null where that is
    // null.
    EXPECT_EQ(Rows({"ACTION_TYPE", "ACTION_ENTITY_TYPE", "ACTION_ENTITY_ID", "ACTION_INPUT_ORIGIN",
                  "ACTION_TIMESTAMP_UTC IS NOT NULL", "CUSTOMER_ID"}),
        QStringList({"ACTION_TYPE=204|ACTION_ENTITY_TYPE=3|ACTION_ENTITY_ID=40|ACTION_INPUT_ORIGIN=3|"
                     "ACTION_TIMESTAMP_UTC IS NOT NULL=1|CUSTOMER_ID=5",
            "ACTION_TYPE=0|ACTION_ENTITY_TYPE=0|ACTION_ENTITY_ID=|ACTION_INPUT_ORIGIN=2|ACTION_TIMESTAMP_UTC IS NOT "
            "NULL=0|CUSTOMER_ID="}));
}

} // namespace
