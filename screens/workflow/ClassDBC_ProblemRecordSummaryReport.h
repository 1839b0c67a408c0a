// The section of a summary report that describes one problem: its heading, client, status, owner,
// dates and solution.
#pragma once

namespace bcv {

class TDBC_ProblemRecord;
class TSummaryReport;

/// Registers the section; every value is read from the record when the report builds, so one
/// registration serves every rebuild. The record is borrowed and must outlive the report's builds. A
/// problem without identity adds nothing. AAsHeader chooses a header or a sub-header. Main thread.
void AddProblemRecordSummaryReport(TSummaryReport &ASummaryReport, TDBC_ProblemRecord *AProblemRecord, bool AAsHeader);

} // namespace bcv
