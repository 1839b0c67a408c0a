// Draws docs/screenshots/grid-frame.png: a grid frame grouped by city, with the footer sum and a
// search in the search bar. Run under Xvfb; not a test.
#include "GridTestSupport.h"
#include "gui/tests/ScreenshotSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace bcv;

// The exit code is 0 when the picture was saved and 1 otherwise, so a calling script can notice a
// failure.
int main(int argc, char **argv)
{
    // Qt needs the application object before the first widget is made.
    QApplication app(argc, argv);
    const QDir target = test::ScreenshotFolder(argc, argv);
    TSkinController skin;
    test::PrepareScreenshotLook(skin);

    test::TGridFixture fixture;
    auto *layout = new QVBoxLayout(fixture.Window.get());
    layout->addWidget(fixture.Frame);
    fixture.Frame->SetStandardGridViewBehavior(
        QStringLiteral("Clients"), QStringLiteral("client"), QStringLiteral("clients"));
    fixture.Load({{1, QStringLiteral("Anderson Bakery"), QStringLiteral("Boston"), 1250.00},
        {2, QStringLiteral("Baker & Sons"), QStringLiteral("Austin"), 980.50},
        {3, QStringLiteral("Carter Dental"), QStringLiteral("Boston"), 3100.00},
        {4, QStringLiteral("Delgado Farms"), QStringLiteral("Denver"), 455.25},
        {5, QStringLiteral("Bakersfield Print"), QStringLiteral("Austin"), 2200.00},
        {6, QStringLiteral("Evans Consulting"), QStringLiteral("Boston"), 760.00}});
    fixture.Frame->SetGroupingByColumn(fixture.Column("CITY"));
    // Apart from case, the text occurs in three names: Anderson Bakery, Baker & Sons and
    // Bakersfield Print.
    fixture.Frame->SetSearchText(QStringLiteral("bak"));
    fixture.Frame->ApplySearch();
    fixture.Frame->ApplyBestFit();
    // Set after the best fit, which would otherwise replace it. The width is a plain field, so the
    // view is told of the change by the call that follows.
    fixture.Column("NAME")->Width = 240; // room for the group rows' texts
    fixture.Frame->GetTableView()->NotifyColumnsChanged();
    fixture.Window->resize(640, 330);
    fixture.Window->show();
    // The picture is taken last, once the window has its final size and is shown.
    return test::SaveScreenshot(*fixture.Window, target.filePath(QStringLiteral("grid-frame.png"))) ? 0 : 1;
}
