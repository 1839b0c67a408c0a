// The shortcut diagrams' controller: the contrast rule, the set-up errors, disabled boxes, hover and click.
#include "app/dashboard/ShortcutsController.h"
#include "app/dashboard/FlowChart.h"
#include "foundation/core/Exception.h"
#include "platform/widgets/Action.h"

#include <gtest/gtest.h>

using namespace bcv;

// Checks the controller that ties the boxes of flow charts to actions, without a database or main
// window. Boxes are found by caption, and a box takes its colours, hover and click from its
// action's enabled state. Action changes are followed by an explicit refresh, and mouse moves are
// passed to the controller directly, so no real pointer or event loop is needed.
TEST(ShortcutsControllerTest, ContrastTextColorFollowsTheLuminanceRule)
{
    // Black text needs one minus the luminance to be below 0.4. The two greys bracket that limit:
    // 0x9A is 154/255 = 0.604 and leaves 0.396, while 0x98 is 152/255 = 0.596 and leaves 0.404.
    struct {
        QColor Background;
        QColor Expected;
    } const cases[] = {
        {Qt::white, Qt::black}, {Qt::black, Qt::white},
        {QColor(0xFF, 0xFF, 0x00), Qt::black}, // yellow: luminance 0.886
        {QColor(0x00, 0x00, 0xFF), Qt::white}, // blue: 0.114
        {QColor(0x9A, 0x9A, 0x9A), Qt::black}, // 1 - 0.604 is below 0.4
        {QColor(0x98, 0x98, 0x98), Qt::white}, // 1 - 0.596 is not
        {QColor(0x33, 0x99, 0xFF), Qt::white}, // a highlight blue: 0.523
    };
    for (const auto &c : cases)
        EXPECT_EQ(ContrastTextColor(c.Background), c.Expected) << c.Background.name().toStdString();
}

namespace {

// One chart with three boxes, of which the first alone has a picture, so tests can cover greying
// with and without one. The shape pointers come from the chart and are used while it lives.
struct Diagram {
    Diagram()
    {
        chart.resize(800, 400);
        QPixmap picture(32, 32);
        picture.fill(Qt::red);
        add = chart.AddShape(QStringLiteral("Add Client"), QRectF(10, 10, 200, 40), picture);
        view = chart.AddShape(QStringLiteral("View Clients"), QRectF(10, 70, 200, 40));
        other = chart.AddShape(QStringLiteral("Office Settings"), QRectF(10, 130, 200, 40));
    }
    // Shapes lie in scene coordinates, while the mouse handler is given a position in the view, so
    // the centre has to be mapped.
    QPoint Center(TFlowChartShape *AShape) { return chart.mapFromScene(AShape->Rect().center()); }

    TFlowChart chart;
    TFlowChartShape *add, *view, *other;
};

} // namespace

TEST(ShortcutsControllerTest, SetUpErrorsAreRaised)
{
    TFlowChart first, second;
    first.AddShape(QStringLiteral("View Users"), QRectF(0, 0, 10, 10));
    second.AddShape(QStringLiteral("view users"), QRectF(0, 0, 10, 10));
    try {
        // The clash is between two charts, so captions must be unique across all charts of a
        // controller. The message quotes the later spelling.
        TShortcutsController controller({&first, &second});
        FAIL() << "a caption differing only in case was accepted";
    } catch (const Exception &AError) {
        EXPECT_EQ(AError.Message(),
            QStringLiteral("Error in TShortcutsController.InitializeOnCreate: a shortcut with "
                           "the name \"view users\" already exists"));
    }

    Diagram d;
    TShortcutsController controller({&d.chart});
    TAction action;
    // The lower-case name finds "Add Client", so look-up ignores case. That also makes the next
    // call a duplicate.
    controller.AddObjectAction(QStringLiteral("add client"), &action);
    try {
        controller.AddObjectAction(QStringLiteral("ADD CLIENT"), &action);
        FAIL();
    } catch (const Exception &AError) {
        EXPECT_EQ(AError.Message(),
            QStringLiteral("Error in TShortcutsController.AddObjectAssociation: Action for "
                           "shortcut \"ADD CLIENT\" already exists"));
    }
    try {
        controller.AddObjectAction(QStringLiteral("Remove Client"), &action);
        FAIL();
    } catch (const Exception &AError) {
        EXPECT_EQ(AError.Message(),
            QStringLiteral("Error in TShortcutsController.AddObjectAssociation: There is no such shortcut: "
                           "\"Remove Client\""));
    }
}

TEST(ShortcutsControllerTest, BoxesFollowTheirActionsAndClicksRunThemWithoutSelecting)
{
    Diagram d;
    TShortcutsController controller({&d.chart});
    TAction addClient, viewClients;
    int added = 0;
    addClient.SetOnExecute([&] { ++added; }, nullptr);
    controller.AddObjectAction(QStringLiteral("Add Client"), &addClient);
    controller.AddObjectAction(QStringLiteral("View Clients"), &viewClients);
    controller.RefreshColorScheme();
    // Kept as the reference for the enabled look; the greyed and the restored picture are both
    // compared with it.
    const QImage original = d.add->Picture().toImage();

    // A box without an action is disabled: grey text, no hover, no click.
    EXPECT_FALSE(controller.IsObjectEnabled(d.other));
    EXPECT_EQ(d.other->TextColor(), controller.DisabledObjectTextColor());
    controller.FlowChartMouseMove(&d.chart, d.Center(d.other));
    EXPECT_FALSE(d.other->Highlighted());

    // Hovering an enabled box highlights it; a click runs the action once and leaves nothing selected.
    controller.FlowChartMouseMove(&d.chart, d.Center(d.add));
    EXPECT_TRUE(d.add->Highlighted());
    EXPECT_TRUE(d.add->Underlined());
    EXPECT_EQ(d.chart.viewport()->cursor().shape(), Qt::PointingHandCursor);
    // Selecting a shape stands for the click: the controller runs the action and then clears the
    // selection, so the same box can be clicked again.
    d.chart.Select(d.add);
    EXPECT_EQ(added, 1);
    EXPECT_EQ(d.chart.Selected(), nullptr);
    EXPECT_FALSE(d.add->Highlighted());

    // Disabling the action under the mouse: the next refresh greys the box, its picture and the cursor.
    controller.FlowChartMouseMove(&d.chart, d.Center(d.view));
    // The click removed the highlight, so the mouse visits another box and comes back to raise it
    // again.
    controller.FlowChartMouseMove(&d.chart, d.Center(d.add));
    ASSERT_TRUE(d.add->Highlighted());
    addClient.setEnabled(false);
    controller.RefreshObjectsStates();
    EXPECT_FALSE(d.add->Highlighted());
    EXPECT_EQ(d.add->TextColor(), controller.DisabledObjectTextColor());
    EXPECT_NE(d.add->Picture().toImage(), original);
    EXPECT_NE(d.chart.viewport()->cursor().shape(), Qt::PointingHandCursor);
    // Selecting a disabled box must not reach the action, so the count stays at 1.
    d.chart.Select(d.add);
    EXPECT_EQ(added, 1);

    // Enabled again: the original picture and text colour come back; a box without picture works too.
    addClient.setEnabled(true);
    controller.RefreshObjectsStates();
    // Equality with the first image shows that greying works from a kept original and loses
    // nothing.
    EXPECT_EQ(d.add->Picture().toImage(), original);
    EXPECT_EQ(d.add->TextColor(), controller.EnabledObjectTextColor());
    EXPECT_TRUE(controller.IsObjectEnabled(d.view));
    EXPECT_TRUE(d.view->Picture().isNull());
}
