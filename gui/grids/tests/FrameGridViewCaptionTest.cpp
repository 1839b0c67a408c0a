/*
 * Checks the texts the grid frame derives from its state: the window title with the number of
 * displayed records, and the sentences of the info panel. The tests give the frame its names or an
 * updater, load rows or change filters, and read back the finished text. Loading and filtering are
 * the inputs that matter, because both texts follow them.
 */
#include "InfoPanelTestSupport.h"

#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

class FrameGridViewCaptionTest : public testing::Test, public TInfoPanelFixture
{
};

} // namespace

TEST_F(FrameGridViewCaptionTest, TheCaptionCountsTheDisplayedRecords)
{
    // The singular comes before the plural in this overload. A count of 1 takes the singular with
    // "is"; 0 takes the plural with "are".
    Frame->SetStandardGridViewBehavior(QStringLiteral("Clients"), QStringLiteral("client"), QStringLiteral("clients"));
    Load({});
    EXPECT_EQ(Window->windowTitle(), QStringLiteral("Clients (0 clients are displayed)"));
    Load({{1, QStringLiteral("a"), QStringLiteral("x"), 0}});
    EXPECT_EQ(Window->windowTitle(), QStringLiteral("Clients (1 client is displayed)"));
    Frame->BeginLoadingFrame(true);
    EXPECT_EQ(Window->windowTitle(), QStringLiteral("Clients (loading...)"));
    Frame->EndLoadingFrame(true);

    // This overload takes the plural first. The callable returns 0, which the caption words as
    // "all users". The count is 0 because the loading bracket above emptied the grid and added
    // nothing.
    Frame->SetStandardGridViewBehavior(
        QStringLiteral("Tasks of"), [] { return qint64(0); }, QStringLiteral("tasks"), QStringLiteral("task"));
    EXPECT_EQ(Frame->FormCaptionText(), QStringLiteral("Tasks of all users (0 tasks are displayed)"));
}

TEST_F(FrameGridViewCaptionTest, AFrameInAHiddenFrameLeavesTheCaptionAlone)
{
    auto *outer = new TfraBase(Window.get());
    Frame->setParent(outer);
    outer->hide();
    Window->setWindowTitle(QStringLiteral("unchanged"));
    Frame->SetStandardGridViewBehavior(QStringLiteral("Clients"), QStringLiteral("client"), QStringLiteral("clients"));
    // The title must stay even on this direct request, since the frame now sits inside a hidden
    // one.
    Frame->UpdateFormCaption();
    EXPECT_EQ(Window->windowTitle(), QStringLiteral("unchanged"));
}

TEST_F(FrameGridViewCaptionTest, ThePanelSentences)
{
    QString other;
    int otherCount = 0;
    // The lambda holds other and otherCount by reference, so the assignments further down change
    // the next panel text without a second SetInfoPanel.
    Frame->SetInfoPanel(
        Panel.get(), TfraGridViewFrame::TInfoPanelUpdater4([&](QString &D, QString &T, QString &OD, int &OC) {
            D = QStringLiteral("You are viewing all clients");
            T = QStringLiteral("client");
            OD = other;
            OC = otherCount;
        }));
    Load({{1, QStringLiteral("a"), QStringLiteral("x"), 0}});
    EXPECT_EQ(PanelText(), QStringLiteral("You are viewing all clients.")) << "no filters: no \"You can\"";

    other = QStringLiteral("owner is me");
    otherCount = 1;
    // The column filter is not part of "1 filter", which comes from otherCount; it gets its own
    // sentence with the column's caption, City.
    Frame->GetFilter()->Root()->AddItem(Column("CITY"), foEqual, Variant(QStringLiteral("x")), QStringLiteral("x"));
    Frame->UpdateInfoPanel();
    EXPECT_EQ(PanelText().toStdString(),
        QStringLiteral("You are viewing all clients after running 1 filter: owner is me. You also "
                       "have column filters for: City. You can clear all filters .")
            .toStdString())
        << "a link's full stop is a label of its own";
}

TEST_F(FrameGridViewCaptionTest, AnUpdaterWithoutEntityTemplateNeverTouchesThePanel)
{
    // The third argument is a null string, so the panel keeps its loading text although a load has
    // finished.
    Frame->SetInfoPanel(Panel.get(), QStringLiteral("Everything"), QString());
    Load({{1, QStringLiteral("a"), QStringLiteral("x"), 0}});
    EXPECT_EQ(PanelText(), QStringLiteral("Loading..."));
}
