// Draws a list window with its ribbon, information panel and grid into docs/screenshots/grid-view.png;
// run it under Xvfb: `xvfb-run -a -s "-screen 0 1280x1024x24" gui_grid_view_screenshot docs/screenshots`.
#include "gui/InfoPanel.h"
#include "gui/grids/FormGridViewBase.h"
#include "gui/grids/FrameCheckedGridView.h"
#include "gui/tests/ScreenshotSupport.h"
#include "platform/widgets/Skins.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QThread>
#include <QTreeView>
#include <QVBoxLayout>

using namespace bcv;

namespace {

// The form's rows come from a fixed table in Fill, which the frame runs through its reload
// callback; the constructor only wires things up. The model is a member because a Qt view does not
// take ownership of a model given with setModel, while the frame is a child of the form and goes
// with it.
class TfrmClients : public TfrmGridViewBase
{
public:
    TfrmClients()
    {
        setWindowTitle(QStringLiteral("Clients"));
        FReportFormName = QStringLiteral("TfrmClients");
        FFrame = new TfraCheckedGridViewFrame(this);
        liFrame->addWidget(FFrame);
        FFrame->GetGrid()->setModel(&FModel);
        FFrame->GetGrid()->setRootIsDecorated(false);
        // The lambda holds this, so it may run only while the form lives; the frame is a child of
        // the form and does not outlive it.
        FFrame->SetOnReload([this](QObject *) { Fill(); });
        SetupSelectMultiple(QStringLiteral("Select Multiple"), -1, -1);
    }
    TfraCheckedGridViewFrame *GetFrameGridView() override { return FFrame; }

private:
    void Fill()
    {
        FFrame->BeginLoadingFrame();
        // clear() drops the header labels along with the rows, so each reload has to set them
        // again, and a second one ends with five rows, not ten.
        FModel.clear();
        FModel.setHorizontalHeaderLabels(
            {QStringLiteral("Client"), QStringLiteral("Status"), QStringLiteral("City"), QStringLiteral("Open tasks")});
        const QStringList rows[] = {
            {QStringLiteral("Harbour Bakery Ltd"), QStringLiteral("Active"), QStringLiteral("Portsmouth"), "3"},
            {QStringLiteral("Miller & Sons"), QStringLiteral("Active"), QStringLiteral("Leeds"), "0"},
            {QStringLiteral("Northfield Dental"), QStringLiteral("Inactive"), QStringLiteral("York"), "1"},
            {QStringLiteral("Patel Consulting"), QStringLiteral("Active"), QStringLiteral("Bristol"), "5"},
            {QStringLiteral("Riverside Florist"), QStringLiteral("Prospect"), QStringLiteral("Bath"), "2"},
        };
        for (const QStringList &row : rows) {
            QList<QStandardItem *> items;
            for (const QString &cell : row)
                items.append(new QStandardItem(cell));
            // appendRow hands the new items to the model, which deletes them at the next clear()
            // or with itself.
            FModel.appendRow(items);
        }
        FFrame->EndLoadingFrame();
    }

    TfraCheckedGridViewFrame *FFrame;
    QStandardItemModel FModel;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QDir target = test::ScreenshotFolder(argc, argv);
    TSkinController skin;
    test::PrepareScreenshotLook(skin);

    TfrmClients form;
    form.InitializeForm();
    form.Reload();
    form.InfoPanel()->SetTextAndGlyph(
        QStringLiteral("You are viewing all clients. 5 clients are displayed."), TInfoPanel::gtInfo);
    form.resize(760, 420);
    form.show();
    // Fits the columns to the rows loaded above; before Reload the model has no columns to
    // measure.
    form.GetFrameGridView()->GetGrid()->header()->resizeSections(QHeaderView::ResizeToContents);
    // A picture that could not be saved gives exit code 1, so a script that runs this notices.
    return test::SaveScreenshot(form, target.filePath(QStringLiteral("grid-view.png"))) ? 0 : 1;
}
