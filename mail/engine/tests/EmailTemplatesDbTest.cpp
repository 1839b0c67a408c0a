/*
 * Tests for the stored e-mail templates against a test database: the built-in ones made on
 * loading, the look-up by name with office copies, the check for duplicate names, and the audit
 * rows of each change. Templates are created, renamed and deleted through the audited functions,
 * which need the session of a logged-in user. Reads go through the cached table, so a test reloads
 * it when it wants to see what loading itself does. After each reload the table pointer must be
 * fetched again.
 */
#include "foundation/containers/StdRecordDictionary.h"
#include "mail/engine/ClassDBC_EmailTemplates.h"
#include "mail/engine/tests/MailSendDbTestSupport.h"
#include "sql/session/SQL_FrameWorkSession.h"

#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

class EmailTemplatesDb : public MailSendDatabase
{
protected:
    void SetUp() override
    {
        MailSendDatabase::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Loading also creates the built-in templates, so the tests may start only when it is
        // complete.
        FTemplates = FFrameWork->GetDBC<TDBC_EmailTemplates>();
        FTemplates->WaitForLoadingToComplete();
        FSession = std::make_unique<TSQL_FrameWorkSession>(*FFrameWork, uioGUI);
        FSession->LoginUser(1);
    }

    void TearDown() override
    {
        // Released first, because the session was built on the framework of the base fixture.
        FSession.reset();
        MailSendDatabase::TearDown();
    }

    /// A new template written through the audited create; its id.
    qint64 Create(const QString &AName, qint64 AOfficeID = 0)
    {
        std::unique_ptr<TDBC_Record> row = FTemplates->CreateDatabaseRecord();
        auto &record = static_cast<TDBC_EmailTemplateRecord &>(*row);
        // The defaults come first, as they would overwrite the values set below.
        record.SetAllValuesToDefault();
        record.SetTemplateName(AName);
        // A subject of blanks only counts as none: the look-up test expects NULL in the database
        // and an empty string from the record.
        record.SetEmailSubject(QStringLiteral("   "));
        record.SetOfficeID(AOfficeID);
        TDBC_EmailTemplateRecord::CreateNewEmailTemplate(record, FSession->GetSessionMutex(), nullptr, nullptr);
        // The create call puts the new id into the record passed to it.
        return record.GetTemplateID();
    }

    /// The template audit rows by template and action (posts of separate writes may land in either order).
    QStringList Audit()
    {
        // Audit rows are written by the pool of this table, so the query would miss some without
        // the wait.
        FFrameWork->GetDBC<TDBC_UserActions>()->ThreadPool()->WaitForThreads();
        return QueryColumn(QStringLiteral(
            "SELECT CONCAT_WS('|', ACTION_TYPE, ACTION_ENTITY_TYPE, ACTION_ENTITY_ID, ACTION_INFO) "
            "FROM TT_ACTIONS WHERE ACTION_TYPE IN (101, 102, 103) ORDER BY ACTION_ENTITY_ID, ACTION_TYPE"));
    }

    /// The id the name look-up finds, 0 for none.
    qint64 Found(const QString &AName, bool AUseParent, qint64 AOfficeID)
    {
        // The cached record is held only inside this function; callers keep just the id, which
        // remains usable after a reload.
        IDBC_CacheRecord<TDBC_EmailTemplateRecord> record = FTemplates->GetRecordIntf(AName, AUseParent, AOfficeID);
        return record ? record->GetTemplateID() : 0;
    }

    // Not owned. It belongs to the framework and is out of date after ReloadDBCs.
    TDBC_EmailTemplates *FTemplates = nullptr;
    std::unique_ptr<TSQL_FrameWorkSession> FSession;
};

} // namespace

TEST_F(EmailTemplatesDb, SystemTemplatesAreCreatedOnceAndComeBackUnderTheirName)
{
    const QStringList names = TDBC_EmailTemplates::SystemTemplateNames();
    ASSERT_EQ(names.size(), 15);
    // Sorting by id also checks that the templates were created in the order of the list.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT EMT_NAME FROM TT_EMAIL_TEMPLATES ORDER BY EMT_ID")), names);
    EXPECT_EQ(
        QueryColumn(QStringLiteral("SELECT EMT_SUBJECT FROM TT_EMAIL_TEMPLATES WHERE EMT_NAME='ProblemEmailTemplate'")),
        QStringList {QStringLiteral("Additional input required for #CLIENT_FULL_NAME#")});
    // The built-in bodies: packed RTF only, flagged as system templates.
    EXPECT_EQ(
        QueryColumn(QStringLiteral("SELECT COUNT(*) FROM TT_EMAIL_TEMPLATES WHERE EMT_SYSTEM=1 AND EMT_BODY IS NULL "
                                   "AND LENGTH(EMT_BODY_RTF) > 0"))
            .value(0),
        QStringLiteral("15"));
    {
        // The block gives up the cached record before the reload further down.
        IDBC_CacheRecord<TDBC_EmailTemplateRecord> client
            = FTemplates->GetRecordIntf(QStringLiteral("ClientEmailTemplate"), true, 0);
        ASSERT_TRUE(client);
        EXPECT_EQ(client->GetEmailBody().RichTextZip, TDBC_EmailTemplates::GetCustomerEmailTemplateBody().RichTextZip);
        EXPECT_TRUE(FTemplates->IsSystemEmailTemplate(QStringLiteral("ClientEmailTemplate")));
    }

    // A second load adds nothing; a renamed system template is made again under its name.
    const qint64 reminder = Found(QStringLiteral("ReminderEmailTemplate"), false, 0);
    {
        IDBC_CacheRecord<TDBC_EmailTemplateRecord> record = FTemplates->GetRecordIntf(reminder);
        ASSERT_TRUE(record);
        // The change is made on a copy, so the cached record is not altered before the update is
        // written.
        std::unique_ptr<TSQL_Record> copy = record->GetCopy();
        auto &renamed = static_cast<TDBC_EmailTemplateRecord &>(*copy);
        // Cleared before the name is set, so that the name is the change left for the update.
        renamed.ResetModified();
        renamed.SetTemplateName(QStringLiteral("Our reminder"));
        TDBC_EmailTemplateRecord::UpdateEmailTemplate(renamed, FSession->GetSessionMutex(), nullptr, nullptr);
    }
    // The reload finds no template under the old name and creates it again, which makes 15 + 1 =
    // 16. The renamed row keeps its id and its system flag.
    FFrameWork->ReloadDBCs();
    FTemplates = FFrameWork->GetDBC<TDBC_EmailTemplates>();
    FTemplates->WaitForLoadingToComplete();
    EXPECT_EQ(FTemplates->GetRecordCount(), 16);
    EXPECT_NE(Found(QStringLiteral("ReminderEmailTemplate"), false, 0), reminder);
    EXPECT_TRUE(FTemplates->IsSystemEmailTemplate(QStringLiteral("Our reminder")));
    // One row only: creating the built-in templates, at the first load and again here, leaves no
    // audit row.
    EXPECT_EQ(Audit(),
        QStringList {QStringLiteral("102|30|%1|User #1: \"Ann Admin\" updated email template #%1: "
                                    "\"[SYSTEM] Our reminder\"")
                         .arg(reminder)});
}

TEST_F(EmailTemplatesDb, LookupPrefersTheOfficeCopyAndNamesAreCheckedForDuplicates)
{
    // Office 0 holds the default; the copy below has the same name but belongs to office 7.
    const qint64 client = Found(QStringLiteral("ClientEmailTemplate"), false, 0);
    const qint64 copy = Create(QStringLiteral("ClientEmailTemplate"), 7);
    // The next load links the office copy to its default.
    FFrameWork->ReloadDBCs();
    // The old pointer is not used after the reload.
    FTemplates = FFrameWork->GetDBC<TDBC_EmailTemplates>();
    FTemplates->WaitForLoadingToComplete();
    {
        IDBC_CacheRecord<TDBC_EmailTemplateRecord> record = FTemplates->GetRecordIntf(copy);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->GetParentEmailTemplateID(), client);
        EXPECT_TRUE(record->IsSpecialized());
        EXPECT_EQ(record->GetEmailSubject(), QString());
    }
    // COALESCE tells a NULL subject from an empty string, which the record's getter does not.
    EXPECT_EQ(
        QueryColumn(
            QStringLiteral("SELECT COALESCE(EMT_SUBJECT, 'null') FROM TT_EMAIL_TEMPLATES WHERE EMT_ID=%1").arg(copy)),
        QStringList {QStringLiteral("null")});
    // The first argument is the id to leave out. With 0 the copy is found; with the copy's own id
    // there is no other one for office 7.
    EXPECT_TRUE(FTemplates->HasSpecializedOfficeTemplate(0, 7, client));
    EXPECT_FALSE(FTemplates->HasSpecializedOfficeTemplate(copy, 7, client));

    // Office 7 gets its copy either way. Office 8 has none, so it gets the default only when the
    // parent may be used, and otherwise 0. The look-up distinguishes upper and lower case, so the
    // last name finds nothing.
    const struct {
        const char *Name;
        bool UseParent;
        qint64 Office;
        qint64 Expected;
    } lookups[] = {
        {"ClientEmailTemplate", true, 7, copy},
        {"ClientEmailTemplate", false, 7, copy},
        {"ClientEmailTemplate", true, 8, client},
        {"ClientEmailTemplate", false, 8, 0},
        {"ClientEmailTemplate", true, 0, client},
        {"clientemailtemplate", true, 0, 0},
    };
    for (const auto &l : lookups)
        EXPECT_EQ(Found(QLatin1String(l.Name), l.UseParent, l.Office), l.Expected) << l.Name << " office " << l.Office;

    // Starts as true so that the check for false proves that the call has set it.
    bool deleted = true;
    // Unlike the look-up, the duplicate check ignores case.
    EXPECT_TRUE(FTemplates->HasDuplicateEmailTemplateName(QStringLiteral("clientemailtemplate"), deleted, 0));
    EXPECT_FALSE(deleted);
    // With the default itself left out, the office copy of the same name does not count as a
    // duplicate.
    EXPECT_FALSE(FTemplates->HasDuplicateEmailTemplateName(QStringLiteral("ClientEmailTemplate"), deleted, client));

    // A user template with "%" in its name, deleted: its name is still taken, by a deleted row.
    const qint64 user = Create(QStringLiteral("50% off"));
    {
        IDBC_CacheRecord<TDBC_EmailTemplateRecord> record = FTemplates->GetRecordIntf(user);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->GetDisplayTemplateName(true), QStringLiteral("[USER] 50% off"));
    }
    // An empty list must delete nothing; the audit rows at the end would show a further deletion.
    TStdUniqueIdList none(1, true);
    TDBC_EmailTemplateRecordTable::DeleteEmailTemplates(
        *FFrameWork, &none, FSession->GetSessionMutex(), nullptr, nullptr);
    TStdUniqueIdList ids(1, true);
    ids.TryAdd(user);
    TDBC_EmailTemplateRecordTable::DeleteEmailTemplates(
        *FFrameWork, &ids, FSession->GetSessionMutex(), nullptr, nullptr);
    // The deletion must have reached the database before the name is checked again.
    FTemplates->ThreadPool()->WaitForThreads();
    EXPECT_TRUE(FTemplates->HasDuplicateEmailTemplateName(QStringLiteral("50% OFF"), deleted, 0));
    EXPECT_TRUE(deleted);
    // The description can still be made for a deleted template and marks it as such.
    EXPECT_EQ(TDBC_EmailTemplateRecord::GetEmailTemplateDescription(FFrameWork.get(), user, false, true),
        QStringLiteral("*DELETED* Email template #%1: \"[USER] 50% off\"").arg(user));
    // The copy was created first and has the lower id, so it comes first. QString::arg fills both
    // "%1" places with the id and leaves the "%" of "50% off" alone, as no digit follows it.
    EXPECT_EQ(Audit(),
        (QStringList {
            QStringLiteral(
                "101|30|%1|User #1: \"Ann Admin\" created email template #%1: \"[USER] ClientEmailTemplate\"")
                .arg(copy),
            QStringLiteral("101|30|%1|User #1: \"Ann Admin\" created email template #%1: \"[USER] 50% off\"").arg(user),
            QStringLiteral("103|30|%1|User #1: \"Ann Admin\" deleted email template #%1: \"[USER] 50% off\"").arg(user),
        }));
}
