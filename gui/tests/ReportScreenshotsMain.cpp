// Draws a log frame after a run and a summary report into PNG files for the documentation; run it
// under Xvfb: `xvfb-run -a -s "-screen 0 1280x1024x24" gui_report_screenshots docs/screenshots`.
#include "foundation/threads/StdWinSynchronizer.h"
#include "gui/SummaryReport.h"
#include "gui/fraLog.h"
#include "gui/session/GuiFoundation.h"
#include "gui/tests/ScreenshotSupport.h"
#include "platform/widgets/FontFaces.h"
#include "platform/widgets/Skins.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTextEdit>
#include <QThread>
#include <QVBoxLayout>
#include <cstdio>

using namespace bcv;

namespace {

// One history line of the report: Due fills the Date column, Subject the Action column and
// AssignedTo the User column.
struct TTaskRow {
    QString Due;
    QString Subject;
    QString AssignedTo;
};

// Runs a five-item batch through a log frame and saves the form once the batch has ended. Of
// indexes 0 to 4, index 1 adds a message, index 2 fails and the rest pass without remark.
bool DrawLogFrame(const QDir &ATarget)
{
    QWidget form;
    form.setWindowTitle(QStringLiteral("Delete Clients"));
    auto *layout = new QVBoxLayout(&form);
    auto *frame = new TfraLog(&form);
    layout->addWidget(frame);
    frame->CreateInfoPanel(&form);
    form.resize(560, 460);
    form.show();
    const QStringList names = {QStringLiteral("Harbour Bakery Ltd"), QStringLiteral("Miller & Sons"),
        QStringLiteral("Northfield Dental"), QStringLiteral("Patel Consulting"), QStringLiteral("Riverside Florist")};
    // The callbacks capture names by reference and the work runs on pool threads, so this function
    // must not return before the pool has finished.
    frame->IterateThreaded(
        TVdcActionDescription::Create(
            QStringLiteral("Delete"), QStringLiteral("deleted"), QStringLiteral("client"), QStringLiteral("clients")),
        int(names.size()),
        [&](TStdPooledThread *, int AIndex, QString &AMsg) {
            // Index 2 is the third name, the one quoted in the exception text; reordering the
            // names means changing this number as well.
            if (AIndex == 2)
                throw Exception(QStringLiteral("Northfield Dental has open invoices and cannot be deleted."));
            if (AIndex == 1)
                AMsg = QStringLiteral("3 documents moved to the archive");
        },
        [&](int AIndex) { return QStringLiteral("deleting ") + names.at(AIndex); }, {}, {}, {}, [] {});
    // Waits for the workers and for the updates they queued; without it the picture could show a
    // half-filled log.
    frame->ThreadPool().WaitForThreadsAndQueue();
    return test::SaveScreenshot(form, ATarget.filePath(QStringLiteral("log-frame.png")));
}

// Describes a report through chained calls, builds it into a text view and pumps the queue until
// the build reports back, then saves the view.
bool DrawSummaryReport(const QDir &ATarget)
{
    TStdWinSynchronizer sync;
    QTextEdit view;
    view.resize(620, 560);
    view.show();
    TSummaryReport report(&view, &sync);
    bool loaded = false;
    // Registered before Build so that the end of the build cannot be missed; the wait loop below
    // watches this flag.
    report.OnBuild([&](bool) { loaded = true; });
    TExtRichText notes;
    {
        // The document is needed only to turn the HTML into rich text. The notes live outside this
        // block because the report's callback reads them by reference when it is called.
        QTextDocument doc;
        doc.setHtml(QStringLiteral("Bring the <b>receipts for 2023</b> and the signed engagement letter. "
                                   "<span style=\"color:#a00000\">Deadline: April 15.</span>"));
        notes.Assign(doc);
    }
    report.AddHeader([] { return QStringLiteral("Task: Prepare 2023 income tax return"); })
        .AddNameValueTable(110)
        .AddName(QStringLiteral("Client"))
        .AddValue([] { return QStringLiteral("Harbour Bakery Ltd"); })
        .AddName(QStringLiteral("Status"))
        .AddValue([](int &AStyle) {
            // The style is an output parameter: the callback sets it and returns the text of the
            // same cell.
            AStyle = TdmSummaryReport::tsRed;
            return QStringLiteral("Overdue");
        })
        .AddName(QStringLiteral("Due date"))
        .AddValue([] { return QStringLiteral("04/15/2024"); })
        .AddName(QStringLiteral("Progress"))
        .AddValue([](int &AStyle) {
            AStyle = TdmSummaryReport::tsGreen;
            return QStringLiteral("3 of 5 steps done");
        })
        .CloseTable()
        .AddRichText(QStringLiteral("Notes"), [&] { return notes; })
        .AddSubHeader(QStringLiteral("History"));
    report.AddTable<TTaskRow>()
        .AddColumn(QStringLiteral("Date"), true)
        .AddColumn(QStringLiteral("Action"))
        .AddColumn(QStringLiteral("User"), true)
        .AddRows(
            [](TStdPooledThread *) {
                // The loader hands the whole row set over by unique_ptr, so the report owns the
                // rows and the cell callback only reads them. For the first row, columns 0, 1 and
                // 2 give 03/01/2024, the template text and Anna.
                return std::make_unique<std::vector<TTaskRow>>(std::vector<TTaskRow> {
                    {QStringLiteral("03/01/2024"), QStringLiteral("Task created from the template"),
                        QStringLiteral("Anna")},
                    {QStringLiteral("03/04/2024"), QStringLiteral("Documents requested from the client"),
                        QStringLiteral("Anna")},
                    {QStringLiteral("03/18/2024"), QStringLiteral("Receipts received and scanned"),
                        QStringLiteral("Tom")},
                    {QStringLiteral("03/20/2024"), QStringLiteral("Status changed to Overdue"),
                        QStringLiteral("System")},
                });
            },
            [](const TTaskRow &ARow, int ACol) {
                return ACol == 0 ? ARow.Due : ACol == 1 ? ARow.Subject : ARow.AssignedTo;
            })
        .CloseTable();
    report.Build();
    // Cleared after Build, so only a callback that arrives from here on ends the wait.
    loaded = false;
    QElapsedTimer timer;
    timer.start();
    // Keeps processing queued steps on this thread and sleeps a millisecond only when the queue
    // had nothing to do. After ten seconds the loop gives up and the view is saved as it stands.
    while (!loaded && timer.elapsed() < 10000)
        if (!sync.ProcessQueue(false))
            QThread::msleep(1);
    return test::SaveScreenshot(view, ATarget.filePath(QStringLiteral("summary-report.png")));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QDir target = test::ScreenshotFolder(argc, argv);
    TSkinController skin;
    test::PrepareScreenshotLook(skin);
    bool ok = DrawLogFrame(target);
    // The call stands left of the && so that the second picture is drawn even when the first one
    // failed; either failure makes the exit code 1.
    ok = DrawSummaryReport(target) && ok;
    return ok ? 0 : 1;
}
