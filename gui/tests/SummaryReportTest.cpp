/*
 * Exercises a report that is described first, as headers, conditions, tables and rich text, and
 * then rendered into a text view by Build. Text callbacks are read again by a later Build, and the
 * view is rendered anew when the resulting state differs. Table rows and records are loaded on
 * pool threads and handed over through the synchronizer, so a test must serve its queue before it
 * can see them. The build handler gets a flag for an empty report, and the fixture collects these
 * flags to count the renderings.
 */
#include "gui/SummaryReport.h"

#include "foundation/threads/StdWinSynchronizer.h"
#include "testsupport/PrintQt.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>
#include <QTextTable>
#include <QThread>
#include <gtest/gtest.h>

using namespace bcv;

namespace {

struct TTask {
    QString Date;
    QString Subject;
};

// Looks at the direct children of the root frame. The document owns the tables, so fetch them
// again after a build instead of keeping a pointer across it.
QVector<QTextTable *> Tables(const QTextEdit &AView)
{
    QVector<QTextTable *> tables;
    for (QTextFrame *frame : AView.document()->rootFrame()->childFrames())
        if (auto *table = qobject_cast<QTextTable *>(frame))
            tables.append(table);
    return tables;
}

// Selects from the first to the last position in the cell. Qt's selectedText would separate
// several paragraphs with U+2029, not with a newline.
QString CellText(QTextTable *ATable, int ARow, int ACol)
{
    const QTextTableCell cell = ATable->cellAt(ARow, ACol);
    QTextCursor c = cell.firstCursorPosition();
    c.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
    return c.selectedText();
}

// Needs the whole text of a paragraph, not a part of it. The result is -1 when no paragraph
// matches; a paragraph without the property gives 0, as Qt's intProperty does.
int ParaStyleOf(const QTextEdit &AView, const QString &AText)
{
    for (QTextBlock b = AView.document()->begin(); b.isValid(); b = b.next())
        if (b.text() == AText)
            return b.blockFormat().intProperty(TdmSummaryReport::ParaStyleProperty);
    return -1;
}

int TextStyleOf(const QTextEdit &AView, const QString &AText)
{
    const QTextCursor found = AView.document()->find(AText);
    if (found.isNull())
        return -1;
    QTextCursor c(found);
    // A cursor's charFormat describes the character before it, so the position one past the start
    // reads the first character of the match.
    c.setPosition(found.selectionStart() + 1);
    return c.charFormat().intProperty(TdmSummaryReport::TextStyleProperty);
}

class TSummaryReportTest : public ::testing::Test
{
protected:
    TSummaryReportTest()
    {
        report.OnBuild([this](bool AIsEmpty) { builds.append(AIsEmpty); });
    }

    // Serves the hand-overs until the build handler was called ACount times in all.
    bool WaitForBuilds(int ACount)
    {
        // Loaded rows arrive through the queue, so waiting without serving it would never see
        // them. The limit of 10000 ms turns a lost hand-over into a failed test instead of a hang.
        QElapsedTimer timer;
        timer.start();
        while (builds.size() < ACount && timer.elapsed() < 10000) {
            if (!sync.ProcessQueue(false))
                QThread::msleep(1);
        }
        return builds.size() >= ACount;
    }

    // The report takes the addresses of the view and the synchronizer. Members are destroyed in
    // reverse order, so both must stay declared before it.
    TStdWinSynchronizer sync;
    QTextEdit view;
    TSummaryReport report {&view, &sync};
    QVector<bool> builds;
};

} // namespace

TEST_F(TSummaryReportTest, RendersOnlyWhenTheStateChangesAndConditionsGuardSections)
{
    QString subject = "Quarterly return";
    bool showNotes = true;
    report.AddHeader([&] { return subject; })
        .BeginIf([&] { return showNotes; })
        .AddSubHeader("Notes")
        .EndIf()
        .EndIf(); // an extra EndIf does nothing
    report.Build();
    report.Build();
    EXPECT_EQ(builds, QVector<bool>({false}));
    EXPECT_EQ(view.toPlainText(), "Quarterly return\nNotes");
    EXPECT_EQ(ParaStyleOf(view, "Quarterly return"), TdmSummaryReport::psHeader);
    EXPECT_EQ(TextStyleOf(view, "Quarterly return"), TdmSummaryReport::tsHeader);
    EXPECT_EQ(ParaStyleOf(view, "Notes"), TdmSummaryReport::psSubHeader);

    showNotes = false;
    report.Build();
    EXPECT_EQ(builds.size(), 2);
    EXPECT_EQ(view.toPlainText(), "Quarterly return");

    subject = "Line one\nLine two";
    report.Build();
    // Only the first line of a header text gets the header style; the line after it becomes a
    // default paragraph.
    EXPECT_EQ(ParaStyleOf(view, "Line one"), TdmSummaryReport::psHeader);
    EXPECT_EQ(ParaStyleOf(view, "Line two"), TdmSummaryReport::psDefault);
}

TEST_F(TSummaryReportTest, NestedConditionsGuardOnlyByTheInnerOne)
{
    // The outer condition is false, yet the text appears, because the inner condition alone
    // decides for what stands inside it.
    report.BeginIf([] { return false; }).BeginIf([] { return true; }).AddSubHeader("inner").EndIf().EndIf();
    ASSERT_EQ(report.Builders().size(), 1u);
    report.Build();
    EXPECT_EQ(view.toPlainText(), "inner");
    EXPECT_EQ(report.Builders().GetState().FStateString, "True\r\ninner");
}

TEST_F(TSummaryReportTest, NameValueRowsWithOnlyEmptyValuesAreLeftOutButStillCount)
{
    QString phone;
    report.AddNameValueTable(120)
        .AddName("Client")
        .AddValue([] { return QString("Smith & Co"); })
        .AddValue([](int &AStyle) {
            AStyle = TdmSummaryReport::tsRed;
            return QString("overdue");
        })
        .AddName("Phone")
        .AddValue([&] { return phone; })
        .CloseTable();
    report.Build();
    ASSERT_EQ(Tables(view).size(), 1);
    QTextTable *table = Tables(view).first();
    ASSERT_EQ(table->rows(), 1);
    EXPECT_EQ(CellText(table, 0, 0), "Client");
    EXPECT_EQ(CellText(table, 0, 1), "Smith & Co overdue");
    EXPECT_EQ(TextStyleOf(view, "Client"), TdmSummaryReport::tsNormal);
    EXPECT_EQ(TextStyleOf(view, "Smith"), TdmSummaryReport::tsBold);
    EXPECT_EQ(TextStyleOf(view, "overdue"), TdmSummaryReport::tsRed);
    EXPECT_EQ(table->format().columnWidthConstraints().first(), QTextLength(QTextLength::FixedLength, 120));

    // The left-out row is still read, so filling it changes the state and the next Build adds the
    // second row.
    phone = "555-0100";
    report.Build();
    EXPECT_EQ(builds.size(), 2);
    EXPECT_EQ(Tables(view).first()->rows(), 2);
}

TEST_F(TSummaryReportTest, AValueBeforeAnyNameIsACallerError)
{
    auto &table = report.AddNameValueTable(100);
    EXPECT_THROW(table.AddValue([] { return QString("x"); }), Exception);
}

TEST_F(TSummaryReportTest, ColumnTablesShowLoadingThenRowsWithFixedColumnsAsWideAsTheirText)
{
    // Holds the loader back so that the placeholder can be checked before rows arrive; the loader
    // gives up waiting after 10000 ms.
    TStdEvent release(true, false);
    const QString longSubject = "A subject long enough to be the widest text of its column";
    report.AddTable<TTask>()
        .AddColumn("Date", true)
        .AddColumn("Subject", false)
        .AddColumn("A very wide heading", true)
        .AddRows(
            [&](TStdPooledThread *AThread) {
                AThread->WaitForAbortOrEvent(10000, &release);
                return std::make_unique<std::vector<TTask>>(
                    std::vector<TTask> {{"01/02/2024", longSubject}, {"12/31/2023", "Call"}});
            },
            [](const TTask &ARow, int ACol) { return ACol == 0 ? ARow.Date
                                                  : ACol == 1  ? ARow.Subject
                                                               : "x"; })
        .CloseTable();
    report.Build();
    ASSERT_EQ(Tables(view).size(), 1);
    EXPECT_EQ(CellText(Tables(view).first(), 0, 0), "Loading...");
    release.SetEvent();
    // Counts from the start: one rendering for the placeholder and one for the loaded rows.
    ASSERT_TRUE(WaitForBuilds(2));

    QTextTable *table = Tables(view).first();
    ASSERT_EQ(table->rows(), 3);
    EXPECT_EQ(CellText(table, 0, 0), "Date");
    EXPECT_EQ(CellText(table, 1, 1), longSubject);
    EXPECT_EQ(TextStyleOf(view, "Subject"), TdmSummaryReport::tsBold);
    EXPECT_EQ(TextStyleOf(view, "Call"), TdmSummaryReport::tsSmall);
    EXPECT_EQ(table->cellAt(0, 0).format().background().color(), QColor(0xDE, 0xDE, 0xDE));
    EXPECT_EQ(table->cellAt(2, 0).format().background().color(), QColor(0xF0, 0xF0, 0xF0));

    const QVector<QTextLength> widths = table->format().columnWidthConstraints();
    const QFontMetrics small(report.Font(TdmSummaryReport::tsSmall));
    const QFontMetrics bold(report.Font(TdmSummaryReport::tsBold));
    EXPECT_EQ(widths.at(0).type(), QTextLength::FixedLength);
    // A fixed column is as wide as its widest text plus 17 pixels, with cells measured in the
    // small font and the heading in the bold one. In the third column the cells hold just "x", so
    // the heading decides.
    EXPECT_EQ(
        int(widths.at(0).rawValue()), qMax(small.horizontalAdvance("01/02/2024"), bold.horizontalAdvance("Date")) + 17);
    EXPECT_EQ(widths.at(1).type(), QTextLength::VariableLength);
    EXPECT_EQ(int(widths.at(2).rawValue()), bold.horizontalAdvance("A very wide heading") + 17);
}

TEST_F(TSummaryReportTest, ALoaderWithoutRowsShowsNoData)
{
    report.AddTable<TTask>()
        .AddColumn("Date")
        .AddRows([](TStdPooledThread *) { return std::unique_ptr<std::vector<TTask>>(); },
            [](const TTask &, int) { return QString(); })
        .CloseTable();
    report.Build();
    ASSERT_TRUE(WaitForBuilds(2));
    EXPECT_EQ(CellText(Tables(view).first(), 0, 0), "No data to display.");
}

TEST_F(TSummaryReportTest, RowsOfAnOlderBuildAreDropped)
{
    // Changing this number changes the sub-header, so the second Build is not skipped as
    // unchanged.
    int generation = 0;
    std::atomic<int> loads {0};
    report.AddSubHeader([&] { return QString::number(generation); });
    report.AddTable<TTask>()
        .AddColumn("Subject")
        .AddRows(
            [&](TStdPooledThread *AThread) {
                const int load = ++loads;
                if (load == 1)
                    AThread->WaitForAbortOrEvent(10000, nullptr); // still loading when the next build starts
                return std::make_unique<std::vector<TTask>>(
                    std::vector<TTask> {{"", QStringLiteral("load %1").arg(load)}});
            },
            [](const TTask &ARow, int) { return ARow.Subject; })
        .CloseTable();
    report.Build();
    generation = 1;
    report.Build(); // aborts the first load
    // Two placeholders and the rows of the second load make three; the first load adds none.
    ASSERT_TRUE(WaitForBuilds(3));
    EXPECT_EQ(Tables(view).size(), 1);
    EXPECT_TRUE(view.toPlainText().contains("load 2"));
    EXPECT_FALSE(view.toPlainText().contains("load 1"));
}

TEST_F(TSummaryReportTest, RichTextSectionsInsertTheStoredTextAndSkipBlankOnes)
{
    TExtRichText notes;
    QTextDocument source;
    source.setPlainText("Bring the receipts.");
    report.AddRichText("Notes", [&] { return notes; });
    report.AddRichText(QString(), [&] { return notes; });
    report.AddRichText(QString(), TSummaryReport::TRichTextSaver([](QTextEdit *AView) {
        QTextCursor c(AView->document());
        // A new cursor starts at the beginning of the document, so it must move to the end to
        // write after the earlier sections.
        c.movePosition(QTextCursor::End);
        c.insertBlock();
        c.insertText("saved");
    }));
    report.Build();
    EXPECT_EQ(view.toPlainText(), "\nsaved");
    EXPECT_EQ(builds, QVector<bool>({false}));

    notes.Assign(source);
    report.Build();
    // The title is written for the first section alone, since the second was given none; an empty
    // paragraph follows both stored texts.
    EXPECT_EQ(view.toPlainText(), "Notes\nBring the receipts.\n\nBring the receipts.\n\nsaved");
    EXPECT_EQ(ParaStyleOf(view, "Notes"), TdmSummaryReport::psSubHeader);
    QTextCursor inserted = view.document()->find("receipts");
    EXPECT_NE(inserted.charFormat().fontWeight(), QFont::Bold); // not the sub-header's look
}

TEST_F(TSummaryReportTest, BuildOfARecordDescribesRendersAndForgetsTheDescription)
{
    // The record is loaded on a pool thread and then handed to the second callback, which
    // describes the report. The header copies ATask, since its text is read after that callback
    // has returned.
    report.Build<TTask>(
        [](TStdPooledThread *) {
            return std::make_unique<TTask>(TTask {"", "Payroll"});
        },
        [&](const TTask &ATask) { report.AddHeader([ATask] { return ATask.Subject; }); });
    ASSERT_TRUE(WaitForBuilds(1));
    EXPECT_EQ(builds.last(), false);
    EXPECT_EQ(view.toPlainText(), "Payroll");
    EXPECT_TRUE(report.Builders().empty());

    // Without a record the describing callback must not run, the view is cleared and the build is
    // flagged as empty.
    report.Build<TTask>(
        [](TStdPooledThread *) { return std::unique_ptr<TTask>(); }, [&](const TTask &) { ADD_FAILURE(); });
    ASSERT_TRUE(WaitForBuilds(2));
    EXPECT_EQ(builds.last(), true);
    EXPECT_TRUE(view.toPlainText().isEmpty());
}

TEST_F(TSummaryReportTest, PrintsToPdf)
{
    report.AddHeader([] { return QString("Printed"); });
    report.Build();
    QTemporaryDir dir;
    const QString path = dir.filePath("report.pdf");
    {
        // The writer must be destroyed before the file is read, as that completes the PDF.
        QPdfWriter writer(path);
        report.Print(&writer);
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5).startsWith("%PDF"));
}
