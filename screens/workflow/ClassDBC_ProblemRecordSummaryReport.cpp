/*
 * Builds one problem's block for a summary report as a heading, a five-row name/value table and an
 * optional solution text. The calls here register lambdas that hold the record pointer; the values
 * come from those lambdas when they are run. The outer BeginIf opens before the heading and is
 * closed by the last EndIf, so the calls must keep this order and stay paired.
 */
#include "screens/workflow/ClassDBC_ProblemRecordSummaryReport.h"

#include "datacache/ClassDBC_Base.h"
#include "gui/SummaryReport.h"
#include "records/clients/ClassDBC_Customers.h"
#include "records/problems/ClassDBC_Problems.h"
#include "security/ClassDBC_UserRecord.h"
#include "sql/driver/ValueTexts.h"

namespace bcv {

namespace {

constexpr int kNameColumnWidth = 100;

} // namespace

void AddProblemRecordSummaryReport(TSummaryReport &ASummaryReport, TDBC_ProblemRecord *AProblemRecord, bool AAsHeader)
{
    TDBC_ProblemRecord *problem = AProblemRecord;
    // Reaches the factory through the record's parent cache at each call, so the lambdas keep no
    // factory pointer of their own.
    const auto factory = [problem] { return problem->ParentDBC()->DBC_Factory(); };
    const auto hasID = [problem] { return problem->GetProblemID() != 0; };

    ASummaryReport.BeginIf(hasID);
    const auto heading = [problem] { return problem->GetProblemDescription(false, false); };
    if (AAsHeader)
        ASummaryReport.AddHeader(heading);
    else
        ASummaryReport.AddSubHeader(heading);

    ASummaryReport.AddNameValueTable(kNameColumnWidth)
        .AddName(QStringLiteral("For client:"))
        .AddValue([problem, factory]() -> QString {
            const qint64 customerID = problem->GetCustomerID();
            // Customer id 0 means that no client is set; the value is then empty text and no
            // customer is looked up.
            return customerID == 0 ? QString()
                                   : TDBC_Customers::GetCustomerDescription(factory(), customerID, false, false);
        })
        .AddName(QStringLiteral("Problem status:"))
        .AddValue([problem](int &AStyleNo) {
            // One read of the solved flag decides both the returned text and the style handed back
            // through AStyleNo, so word and colour agree.
            const bool solved = problem->GetIsSolved();
            AStyleNo = solved ? TdmSummaryReport::tsGreen : TdmSummaryReport::tsRed;
            return solved ? QStringLiteral("Solved") : QStringLiteral("Pending");
        })
        .AddName(QStringLiteral("Assigned to:"))
        .AddValue([problem, factory] {
            return TDBC_UserRecord::GetUserDescription(factory(), problem->GetProblemOwnerID(), false, false);
        })
        .AddName(QStringLiteral("Created on:"))
        .AddValue([problem]() -> QString {
            // A row without its time stamp shows no date rather than the zero date.
            const TDateTime created = problem->GetProblemID() == 0 ? 0 : problem->GetCreationTimeStampLocal();
            return created == 0 ? QString() : DateToYmdText(false, created);
        })
        .AddName(QStringLiteral("Notified on:"))
        .AddValue([problem]() -> QString {
            // Zero stands for "not notified" and gives empty text.
            const TDateTime notified = problem->GetNotificationTimeStampLocal();
            return notified == 0 ? QString() : DateToYmdText(false, notified);
        })
        .CloseTable();

    // Conditions do not nest in the report, so the solution's condition repeats the identity test.
    ASummaryReport.BeginIf([problem, hasID] { return hasID() && !problem->GetProblemSolution().IsBlank(); });
    ASummaryReport.AddRichText(QStringLiteral("Problem Solution"),
        TSummaryReport::TRichTextGetter([problem] { return problem->GetProblemSolution(); }));
    ASummaryReport.EndIf();
    // Closes the condition opened before the heading; the EndIf above closes the solution's own.
    ASummaryReport.EndIf();
}

} // namespace bcv
