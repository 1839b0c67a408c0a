// The relationship-types cache against the real server: writes with their audit rows, delivery to a
// second workstation, the lookups of the editor and the migration, and the older table forms.
#include "datacache/DescriptionTexts.h"
#include "security/ClassDBC_OrgEntityLinkTypes.h"
#include "security/tests/UserActionTestSupport.h"
#include "testsupport/PrintQt.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

/// A database at TablesVersion() with ORG_LINK_TYPES and TT_ACTIONS (change-log triggers where tracked),
/// two connected workstations FA and FB with the relationship-types cache, and a session acting as user 7.
class RelationshipTypesDatabase : public DataCacheDatabase
{
protected:
    void SetUp() override
    {
        TDBC_Factory::RegisterClass<TDBC_UserActions>();
        TDBC_Factory::RegisterClass<TDBC_TestUsers>();
        TDBC_Factory::RegisterClass<TDBC_OrgEntityLinkTypes>();
        // Gives user 7 the name that appears in the expected audit texts as User #7: "Jane".
        TestUsers::Set({{7, {QStringLiteral("Jane"), QString()}}});
        DataCacheDatabase::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it is
        // checked here before the tables and workstations are touched.
        if (IsSkipped() || HasFatalFailure())
            return;
        // TablesVersion() is virtual, so a derived fixture can run the same setup on an older
        // table form.
        CreateTrackedTables({QStringLiteral("ORG_LINK_TYPES"), QStringLiteral("TT_ACTIONS")}, TablesVersion());
        FA = &NewWorkstation();
        FB = &NewWorkstation();
        FA->Connect();
        FB->Connect();
        // The session works on workstation A, so the writes of these tests start there and B
        // learns of them only by polling.
        FFrameWork = std::make_unique<TestFrameWork>(*FA);
        FSession = std::make_unique<TSQL_FrameWorkSession>(*FFrameWork, uioService);
        FSession->SetCurrentUser(7);
    }
    void TearDown() override
    {
        // The session refers to the framework object and that to workstation A, so they are
        // released in this order, before the base class tears down. After a skipped SetUp both are
        // null and the resets do nothing.
        FSession.reset();
        FFrameWork.reset();
        DataCacheDatabase::TearDown();
    }

    static TDBC_OrgEntityLinkTypes &Types(TDBC_Factory *AWorkstation)
    {
        return *AWorkstation->GetDBC<TDBC_OrgEntityLinkTypes>();
    }
    static std::unique_ptr<TDBC_OrgEntityLinkTypeRecord> NewType(
        TDBC_Factory *AWorkstation, TDBC_OrgEntityLinkKind AKind, const QString &AName)
    {
        // Ownership moves from the base-class pointer to one of the derived type. The static_cast
        // is unchecked and relies on this cache creating records of exactly that class.
        std::unique_ptr<TDBC_OrgEntityLinkTypeRecord> type(
            static_cast<TDBC_OrgEntityLinkTypeRecord *>(Types(AWorkstation).CreateDatabaseRecord().release()));
        type->SetEntityLinkKind(AKind);
        type->SetEntityLinkTypeName(AName);
        return type;
    }
    /// Inserts a type on workstation A through the editor's write and returns its id.
    qint64 Create(TDBC_OrgEntityLinkKind AKind, const QString &AName)
    {
        std::unique_ptr<TDBC_OrgEntityLinkTypeRecord> type = NewType(FA, AKind, AName);
        type->CreateNewEntityLinkType(FSession->GetSessionMutex(), this, nullptr);
        // The ID is read after the write because a new record gets it from the insert.
        return type->GetEntityLinkTypeID();
    }
    void Delete(qint64 AID)
    {
        TDBC_OrgEntityLinkTypeRecord::DeleteEntityLinkType(FA, FSession->GetSessionMutex(), this, nullptr, AID);
    }
    // Audit rows are written on the thread pool of TDBC_UserActions, so a test waits here before
    // it reads Actions() or it could miss rows still on their way.
    void WaitForAudit() const { FA->GetDBC<TDBC_UserActions>()->ThreadPool()->WaitForThreads(); }
    QStringList Actions() const
    {
        // Each action becomes one string such as 103|type|id|text. CONCAT_WS leaves out NULL
        // columns, so a missing value would shorten the string and fail the comparison.
        return QueryColumn(QStringLiteral("SELECT CONCAT_WS('|', ACTION_TYPE, ACTION_ENTITY_TYPE, ACTION_ENTITY_ID, "
                                          "ACTION_INFO) FROM TT_ACTIONS ORDER BY ACTION_ID"));
    }
    /// Wakes the workstation's polling and serves the main thread until the predicate holds. Woken again
    /// and again, so that a cycle just before the commit does not leave the test waiting for the next one.
    static bool PollUntil(TDBC_Factory *AWorkstation, const std::function<bool()> &APredicate)
    {
        QElapsedTimer timer;
        timer.start();
        // Waits in slices of 200 and wakes the polling before each one. The predicate gets at
        // least one slice, and false comes back once 15 seconds have passed, so callers assert the
        // result.
        do {
            AWorkstation->WakeUpPolling();
            if (RunEventLoopUntil(APredicate, 200))
                return true;
        } while (timer.elapsed() < 15000);
        return false;
    }

    // Plain pointers to workstations that NewWorkstation() returned by reference; this fixture
    // does not delete them.
    TDBC_Factory *FA = nullptr;
    TDBC_Factory *FB = nullptr;
    std::unique_ptr<TestFrameWork> FFrameWork;
    std::unique_ptr<TSQL_FrameWorkSession> FSession;
};

using RelationshipTypes = RelationshipTypesDatabase;

TEST_F(RelationshipTypes, WritesRoundTripWithTheirAuditRowsAndReachTheOtherWorkstation)
{
    TExtRichText comments;
    comments.PlainText = QStringLiteral("  between spouses  ");
    comments.RichTextZip = Variant(QByteArray("packed rtf"));
    std::unique_ptr<TDBC_OrgEntityLinkTypeRecord> type = NewType(FA, elkUsers, QStringLiteral("  Partner "));
    type->SetEntityLinkTypeComments(comments);
    type->CreateNewEntityLinkType(FSession->GetSessionMutex(), this, nullptr);
    const qint64 id = type->GetEntityLinkTypeID();
    ASSERT_GT(id, 0);
    // The name and the plain comment went in with outer spaces and are stored trimmed, while the
    // packed text is stored unchanged. The timestamps vary from run to run, so only their presence
    // is compared.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT CONCAT_WS('|', LINK_KIND, LINK_TYPE_TEXT, LINK_TYPE_DESCRIPTION, "
                                         "LINK_TYPE_DESCRIPTION_RTF, IS_DELETED, CREATED_TIMESTAMP_UTC IS NOT NULL, "
                                         "UPDATED_TIMESTAMP_UTC IS NOT NULL) FROM ORG_LINK_TYPES")),
        QStringList({"9|Partner|between spouses|packed rtf|0|1|1"}));
    EXPECT_EQ(Types(FA).GetLinkTypeText(id), "Partner") << "the insert enters the local cache at once";
    ASSERT_TRUE(PollUntil(FB, [&] { return Types(FB).GetLinkTypeText(id) == QLatin1String("Partner"); }));
    {
        IDBC_CacheRecord<TDBC_OrgEntityLinkTypeRecord> onB = Types(FB).GetRecordIntf(id);
        ASSERT_TRUE(onB);
        EXPECT_EQ(onB->GetEntityLinkKind(), elkUsers);
        EXPECT_EQ(onB->GetEntityLinkTypeComments().PlainText, "between spouses");
        EXPECT_EQ(onB->GetEntityLinkTypeComments().RichTextZip.ToByteArray(), QByteArray("packed rtf"));
    }

    {
        // The edit is made on the record held by A's cache, not on a new one, and then written
        // with the same session.
        IDBC_CacheRecord<TDBC_OrgEntityLinkTypeRecord> cached = Types(FA).GetRecordIntf(id);
        cached->SetEntityLinkTypeName(QStringLiteral("Business partner"));
        cached->UpdateEntityLinkType(FSession->GetSessionMutex(), this, nullptr);
    }
    ASSERT_TRUE(PollUntil(FB, [&] { return Types(FB).GetLinkTypeText(id) == QLatin1String("Business partner"); }));

    Delete(id);
    // Deleting keeps the row and its name and only sets IS_DELETED to 1.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT CONCAT_WS('|', LINK_TYPE_TEXT, IS_DELETED) FROM ORG_LINK_TYPES")),
        QStringList({"Business partner|1"}));
    // The name does not change on a delete, so B's deleted flag has to be watched to see that the
    // change arrived.
    ASSERT_TRUE(PollUntil(FB, [&] {
        IDBC_CacheRecord<TDBC_OrgEntityLinkTypeRecord> onB = Types(FB).GetRecordIntf(id);
        return onB && onB->GetDeletedValue();
    }));
    EXPECT_EQ(Types(FB).GetLinkTypeText(id), "Business partner") << "deleted types keep their name";
    Delete(id + 100); // an unknown id does nothing

    WaitForAudit();
    const QString described = QStringLiteral("User/User relationship type #%1: ").arg(id);
    const QStringList actions = Actions();
    // Create, update and delete give one row each, and the delete of the unknown ID gives none.
    // This must be an ASSERT because the loop below indexes three entries.
    ASSERT_EQ(actions.size(), 3);
    const char *const verbs[] = {"created ", "updated ", "deleted "};
    const char *const names[] = {"\"Partner\"", "\"Business partner\"", "\"Business partner\""};
    // The action types run 101, 102, 103 in the order of the writes. For i = 1 the text ends in:
    // updated User/User relationship type #ID: "Business partner".
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(actions[i],
            QStringLiteral("%1|%2|%3|User #7: \"Jane\" %4%5%6")
                .arg(101 + i)
                .arg(int(taeOrgEntityLinkType))
                .arg(id)
                .arg(QLatin1String(verbs[i]), described, QLatin1String(names[i])));
}

TEST_F(RelationshipTypes, AFailedWriteRaisesAndIsNotAudited)
{
    const qint64 id = Create(elkUsers, QStringLiteral("Partner"));
    // Each workstation reads the new row back when it takes the insert from the change log (after its
    // first load). Dropping the table before both have done so would fail that read in the background,
    // a failure of its own that this test is not about; the change id in the cache shows it was taken.
    for (TDBC_Factory *workstation : {FA, FB})
        ASSERT_TRUE(PollUntil(workstation, [&] {
            IDBC_CacheRecord<TDBC_OrgEntityLinkTypeRecord> cached = Types(workstation).GetRecordIntf(id);
            // Presence alone is not enough on workstation A, whose cache holds the record straight
            // after the insert. The record may also be absent on B at first, so it is tested
            // before its field is read.
            return cached && !cached->GetField(QStringLiteral("DBCMT_ID"))->Value.IsEmptyOrNull();
        }));
    Exec(QStringLiteral("DROP TABLE ORG_LINK_TYPES"));
    EXPECT_THROW(Create(elkUsers, QStringLiteral("Mentor")), Exception);
    WaitForAudit();
    // The one action left is the creation of "Partner"; TT_ACTIONS was not dropped, so an entry
    // for "Mentor" would show up here.
    EXPECT_EQ(Actions().size(), 1) << Actions().join(QLatin1Char(10)).toStdString();
}

TEST_F(RelationshipTypes, FindOrAddMatchesLiveTypesOfTheKindExactlyAndWritesNoAudit)
{
    const qint64 spouse = Types(FA).FindOrAdd(elkClientPerson, QStringLiteral("Spouse"));
    EXPECT_EQ(Types(FA).FindOrAdd(elkClientPerson, QStringLiteral("Spouse")), spouse);
    const qint64 lower = Types(FA).FindOrAdd(elkClientPerson, QStringLiteral("spouse"));
    EXPECT_NE(lower, spouse) << "the comparison respects case";
    EXPECT_NE(Types(FA).FindOrAdd(elkClientCompany, QStringLiteral("Spouse")), spouse) << "another kind";

    Delete(spouse);
    const qint64 again = Types(FA).FindOrAdd(elkClientPerson, QStringLiteral("Spouse"));
    EXPECT_NE(again, spouse) << "a deleted type is not found: a second row is added";
    const qint64 unnamed = Types(FA).FindOrAdd(elkUnknown, QStringLiteral("  Other "));
    // An unknown kind is stored as NULL. Without COALESCE, CONCAT_WS would skip it and return just
    // "Other".
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT CONCAT_WS('|', COALESCE(LINK_KIND, 'null'), LINK_TYPE_TEXT) FROM "
                                         "ORG_LINK_TYPES WHERE ID=%1")
                              .arg(unnamed)),
        QStringList({"null|Other"}));
    // The five rows are the deleted "Spouse", "spouse", the company's "Spouse", the second
    // "Spouse" for persons and "Other". The repeated lookup at the start added none.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT COUNT(*) FROM ORG_LINK_TYPES")), QStringList({"5"}));

    // The stale entry shows that Populate replaces the content of the list instead of adding to
    // it.
    TStringObjectList list {{QStringLiteral("stale"), 99}};
    Types(FA).Populate(list, elkClientPerson);
    // The deleted "Spouse" and the one of the company kind are both left out.
    EXPECT_EQ(list, TStringObjectList({{QStringLiteral("spouse"), lower}, {QStringLiteral("Spouse"), again}}));
    Types(FA).Populate(list, elkUnknown);
    EXPECT_EQ(list, TStringObjectList({{QStringLiteral("Other"), unnamed}}));

    WaitForAudit();
    EXPECT_EQ(Actions(),
        QStringList({QStringLiteral("103|%1|%2|User #7: \"Jane\" deleted Client/Person relationship "
                                    "type #%2: \"Spouse\"")
                         .arg(int(taeOrgEntityLinkType))
                         .arg(spouse)}))
        << "only the explicit delete is audited";
}

TEST_F(RelationshipTypes, DuplicateNamesAreFoundAmongLiveTypesOfTheKindThenAmongDeletedOnes)
{
    const qint64 partner = Create(elkUsers, QStringLiteral("Partner"));
    Create(elkClientUser, QStringLiteral("Advisor"));
    const qint64 mentor = Create(elkUsers, QStringLiteral("Mentor"));
    Delete(mentor);

    // Ignore is the ID of a type to leave out of the search, with 0 leaving out none. A live match
    // must have the given kind, a deleted one may have any: "mentor" is found under elkClientUser
    // although it was created for elkUsers. When nothing is found, the flag still ends as true.
    struct TCase {
        const char *Name;
        int Kind;
        qint64 Ignore;
        bool Result;
        bool IsDeleted;
    } const cases[] = {
        {"pARTNER", elkUsers, 0, true, false}, // case does not matter
        {"Partner", elkUsers, partner, false, true}, // the edited type itself
        {"Advisor", elkUsers, 0, false, true}, // live only under another kind
        {"mentor", elkClientUser, 0, true, true}, // deleted, any kind
        {"Mentor", elkUsers, mentor, false, true},
        {"Nobody", elkUsers, 0, false, true},
    };
    for (const TCase &c : cases) {
        // Starts as the opposite of the expected value, so the check below passes only if the call
        // really set the flag.
        bool isDeleted = !c.IsDeleted;
        EXPECT_EQ(
            Types(FA).HasDuplicateEntityLinkTypeName(QLatin1String(c.Name), isDeleted, c.Kind, c.Ignore), c.Result)
            << c.Name;
        EXPECT_EQ(isDeleted, c.IsDeleted) << c.Name;
    }
    EXPECT_EQ(TDBC_OrgEntityLinkTypes::DuplicateNameMessage(QStringLiteral("Partner")),
        "The relationship type \"Partner\" already exists. Please enter a different name of the relationship type.");
}

TEST_F(RelationshipTypes, DescriptionsNameKindIdAndNameAndMarkDeletedTypes)
{
    const qint64 unknown = Create(elkUnknown, QStringLiteral("Other"));
    const qint64 users = Create(elkUsers, QStringLiteral("Partner"));
    Delete(users);
    // APart selects the lower-case form for use inside a sentence, and AShow puts the deleted
    // marker in front of a deleted type.
    const auto described = [&](qint64 AID, bool APart, bool AShow) {
        return TDBC_OrgEntityLinkTypeRecord::GetEntityLinkTypeDescription(FA, APart, AShow, AID);
    };
    EXPECT_EQ(described(unknown, false, true), QStringLiteral("Relationship type #%1: \"Other\"").arg(unknown));
    EXPECT_EQ(described(unknown, true, true), QStringLiteral("relationship type #%1: \"Other\"").arg(unknown));
    // The type is deleted, but with AShow false its description carries no marker.
    EXPECT_EQ(described(users, true, false), QStringLiteral("User/User relationship type #%1: \"Partner\"").arg(users));
    EXPECT_EQ(described(users, false, true),
        DeletedMarkerPrefix + QStringLiteral("User/User relationship type #%1: \"Partner\"").arg(users));
    // An ID that is not known gives the text for a new type, without number or name.
    EXPECT_EQ(described(users + 100, false, true), "New relationship type");
    // An unsaved record gives the same text even though it already has a name.
    EXPECT_EQ(NewType(FA, elkUsers, QStringLiteral("Anything"))->GetEntityLinkTypeDescription(true, true),
        "new relationship type");
}

/// The table as older databases have it.
class RelationshipTypesOlderSchema : public RelationshipTypesDatabase, public ::testing::WithParamInterface<int>
{
protected:
    // The base SetUp calls this while creating the tables, so each parameter runs the test on
    // tables of that version.
    int TablesVersion() const override { return GetParam(); }
};

TEST_P(RelationshipTypesOlderSchema, CommentsKeepTheirPlainTextAndPollingStartsWithTheChangeIdColumn)
{
    TExtRichText comments;
    comments.PlainText = QStringLiteral("notes");
    comments.RichTextZip = Variant(QByteArray("packed rtf"));
    std::unique_ptr<TDBC_OrgEntityLinkTypeRecord> type = NewType(FA, elkUsers, QStringLiteral("Partner"));
    type->SetEntityLinkTypeComments(comments);
    type->CreateNewEntityLinkType(FSession->GetSessionMutex(), this, nullptr);

    IDBC_CacheRecord<TDBC_OrgEntityLinkTypeRecord> cached = Types(FA).GetRecordIntf(type->GetEntityLinkTypeID());
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->GetEntityLinkTypeComments().PlainText, "notes");
    // In both versions tested the packed text is lost and reads as null, while the plain text
    // survives.
    EXPECT_TRUE(cached->GetEntityLinkTypeComments().RichTextZip.IsNull());
    // Version 195 is not above 195, so it has neither the DBCMT_ID field nor polling; version 204
    // has both.
    EXPECT_EQ(cached->HasField(QStringLiteral("DBCMT_ID")), GetParam() > 195);
    EXPECT_EQ(Types(FA).IsPolling(), GetParam() > 195);
}

INSTANTIATE_TEST_SUITE_P(Versions, RelationshipTypesOlderSchema, ::testing::Values(195, 204));

} // namespace
