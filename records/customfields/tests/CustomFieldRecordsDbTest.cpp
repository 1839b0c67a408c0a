// Custom field templates and instances against the real server with two workstations: the name clash
// rules, defaults stored by another program, values seen across workstations, the bulk deletes, and
// one row per key when both workstations write it at once.
#include "datacache/tests/DataCacheTestSupport.h"
#include "records/customfields/ClassDBC_CustomFieldInstances.h"
#include "records/customfields/ClassDBC_CustomFieldTemplates.h"
#include "records/customfields/CustomFieldsRegistration.h"
#include "records/tests/RecordsDbTestSupport.h"
#include "testsupport/PrintQt.h"

#include <gtest/gtest.h>

#include <thread>

using namespace bcv;
using namespace bcv::test;

namespace {

// Works with two workstations, FA and FB, each with its own cache over the same two tables. The
// helpers take the factory so that a test says whose cache it reads. Masks in the tests add up 2
// for clients, 4 for tasks and 8 for projects.
class CustomFieldsDatabase : public RecordsDatabase
{
protected:
    void RegisterRecords() override { RegisterCustomFieldRecords(); }
    QStringList Tables() const override { return {QStringLiteral("CF_TEMPLATES"), QStringLiteral("CF_INSTANCES")}; }

    static TDBC_CustomFieldTemplates &Templates(TDBC_Factory *AWorkstation)
    {
        return *AWorkstation->GetDBC<TDBC_CustomFieldTemplates>();
    }
    static TDBC_CustomFieldInstances &Instances(TDBC_Factory *AWorkstation)
    {
        return *AWorkstation->GetDBC<TDBC_CustomFieldInstances>();
    }
    // Goes through the clash test, so a repeated name with an overlapping mask gives the existing
    // id and no new row.
    qint64 AddTemplate(const QString &AName, qint64 AMask, TCustomFieldType AType = cftText)
    {
        return Templates(FA).AddTemplateIfNotExists(AName, AMask, AType, Variant::Null(), QString());
    }
    /// The value of the template for client 5 as workstation B's cache has it (Null without a row).
    Variant ValueOnB(qint64 ATemplateId) const
    {
        // The holder keeps the table locked, so it lives just long enough to read the value. Null
        // can mean that there is no row or that the row holds Null.
        auto row = Instances(FB).GetCustomFieldInstanceRecord(enClients, 5, ATemplateId);
        return row ? row->GetValue() : Variant::Null();
    }
};

TEST_F(CustomFieldsDatabase, TemplateNameClashRules)
{
    const qint64 clients = AddTemplate(QStringLiteral("Due Date"), 2);
    const qint64 tasks = AddTemplate(QStringLiteral("Priority"), 12);
    const qint64 gone = AddTemplate(QStringLiteral("Old"), 2);
    {
        // A fresh row with nothing but the id set is enough to delete the template.
        std::unique_ptr<TDBC_Record> row = Templates(FA).CreateDatabaseRecord();
        row->SetIdentityValue(gone);
        row->NotifyDBC_Delete(nullptr);
    }
    struct Case {
        const char *Name;
        qint64 Mask;
        qint64 Exclude;
        qint64 Found;
    };
    // Mask 6 clashes with the client template because 6 & 2 = 2, while 12 & 2 = 0 does not. An
    // Exclude of 0 leaves out none of these templates. The last case shows that the start of a
    // name is no match.
    const Case cases[] = {
        {"  due DATE ", 2, 0, clients}, // case and surrounding blanks
        {"Due Date", 6, 0, clients}, // masks share the client bit
        {"Due Date", 12, 0, 0}, // disjoint masks
        {"Priority", 2, 0, 0}, // a client mask against tasks and projects
        {"Priority", 8, 0, tasks},
        {"Old", 2, 0, 0}, // deleted
        {"Due Date", 2, clients, 0}, // the template itself
        {"Due", 2, 0, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Templates(FA).FindTemplateId(QString::fromLatin1(c.Name), c.Mask, c.Exclude), c.Found) << c.Name;
    // A clash answers the existing template instead of adding one.
    EXPECT_EQ(AddTemplate(QStringLiteral("DUE DATE"), 2), clients);
    // The deleted template still counts, as this schema keeps its row with the flag set; a fourth
    // row would mean that the clash had inserted one.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT COUNT(*) FROM CF_TEMPLATES")), QStringList {QStringLiteral("3")});

    auto row = Templates(FA).GetRecordIntf(tasks);
    ASSERT_TRUE(row);
    // Changes the cached row alone; nothing is written to the database here.
    row->SetName(QStringLiteral("   "));
    EXPECT_TRUE(row->GetValueByIndex(Templates(FA).IDX_CFT_NAME).IsNull());
    EXPECT_EQ(row->GetName(), QString());
}

TEST_F(CustomFieldsDatabase, DefaultReadFromStoredBytes)
{
    // Written the way a workstation of the other platform stores them: a type word, then the value,
    // little-endian. 0x0003 Integer 42; 0x0005 Double -12.5; 0x0102 (0x0100 string, 0x0002) not here.
    Exec(QStringLiteral("INSERT INTO CF_TEMPLATES (CFT_DELETED, CFT_NAME, CFT_DEFAULT, CFT_FIELD_TYPE, "
                        "CFT_ENTITY_TYPE_MASK, CFT_REQUIRED) VALUES "
                        "(0, 'Count', X'03002A000000', 2, 2, 0), (0, 'Fee', X'05000000000000002940' , 7, 2, 1), "
                        "(0, 'Blank', NULL, 1, 2, 0)"));
    // The rows came in by plain SQL, past both caches, so B reconnects to load them from the
    // table.
    FB->Disconnect();
    FB->Connect();
    std::map<QString, Variant> defaults;
    std::map<QString, bool> required;
    Templates(FB).IterateForEntityType(enClients, [&](TDBC_CustomFieldTemplateRecord *ARecord) {
        defaults[ARecord->GetName()] = ARecord->GetDefaultValue();
        required[ARecord->GetName()] = ARecord->GetIsRequired();
    });
    // Checked before the lookups below, because operator[] would quietly create an entry for a
    // name that is missing.
    ASSERT_EQ(defaults.size(), 3u);
    EXPECT_EQ(defaults[QStringLiteral("Count")].VarType(), varInteger);
    EXPECT_EQ(defaults[QStringLiteral("Count")].ToInt64(), 42);
    EXPECT_EQ(defaults[QStringLiteral("Fee")].ToDouble(), 12.5);
    EXPECT_TRUE(defaults[QStringLiteral("Blank")].IsNull());
    EXPECT_TRUE(required[QStringLiteral("Fee")]);
    EXPECT_EQ(CustomFieldValueToText(cftMoney, defaults[QStringLiteral("Fee")]), QStringLiteral("12.50"));

    // What this program writes reads back byte for byte in the same form.
    const qint64 id = Templates(FA).AddTemplateIfNotExists(
        QStringLiteral("Rate"), 2, cftFloat, Variant(qint32(42)), QStringLiteral(" a\r\nb "));
    // The stored kind follows the variant and not the field type: the template is a cftFloat, yet
    // the bytes carry the integer type word 0300. The dictionary loses its outer blanks but keeps
    // the CR LF between its entries.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT CONCAT(HEX(CFT_DEFAULT), '|', CFT_VALUE_DICTIONARY) "
                                         "FROM CF_TEMPLATES WHERE CFT_ID=%1")
                              .arg(id)),
        QStringList {QStringLiteral("03002A000000|a\r\nb")});
}

// Takes one key through insert, update and delete on A, and after each step polls B until its
// cache shows the same.
TEST_F(CustomFieldsDatabase, ValueSetOnOneWorkstationIsSeenOnTheOther)
{
    const qint64 templateId = AddTemplate(QStringLiteral("Referral"), 2);
    ASSERT_TRUE(PollUntil(*FB, [&] { return bool(Templates(FB).GetRecordIntf(templateId)); }));

    const qint64 id
        = Instances(FA).WriteInstanceValue(enClients, 5, templateId, Variant(QStringLiteral("Web")), nullptr);
    ASSERT_GT(id, 0);
    ASSERT_TRUE(PollUntil(*FB, [&] {
        // Until the row arrives B answers Null, so that is ruled out before the text is compared.
        const Variant value = ValueOnB(templateId);
        return !value.IsNull() && value.ToString() == QStringLiteral("Web");
    }));

    // A second value updates the same row; an empty text is a value of its own, not Null.
    EXPECT_EQ(Instances(FA).WriteInstanceValue(enClients, 5, templateId, Variant(QString()), nullptr), id);
    ASSERT_TRUE(PollUntil(*FB, [&] {
        // The type is tested as well as the text, so that Null, which B gives for a missing row,
        // cannot pass for the empty text.
        const Variant value = ValueOnB(templateId);
        return value.VarType() == varUString && value.ToString().isEmpty();
    }));

    // Null deletes the instance: B's cache no longer finds it.
    EXPECT_EQ(Instances(FA).WriteInstanceValue(enClients, 5, templateId, Variant::Null(), nullptr), 0);
    ASSERT_TRUE(PollUntil(*FB, [&] { return !Instances(FB).GetCustomFieldInstanceRecord(enClients, 5, templateId); }));
    // One row in all, and flagged: the second write added none, and the delete set the flag
    // instead of removing the row.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT CONCAT(COUNT(*), '|', SUM(CFI_DELETED)) FROM CF_INSTANCES")),
        QStringList {QStringLiteral("1|1")});
    // The writer's own cache follows within the write, so no polling is needed here.
    EXPECT_FALSE(Instances(FA).GetCustomFieldInstanceRecord(enClients, 5, templateId));
}

TEST_F(CustomFieldsDatabase, CountsAndBulkDeletesByTemplateAndMask)
{
    // 14 is 2 + 4 + 8, so the template applies to clients, tasks and projects alike.
    const qint64 templateId = AddTemplate(QStringLiteral("Stage"), 14);
    const qint64 other = AddTemplate(QStringLiteral("Other"), 14);
    auto &instances = Instances(FA);
    // Client 1, task 1 and project 1 share an entity id on purpose: the kind belongs to the key,
    // and without it these writes would fall on one row.
    instances.WriteInstanceValue(enClients, 1, templateId, Variant(qint32(1)), nullptr);
    instances.WriteInstanceValue(enTasks, 1, templateId, Variant(qint32(2)), nullptr);
    instances.WriteInstanceValue(enTasks, 2, templateId, Variant(qint32(3)), nullptr);
    instances.WriteInstanceValue(enProjects, 1, templateId, Variant(qint32(4)), nullptr);
    instances.WriteInstanceValue(enTasks, 1, other, Variant(qint32(5)), nullptr);

    EXPECT_EQ(instances.GetInstanceCountForTemplateId(templateId), 4);
    EXPECT_EQ(instances.GetInstanceCountForTemplateIdAndEntityTypeBitMask(templateId, 4), 2);

    // Mask 0 shares no bit with any kind, so it must delete nothing; it does not stand for all
    // kinds.
    instances.DeleteInstancesByTemplateIdAndEntityTypeBitMask(templateId, 0, nullptr);
    EXPECT_EQ(instances.GetInstanceCountForTemplateId(templateId), 4);
    // Removes the two task rows and leaves the client and project rows, 4 - 2 = 2.
    instances.DeleteInstancesByTemplateIdAndEntityTypeBitMask(templateId, 4, nullptr);
    EXPECT_EQ(instances.GetInstanceCountForTemplateId(templateId), 2);
    instances.DeleteInstancesByTemplateId(templateId, nullptr);
    EXPECT_EQ(instances.GetInstanceCountForTemplateId(templateId), 0);
    EXPECT_EQ(instances.GetInstanceCountForTemplateId(other), 1);
    // Asks the table itself, so that a delete done in the cache alone would show; the one live row
    // belongs to the other template.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT COUNT(*) FROM CF_INSTANCES WHERE CFI_DELETED=0")),
        QStringList {QStringLiteral("1")});
    ASSERT_TRUE(PollUntil(*FB, [&] {
        return Instances(FB).GetInstanceCountForTemplateId(templateId) == 0
            && Instances(FB).GetInstanceCountForTemplateId(other) == 1;
    }));
}

// Both threads start with no row for the key. If each looked for one and inserted without waiting
// for the other, two rows could result; the locked template row makes them take turns.
TEST_F(CustomFieldsDatabase, TwoWorkstationsWritingOneInstanceLeaveOneRow)
{
    const qint64 templateId = AddTemplate(QStringLiteral("Score"), 2, cftInteger);
    ASSERT_TRUE(PollUntil(*FB, [&] { return bool(Templates(FB).GetRecordIntf(templateId)); }));
    constexpr int kRounds = 20;
    std::atomic<int> failures {0};
    // Errors are caught and counted inside the thread, because an exception leaving a std::thread
    // function ends the whole process.
    const auto writer = [&](TDBC_Factory *AWorkstation, qint32 ABase) {
        for (int i = 0; i < kRounds; ++i)
            try {
                Instances(AWorkstation).WriteInstanceValue(enClients, 9, templateId, Variant(ABase + i), nullptr);
            } catch (...) {
                ++failures;
            }
    };
    // A writes 0 to 19 and B writes 1000 to 1019. Which value comes last depends on timing, so the
    // test checks the number of rows and not the value.
    std::thread a(writer, FA, 0);
    std::thread b(writer, FB, 1000);
    a.join();
    b.join();
    EXPECT_EQ(failures.load(), 0);
    // Counts without regard to the deleted flag, so a surplus row that had been flagged afterwards
    // would show too.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT COUNT(*) FROM CF_INSTANCES WHERE CFI_TEMPLATE_ID=%1").arg(templateId)),
        QStringList {QStringLiteral("1")});
}

// No template is added first, so the id 999 has no row to lock.
TEST_F(CustomFieldsDatabase, WriteForAMissingTemplateFailsAndWritesNothing)
{
    try {
        Instances(FA).WriteInstanceValue(enClients, 5, 999, Variant(qint32(1)), nullptr);
        // Reached just when the write raises nothing; FAIL then returns from the test, and the
        // count below is not run.
        FAIL() << "no error";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("no longer exists"))) << qPrintable(e.Message());
    }
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT COUNT(*) FROM CF_INSTANCES")), QStringList {QStringLiteral("0")});
}

// The two rows are inserted by SQL because WriteInstanceValue would update the first one instead
// of adding a second. Entity type 1 in the statement is enClients.
TEST_F(CustomFieldsDatabase, DuplicateRowsOfOneKeyAreFoundFirstAndCountedBoth)
{
    const qint64 templateId = AddTemplate(QStringLiteral("Dup"), 2);
    for (int i = 0; i < 2; ++i)
        Exec(QStringLiteral("INSERT INTO CF_INSTANCES (CFI_DELETED, CFI_ENTITY_TYPE, CFI_ENTITY_ID, CFI_TEMPLATE_ID, "
                            "CFI_VALUE) VALUES (0, 1, 5, %1, NULL)")
                 .arg(templateId));
    FA->Disconnect();
    FA->Connect();
    EXPECT_EQ(Instances(FA).GetInstanceCountForTemplateId(templateId), 2);
    qint64 firstId = 0;
    // The holder ends with the if statement. It keeps the table locked, so it has to be gone
    // before the write below.
    if (auto first = Instances(FA).GetCustomFieldInstanceRecord(enClients, 5, templateId))
        firstId = first->GetInstanceId();
    ASSERT_NE(firstId, 0);
    // A write updates the row the cache finds and adds none.
    EXPECT_EQ(
        Instances(FA).WriteInstanceValue(enClients, 5, templateId, Variant(QStringLiteral("x")), nullptr), firstId);
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT COUNT(*) FROM CF_INSTANCES")), QStringList {QStringLiteral("2")});
}

/// Schema 195: instances have no deleted flag and templates no change-log columns.
class CustomFieldsDatabase195 : public CustomFieldsDatabase
{
protected:
    // One below 196, the version from which the change-log columns are added and polling starts.
    int TablesVersion() const override { return 195; }
};

TEST_F(CustomFieldsDatabase195, RowsWithoutDeletedFlagAreRemovedForGood)
{
    // Columns this schema lacks keep the position -1, even though the controller has already
    // loaded.
    EXPECT_EQ(Templates(FA).IDX_CFT_DBCMT_ID, -1);
    EXPECT_EQ(Templates(FA).IDX_CFT_CHECKLIST_ID, -1);
    const qint64 templateId = AddTemplate(QStringLiteral("Old schema"), 2);
    auto &instances = Instances(FA);
    const qint64 id = instances.WriteInstanceValue(enClients, 5, templateId, Variant(qint32(1)), nullptr);
    EXPECT_EQ(instances.IDX_CFI_DELETED, -1);
    // Updating in place does not depend on the deleted flag: the second write gives the same id
    // here too.
    EXPECT_EQ(instances.WriteInstanceValue(enClients, 5, templateId, Variant(qint32(2)), nullptr), id);
    EXPECT_EQ(instances.GetInstanceCountForTemplateId(templateId), 1);
    instances.WriteInstanceValue(enClients, 5, templateId, Variant::Null(), nullptr);
    EXPECT_EQ(instances.GetInstanceCountForTemplateId(templateId), 0);
    // The row is gone from the table, whereas on the newer schema the same delete leaves it there
    // with its flag set.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT COUNT(*) FROM CF_INSTANCES")), QStringList {QStringLiteral("0")});
}

} // namespace
