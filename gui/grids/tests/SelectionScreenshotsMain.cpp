// Draws docs/screenshots/checked-grid-frame.png (checked rows in multiselect mode),
// tree-list-frame.png (a search marked in a tree list) and list-box-dialog.png (the column choice of
// the clipboard export). Run under Xvfb; not a test.
#include "GridTestSupport.h"
#include "gui/tests/ScreenshotSupport.h"

#include "gui/grids/FrameTreeList.h"
#include "gui/grids/VdcDlgListBox.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace bcv;

// Builds the three windows one after another from fixed data and at fixed sizes, so a new run
// draws the same content. The exit code is 0 only if all three pictures were saved.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QDir target = test::ScreenshotFolder(argc, argv);
    TSkinController skin;
    test::PrepareScreenshotLook(skin);
    bool saved = true;

    test::TGridFixture fixture(true);
    // The cast is unchecked: it holds only while a fixture built with true creates a checked grid
    // frame.
    auto *checked = static_cast<TfraCheckedGridViewFrame *>(fixture.Frame);
    auto *layout = new QVBoxLayout(fixture.Window.get());
    layout->addWidget(fixture.Frame);
    fixture.Load({{1, QStringLiteral("Anderson Bakery"), QStringLiteral("Boston"), 1250.00},
        {2, QStringLiteral("Baker & Sons"), QStringLiteral("Austin"), 980.50},
        {3, QStringLiteral("Carter Dental"), QStringLiteral("Boston"), 3100.00},
        {4, QStringLiteral("Delgado Farms"), QStringLiteral("Denver"), 455.25}});
    checked->SetCheckedMode(true, false);
    // IDs 1 and 3 tick Anderson Bakery and Carter Dental; rows 2 and 4 stay clear, so the picture
    // shows both states.
    TStdUniqueIdList ids(2, true);
    ids.TryAdd(1);
    ids.TryAdd(3);
    checked->SetCheckedIDs(ids);
    fixture.Frame->ApplyBestFit();
    fixture.Window->resize(560, 240);
    fixture.Window->show();
    // The call stands left of &&, so an earlier failure cannot skip a later picture.
    saved = test::SaveScreenshot(*fixture.Window, target.filePath(QStringLiteral("checked-grid-frame.png"))) && saved;

    TStdGenericTree tree(8);
    const QStringList names {"Clients", "Anderson Bakery", "Baker & Sons", "Offices", "Boston office"};
    // Each entry is the parent's index in names, -1 for a root. A parent must come before its
    // children, because nodes is read while it is being filled: "Boston office" (4) looks up
    // nodes[3], "Offices".
    const int parents[] = {-1, 0, 0, -1, 3};
    tree.SetBuildHandler(
        [&](TStdGenericTreeNode *, void *, const TStdGenericTree::TBuildNodeCreator &ACreate, const QString &) {
            std::vector<void *> nodes;
            for (int i = 0; i < names.size(); ++i)
                nodes.push_back(ACreate(parents[i] < 0 ? nullptr : nodes[size_t(parents[i])], names[i],
                    reinterpret_cast<void *>(quintptr(i + 1))));
        });
    QWidget treeWindow;
    auto *treeLayout = new QVBoxLayout(&treeWindow);
    auto *treeFrame = new TfraTreeListFrame(&treeWindow);
    treeLayout->addWidget(treeFrame);
    treeFrame->SetGenericTree(&tree);
    // Ignoring case, the text occurs in "Anderson Bakery" and "Baker & Sons" but nowhere under
    // "Offices".
    treeFrame->SetSearchText(QStringLiteral("bak"));
    treeFrame->ApplyGeneralFilter();
    treeWindow.resize(360, 260);
    treeWindow.show();
    saved = test::SaveScreenshot(treeWindow, target.filePath(QStringLiteral("tree-list-frame.png"))) && saved;

    TdlgListBox dialog;
    dialog.SetTexts(QStringLiteral("Clipboard Selection Export"),
        QStringLiteral("Please choose the column to export the selected values for."), QString());
    dialog.ListBox()->addItems({QStringLiteral("ID"), QStringLiteral("Name"), QStringLiteral("City")});
    dialog.ListBox()->setCurrentRow(0);
    dialog.resize(420, 300);
    dialog.show();
    saved = test::SaveScreenshot(dialog, target.filePath(QStringLiteral("list-box-dialog.png"))) && saved;
    return saved ? 0 : 1;
}
