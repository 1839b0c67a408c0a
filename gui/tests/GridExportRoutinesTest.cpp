/*
 * Checks the export of a tree view to a file and the selection of its first data row. The
 * fixture's hooks answer the file dialog and record the message box question, so an export runs
 * its full course without a user: choose a file, write it, offer to open it. A cancelled dialog or
 * a failed write ends that course before the question.
 */
#include "gui/GridExportRoutines.h"

#include "gui/VdcDlgMessageBox.h"
#include "gui/VdcPathDialogManager.h"
#include "platform/widgets/GridExport.h"
#include "testsupport/PrintQt.h"

#include <QFile>
#include <QLabel>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace bcv;

namespace {

// The grid has one group row, "Active", with one data row, "Smith", below it. An empty answer
// makes the dialog hook report a cancel, and any other text is taken as the chosen file.
class GridExportRoutinesTest : public ::testing::Test
{
protected:
    GridExportRoutinesTest()
    {
        model.setHorizontalHeaderLabels({"Client"});
        auto *group = new QStandardItem("Active");
        group->appendRow(new QStandardItem("Smith"));
        model.appendRow(group);
        grid.setModel(&model);
        previousDialog = TVdcFileDialog::SetHook([this](TVdcFileDialog &ADialog) {
            dialogs.append(ADialog.Title + "|" + ADialog.Filter + "|" + ADialog.DefaultExt + "|" + ADialog.FileName);
            ADialog.FileName = answer;
            return !answer.isEmpty();
        });
        previousBox = TdlgMessageBox::SetHook(
            [this](TdlgMessageBox &ADialog) { questions.append(ADialog.QuestionLabel()->text()); });
    }
    ~GridExportRoutinesTest() override
    {
        // Both hooks point into this fixture, so they must be gone before its members are.
        TVdcFileDialog::SetHook(previousDialog);
        TdlgMessageBox::SetHook(previousBox);
    }

    // The view does not own its model. Declared in this order, the view is destroyed first and
    // never outlives the model.
    QStandardItemModel model;
    QTreeView grid;
    QTemporaryDir dir;
    QString answer;
    QStringList dialogs;
    QStringList questions;
    TVdcFileDialog::THook previousDialog;
    TdlgMessageBox::THook previousBox;
};

} // namespace

TEST_F(GridExportRoutinesTest, CancellingTheDialogWritesAndAsksNothing)
{
    ExportGridToFile(gekXLS, &grid, "Clients");
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_TRUE(dialogs.first().startsWith("Export to file|Microsoft Excel 97-2003 Worksheet (*.xls)|*.xls|xls|"));
    EXPECT_TRUE(questions.isEmpty());
}

TEST_F(GridExportRoutinesTest, TheChosenFileIsWrittenAndOfferedToOpen)
{
    answer = dir.filePath("clients.txt");
    ExportGridToFile(gekTXT, &grid, "Clients");
    QFile file(answer);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The header, the group row and the data row are written one per line, each ended by a
    // carriage return and a line feed.
    EXPECT_EQ(file.readAll(), "Client\r\nActive\r\nSmith\r\n");
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions.first().contains("Would you like to open file"));
}

TEST_F(GridExportRoutinesTest, AnExportErrorReachesTheCallerWithoutTheQuestion)
{
    answer = "/nonexistent-folder/clients.html";
    // The folder does not exist, so writing fails. The exception has to pass through, as the
    // caller could not otherwise tell a failed export from a cancelled one.
    EXPECT_THROW(ExportGridToFile(gekHTML, &grid, "Clients"), EGridExportError);
    EXPECT_TRUE(questions.isEmpty());
}

TEST_F(GridExportRoutinesTest, SelectFirstDataRowSkipsGroupRowsAndFailsOnAnEmptyGrid)
{
    ASSERT_TRUE(SelectFirstDataRow(&grid));
    // The current row is the child of the group, so the selection goes down a level and does not
    // stop at the first top-level row.
    EXPECT_EQ(grid.currentIndex().data().toString(), "Smith");

    QTreeView other;
    QStandardItemModel none;
    other.setModel(&none);
    EXPECT_FALSE(SelectFirstDataRow(&other));
    EXPECT_FALSE(other.currentIndex().isValid());
}
