// Draws docs/screenshots/editor-form.png (a work-time editor on the editor-form base, with its
// information panel and the period frame) and docs/screenshots/print-preview.png (two rendered pages).
// Run under Xvfb; not a test.
#include "gui/grids/FormBarManagerInputBase.h"
#include "gui/grids/FrameSelectDateTimePeriod.h"
#include "gui/grids/VdcDlgPrintPreviewBase.h"
#include "gui/tests/ScreenshotSupport.h"
#include "platform/widgets/InputEditors.h"

#include <QApplication>
#include <QEventLoop>
#include <QFormLayout>
#include <QFrame>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

using namespace bcv;

namespace {

// Builds a sample editor form and a two-page print preview, shows each one and saves it as a PNG
// in the folder that ScreenshotFolder works out from the arguments. TfrmEditWorkTime assembles the
// editor in its constructor, while SamplePages is called back by the preview with the page size to
// draw for. Wait runs the event loop before each capture so that delayed building and painting can
// finish. The exit code is 0 only when both images were saved.
class TfrmEditWorkTime : public TfrmBarManagerInputBase
{
public:
    TfrmEditWorkTime()
    {
        SetSaveMode();
        auto *layout = new QVBoxLayout(ContentPanel());
        // Goes into the layout first, so the information panel created in it later sits above the
        // period and the input fields.
        auto *info = new QFrame(ContentPanel());
        layout->addWidget(info);
        Period = new TfraSelectDateTimePeriod(ContentPanel());
        layout->addWidget(Period);
        auto *form = new QFormLayout;
        auto *task = new TTextEdit(ContentPanel());
        task->setText(QStringLiteral("Quarterly VAT return"));
        form->addRow(QStringLiteral("Task:"), task);
        auto *notes = new TTextEdit(ContentPanel());
        notes->setText(QStringLiteral("Reconciled the bank statements"));
        form->addRow(QStringLiteral("Description:"), notes);
        layout->addLayout(form);
        layout->addStretch();
        ActionDescription().Init(QStringLiteral("edit"), QStringLiteral("edited"), QStringLiteral("work time"),
            QStringLiteral("work times"));
        CreateInfoPanel(info);
        SetInfoPanelGreetingText(QStringLiteral("You are editing the work time of Anderson Bakery"));
        AddInfoPanelBuilder([] { return TInfoPanelState::Create(1); },
            [](TInfoPanel *APanel) { APanel->AddText(QStringLiteral("Billable at the client's standard rate.")); });
    }
    // Public so that main can fill in the period after the form has been reloaded.
    TfraSelectDateTimePeriod *Period;
};

// An event loop instead of a sleep, because timers and paint events have to run during the wait.
void Wait(int AMsec)
{
    QEventLoop loop;
    QTimer::singleShot(AMsec, &loop, &QEventLoop::quit);
    loop.exec();
}

// The rows take fixed positions: the last starts at 90 + 23 * 28 = 734 and ends at 758. The footer
// starts at AHeight - 30, so it stays clear of the rows from a height of 788 up.
QList<QPicture> SamplePages(int AWidth, int AHeight)
{
    QList<QPicture> pages;
    for (int page = 1; page <= 2; ++page) {
        QPicture picture;
        QPainter painter(&picture);
        QFont title = painter.font();
        title.setPointSize(18);
        title.setBold(true);
        painter.setFont(title);
        painter.drawText(
            QRect(0, 0, AWidth, 60), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Invoice 2026-0142"));
        QFont body = title;
        body.setPointSize(10);
        body.setBold(false);
        painter.setFont(body);
        painter.drawLine(0, 70, AWidth, 70);
        // Numbers run on across the pages: row 0 of page 2 gives 0 + 1 + 24 = 25. The day and the
        // amount start again on each page, with amounts from 45.00 to 160.00.
        for (int row = 0; row < 24; ++row) {
            const QRect line(0, 90 + row * 28, AWidth, 24);
            painter.drawText(line, Qt::AlignLeft,
                QStringLiteral("%1  Bookkeeping, March %2").arg(row + 1 + (page - 1) * 24).arg(row + 1));
            painter.drawText(line, Qt::AlignRight, QStringLiteral("%1.00").arg(45 + row * 5));
        }
        painter.drawText(
            QRect(0, AHeight - 30, AWidth, 24), Qt::AlignHCenter, QStringLiteral("Page %1 of 2").arg(page));
        // Finishes the recording before the picture is copied into the list.
        painter.end();
        pages << picture;
    }
    return pages;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QDir target = test::ScreenshotFolder(argc, argv);
    TSkinController skin;
    test::PrepareScreenshotLook(skin);

    TfrmEditWorkTime editor;
    editor.InitializeForm();
    editor.Reload();
    // Set after the reload, like the modified mark, so the capture shows these sample values.
    editor.Period->SetPeriod(QDateTimeToDateTime(QDateTime(QDate(2026, 3, 2), QTime(9, 0))),
        QDateTimeToDateTime(QDateTime(QDate(2026, 3, 2), QTime(11, 30))));
    editor.SetFormModified(true);
    editor.resize(900, 420);
    editor.show();
    Wait(800); // the information panel builds through its throttle
    bool ok = test::SaveScreenshot(editor, target.filePath(QStringLiteral("editor-form.png")));

    TdlgPrintPreviewBase preview;
    preview.SetCompositionPrinter(
        [](int AWidth, int AHeight, int) { return SamplePages(AWidth, AHeight); }, QStringLiteral("Invoice 2026-0142"));
    // Clears any maximised or full-screen state, so that the size set next decides the size of the
    // image.
    preview.setWindowState(Qt::WindowNoState);
    preview.resize(1000, 720);
    preview.show();
    preview.BuildPages();
    Wait(200);
    // The save stands left of &&, so the preview is captured even if the first image failed, and
    // ok still keeps that failure.
    ok = test::SaveScreenshot(preview, target.filePath(QStringLiteral("print-preview.png"))) && ok;
    return ok ? 0 : 1;
}
