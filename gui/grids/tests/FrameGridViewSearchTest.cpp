/*
 * Covers how the grid frame narrows and arranges its rows: text search, highlighting of the match,
 * the delayed search while typing, grouping buttons, and the counts and sums of the result. The
 * fixture loads five records once, and each test then changes the search or the grouping and reads
 * the visible names. Search and grouping filters act on the same view, so group and footer values
 * are checked against the rows that remain.
 */
#include "GridTestSupport.h"

#include "platform/widgets/BarManager.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

class FrameGridViewSearchTest : public testing::Test, public TGridFixture
{
protected:
    FrameGridViewSearchTest()
    {
        // Two names contain "%" and "_", the wildcards of SQL LIKE, to show that they are matched
        // literally. Boston and Austin occur twice each, and the amounts 10 to 50 add up to 150.
        Load({{1, QStringLiteral("Ann Lee"), QStringLiteral("Boston"), 10},
            {2, QStringLiteral("Bob 50% off"), QStringLiteral("Austin"), 20},
            {3, QStringLiteral("Carl"), QStringLiteral("Boston"), 30},
            {4, QStringLiteral("Dora_x"), QStringLiteral("Denver"), 40},
            {5, QStringLiteral("Bo5x"), QStringLiteral("Austin"), 50}});
        Bars = new TBarManager(Window.get());
    }
    void Search(const QString &AText)
    {
        // Applying directly skips the typing timer, so the result can be read as soon as Search
        // returns.
        Frame->SetSearchText(AText);
        Frame->ApplySearch();
    }
    TBarButton *Button()
    {
        auto *button = new TBarButton(Bars);
        return button;
    }
    TBarManager *Bars;
};

} // namespace

TEST_F(FrameGridViewSearchTest, SearchIsALiteralCaseInsensitiveSubstringOfVisibleSearchableColumns)
{
    const struct {
        const char *Text;
        QStringList Names;
    } cases[] = {
        {"bos", {"Ann Lee", "Carl"}}, // the city column, any case
        {"50%", {"Bob 50% off"}}, // "%" stands for itself
        {"b_b", {}}, // "_" stands for itself: "Bob" does not match
        {"a_X", {"Dora_x"}},
        {"  carl ", {"Carl"}}, // trimmed
        {"", {"Ann Lee", "Bob 50% off", "Carl", "Dora_x", "Bo5x"}},
    };
    for (const auto &c : cases) {
        Search(QString::fromLatin1(c.Text));
        EXPECT_EQ(Names(), c.Names) << c.Text;
    }
    // "bos" occurs only in the city column, so hiding that column leaves no match. The column must
    // lose its highlighting handler as well.
    Column("CITY")->Visible = false;
    Search(QStringLiteral("bos"));
    EXPECT_TRUE(Names().isEmpty()) << "hidden searchable columns are not searched";
    EXPECT_FALSE(Frame->GetTableView()->HasCustomDrawCell(Column("CITY")));
}

TEST_F(FrameGridViewSearchTest, TheMatchIsHighlightedInTheCell)
{
    Search(QStringLiteral("LEE"));
    TGridCellDrawInfo info;
    info.Text = QStringLiteral("Ann Lee");
    Frame->GetTableView()->DrawCell(Column("NAME"), info);
    // In "Ann Lee" the match begins after "Ann" and the space, at zero-based position 4, and is 3
    // characters long. The case of the search text plays no part.
    EXPECT_EQ(info.SelStart, 4);
    EXPECT_EQ(info.SelLength, 3);
    EXPECT_EQ(info.SelectionColor, QColor(255, 210, 0));
}

TEST_F(FrameGridViewSearchTest, TypingAppliesTheSearchOnceAfterTheTimerAndSpacesClearIt)
{
    Window->show();
    QSignalSpy fired(Frame->AutoSearchTimer(), &QTimer::timeout);
    QTest::keyClicks(Frame->SearchEdit(), QStringLiteral("carl"));
    EXPECT_TRUE(Frame->ClearButton()->isEnabled());
    EXPECT_EQ(Names().size(), 5) << "nothing applied before the timer";
    // The 10 seconds are an upper limit; wait returns once the timer has fired. Four key presses
    // must lead to one timeout and not four.
    ASSERT_TRUE(fired.wait(10000));
    EXPECT_EQ(fired.count(), 1);
    EXPECT_EQ(Names(), (QStringList {"Carl"}));

    // Blanks count as no search: all five rows return, and the edit itself is emptied, which
    // disables the clear button again.
    Frame->SearchEdit()->setText(QStringLiteral("   "));
    ASSERT_TRUE(fired.wait(10000));
    EXPECT_EQ(Names().size(), 5);
    EXPECT_TRUE(Frame->SearchEdit()->text().isEmpty());
    EXPECT_FALSE(Frame->ClearButton()->isEnabled());
}

TEST_F(FrameGridViewSearchTest, GroupingButtonsGroupFilterAndFollowTheGrouping)
{
    TBarButton *none = Button();
    TBarButton *byCity = Button();
    TBarButton *austin = Button();
    // The three buttons stand for no grouping, grouping by city with a column that hides itself,
    // and grouping by name with the city limited to Austin. With nothing grouped yet, the first
    // one is already down.
    Frame->AddGroupingButton(none, nullptr, false);
    Frame->AddGroupingButton(byCity, Column("CITY"), true);
    Frame->AddGroupingButtonWithFilter(
        austin, Column("NAME"), false, Column("CITY"), Variant(QStringLiteral("Austin")));
    EXPECT_TRUE(none->Down());

    austin->Click();
    EXPECT_TRUE(austin->Down());
    EXPECT_FALSE(none->Down());
    EXPECT_TRUE(Frame->GroupedByColumn(Column("NAME")));
    // Records 2 and 5 are in Austin. Grouping by name also sorts by it, and "Bo5" comes before
    // "Bob".
    EXPECT_EQ(Names(), (QStringList {"Bo5x", "Bob 50% off"}));
    austin->Click(); // again: one level, the same filter
    EXPECT_EQ(Frame->GetTableView()->GroupedColumnCount(), 1);
    EXPECT_EQ(Names().size(), 2);

    // Grouping by hand releases the button and drops its hidden value filter.
    Frame->GetTableView()->SetGroupIndex(Column("CITY"), 0);
    // Between these two calls both columns are grouped. Once NAME is taken out with -1, CITY alone
    // is left, which is the state byCity stands for.
    Frame->GetTableView()->SetGroupIndex(Column("NAME"), -1);
    EXPECT_FALSE(austin->Down());
    EXPECT_TRUE(byCity->Down());
    EXPECT_FALSE(Frame->HasGroupingFilter());
    EXPECT_EQ(Names().size(), 5);

    Frame->GetTableView()->SetGroupIndex(Column("NAME"), 1);
    EXPECT_FALSE(none->Down() || byCity->Down() || austin->Down()) << "two grouped columns: no button down";

    none->Click();
    EXPECT_TRUE(none->Down());
    EXPECT_EQ(Frame->GetTableView()->GroupedColumnCount(), 0);
    EXPECT_FALSE(Column("CITY")->Visible) << "the auto-hide button's column hides when it goes up";
}

TEST_F(FrameGridViewSearchTest, GroupRowsCountTheirRecordsAndTheFooterSums)
{
    Frame->SetGroupingByColumn(Column("CITY"));
    TGridViewData *data = Frame->GetViewData();
    ASSERT_EQ(data->rowCount(), 3);
    EXPECT_EQ(data->index(0, Column("NAME")->ItemIndex).data().toString(), QStringLiteral("City : Austin (2 records)"))
        << "in the first visible column";
    // The groups are Austin, Boston and Denver, so row 1 is Boston with records 1 and 3.
    EXPECT_EQ(data->GroupRecordCount(data->index(1, 0)), 2);
    EXPECT_EQ(data->FooterText(Column("AMOUNT")->ItemIndex), QStringLiteral("150.00"));
    Search(QStringLiteral("bo"));
    // "bo" finds Ann Lee and Carl through Boston, and Bob and Bo5x by name: 10 + 30 + 20 + 50 =
    // 110. Dora in Denver drops out with her 40.
    EXPECT_EQ(data->FooterText(Column("AMOUNT")->ItemIndex), QStringLiteral("110.00"));
}

TEST_F(FrameGridViewSearchTest, ApplyingWhileAnApplicationRunsIsIgnored)
{
    int calls = 0;
    Frame->SetOnAddLikeFilterColumns([&](const std::function<void(TGridColumn *)> &AAdd) {
        ++calls;
        // If this call were not ignored, it would run the handler again and recurse without end;
        // calls staying at 1 shows that it returns early.
        Frame->ApplySearch(); // re-entered from inside the running application
        AAdd(Column("NAME"));
    });
    Search(QStringLiteral("carl"));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Names(), (QStringList {"Carl"}));
}
