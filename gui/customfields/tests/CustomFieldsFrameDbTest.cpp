// The custom fields page of client 5 on workstation B while workstation A writes templates and values.
#include "gui/VdcDlgMessageBox.h"
#include "gui/customfields/FrameCustomFields.h"
#include "gui/grids/GridViewFrameActionView.h"
#include "gui/grids/tests/GridTestSupport.h"
#include "platform/widgets/BarManager.h"
#include "platform/widgets/Grid.h"
#include "records/customfields/ClassDBC_CustomFieldInstances.h"
#include "records/customfields/ClassDBC_CustomFieldTemplates.h"
#include "records/customfields/CustomFieldsRegistration.h"
#include "records/tests/RecordsDbTestSupport.h"
#include "testsupport/PrintQt.h"

#include <QLabel>
#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

// Shows the custom fields page of client 5 on workstation B and checks that its rows follow what A
// writes. The Templates, Instances and SetMask helpers work on A, while the frame is built on B's
// factory, so a change has to cross from one to the other before PollRows can see it. A test
// writes its starting data, waits for it on B, creates the window and frame, sets the entity and
// then calls Reload. Rows flattens the grid into strings, which lets one comparison cover the set
// of rows, their order and their contents.
class CustomFieldsFrame : public RecordsDatabase
{
protected:
    void RegisterRecords() override { RegisterCustomFieldRecords(); }
    QStringList Tables() const override { return {QStringLiteral("CF_TEMPLATES"), QStringLiteral("CF_INSTANCES")}; }
    void TearDown() override
    {
        // Deletes the frame as well, since the window is its Qt parent; FFrame must not be used
        // afterwards. It goes before the base class tears down because the factory has to outlive
        // the frame.
        FWindow.reset();
        RecordsDatabase::TearDown();
    }

    TDBC_CustomFieldTemplates &Templates() const { return *FA->GetDBC<TDBC_CustomFieldTemplates>(); }
    TDBC_CustomFieldInstances &Instances() const { return *FA->GetDBC<TDBC_CustomFieldInstances>(); }
    qint64 AddTemplate(const QString &AName, qint64 AMask, TCustomFieldType AType, const Variant &ADefault)
    {
        return Templates().AddTemplateIfNotExists(AName, AMask, AType, ADefault, QString());
    }
    // Replaces the whole mask, so bits that are to stay must be passed again. The edit is made on
    // a copy, with the cached record released before the update is sent.
    void SetMask(qint64 ATemplateId, qint64 AMask)
    {
        auto row = Templates().GetRecordIntf(ATemplateId);
        std::unique_ptr<TSQL_Record> copy = row->GetCopy();
        row = {};
        auto &changed = static_cast<TDBC_CustomFieldTemplateRecord &>(*copy);
        changed.ResetModified();
        changed.SetEntityTypeBitMask(AMask);
        changed.NotifyDBC_Update(nullptr);
    }
    /// "name|default?|value" of every row in record order.
    QStringList Rows() const
    {
        const TGridDataController *data = FFrame->GetDataController();
        // The middle figure is 1 for a row with a value of its own and 0 for one that shows the
        // template's default.
        const int name = FFrame->ColumnTemplateName()->ItemIndex;
        QStringList rows;
        for (int i = 0; i < data->RecordCount(); ++i)
            rows << data->GetValue(i, name).ToString() + QLatin1Char('|')
                    + data->GetValue(i, FFrame->ColumnIsDefault()->ItemIndex).ToString() + QLatin1Char('|')
                    + data->GetValue(i, FFrame->ColumnInstanceValue()->ItemIndex).ToString();
        return rows;
    }
    bool PollRows(const QStringList &AExpected)
    {
        const bool ok = PollUntil(*FB, [&] { return Rows() == AExpected; });
        // Compared again so that a timeout prints the actual rows beside the expected ones. The
        // failure is recorded here, so callers may ignore the result.
        EXPECT_EQ(Rows(), AExpected);
        return ok;
    }

    std::unique_ptr<QWidget> FWindow;
    // Owned by FWindow.
    TfraCustomFields *FFrame = nullptr;
};

TEST_F(CustomFieldsFrame, ListsTheEntitysFieldsAndFollowsTheOtherWorkstation)
{
    const qint64 referral = AddTemplate(QStringLiteral("Referral"), 2, cftText, Variant(QStringLiteral("none")));
    const qint64 fee = AddTemplate(QStringLiteral("Fee"), 2 | 4, cftMoney, Variant::Null());
    // Mask 4 leaves clients out, so this template must stay off the page until its mask changes.
    const qint64 step = AddTemplate(QStringLiteral("Step"), 4, cftText, Variant(QStringLiteral("first")));
    Instances().WriteInstanceValue(enClients, 5, fee, Variant(10.0), nullptr);
    Instances().WriteInstanceValue(enClients, 6, referral, Variant(QStringLiteral("other")), nullptr);
    // The value for client 6 was written last, so its arrival on B stands for the fee value before
    // it too.
    ASSERT_TRUE(PollUntil(
        *FB, [&] { return FB->GetDBC<TDBC_CustomFieldInstances>()->GetInstanceCountForTemplateId(referral) == 1; }));

    FWindow = std::make_unique<QWidget>();
    FFrame = new TfraCustomFields(*FB, FWindow.get());
    // The window is not shown in this test, so the frame is told to count its owner as ready and
    // itself as visible.
    FFrame->SetFrameOwnerAlwaysReady();
    FFrame->SetFrameAlwaysVisible();
    QList<QPair<int, int>> counts;
    FFrame->SetOnChangedRecordCount(
        [&](int ATemplates, int AInstances) { counts << qMakePair(ATemplates, AInstances); });
    // fceNo asks for no change event; the explicit Reload does the loading, once the handler and
    // the entity are set.
    FFrame->SetFilterValue_EntityID(enClients, 5, TBarMenuFilterView::fceNo);
    FFrame->Reload();
    ASSERT_TRUE(FFrame->IsLoaded());
    // Referral has a value for client 6 alone, so client 5 sees the default. Fee has its own 10.0,
    // shown as money with two decimals.
    EXPECT_EQ(Rows(), (QStringList {QStringLiteral("Referral|0|none"), QStringLiteral("Fee|1|10.00")}));
    ASSERT_FALSE(counts.isEmpty());
    // Two templates apply and one has a value of client 5's own; client 6's value is not counted.
    EXPECT_EQ(counts.last(), qMakePair(2, 1));

    // Deleting is offered only for a row with a value of its own.
    QStringList messages;
    const TdlgMessageBox::THook previous = TdlgMessageBox::SetHook([&](TdlgMessageBox &ADialog) {
        messages << ADialog.QuestionLabel()->text();
        ADialog.PressButton(3);
    });
    TGridViewFrameActionView &remove = FFrame->DeleteActionView();
    // Rows are keyed by template id. The action judges the focused row, so the check means nothing
    // unless the focus really moved.
    ASSERT_TRUE(FFrame->SetFocusedRecordID(referral));
    EXPECT_FALSE(remove.IsValid());
    // The row is struck out with the reason.
    EXPECT_EQ(FFrame->StrikeOutText(FFrame->GetRecordIndexByID(referral)),
        QStringLiteral("This value cannot be deleted because the value has not been added yet."));
    ASSERT_TRUE(FFrame->SetFocusedRecordID(fee));
    EXPECT_TRUE(remove.IsValid());
    // The hook refers to the local message list, so it must not stay installed once the test has
    // ended.
    TdlgMessageBox::SetHook(previous);
    // One box in all for the two IsValid calls and the StrikeOutText call between them.
    EXPECT_EQ(messages.size(), 1);

    // Values set and removed on A; another client's value leaves this page alone.
    Instances().WriteInstanceValue(enClients, 5, referral, Variant(QStringLiteral("Web")), nullptr);
    PollRows({QStringLiteral("Referral|1|Web"), QStringLiteral("Fee|1|10.00")});
    // Written before the fee removal that the next poll waits for, so a page that mixed up the
    // clients would have lost "Web" by then.
    Instances().WriteInstanceValue(enClients, 6, referral, Variant::Null(), nullptr);
    Instances().WriteInstanceValue(enClients, 5, fee, Variant::Null(), nullptr);
    // Fee has a Null default, so removing its value leaves an empty text.
    PollRows({QStringLiteral("Referral|1|Web"), QStringLiteral("Fee|0|")});
    // The number of own values went from 1 to 2 with Referral and back to 1 without Fee; the
    // templates stayed at 2.
    EXPECT_EQ(counts.last(), qMakePair(2, 1));

    // A template that loses the client kind leaves; one that gains it arrives with its default.
    SetMask(fee, 4);
    // Fee now has 4, and 4 & 2 is 0, so its row goes. Step has 6, and 6 & 2 is 2, so its row comes
    // in, with the default because client 5 has no value for it.
    SetMask(step, 4 | 2);
    PollRows({QStringLiteral("Referral|1|Web"), QStringLiteral("Step|0|first")});
}

TEST_F(CustomFieldsFrame, PopupDefaultColumnsAndTheFirstLoadHiddenUntilTheValuesArrive)
{
    const qint64 referral = AddTemplate(QStringLiteral("Referral"), 2, cftText, Variant(QStringLiteral("none")));
    Instances().WriteInstanceValue(enClients, 5, referral, Variant(QStringLiteral("Web")), nullptr);
    ASSERT_TRUE(PollUntil(
        *FB, [&] { return FB->GetDBC<TDBC_CustomFieldInstances>()->GetInstanceCountForTemplateId(referral) == 1; }));

    FWindow = std::make_unique<QWidget>();
    FFrame = new TfraCustomFields(*FB, FWindow.get());
    FFrame->SetFrameOwnerAlwaysReady();
    FFrame->SetFrameAlwaysVisible();
    FFrame->SetFilterValue_EntityID(enClients, 5, TBarMenuFilterView::fceNo);

    // Edit and Delete open the pop-up menu, before export and print.
    const TBarItemLinks &popup = FFrame->PopupMenu()->ItemLinks();
    // Fatal on a mismatch, because items 0 and 1 are read next.
    ASSERT_GE(popup.Count(), 2);
    EXPECT_EQ(popup.Item(0)->objectName(), QStringLiteral("barbCustomFieldEdit"));
    EXPECT_EQ(popup.Item(1)->objectName(), QStringLiteral("barbCustomFieldDelete"));
    EXPECT_EQ(FFrame->ExportFileName(), QStringLiteral("Custom fields"));
    for (const char *name : {"barsiExport", "barbPrint"}) {
        const auto *item = FFrame->findChild<TBarItem *>(QLatin1String(name));
        ASSERT_NE(item, nullptr) << name;
        EXPECT_EQ(item->Visible(), ivAlways) << name;
    }

    // The grid stays hidden while the first load runs, and only then.
    QList<bool> hiddenDuringLoad;
    // Uses isHidden because the window is not shown: isVisible would be false for the grid at any
    // time, while isHidden tells whether the grid itself was hidden.
    FFrame->SetOnLoadStart([&](TfraGridViewFrame *) { hiddenDuringLoad << FFrame->GetGrid()->isHidden(); });
    FFrame->Reload();
    ASSERT_TRUE(FFrame->IsLoaded());
    EXPECT_FALSE(FFrame->GetGrid()->isHidden());
    FFrame->Reload();
    EXPECT_FALSE(FFrame->GetGrid()->isHidden());
    // Two reloads give at least two entries. The first belongs to the first load and the last to
    // the second, when the grid must stay on screen.
    ASSERT_GE(hiddenDuringLoad.size(), 2);
    EXPECT_TRUE(hiddenDuringLoad.first());
    EXPECT_FALSE(hiddenDuringLoad.last());
    EXPECT_EQ(Rows(), QStringList({QStringLiteral("Referral|1|Web")}));

    // Default columns: the four texts shown, the two ids hidden.
    FFrame->ColumnInstanceId()->Visible = true;
    // Both columns are put in the opposite of their default state, so SetDefaultGridColumns has to
    // change them for the checks to pass.
    FFrame->ColumnTemplateName()->Visible = false;
    FFrame->SetDefaultGridColumns(true);
    for (TGridColumn *column : {FFrame->ColumnIsDefault(), FFrame->ColumnTemplateName(), FFrame->ColumnInstanceValue()})
        EXPECT_TRUE(column->Visible) << column->Caption.toStdString();
    EXPECT_FALSE(FFrame->ColumnInstanceId()->Visible);
    EXPECT_FALSE(FFrame->ColumnID()->Visible);
}

} // namespace
