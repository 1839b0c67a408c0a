// A result row as grid columns read it, answering its identity as well.
#pragma once

#include "gui/columns/GridViewColumnSqlRow.h"

namespace bcv {

/// Every result row answers its identity; the name is kept for the callers that ask for it.
using TGridViewColumnIdentityRow = TGridViewColumnSqlRow;

} // namespace bcv
