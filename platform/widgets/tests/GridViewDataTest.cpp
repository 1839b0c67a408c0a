/*
 * Feeds records into a grid's data controller and checks what the view makes of them: display
 * texts, filtered, sorted and grouped rows, column widths and an export. Values are addressed by
 * record index and the column's ItemIndex, and bulk changes are bracketed by BeginUpdate and
 * EndUpdate. Rows() gives record indexes in display order, and these shift when a record is
 * deleted, so an expected list has to be read against the records of that moment. A display format
 * is a plain field, so NotifyColumnsChanged follows a change to it before texts are read.
 */
#include "platform/widgets/GridViewData.h"
#include "platform/widgets/Grid.h"
#include "platform/widgets/GridDataController.h"
#include "platform/widgets/GridExport.h"
#include "platform/widgets/GridFilterCriteria.h"
#include "platform/widgets/GridTableView.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace bcv;

TEST(GridTextTest, LikePatternsAndNumberFormats)
{
    // In a pattern % stands for a run of characters, which may be empty, and _ for exactly one.
    // The pattern must cover the whole text, so a%b misses abc. A % in the text itself is an
    // ordinary character.
    const struct {
        const char *Text, *Pattern;
        bool Match;
    } likes[] = {
        {"Boston", "%ost%", true},
        {"Boston", "b_ston", true},
        {"Boston", "%x%", false},
        {"50% off", "50%", true},
        {"", "%", true},
        {"abc", "a%c%", true},
        {"abc", "a%b", false},
    };
    for (const auto &c : likes)
        EXPECT_EQ(MatchesLikePattern(QString::fromLatin1(c.Text), QString::fromLatin1(c.Pattern), Qt::CaseInsensitive),
            c.Match)
            << c.Text << " " << c.Pattern;

    // Semicolons part a format into sections for positive, negative and zero values. The negative
    // section brings its own minus, so -3 shows just one; where it is empty, as in "0.00;", the
    // first section is used with a minus in front. A value that rounds to zero loses its sign, so
    // -0.001 takes the first section. The % is plain text and does not multiply by 100.
    const struct {
        const char *Format;
        double Value;
        const char *Text;
    } numbers[] = {
        {"#,##0.00", 1234567.891, "1,234,567.89"},
        {"0.00", -0.001, "0.00"},
        {"$#,##0.00", -5, "-$5.00"},
        {"# records", 3, "3 records"},
        {"", 0.1, "0.1"},
        {"0%", 12.6, "13%"},
        {"Total = 0.00;Total = -0.00", 12.5, "Total = 12.50"},
        {"Total = 0.00;Total = -0.00", -3, "Total = -3.00"},
        {"0.00 hours;-0.00 hours", -1.25, "-1.25 hours"},
        {"0.00 hours;-0.00 hours", -0.001, "0.00 hours"},
        {"0.00;(0.00);nil", 0, "nil"},
        {"0.00;", -2, "-2.00"},
        {"Records = 0", 7, "Records = 7"},
    };
    for (const auto &c : numbers)
        EXPECT_EQ(FormatGridNumber(QString::fromLatin1(c.Format), c.Value), QString::fromLatin1(c.Text)) << c.Format;

    TGridColumn date;
    date.ValueType = TGridValueType::DateTime;
    // A date is a day count with the time as its fraction: 0.75 is 18 of 24 hours, and 5/1440 is
    // five minutes past midnight. A whole number shows the date without a time.
    EXPECT_EQ(GridDisplayText(date, Variant::FromDateTime(45000)), QStringLiteral("3/15/2023"));
    EXPECT_EQ(GridDisplayText(date, Variant::FromDateTime(45000.75)), QStringLiteral("3/15/2023 6:00 PM"));
    EXPECT_EQ(GridDisplayText(date, Variant::FromDateTime(45000.0 + 5.0 / 1440)), QStringLiteral("3/15/2023 12:05 AM"));
    EXPECT_EQ(GridDisplayText(date, Variant::Null()), QString());
}

TEST(GridViewDataTest, CollapsedGroupsHideTheirRowsAndExpansionSurvivesARebuild)
{
    TGridTableView view;
    TGridColumn *city = view.CreateColumn(QStringLiteral("CITY"), QStringLiteral("City"));
    city->ValueType = TGridValueType::String;
    TGridDataController *data = view.DataController();
    data->BeginUpdate();
    for (const char *name : {"Boston", "Austin", "Boston"})
        data->SetValue(data->AppendRecord(), city->ItemIndex, Variant(QString::fromLatin1(name)));
    data->EndUpdate();
    view.SetGroupIndex(city, 0);
    TGridViewData *rows = view.ViewData();
    ASSERT_EQ(rows->rowCount(), 2);
    EXPECT_TRUE(rows->VisibleRows().empty()) << "groups start collapsed";
    // The groups are ordered by value, Austin at row 0 and Boston at row 1. Records 0 and 2 are
    // the ones in Boston, so they become visible.
    rows->SetExpanded(rows->index(1, 0), true); // Boston
    EXPECT_EQ(rows->VisibleRows(), (std::vector<int> {0, 2}));

    QSignalSpy resets(rows, &QAbstractItemModel::modelReset);
    // Record 3 arrives as two changes, the append and its value. The bracket joins them into one
    // rebuild, after which Boston must still be open and show the new record.
    data->BeginUpdate();
    data->SetValue(data->AppendRecord(), city->ItemIndex, Variant(QStringLiteral("Boston")));
    data->EndUpdate();
    EXPECT_EQ(resets.count(), 1) << "a grouped view takes a bracket's changes in one reset";
    EXPECT_EQ(rows->VisibleRows(), (std::vector<int> {0, 2, 3}));
    EXPECT_EQ(rows->RecordIndexOf(rows->IndexOfRecord(3)), 3);
}

TEST(GridViewDataTest, ExportWritesTheNamedColumnsWithGroupTextsFromTheFirst)
{
    TGridTableView view;
    TGridColumn *id = view.CreateColumn(QStringLiteral("ID"), QStringLiteral("ID"));
    TGridColumn *city = view.CreateColumn(QStringLiteral("CITY"), QStringLiteral("City"));
    id->ValueType = TGridValueType::LargeInt;
    city->ValueType = TGridValueType::String;
    id->Visible = false;
    TGridDataController *data = view.DataController();
    data->BeginUpdate();
    const int record = data->AppendRecord();
    data->SetValue(record, id->ItemIndex, Variant(qint64(42)));
    data->SetValue(record, city->ItemIndex, Variant(QStringLiteral("Boston")));
    data->EndUpdate();
    view.SetGroupIndex(city, 0);

    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("grid.txt"));
    // The last argument names the columns to write by ItemIndex. City alone is named, so the group
    // text has to reach the file although ID, the first column, is left out.
    ExportGridModel(*view.ViewData(), gekTXT, file, QStringLiteral("Grid"), {city->ItemIndex});
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(in.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("City : Boston (1 records)")));
    EXPECT_FALSE(text.contains(QStringLiteral("42"))) << "a column left out is not written";
}

// Cell texts are made when first asked for: filters, group captions and cells read the current
// value under the current display format, also for rows that were never drawn.
TEST(GridViewDataTest, CellTextsFollowValueAndFormatChanges)
{
    TGridTableView view;
    TGridColumn *amount = view.CreateColumn(QStringLiteral("AMOUNT"), QStringLiteral("Amount"));
    amount->ValueType = TGridValueType::Float;
    amount->Properties.DisplayFormat = QStringLiteral("0.00");
    view.NotifyColumnsChanged();
    TGridDataController *data = view.DataController();
    data->BeginUpdate();
    for (double value : {0.5, 12.0, 7.25})
        data->SetValue(data->AppendRecord(), amount->ItemIndex, Variant(value));
    data->EndUpdate();
    TGridViewData *rows = view.ViewData();
    // The argument is used as a row of the view. It agrees with the record index at these calls
    // because the rows then run in record order from 0.
    const auto cell = [&](int ARecord) { return rows->data(rows->index(ARecord, amount->ItemIndex)).toString(); };

    // The filter compares display texts, not numbers: under 0.00 they are 0.50, 12.00 and 7.25,
    // and just the first contains 0.50.
    view.Filter().Root()->AddItem(amount, foContains, Variant(QStringLiteral("0.50")), QStringLiteral("0.50"));
    view.Filter().SetActive(true);
    EXPECT_EQ(rows->Rows(), (std::vector<int> {0})) << "the filter reads texts of rows never drawn";
    EXPECT_EQ(cell(0), QStringLiteral("0.50"));

    // The texts become 0.5, 12.0 and 7.3, while the active filter still looks for 0.50. No row is
    // left until it is cleared.
    amount->Properties.DisplayFormat = QStringLiteral("0.0");
    view.NotifyColumnsChanged();
    EXPECT_TRUE(rows->Rows().empty()) << "a format change rebuilds the rows over the new texts";
    view.Filter().Clear();
    ASSERT_EQ(rows->DataRowCount(), 3);
    EXPECT_EQ(cell(0), QStringLiteral("0.5"));
    // 7.25 is exact in binary and lies halfway between 7.2 and 7.3, so this also fixes that a half
    // is rounded up here.
    EXPECT_EQ(cell(2), QStringLiteral("7.3"));

    data->SetValue(2, amount->ItemIndex, Variant(2.5));
    EXPECT_EQ(cell(2), QStringLiteral("2.5")) << "a changed value drops the text already made";
    EXPECT_EQ(data->GetDisplayText(2, amount->ItemIndex), QStringLiteral("2.5"));

    view.SetGroupIndex(amount, 0);
    // The three values 0.5, 2.5 and 12 differ, so each makes a group of its own, with 0.5 first.
    ASSERT_EQ(rows->rowCount(), 3);
    EXPECT_EQ(rows->data(rows->index(0, amount->ItemIndex)).toString(), QStringLiteral("Amount : 0.5 (1 records)"));
    amount->Properties.DisplayFormat = QStringLiteral("0.000");
    view.NotifyColumnsChanged();
    EXPECT_EQ(rows->data(rows->index(0, amount->ItemIndex)).toString(), QStringLiteral("Amount : 0.500 (1 records)"));
}

TEST(GridViewDataTest, BestFitStopsAtTheColumnsMaximumOrTheGridsDefaultOne)
{
    TGridTableView view;
    TGridColumn *name = view.CreateColumn(QStringLiteral("NAME"), QStringLiteral("Name"));
    name->ValueType = TGridValueType::String;
    TGridColumn *city = view.CreateColumn(QStringLiteral("CITY"), QStringLiteral("City"));
    city->ValueType = TGridValueType::String;
    // City gets a limit of its own and Name has none. Both receive texts far too wide, so one must
    // stop at 120 and the other at the grid's default.
    city->BestFitMaxWidth = 120;
    TGridDataController *data = view.DataController();
    data->BeginUpdate();
    const int record = data->AppendRecord();
    data->SetValue(record, name->ItemIndex, Variant(QString(10000, QLatin1Char('x'))));
    data->SetValue(record, city->ItemIndex, Variant(QString(500, QLatin1Char('y'))));
    // A short value after the long one must not narrow the column again.
    const int shortRecord = data->AppendRecord();
    data->SetValue(shortRecord, name->ItemIndex, Variant(QStringLiteral("Al")));
    data->EndUpdate();
    TGrid grid(&view);
    grid.ApplyBestFit();
    EXPECT_EQ(name->Width, TGrid::BestFitDefaultMaxWidth);
    EXPECT_EQ(city->Width, 120);
}

TEST(GridDataControllerTest, ValuesAndTextsStayWithTheirRecordsAcrossBlocks)
{
    TGridTableView view;
    TGridColumn *name = view.CreateColumn(QStringLiteral("NAME"), QStringLiteral("Name"));
    name->ValueType = TGridValueType::String;
    TGridColumn *amount = view.CreateColumn(QStringLiteral("AMOUNT"), QStringLiteral("Amount"));
    amount->ValueType = TGridValueType::Float;
    amount->Properties.DisplayFormat = QStringLiteral("0.00");
    view.NotifyColumnsChanged();
    TGridDataController *data = view.DataController();
    data->BeginUpdate();
    for (int r = 0; r < 2500; ++r) {
        const int record = data->AppendRecord();
        data->SetValue(record, name->ItemIndex, Variant(QStringLiteral("N%1").arg(r)));
        data->SetValue(record, amount->ItemIndex, Variant(r + 0.5));
    }
    data->EndUpdate();
    const auto nameOf = [&](int ARecord) { return data->GetValue(ARecord, name->ItemIndex).ToString(); };
    // These texts are made before the deletion below. The later look at 1500 then shows whether a
    // text already made moved with its record or stayed at the old index.
    EXPECT_EQ(data->GetDisplayText(1500, amount->ItemIndex), QStringLiteral("1500.50"));
    EXPECT_EQ(data->GetDisplayText(7, name->ItemIndex), QStringLiteral("N7"));

    // Records behind 1000 move down by one, so record r now holds what r + 1 held: 1023 gives
    // N1024, and the amount at 1500 gives 1501.50.
    data->DeleteRecord(1000);
    ASSERT_EQ(data->RecordCount(), 2499);
    EXPECT_EQ(nameOf(1023), QStringLiteral("N1024")) << "records move across a block boundary";
    EXPECT_EQ(nameOf(2498), QStringLiteral("N2499"));
    EXPECT_EQ(data->GetDisplayText(1500, amount->ItemIndex), QStringLiteral("1501.50"))
        << "a kept text moves with its record";

    // The column joins a controller that already holds 2499 records. Its first value goes to one
    // in the middle, and the other values of that record must come through unchanged.
    TGridColumn *extra = view.CreateColumn(QStringLiteral("EXTRA"), QStringLiteral("Extra"));
    data->SetValue(2000, extra->ItemIndex, Variant(qint64(7)));
    EXPECT_EQ(data->GetValue(2000, extra->ItemIndex).ToInt64(), 7);
    EXPECT_EQ(nameOf(2000), QStringLiteral("N2001")) << "a new column keeps the values there are";
    EXPECT_EQ(data->GetDisplayText(2000, amount->ItemIndex), QStringLiteral("2001.50"));

    // Cutting to 1030 and growing to 1040 makes records 1030 to 1039 new ones. Had old values
    // stayed behind, 1035 would still read N1036.
    data->SetRecordCount(1030);
    data->SetRecordCount(1040);
    EXPECT_EQ(nameOf(1029), QStringLiteral("N1030"));
    EXPECT_TRUE(data->GetValue(1035, name->ItemIndex).IsEmpty()) << "records added again start empty";
    EXPECT_TRUE(data->GetDisplayText(1035, amount->ItemIndex).isEmpty());
    data->SetRecordCount(0);
    // Record 0 is made anew after the controller was emptied; a value left over from the first
    // filling would show as N0 in its name.
    data->SetValue(data->AppendRecord(), amount->ItemIndex, Variant(1.0));
    EXPECT_TRUE(data->GetValue(0, name->ItemIndex).IsEmpty());
    EXPECT_EQ(data->GetDisplayText(0, amount->ItemIndex), QStringLiteral("1.00"));
}

TEST(GridViewDataTest, FilteringASortedViewKeepsTheOrderAndChangedValuesSortAgain)
{
    TGridTableView view;
    TGridColumn *name = view.CreateColumn(QStringLiteral("NAME"), QStringLiteral("Name"));
    name->ValueType = TGridValueType::String;
    TGridDataController *data = view.DataController();
    data->BeginUpdate();
    // Records 0 to 5 are carter, Baker, null, anderson, baker and an empty Variant. Null and empty
    // rank equal in the sort, as do Baker and baker, so each pair stays in record order.
    for (const Variant &value : {Variant(QStringLiteral("carter")), Variant(QStringLiteral("Baker")), Variant::Null(),
             Variant(QStringLiteral("anderson")), Variant(QStringLiteral("baker")), Variant()})
        data->SetValue(data->AppendRecord(), name->ItemIndex, value);
    data->EndUpdate();
    TGridViewData *rows = view.ViewData();

    view.SetSortOrder(name, soAscending);
    EXPECT_EQ(rows->Rows(), (std::vector<int> {2, 5, 3, 1, 4, 0})) << "empty first, texts without case, stable";
    // All four names contain er, while null and empty do not match. The rest must keep the sorted
    // order and not fall back to record order.
    view.Filter().Root()->AddItem(name, foContains, Variant(QStringLiteral("er")), QStringLiteral("er"));
    view.Filter().SetActive(true);
    EXPECT_EQ(rows->Rows(), (std::vector<int> {3, 1, 4, 0}));
    view.Filter().Clear();
    view.Filter().Root()->AddItem(name, foContains, Variant(QStringLiteral("ak")), QStringLiteral("ak"));
    view.Filter().SetActive(true);
    EXPECT_EQ(rows->Rows(), (std::vector<int> {1, 4}));
    view.Filter().Clear();

    // carter becomes Aaron, which sorts before anderson, so record 0 moves from the end to the
    // place right after the two empty ones.
    data->SetValue(0, name->ItemIndex, Variant(QStringLiteral("Aaron")));
    EXPECT_EQ(rows->Rows(), (std::vector<int> {2, 5, 0, 3, 1, 4})) << "a changed value is sorted again";
    // Deleting record 2 lowers the higher indexes by one: the remaining 5, 0, 3, 1, 4 are the same
    // records in the same order, now numbered 4, 0, 2, 1, 3.
    data->DeleteRecord(2);
    EXPECT_EQ(rows->Rows(), (std::vector<int> {4, 0, 2, 1, 3}));
    view.SetSortOrder(name, soDescending);
    // Descending turns the comparison round and not the finished list: Baker and baker, which are
    // equal, still stand as 1 before 3. The empty record goes last.
    EXPECT_EQ(rows->Rows(), (std::vector<int> {1, 3, 2, 0, 4}));

    // A compare handler decides the order; installing one sorts again.
    data->SetOnCompare([](const TGridColumn *, const Variant &A, const Variant &B) {
        // Compares by length, with an empty value as 0. The sort is still descending, so anderson
        // with 8 letters leads, the three names of 5 letters follow in record order, and the empty
        // record ends the list.
        return int(A.IsEmptyOrNull() ? 0 : A.ToString().size()) - int(B.IsEmptyOrNull() ? 0 : B.ToString().size());
    });
    EXPECT_EQ(rows->Rows(), (std::vector<int> {2, 0, 1, 3, 4})) << "longest first";
}
