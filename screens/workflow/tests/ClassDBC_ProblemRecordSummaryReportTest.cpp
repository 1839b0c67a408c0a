// The problem section of a summary report, read from a problem row of the real server: nothing for an
// unsaved problem, the status styles, the empty rows and the solution block.
#include "screens/workflow/ClassDBC_ProblemRecordSummaryReport.h"
#include "foundation/threads/StdWinSynchronizer.h"
#include "gui/SummaryReport.h"
#include "screens/workflow/tests/ProblemScreensTestSupport.h"
#include "testsupport/PrintQt.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

using namespace bcv;
using namespace bcv::test;

namespace {

// Binds one report section to one record for the whole test. The tests change that record in place
// and rebuild, so every Text() shows the record's current state.
class ProblemSummaryReport : public ProblemScreensDatabase
{
protected:
    void SetUp() override
    {
        ProblemScreensDatabase::SetUp();
        // A skip or fatal failure in the base only returns from the base method, so without this
        // check the lines below would go on without a prepared database.
        if (IsSkipped() || HasFatalFailure())
            return;
        FProblem = FA->GetDBC<TDBC_Problems>()->CreateDatabaseRecord();
        FReport = std::make_unique<TSummaryReport>(&FView, &FSynchronizer);
        FReport->OnBuild([this](bool AIsEmpty) { FEmpty = AIsEmpty; });
        AddProblemRecordSummaryReport(*FReport, Problem(), true);
    }
    void TearDown() override
    {
        // The report was given the record's pointer, so it goes before the record, and both go
        // before the base ends the database.
        FReport.reset();
        FProblem.reset();
        ProblemScreensDatabase::TearDown();
    }

    // The cast is unchecked; it relies on FProblem being created by the problems controller in
    // SetUp.
    TDBC_ProblemRecord *Problem() const { return static_cast<TDBC_ProblemRecord *>(FProblem.get()); }
    void Read(qint64 AID)
    {
        // The identity selects the row that ExecSelect reads. The values land in the existing
        // object, so the report needs no new section.
        FProblem->SetIdentityValue(AID);
        FProblem->ExecSelect();
    }
    QString Text()
    {
        // Building also sets FEmpty through the callback. FEmpty and StyleOf therefore describe
        // the latest Text() call, not later changes to the record.
        FReport->Build();
        return FView.toPlainText();
    }
    /// The text style of the first fragment that reads AText; -1 when none does.
    int StyleOf(const QString &AText) const
    {
        // A fragment is a run of text in one format and must match as a whole: "Pending" finds the
        // status value but not the heading "Pending problem #90".
        for (QTextBlock block = FView.document()->begin(); block.isValid(); block = block.next())
            for (auto it = block.begin(); !it.atEnd(); ++it)
                if (it.fragment().text() == AText)
                    return it.fragment().charFormat().intProperty(TdmSummaryReport::TextStyleProperty);
        return -1;
    }

    QTextEdit FView;
    TStdWinSynchronizer FSynchronizer {QStringLiteral("ProblemSummaryReport")};
    std::unique_ptr<TDBC_Record> FProblem;
    std::unique_ptr<TSummaryReport> FReport;
    bool FEmpty = false;
};

TEST_F(ProblemSummaryReport, AnUnsavedProblemAddsNothing)
{
    // The record has not been read and has no identity; setting a field must not be enough to make
    // the section appear.
    Problem()->SetProblemStatus(false);
    EXPECT_EQ(Text(), QString());
    EXPECT_TRUE(FEmpty);
}

TEST_F(ProblemSummaryReport, ThePendingAndSolvedStatesShowInTheirStylesAndValuelessRowsAreLeftOut)
{
    Read(90);
    const QString pending = Text();
    EXPECT_FALSE(FEmpty);
    EXPECT_TRUE(pending.startsWith(QStringLiteral("Pending problem #90"))) << pending.toStdString();
    // The report leaves out rows without a value: no client, no creation stamp, never notified.
    for (const char *row : {"Problem status:", "Assigned to:"})
        EXPECT_TRUE(pending.contains(QLatin1String(row))) << row;
    for (const char *row : {"For client:", "Created on:", "Notified on:", "1899"})
        EXPECT_FALSE(pending.contains(QLatin1String(row))) << row;
    EXPECT_TRUE(pending.contains(QStringLiteral("Problem Solution")));
    EXPECT_TRUE(pending.contains(QStringLiteral("Call the client")));
    EXPECT_EQ(StyleOf(QStringLiteral("Pending")), int(TdmSummaryReport::tsRed));

    // Solved: the status stamps the time, which the creation row then shows.
    Problem()->SetProblemStatus(true);
    EXPECT_TRUE(Text().contains(QStringLiteral("Created on:")));
    EXPECT_EQ(StyleOf(QStringLiteral("Solved")), int(TdmSummaryReport::tsGreen));
    Problem()->SetProblemStatus(false);
    // Called only to rebuild the view; without it StyleOf would search the text of the solved
    // state.
    Text();
    EXPECT_EQ(StyleOf(QStringLiteral("Pending")), int(TdmSummaryReport::tsRed));
}

TEST_F(ProblemSummaryReport, TheSolutionBlockShowsOnlyForASolution)
{
    Read(90);
    TExtRichText blank;
    // The row has a solution, as the test above shows, so its absence now comes from the blank one
    // set here.
    Problem()->SetProblemSolution(blank);
    EXPECT_FALSE(Text().contains(QStringLiteral("Problem Solution")));

    QTextDocument document;
    document.setHtml(QStringLiteral("<p><b>Rich</b> only</p>"));
    TExtRichText rich;
    rich.Assign(document);
    // Leaves formatted content without its plain text, so the block must be decided by the rich
    // content as well. "Rich only" crosses a bold and a normal fragment, which is why the whole
    // text is searched below.
    rich.PlainText.clear();
    Problem()->SetProblemSolution(rich);
    const QString text = Text();
    EXPECT_TRUE(text.contains(QStringLiteral("Problem Solution"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Rich only"))) << text.toStdString();
}

} // namespace
