// A client grid on workstation B gains a hidden column per client template and follows what
// workstation A writes: values and their removal, renames, new and deleted templates.
#include "gui/customfields/ClassDBC_CustomFieldTemplatesGuiHelper.h"
#include "gui/customfields/ClassGridViewFrameCustomFieldDBCMT.h"
#include "gui/grids/tests/GridTestSupport.h"
#include "records/customfields/ClassDBC_CustomFieldInstances.h"
#include "records/customfields/CustomFieldsRegistration.h"
#include "records/tests/RecordsDbTestSupport.h"
#include "testsupport/PrintQt.h"

#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

// Follows custom field columns in a client grid on workstation B while templates and values are
// written through A. A test adds templates on A, waits until B has them, and calls OpenGrid, which
// attaches the column controller before the rows are loaded. From then on the test writes on A and
// polls B's cells through Cells, where a missing column reads as "absent", so the arrival and
// removal of columns are awaited in the same way as values. The counter test needs no grid and
// reads A directly.
class CustomFieldGridColumns : public RecordsDatabase
{
protected:
    void RegisterRecords() override { RegisterCustomFieldRecords(); }
    QStringList Tables() const override { return {QStringLiteral("CF_TEMPLATES"), QStringLiteral("CF_INSTANCES")}; }
    void TearDown() override
    {
        // The controller was given the grid's frame, so it goes first, and both go before the base
        // class tears down.
        FController.reset();
        FGrid.reset();
        RecordsDatabase::TearDown();
    }

    TDBC_CustomFieldTemplates &Templates(TDBC_Factory *AWorkstation) const
    {
        return *AWorkstation->GetDBC<TDBC_CustomFieldTemplates>();
    }
    // Returns as soon as A has the template. B may not have it yet, so callers poll B before they
    // rely on it.
    qint64 AddTemplate(const QString &AName, qint64 AMask, TCustomFieldType AType, const Variant &ADefault)
    {
        return Templates(FA).AddTemplateIfNotExists(AName, AMask, AType, ADefault, QString());
    }
    /// A client grid on B with clients 5 and 6, keyed by ID.
    void OpenGrid()
    {
        // As the list frames do: the columns first, then the rows.
        FGrid = std::make_unique<TGridFixture>();
        FController = std::make_unique<TGridViewFrameCustomFieldDBCMT>(
            enClients, QStringLiteral("ID"), FGrid->Frame, FB, etCustomer, nullptr);
        FGrid->Load({{5, QStringLiteral("Ann"), QString(), 0}, {6, QStringLiteral("Bob"), QString(), 0}});
    }
    // Built from the template's id and not its name, so a rename leaves it unchanged: template 7
    // gives CF_7_Client_ID.
    QString ColumnName(qint64 ATemplateId) const { return QStringLiteral("CF_%1_Client_ID").arg(ATemplateId); }
    /// The cells of the template's column in record order, "-" for Null; "absent" without the column.
    QStringList Cells(qint64 ATemplateId) const
    {
        // Tested before GetColumn, as a poll may run while the column is not there.
        if (!FGrid->Frame->HasColumn(ColumnName(ATemplateId)))
            return {QStringLiteral("absent")};
        // Looked up again for each call, since columns come and go during a test. Client 5 is
        // loaded first, so its cell is the first in the list.
        const int item = FGrid->Frame->GetColumn(ColumnName(ATemplateId))->ItemIndex;
        const TGridDataController *data = FGrid->Frame->GetDataController();
        QStringList cells;
        for (int i = 0; i < data->RecordCount(); ++i) {
            const Variant value = data->GetValue(i, item);
            cells << (value.IsEmptyOrNull() ? QStringLiteral("-") : value.ToString());
        }
        return cells;
    }
    bool PollCells(qint64 ATemplateId, const QStringList &AExpected)
    {
        return PollUntil(*FB, [&] { return Cells(ATemplateId) == AExpected; });
    }
    // Column descriptions are held by a manager outside the grid, so they can still be counted
    // after the controller is gone. A non-zero template id marks the ones made for custom fields.
    int CustomFieldEntries() const
    {
        int count = 0;
        GetGridViewColumnBehaviorManager()->Iterate(
            [&](TGridViewColumnBehavior &ABehavior) { count += ABehavior.CustomFieldTemplateID != 0 ? 1 : 0; });
        return count;
    }

    std::unique_ptr<TGridFixture> FGrid;
    // Declared after FGrid, so member destruction would also take it down first.
    std::unique_ptr<TGridViewFrameCustomFieldDBCMT> FController;
};

TEST_F(CustomFieldGridColumns, ColumnsFollowTemplatesAndValuesOfTheOtherWorkstation)
{
    const qint64 referral = AddTemplate(QStringLiteral("Referral"), 2 | 4, cftText, Variant(QStringLiteral("none")));
    const qint64 fee = AddTemplate(QStringLiteral("Fee"), 2, cftMoney, Variant(-12.5));
    const qint64 record = AddTemplate(QStringLiteral("Linked"), 2, cftRecord, Variant::Null());
    const qint64 taskOnly = AddTemplate(QStringLiteral("Step"), 4, cftText, Variant::Null());
    // The last template stands for all four, on the basis that B receives them in the order A
    // added them.
    ASSERT_TRUE(PollUntil(*FB, [&] { return bool(Templates(FB).GetRecordIntf(taskOnly)); }));
    OpenGrid();

    // One hidden column per client template with a column; defaults in the cells, numbers stay numbers.
    TGridColumn *column = FGrid->Frame->GetColumn(ColumnName(referral));
    EXPECT_EQ(column->Caption, QStringLiteral("#Referral#"));
    EXPECT_FALSE(column->Visible);
    EXPECT_EQ(Cells(referral), (QStringList {QStringLiteral("none"), QStringLiteral("none")}));
    // The cell holds the number itself and not formatted money text, which would carry two
    // decimals.
    EXPECT_EQ(Cells(fee), (QStringList {QStringLiteral("-12.5"), QStringLiteral("-12.5")}));
    // The record kind gets no column even though its mask includes clients; the next template has
    // none because its mask 4 leaves clients out.
    EXPECT_EQ(Cells(record), QStringList {QStringLiteral("absent")});
    EXPECT_EQ(Cells(taskOnly), QStringList {QStringLiteral("absent")});

    // A value set on A reaches client 5's cell on B; removing it brings the default back.
    auto &instancesOnA = *FA->GetDBC<TDBC_CustomFieldInstances>();
    instancesOnA.WriteInstanceValue(enClients, 5, referral, Variant(QStringLiteral("Web")), nullptr);
    EXPECT_TRUE(PollCells(referral, {QStringLiteral("Web"), QStringLiteral("none")}));
    // Task 6 has the same number as client 6. Its value is written before the removal that the
    // next poll waits for, so if only the number were compared, "task value" would turn up in
    // client 6's cell.
    instancesOnA.WriteInstanceValue(enTasks, 6, referral, Variant(QStringLiteral("task value")), nullptr);
    instancesOnA.WriteInstanceValue(enClients, 5, referral, Variant::Null(), nullptr);
    EXPECT_TRUE(PollCells(referral, {QStringLiteral("none"), QStringLiteral("none")}));

    // A rename on A renames B's column and refills it.
    instancesOnA.WriteInstanceValue(enClients, 6, referral, Variant(QStringLiteral("Ad")), nullptr);
    {
        auto row = Templates(FA).GetRecordIntf(referral);
        // The rename is made on a copy, after the value "Ad" was written for client 6, so the
        // renamed column has to be refilled with stored values and not just with the default.
        std::unique_ptr<TSQL_Record> copy = row->GetCopy();
        row = {};
        auto &renamed = static_cast<TDBC_CustomFieldTemplateRecord &>(*copy);
        renamed.ResetModified();
        renamed.SetName(QStringLiteral("Source"));
        renamed.NotifyDBC_Update(nullptr);
    }
    EXPECT_TRUE(PollUntil(*FB, [&] {
        return FGrid->Frame->HasColumn(ColumnName(referral))
            && FGrid->Frame->GetColumn(ColumnName(referral))->Caption == QStringLiteral("#Source#");
    }));
    // Not polled: once the new caption is seen, the cells must already be filled.
    EXPECT_EQ(Cells(referral), (QStringList {QStringLiteral("none"), QStringLiteral("Ad")}));

    // A new client template adds its column; deleting a template removes its column.
    const qint64 added = AddTemplate(QStringLiteral("Rating"), 2, cftBoolean, Variant(true));
    // A Boolean default appears in the cells as Yes, not as the True of a plain Variant.
    EXPECT_TRUE(PollCells(added, {QStringLiteral("Yes"), QStringLiteral("Yes")}));
    {
        // A new record carrying just the id is enough to delete by; the stored row need not be
        // fetched.
        std::unique_ptr<TDBC_Record> row = Templates(FA).CreateDatabaseRecord();
        row->SetIdentityValue(fee);
        row->NotifyDBC_Delete(nullptr);
    }
    EXPECT_TRUE(PollCells(fee, {QStringLiteral("absent")}));

    // Clearing B's templates cache drops every custom-field description.
    EXPECT_GT(CustomFieldEntries(), 0);
    // The count above zero was checked first, as zero afterwards would otherwise prove nothing.
    // The controller goes before the cache is cleared, so it takes no part in the clearing.
    FController.reset();
    Templates(FB).Clear();
    EXPECT_EQ(CustomFieldEntries(), 0);
}

TEST_F(CustomFieldGridColumns, TemplateCountersCountLiveTemplatesOfTheirKind)
{
    AddTemplate(QStringLiteral("A"), 2 | 8, cftText, Variant::Null());
    AddTemplate(QStringLiteral("B"), 2, cftText, Variant::Null());
    const qint64 gone = AddTemplate(QStringLiteral("C"), 2, cftText, Variant::Null());
    std::unique_ptr<TDBC_Record> row = Templates(FA).CreateDatabaseRecord();
    row->SetIdentityValue(gone);
    row->NotifyDBC_Delete(nullptr);
    QStringList counts;
    // Gathers the counters as strings in the order of the calls below.
    struct TSink {
        QStringList *Counts;
        void Consume(const Variant &AValue) { Counts->append(AValue.ToString()); }
    } sink {&counts};
    const TDBC_ValueConsumer consumer(&sink, &TSink::Consume);
    // Added, deleted and counted on A alone, so there is nothing to wait for.
    TDBC_CustomFieldTemplatesGuiHelper::SendToConsumer_CounterForCustomer(Templates(FA), consumer);
    TDBC_CustomFieldTemplatesGuiHelper::SendToConsumer_CounterForTask(Templates(FA), consumer);
    TDBC_CustomFieldTemplatesGuiHelper::SendToConsumer_CounterForProject(Templates(FA), consumer);
    // Clients (bit 2) count A and B, as C is deleted; tasks (bit 4) have none; projects (bit 8)
    // count A through its mask of 2 | 8, which is 10.
    EXPECT_EQ(counts, (QStringList {QStringLiteral("2"), QStringLiteral("0"), QStringLiteral("1")}));
}

} // namespace
