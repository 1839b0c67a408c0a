// Saved grid reports on the real server: written, listed, copied to another user and soft-deleted in
// TT_GUI_REPORTS with their audit rows, and the duplicate-name rule.
#include "gui/ValueDescriptorCaches.h"
#include "gui/grids/ClassDBC_GuiReports.h"
#include "gui/grids/ClassVDC_GuiReportFormName.h"

#include "gui/VdcDlgMessageBox.h"
#include "gui/grids/tests/GuiReportsTestSupport.h"
#include "gui/inputs/ClassVDC_DeletedNonDeletedStatus.h"
#include "gui/inputs/FormInputBox.h"
#include "testsupport/PrintQt.h"

#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

// Sends reports through the record class and the GUI helper into the database and reads them back
// as lists of names. Save is the way in and answers the new id; Listed runs the helper's own query
// in a fixed order, so that lists can be compared exactly. Deletes, restores and audit rows are
// finished on thread pools, so a test waits for the pool concerned before it reads. Message boxes
// and input boxes are answered by hooks, which are put back afterwards.
class GuiReportsDb : public GuiReportsDatabase
{
protected:
    /// A report of the user saved through the record layer; answers its id.
    qint64 Save(qint64 AUserID, const QString &AName, const QString &AFormName)
    {
        // The record arrives as the base type; the cast relies on Reports() creating report
        // records.
        std::unique_ptr<TDBC_Record> row = Reports()->CreateDatabaseRecord();
        auto &report = static_cast<TDBC_GuiReportRecord &>(*row);
        report.SetUserID(AUserID);
        report.SetGuiReportName(AName);
        report.SetValueByName(QStringLiteral("REPORT_FORM_NAME"), Variant(AFormName));
        // The length is given explicitly, so the array holds exactly these two bytes. No test
        // reads them back; they just fill the column.
        report.SetValueByName(QStringLiteral("REPORT_DATA_FILTERS"), Variant(QByteArray("\x01\x02", 2)));
        report.SetValueByName(QStringLiteral("REPORT_VERSION"), Variant(qint32(1)));
        report.CreateNewGuiReport(FSession->GetSessionMutex(), this, nullptr);
        // The id can be read only after the insert above, which is what gives the record its
        // identity.
        return report.GetIdentityValue();
    }
    // A null status lists the reports that are not deleted. An empty form name or user 0 leaves
    // that condition out, so a deleted-status filter with neither lists the deleted reports of
    // every user and form.
    QStringList Listed(const TBarMenuFilterView_DeletedNonDeletedStatus *AStatus, const QString &AForm, qint64 AUser)
    {
        TSQL_SelectQueryBuilder builder = TDBC_GuiReportsGuiHelper::ReportsQuery(Reports(), AStatus, AForm, AUser);
        // Later saves get higher ids, so this order is the order of saving. It must be set before
        // GetParameters turns the builder into a statement.
        builder.OrderBySQL = QStringLiteral("[TT_GUI_REPORTS].[REPORT_ID]");
        TSQL_Parameters statement;
        builder.GetParameters(statement);
        QStringList names;
        FA->sqlIterate(statement,
            [&](TSQL_Query &AQuery) { names << AQuery.FieldByName(QStringLiteral("REPORT_NAME")).Value().ToString(); });
        return names;
    }
};

} // namespace

TEST_F(GuiReportsDb, ReportsAreSavedListedAndSoftDeleted)
{
    // The blanks around the name are there to be trimmed: the lists below expect "Open tasks".
    const qint64 open = Save(7, QStringLiteral("  Open tasks "), QStringLiteral("TfrmTasks"));
    const qint64 late = Save(7, QStringLiteral("Late"), QStringLiteral("TfrmTasks"));
    // A report of another user and form, which must stay out of the lists for user 7.
    Save(8, QStringLiteral("Kens"), QStringLiteral("TfrmClients"));
    // A blank name and user 0 are written as Null, which the table refuses: the write fails, nothing is
    // stored and nothing audited.
    EXPECT_THROW(Save(0, QStringLiteral("   "), QStringLiteral("TfrmClients")), Exception);
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT COUNT(*) FROM TT_GUI_REPORTS")), QStringList {QStringLiteral("3")});

    EXPECT_EQ(Listed(nullptr, QStringLiteral("TfrmTasks"), 7), (QStringList {"Open tasks", "Late"}));
    EXPECT_EQ(Listed(nullptr, QString(), 8), (QStringList {"Kens"}));
    // The form list reads through the shared descriptor factory, so the factory is set for this
    // load only and taken back to null before the workstation goes away.
    SetValueDescriptorFactory(FA);
    TControlData_GuiReportFormName forms;
    forms.Load();
    SetValueDescriptorFactory(nullptr);
    // Three stored reports give two entries, because TfrmTasks occurs twice. TfrmClients comes
    // first although it was saved last.
    ASSERT_EQ(forms.ItemList().Count(), 2) << "the form-name filter lists each form once";
    EXPECT_EQ(forms.ItemList().Text(0), QStringLiteral("TfrmClients"));
    EXPECT_EQ(forms.AllItemsText(), QStringLiteral("-- All Forms --"));

    TDBC_GuiReportRecord::DeleteGuiReport(FA, late, FSession->GetSessionMutex(), this, nullptr);
    // The delete runs on the table's thread pool; listing before it has finished could still show
    // the report.
    Reports()->ThreadPool()->WaitForThreads();
    EXPECT_EQ(Listed(nullptr, QStringLiteral("TfrmTasks"), 7), (QStringList {"Open tasks"}));
    TBarMenuFilterManager filters;
    auto *deleted = TBarMenuFilterView_DeletedNonDeletedStatus::AddHidden(&filters);
    deleted->SetFilterValue(dnfDeleted, TBarMenuFilterView::fceNo);
    // With no form and user 0, the status filter alone narrows this list.
    EXPECT_EQ(Listed(deleted, QString(), 0), (QStringList {"Late"})) << "kept, flagged";
    TDBC_GuiReportRecord::UndeleteGuiReport(FA, late, FSession->GetSessionMutex(), this, nullptr);
    Reports()->ThreadPool()->WaitForThreads();
    EXPECT_EQ(Listed(nullptr, QStringLiteral("TfrmTasks"), 7), (QStringList {"Open tasks", "Late"}));

    // The audit rows are written by the pool of the actions table, so waiting for the reports'
    // pool is not enough.
    FA->GetDBC<TDBC_UserActions>()->ThreadPool()->WaitForThreads();
    // Each audit row becomes "type|id" in the order written. The two saves give 101 for each id,
    // then the delete of the second report gives 103 and its undelete 106.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT CONCAT_WS('|', ACTION_TYPE, ACTION_ENTITY_ID) FROM TT_ACTIONS "
                                         "WHERE ACTION_ENTITY_ID IN (%1, %2) ORDER BY ACTION_ID")
                              .arg(open)
                              .arg(late)),
        (QStringList {QStringLiteral("101|%1").arg(open), QStringLiteral("101|%1").arg(late),
            QStringLiteral("103|%1").arg(late), QStringLiteral("106|%1").arg(late)}));
}

TEST_F(GuiReportsDb, DuplicateNamesIgnoreCaseBlanksAndTheReportItself)
{
    const qint64 own = Save(7, QStringLiteral("Open tasks"), QStringLiteral("TfrmTasks"));
    const qint64 gone = Save(7, QStringLiteral("Old"), QStringLiteral("TfrmTasks"));
    TDBC_GuiReportRecord::DeleteGuiReport(FA, gone, FSession->GetSessionMutex(), this, nullptr);
    Reports()->ThreadPool()->WaitForThreads();
    // Ignore is the id of the report being checked, so that it does not collide with itself; 0
    // leaves none out.
    struct {
        qint64 Ignore;
        qint64 User;
        const char *Name;
        const char *Form;
        bool Duplicate;
        bool Deleted;
    } const cases[] = {
        {0, 7, " open TASKS ", "TfrmTasks", true, false},
        {own, 7, "Open tasks", "TfrmTasks", false, true},
        {0, 7, "Open tasks", "TfrmClients", false, true},
        {0, 8, "Open tasks", "TfrmTasks", false, true},
        {0, 7, "old", "tfrmtasks", true, true},
    };
    // In the first row " open TASKS " matches "Open tasks" once blanks and case are ignored. The
    // second row finds the same report but ignores its id. The last row shows that the form name
    // ignores case too and that a deleted report still occupies its name.
    for (const auto &c : cases) {
        bool isDeleted = false;
        EXPECT_EQ(Reports()->HasDuplicateGuiReportName(
                      c.Ignore, c.User, QLatin1String(c.Name), QLatin1String(c.Form), isDeleted),
            c.Duplicate)
            << c.Name << " " << c.Form << " user " << c.User;
        // The deleted flag describes the report that was found, so without a duplicate it is not
        // compared and the table's value for it has no meaning.
        if (c.Duplicate)
            EXPECT_EQ(isDeleted, c.Deleted) << c.Name;
    }

    std::unique_ptr<TDBC_Record> row = Reports()->CreateDatabaseRecord();
    auto &report = static_cast<TDBC_GuiReportRecord &>(*row);
    EXPECT_EQ(report.GetGuiReportDescription(false, true), QStringLiteral("New report"));
    // Setting the id and selecting loads the stored row; a soft-deleted report can still be read
    // this way.
    report.SetIdentityValue(gone);
    report.ExecSelect();
    EXPECT_EQ(report.GetGuiReportDescription(false, true), QStringLiteral("*DELETED* Report #%1: \"Old\"").arg(gone));
    // The same record with both flags reversed: the deleted mark goes and the first word starts in
    // lower case.
    EXPECT_EQ(report.GetGuiReportDescription(true, false), QStringLiteral("report #%1: \"Old\"").arg(gone));
}

TEST_F(GuiReportsDb, CopyingToAUserAsksForAnotherNameWhileItIsTaken)
{
    const qint64 mine = Save(7, QStringLiteral("Open tasks"), QStringLiteral("TfrmTasks"));
    QStringList questions;
    // Answers for the input box in the order they are asked for. The first is taken apart from its
    // case; the second is free and has blanks to trim.
    QStringList names {QStringLiteral("open tasks"), QStringLiteral(" Ken's tasks ")};
    // Pressing button 1 accepts the offer to enter another name, which leads on to the input box.
    const auto previousBox = TdlgMessageBox::SetHook([&](TdlgMessageBox &ADialog) {
        questions << ADialog.QuestionLabel()->text();
        ADialog.PressButton(1);
    });
    const auto previousInput = TdlgInputBox::SetHook([&](TdlgInputBox &ADialog) {
        // Each prompt uses up one answer. takeFirst needs a list that is not empty, so the list
        // must hold a name for each prompt expected.
        ADialog.ValueEdit()->setText(names.takeFirst());
        ADialog.accept();
    });

    const qint64 first = TDBC_GuiReportsGuiHelper::CopyReportToUser(Reports(), 8, mine, FSession->GetSessionMutex());
    EXPECT_GT(first, 0);
    EXPECT_TRUE(questions.isEmpty()) << "no report of that name: copied at once";
    const qint64 second = TDBC_GuiReportsGuiHelper::CopyReportToUser(Reports(), 8, mine, FSession->GetSessionMutex());
    EXPECT_GT(second, first);
    // "Open tasks" is taken and brings the first question, "open tasks" is taken too and brings
    // the second, then "Ken's tasks" is free and is stored.
    ASSERT_EQ(questions.size(), 2) << "the first new name is taken too";
    EXPECT_EQ(questions[0],
        QStringLiteral("A report \"Open tasks\" for form \"TfrmTasks\" for user Ken already exists. "
                       "Would you like to enter a different name?"));
    EXPECT_EQ(Listed(nullptr, QStringLiteral("TfrmTasks"), 8), (QStringList {"Open tasks", "Ken's tasks"}));

    // The hook holds this list by reference, so assigning to it supplies the answer for the next
    // prompt.
    names = {QString()};
    EXPECT_EQ(TDBC_GuiReportsGuiHelper::CopyReportToUser(Reports(), 8, mine, FSession->GetSessionMutex()), 0)
        << "an empty name ends the copy";
    EXPECT_EQ(Listed(nullptr, QStringLiteral("TfrmTasks"), 8).size(), 2);
    // Both hooks refer to local variables of this test, so they must be gone before it returns.
    TdlgMessageBox::SetHook(previousBox);
    TdlgInputBox::SetHook(previousInput);
}
