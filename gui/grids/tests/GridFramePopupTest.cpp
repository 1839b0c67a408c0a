// The grid frame's popup commands offscreen (export and print items, customize columns, the default
// item, inserted items, printing) and the value comparers that sort texts by meaning.
#include "GridTestSupport.h"

#include "gui/grids/GridValueComparers.h"
#include "platform/widgets/Action.h"
#include "platform/widgets/BarManager.h"
#include "platform/widgets/GridExport.h"

#include <QAction>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

/// The popup's shown entries, "|" before an entry that starts a group.
QStringList Entries(TBarSubItem *AMenu)
{
    // A separator mark belongs to its link, so a hidden entry takes its mark out of the result and
    // does not pass it to the next shown one.
    QStringList entries;
    for (const TBarItemLink &link : AMenu->ItemLinks().Links())
        if (link.Item->Visible() == ivAlways)
            entries << (link.BeginGroup ? QStringLiteral("|") : QString()) + link.Item->Caption();
    return entries;
}

} // namespace

// The steps build on each other: the inserted items serve as default items later, and the two
// counters run on through the double clicks, so a step added in between shifts the expected
// numbers.
TEST(GridFramePopup, ItemsAppearAsTheOwnerAsksAndTheDefaultRunsOnDoubleClick)
{
    TGridFixture grid;
    TfraGridViewFrame *frame = grid.Frame;
    // Reload carries a separator mark although nothing is shown above it, because links of hidden
    // items still stand before it.
    const QStringList standard {"|Reload", "|Fix column widths", "Customize columns", "|Expand all", "Collapse all"};
    EXPECT_EQ(Entries(frame->PopupMenu()), standard) << "export and print are hidden, so are the layout items";
    frame->SetPopupMenuItemVisibleExport(true, QStringLiteral("Clients"));
    frame->SetPopupMenuItemVisiblePrint(true);
    EXPECT_EQ(Entries(frame->PopupMenu()).mid(0, 2), (QStringList {"Export...", "|Print..."}));
    EXPECT_EQ(frame->ExportFileName(), QStringLiteral("Clients"));
    // The cast succeeds only if the export entry is a submenu, which the next check needs in order
    // to list the formats.
    auto *exportMenu = qobject_cast<TBarSubItem *>(frame->PopupMenu()->ItemLinks().Item(0));
    ASSERT_TRUE(exportMenu);
    EXPECT_EQ(Entries(exportMenu),
        (QStringList {"Export to XLSX", "Export to XLS", "Export to XML", "Export to TXT", "Export to HTML"}));
    // Inserted items: the separators before them and before the item that follows.
    int opened = 0;
    auto *open = new TBarButton(frame->BarManager());
    open->SetCaption(QStringLiteral("Open..."));
    open->SetOnClick(TNotifyEventHandler::Create(frame, [&](QObject *) { ++opened; }));
    frame->AddPopupMenuItem(open, 0, false, true);
    auto *copy = new TBarButton(frame->BarManager());
    copy->SetCaption(QStringLiteral("Copy"));
    // Position 1 lies between Open and Export. The last argument is applied when false too, so it
    // clears the mark that the previous insertion set.
    frame->AddPopupMenuItem(copy, 1, true, false);
    EXPECT_EQ(Entries(frame->PopupMenu()).mid(0, 4), (QStringList {"Open...", "|Copy", "Export...", "|Print..."}))
        << "Open put a separator before Export, Copy took it away";
    frame->SetPopupMenuItemVisibleExport(false, QString());
    frame->ExportGrid(gekTXT); // no file name: nothing is asked or written

    frame->SetPopupMenuItemDefault(open);
    EXPECT_TRUE(open->DisplayAction()->font().bold());
    // Naming a new default must take the bold font from the old one, so that one item at a time
    // looks like the default.
    frame->SetPopupMenuItemDefault(copy);
    EXPECT_FALSE(open->DisplayAction()->font().bold());
    frame->SetPopupMenuItemDefault(open);
    grid.Load({{1, QStringLiteral("Adams"), QStringLiteral("Boston"), 1}});
    grid.Window->show();
    TGrid *view = frame->GetGrid();
    const QModelIndex row = view->model()->index(0, 0);
    // The signal is emitted directly, so the test depends on no mouse position or row geometry; it
    // needs just a valid index, hence the loaded row.
    emit view->doubleClicked(row);
    EXPECT_EQ(opened, 1);
    // Without a default item the frame's edit action runs, while it is enabled.
    int edited = 0;
    TAction edit;
    edit.SetOnExecute([&] { ++edited; });
    frame->SetEditActionForDoubleClick(&edit);
    emit view->doubleClicked(row);
    EXPECT_EQ((QList<int> {opened, edited}), (QList<int> {2, 0})) << "the default item comes first";
    // Null removes the default, so the next double click reaches the edit action and edited
    // becomes 1. The one after that finds the action disabled and runs nothing, which leaves both
    // counters as they are.
    frame->SetPopupMenuItemDefault(nullptr);
    emit view->doubleClicked(row);
    edit.setEnabled(false);
    emit view->doubleClicked(row);
    EXPECT_EQ((QList<int> {opened, edited}), (QList<int> {2, 1}));

    // "Customize columns" opens the column chooser and follows it when it closes.
    auto *customize = frame->findChild<TBarButton *>(QStringLiteral("barbCustomizeColumns"));
    ASSERT_TRUE(customize);
    customize->Click();
    EXPECT_TRUE(view->IsColumnChooserShown());
    // Closes the chooser from its own side, not through the button, to check that the button's
    // pressed state follows.
    view->ColumnChooser()->close();
    EXPECT_FALSE(customize->Down());
}

TEST(GridFramePopup, PrintingWritesEveryRow)
{
    TGridFixture grid;
    std::vector<std::tuple<qint64, QString, QString, double>> rows;
    // The number of rows is chosen to overflow one page; far fewer would make the page count below
    // fail.
    for (int i = 1; i <= 120; ++i)
        rows.emplace_back(i, QStringLiteral("Client %1").arg(i), QStringLiteral("Boston"), i);
    grid.Load(rows);
    // Declared before the file opened from it, so at the end of the test the file is closed first
    // and the folder can then be removed.
    QTemporaryDir folder;
    QPrinter printer(QPrinter::HighResolution);
    // PDF output goes to a file, so no installed printer is needed.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(folder.filePath(QStringLiteral("grid.pdf")));
    grid.Frame->PrintGridTo(printer);
    QFile pdf(printer.outputFileName());
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // The character after "/Type /Page" is part of each pattern because the PDF also holds "/Type
    // /Pages" objects for its page tree, which must not count as pages.
    EXPECT_GE(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "), 2)
        << "120 rows do not fit one page";
}

TEST(GridValueComparers, TextsSortByMeaningAndFallBackToText)
{
    // Several pairs would sort the other way as plain text: "9%" follows "12 %" by its first
    // character, yet 9 is less than 12, and "$1 200.00" precedes "$950", yet 1200 is more. Where
    // one side cannot be read, the texts are compared, so "n/a" follows "12%" because n sorts
    // after 1.
    struct {
        const char *Name;
        int (*Compare)(const Variant &, const Variant &, TGridDataControllerOptions);
        Variant A;
        Variant B;
        int Sign;
    } const cases[] = {
        {"percent as numbers", &CompareVariantsAsPercent, Variant(QStringLiteral("9%")),
            Variant(QStringLiteral("12 %")), -1},
        {"percent equal", &CompareVariantsAsPercent, Variant(QStringLiteral("12.5%")),
            Variant(QStringLiteral(" 12.50")), 0},
        {"percent unreadable", &CompareVariantsAsPercent, Variant(QStringLiteral("n/a")),
            Variant(QStringLiteral("12%")), 1},
        {"amounts", &CompareVariantsAsCurrency, Variant(QStringLiteral("$1 200.00")), Variant(QStringLiteral("$950")),
            1},
        {"negative amount", &CompareVariantsAsCurrency, Variant(QStringLiteral("-$5")), Variant(QStringLiteral("$1")),
            -1},
        {"amount unreadable", &CompareVariantsAsCurrency, Variant(QStringLiteral("abc")), Variant(QStringLiteral("$1")),
            1},
        {"ages", &CompareVariantsAsAge, Variant(QStringLiteral("9 days")), Variant(QStringLiteral("12 Days")), -1},
        {"today before a day", &CompareVariantsAsAge, Variant(QStringLiteral("Today")),
            Variant(QStringLiteral("1 day")), -1},
        {"never first", &CompareVariantsAsAge, Variant(QStringLiteral("Never")), Variant(QStringLiteral("< 1 day")),
            -1},
        {"numbers stay numbers", &CompareVariantsDefault, Variant(qint32(9)), Variant(qint32(12)), -1},
        {"ordinal texts", &CompareVariantsDefault, Variant(QStringLiteral("b")), Variant(QStringLiteral("B")), 1},
    };
    // Only the sign of a comparison counts, so the comparers are free to return values other than
    // -1, 0 and 1.
    const auto sign = [](int AValue) { return AValue < 0 ? -1 : (AValue > 0 ? 1 : 0); };
    for (const auto &c : cases) {
        EXPECT_EQ(sign(c.Compare(c.A, c.B, 0)), c.Sign) << c.Name;
        // Sorting needs a consistent order, so swapping the arguments must flip the sign, and
        // equal values must stay at 0.
        EXPECT_EQ(sign(c.Compare(c.B, c.A, 0)), -c.Sign) << c.Name << ", swapped";
    }
    // The same two texts gave 1 in the table with no options set; this option makes them equal.
    EXPECT_EQ(
        CompareVariantsDefault(Variant(QStringLiteral("b")), Variant(QStringLiteral("B")), dcoCaseInsensitive), 0);
    // The negative result puts upcoming entries before ages of zero days or more. A text of no
    // known form gives 0 and raises no error.
    EXPECT_EQ(ParseAgeDays(QStringLiteral("upcoming...")), -1);
    EXPECT_EQ(ParseAgeDays(QStringLiteral("soon")), 0);
}
