// The code the calculated catalogue columns are bound to: per column name its value convertor, and for
// the columns whose refreshed rows are read back through SQL, the builder of that SQL.
#pragma once

#include "gui/ClassGridViewColumnBehaviorManager.h"

#include <span>

namespace bcv {

/// The routines of one catalogue column. A routine keeps no state; either may be empty.
struct TGridViewColumnValueRoutine {
    const char *ColumnName;
    TGridViewColumnValueConvertor Convertor;
    TGridViewColumnValueSqlBuilder SqlBuilder;
};

/// Every bound routine, one entry per column name. The catalogue binds them while it is built and its
/// self-check names the calculated entries still without one. Main thread.
std::span<const TGridViewColumnValueRoutine> GridViewColumnValueRoutines();

/// The routines of one column family, one file each.
std::span<const TGridViewColumnValueRoutine> TaskColumnValueRoutines();
std::span<const TGridViewColumnValueRoutine> ProblemColumnValueRoutines();
std::span<const TGridViewColumnValueRoutine> ProjectTemplateColumnValueRoutines();
std::span<const TGridViewColumnValueRoutine> ProjectColumnValueRoutines();
std::span<const TGridViewColumnValueRoutine> TaskTemplateColumnValueRoutines();
std::span<const TGridViewColumnValueRoutine> UserColumnValueRoutines();
std::span<const TGridViewColumnValueRoutine> ClientColumnValueRoutines();
std::span<const TGridViewColumnValueRoutine> InvoicePaymentColumnValueRoutines();
std::span<const TGridViewColumnValueRoutine> InvoiceItemAccountColumnValueRoutines();
std::span<const TGridViewColumnValueRoutine> EmailWorkTimeColumnValueRoutines();
std::span<const TGridViewColumnValueRoutine> ReportActionNoteColumnValueRoutines();
std::span<const TGridViewColumnValueRoutine> DocumentDepositColumnValueRoutines();
std::span<const TGridViewColumnValueRoutine> SignatureAccountTemplateColumnValueRoutines();

} // namespace bcv
