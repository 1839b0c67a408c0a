// The problem templates grid and editor against the real server: templates created and edited through
// the editor with their validation, the grid of the other workstation following them after a poll, the
// grid's filters and statement, and the delete question.
#include "screens/workflow/FrameProblemTemplates.h"
#include "gui/grids/GridViewFrameActionView.h"
#include "gui/grids/tests/EditorTestSupport.h"
#include "gui/inputs/RichViewFrameView.h"
#include "gui/inputs/TextEditView.h"
#include "platform/widgets/GridDataController.h"
#include "platform/widgets/InputEditors.h"
#include "platform/widgets/RadioButton.h"
#include "screens/workflow/ClassVDC_ProblemCategory.h"
#include "screens/workflow/FormEditProblemTemplate.h"
#include "screens/workflow/tests/ProblemScreensTestSupport.h"
#include "testsupport/PrintQt.h"

#include <QLabel>
#include <QTest>

using namespace bcv;
using namespace bcv::test;

namespace {

// Holds at most one editor and one grid, both built on workstation A, where the base fixture
// installs the problem screens. A test opens one of them, works its widgets or actions, waits for
// the writes, and then checks either the stored rows by SQL or the widgets after a poll.
// Workstation B is used only to write a template that A has to learn about.
class ProblemTemplates : public ProblemScreensDatabase
{
protected:
    // The widgets go before the base tears down, because the base removes the screens context, the
    // permission facts and the factory they were built on.
    void TearDown() override
    {
        FForm.reset();
        FGrid.reset();
        ProblemScreensDatabase::TearDown();
    }

    // Id 0 opens the editor for a new template, another id loads that template. The second wait is
    // for the category list: tests search it right after this returns, and a search in a list not
    // yet filled would find nothing. Opening again destroys the previous editor, so a reference
    // from an earlier call must not be used afterwards.
    TfrmEditProblemTemplate &Open(qint64 AID)
    {
        FForm = std::make_unique<TfrmEditProblemTemplate>(AID);
        FForm->InitializeForm();
        FForm->Load();
        FForm->show();
        EXPECT_TRUE(RunEventLoopUntil([&] { return FForm->IsFormLoaded() && !FForm->IsLoading(); }, 15000));
        EXPECT_TRUE(RunEventLoopUntil([&] { return FForm->CategoryComboBox()->count() > 0; }, 15000));
        return *FForm;
    }

    /// A grid on the workstation the problem screens are installed on, loaded with the filters.
    TfraProblemTemplates &Grid(TYesNoStatusFilter AInternalOnly)
    {
        // Replaces the grid of an earlier call, so references to that one end here. Rows() reads
        // whichever grid was created last.
        FGrid = std::make_unique<TfraProblemTemplates>();
        // The frame is created without an owner window and is not shown by the test, so readiness
        // and visibility are set by hand.
        FGrid->SetFrameOwnerAlwaysReady();
        FGrid->SetFrameAlwaysVisible();
        // Both filters are set before the reload, so that the one load awaited below already runs
        // with them.
        FGrid->SetFilterValue_DeletedStatus(dnfNonDeleted, TBarMenuFilterView::fceNo);
        FGrid->SetFilterValue_InternalOnly(AInternalOnly, TBarMenuFilterView::fceNo);
        FGrid->Reload();
        // Both conditions are needed: that no reload is running does not by itself tell a finished
        // load from one that has not begun.
        EXPECT_TRUE(RunEventLoopUntil([&] { return !FGrid->IsReloading() && FGrid->IsFrameLoaded(); }, 15000));
        return *FGrid;
    }

    /// "id:category:name" of the grid's rows in id order.
    QStringList Rows() const
    {
        QStringList rows;
        const TGridDataController *data = FGrid->GetDataController();
        for (int i = 0; i < data->RecordCount(); ++i) {
            const auto value = [&](const char *AColumn) {
                // The column is looked up by its field name and its ItemIndex picks the value in
                // the record, so the result does not depend on how the columns are arranged on
                // screen.
                return data->GetValue(i, FGrid->GetColumn(QLatin1String(AColumn))->ItemIndex).ToString();
            };
            rows << value("ET_ID") + QLatin1Char(':') + value("EC_NAME") + QLatin1Char(':') + value("ET_NAME");
        }
        // The rows are sorted as text. This equals the id order while the ids have the same number
        // of digits, as 10 and 11 do; "9:" would come after "10:".
        rows.sort();
        return rows;
    }

    // Replaces the text of an edit the way a user would: the old text is selected and deleted, the
    // new one arrives as key presses. Posting at the end commits the text without the focus having
    // to leave the edit.
    static void Type(TTextEdit *AEdit, const QString &AText)
    {
        AEdit->setFocus();
        AEdit->selectAll();
        AEdit->del();
        QTest::keyClicks(AEdit, AText);
        AEdit->PostEditValue();
    }

    // Answers only the message of the form's validation; an empty string means that nothing was
    // objected to. The focus handler that Validate fills is dropped, so the focus is not moved.
    static QString Validation(TfrmEditProblemTemplate &AForm)
    {
        TfrmBarManagerInputBase::TFocusHandler focus;
        QString message;
        AForm.Validate(focus, message);
        return message;
    }

    std::unique_ptr<TfrmEditProblemTemplate> FForm;
    std::unique_ptr<TfraProblemTemplates> FGrid;
};

TEST_F(ProblemTemplates, ATemplateIsCreatedAndEditedThroughTheEditorWithItsValidation)
{
    TfrmEditProblemTemplate &form = Open(0);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Create Problem Template"));
    // The list offers the live category only.
    EXPECT_EQ(form.CategoryComboBox()->findText(QStringLiteral("Payroll")), -1);
    EXPECT_NE(form.CategoryComboBox()->findText(QStringLiteral("Tax returns")), -1);

    // Validation reports one missing field at a time, in the order name, category, solution. Each
    // step fills just the field last asked for, so the next message proves that the previous check
    // is satisfied.
    EXPECT_EQ(Validation(form), QStringLiteral("Please enter the name of the problem template."));
    Type(form.NameEdit(), QStringLiteral("Missing signature"));
    EXPECT_EQ(Validation(form), QStringLiteral("Please select problem category."));
    form.CategoryView()->SetID(1, true);
    EXPECT_EQ(Validation(form), QStringLiteral("Please enter a problem solution."));
    form.InstructionsView()->InsertPlainText(QStringLiteral("Ask the client to sign"));
    EXPECT_EQ(Validation(form), QString());

    // The staff scope is what must arrive as ET_INTERNAL 1 in the row read below.
    QTest::mouseClick(form.StaffScopeButton(), Qt::LeftButton);
    ASSERT_TRUE(form.Save());
    WaitForWrites();
    // The fixture stores templates 10 and 11, so an id above 11 can only be the new one. The id is
    // chosen on saving, so it is cut off before the comparison: "12|1|Missing signature|..." is
    // compared from "1|Missing signature" on.
    const QStringList stored = QueryColumn(QStringLiteral(
        "SELECT CONCAT_WS('|', ET_ID, ET_CATEGORY, ET_NAME, ET_INTERNAL, ET_INFO) FROM TT_EXCEPTION_TYPES "
        "WHERE ET_ID > 11"));
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(
        stored.first().section(QLatin1Char('|'), 1), QStringLiteral("1|Missing signature|1|Ask the client to sign"));
    const qint64 id = stored.first().section(QLatin1Char('|'), 0, 0).toLongLong();
    // The form has to stop counting as new before the second save, which must update this row and
    // not add another.
    ASSERT_TRUE(PollUntil(*FA, [&] { return !form.IsNewEntity(); }));
    form.UpdateAllControls();
    EXPECT_EQ(
        form.InstructionsCaption()->text(), QStringLiteral("Instructions to your staff how to solve the problem:"));

    // Edited: client-related again, a longer name cut in the caption.
    const QString longName = QStringLiteral("Missing signature on the engagement letter of the year");
    // The new name has 54 characters, enough to make the window title exceed its limit.
    Type(form.NameEdit(), longName);
    QTest::mouseClick(form.CustomerScopeButton(), Qt::LeftButton);
    ASSERT_TRUE(form.Save());
    WaitForWrites();
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT CONCAT_WS('|', ET_NAME, ET_INTERNAL) FROM TT_EXCEPTION_TYPES "
                                         "WHERE ET_ID = %1")
                              .arg(id)),
        QStringList {longName + QStringLiteral("|0")});
    ASSERT_TRUE(PollUntil(*FA, [&] { return form.ProblemTemplateRecord()->GetProblemTemplateName() == longName; }));
    // Called by hand so that the title is built again from the renamed record before it is
    // compared.
    form.FormLoaded(false);
    const QString description = form.ProblemTemplateRecord()->GetProblemTemplateDescription(false, false);
    // The cut title keeps 40 characters of the description and adds three dots, 43 in all, so the
    // check needs a description longer than that.
    ASSERT_GT(description.size(), 43);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Edit ") + description.left(40) + QStringLiteral("..."));
}

TEST_F(ProblemTemplates, AnotherWorkstationsTemplateShowsInTheGridAfterAPoll)
{
    TfraProblemTemplates &grid = Grid(ynfAll);
    EXPECT_EQ(Rows(), QStringList({"10:Tax returns:Missing W-2", "11:Tax returns:Unsigned form"}));

    // The record is created through workstation B's controller, so the grid on workstation A can
    // learn of it only by polling.
    TWF_WriteFrame frame {Session(), this, nullptr, nullptr};
    auto row = FB->GetDBC<TDBC_ProblemTemplates>()->CreateDatabaseRecord();
    auto &problemTemplate = static_cast<TDBC_ProblemTemplateRecord &>(*row);
    problemTemplate.SetProblemTemplateName(QStringLiteral("Late payment"));
    problemTemplate.SetProblemCategoryID(1);
    problemTemplate.SetIsInternal(false);
    problemTemplate.CreateNewProblemTemplate(frame);
    const qint64 id = problemTemplate.GetProblemTemplateID();
    // Two templates come from the fixture and one from B, so three rows end the wait. On a timeout
    // the rows present are printed.
    ASSERT_TRUE(PollUntil(*FA, [&] { return Rows().size() == 3; })) << Rows().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(Rows().contains(QStringLiteral("%1:Tax returns:Late payment").arg(id)));
    EXPECT_NE(grid.GetRecordIndexByID(id), -1);
}

TEST_F(ProblemTemplates, DeletingATemplateInUseSolvesItsProblemsAndTheRowLeavesTheGrid)
{
    TfraProblemTemplates &grid = Grid(ynfAll);
    // The delete action works on the focused row, so template 11 is focused and the controls are
    // refreshed before the action is fired.
    ASSERT_TRUE(grid.SetFocusedRecordID(11));
    grid.UpdateAllControls();
    // The recorder must exist before the action runs, since it answers the question with 1 and
    // keeps its text. Pending problem 90 uses template 11, which is why the question speaks of
    // pending problems.
    TMessageBoxRecorder boxes({1});
    grid.DeleteAction()->FireExecuteEvent();
    WaitForWrites();
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_TRUE(boxes.Boxes[0].Question.startsWith(
        QStringLiteral("The problem template \"Unsigned form\" is used in pending problems.")))
        << boxes.Boxes[0].Question.toStdString();
    // Adding 0 makes the flag come back as a number, also from a bit column. The row stays in the
    // table and is only marked.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT ET_DELETED + 0 FROM TT_EXCEPTION_TYPES WHERE ET_ID = 11")),
        QStringList {QStringLiteral("1")});
    // The text begins with the cleared flag, so its first two characters are enough to tell a
    // solved problem.
    EXPECT_EQ(StoredProblem(90).left(2), QStringLiteral("1|")) << "its pending problem is solved";
    EXPECT_TRUE(PollUntil(*FA, [&] { return grid.GetRecordIndexByID(11) == -1; }));
    EXPECT_EQ(Rows(), QStringList({"10:Tax returns:Missing W-2"}));
}

TEST_F(ProblemTemplates, TheInternalOnlyFilterAndDeletedCategoriesDecideTheRows)
{
    // Template 12 belongs to the deleted category 2 and template 13 to no category. Both are live
    // and internal, so a grid that looked at the templates alone would list them under ynfAll and
    // ynfYes.
    Exec(QStringLiteral("INSERT INTO TT_EXCEPTION_TYPES (ET_ID, ET_CATEGORY, ET_NAME, ET_INTERNAL, ET_SORT, "
                        "ET_DELETED) VALUES (12, 2, 'Payroll gap', 1, 0, 0), (13, NULL, 'Loose', 1, 0, 0)"));
    const struct {
        TYesNoStatusFilter Filter;
        QStringList Rows;
    } cases[] = {
        {ynfAll, {"10:Tax returns:Missing W-2", "11:Tax returns:Unsigned form"}},
        {ynfYes, {"10:Tax returns:Missing W-2"}},
        {ynfNo, {"11:Tax returns:Unsigned form"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.Filter));
        Grid(c.Filter);
        EXPECT_EQ(Rows(), c.Rows);
    }
}

// Checks the text alone, without a database. At version 195 the select ends with ET_DELETED; at
// 196 the time stamp columns follow at the end.
TEST(ProblemTemplatesQuery, TheSelectTextCarriesTimeStampsAbove195Only)
{
    for (const int version : {195, 196}) {
        const QString text = TfraProblemTemplates::BuildProblemTemplatesSelectText(version);
        EXPECT_EQ(text.contains(QStringLiteral("ET_CREATED_TIMESTAMP_UTC")), version > 195) << version;
        EXPECT_TRUE(text.endsWith(version > 195 ? QStringLiteral("[TT_EXCEPTION_TYPES].[ET_UPDATED_TIMESTAMP_UTC]")
                                                : QStringLiteral("[TT_EXCEPTION_TYPES].[ET_DELETED]")));
    }
}

TEST(ProblemTemplateDeleteQuestion, TheQuestionFollowsTheTemplatesUse)
{
    // The counts decide the wording only by being zero or not: 2 problems with 1 trigger name both
    // uses, while 1 problem alone still reads "pending problems". An empty name turns the quoted
    // name into "this problem template".
    const struct {
        const char *Name;
        int Problems, Triggers;
        const char *Question, *Yes;
    } cases[] = {
        {"W-2", 0, 0, "Are you sure to delete the problem template \"W-2\"?", "Delete this problem template."},
        {"", 0, 0, "Are you sure to delete this problem template?", "Delete this problem template."},
        {"W-2", 2, 1, "The problem template \"W-2\" is used in pending problems and problem triggers.",
            "Delete this problem template, the problem triggers based on it, and solve all pending problems."},
        {"W-2", 1, 0, "The problem template \"W-2\" is used in pending problems.",
            "Delete this problem template and solve all pending problems."},
        {"", 0, 3, "This problem template is used to create problem triggers.",
            "Delete this problem template along with the problem triggers based on it."},
    };
    for (const auto &c : cases) {
        QString yes, question, no;
        TfraProblemTemplates::BuildDeleteProblemTemplateQuestion(
            QString::fromLatin1(c.Name), yes, question, no, c.Problems, c.Triggers);
        EXPECT_EQ(question, QString::fromLatin1(c.Question));
        EXPECT_EQ(yes, QString::fromLatin1(c.Yes));
        EXPECT_EQ(no, QStringLiteral("Do not delete this problem template."));
    }
}

TEST_F(ProblemTemplates, TheHistoryTabListsTheTemplatesAuditRows)
{
    TfrmEditProblemTemplate &form = Open(10);
    // The fixture inserts its templates by plain SQL and writes no audit rows, so the history of
    // template 10 starts with 0 events.
    EXPECT_TRUE(ShowHistoryTab(form, *form.HistoryFrame(), 0));
    Type(form.NameEdit(), QStringLiteral("Missing W-2 form"));
    ASSERT_TRUE(form.Save());
    WaitForWrites();
    // The entries read "type:entity id", so ":10" picks the rows of template 10, and one save must
    // leave exactly one.
    EXPECT_EQ(ActionTypes().filter(QStringLiteral(":10")).size(), 1)
        << ActionTypes().join(QLatin1Char(' ')).toStdString();
    const std::optional<QStringList> events = ShowHistoryTab(form, *form.HistoryFrame(), 1);
    ASSERT_TRUE(events) << "the update arrives through the change log";
    EXPECT_FALSE(events->first().isEmpty());
}

TEST_F(ProblemTemplates, TheCategoryOfATemplateWhoseCategoryWasDeletedIsShownThroughTheMissingItem)
{
    // The template is moved to the deleted category 2 behind the workstation's back. The editor is
    // opened only after the cached record shows the change, since otherwise it could still load
    // category 1.
    Exec(QStringLiteral("UPDATE TT_EXCEPTION_TYPES SET ET_CATEGORY = 2 WHERE ET_ID = 10"));
    ASSERT_TRUE(PollUntil(*FA, [&] {
        IDBC_CacheRecord<TDBC_ProblemTemplateRecord> cached = FA->GetDBC<TDBC_ProblemTemplates>()->GetRecordIntf(10);
        return cached && cached->GetProblemCategoryID() == 2;
    }));
    TfrmEditProblemTemplate &form = Open(10);
    // Open() waits only for the list to have entries, so the selection of the template's own
    // category is awaited separately.
    ASSERT_TRUE(RunEventLoopUntil([&] { return form.CategoryView()->GetID() == 2; }, 15000));
    EXPECT_EQ(form.CategoryComboBox()->currentText(), QStringLiteral("*DELETED* Problem category #2: \"Payroll\""));
}

} // namespace
