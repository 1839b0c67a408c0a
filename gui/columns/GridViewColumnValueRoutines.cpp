#include "gui/columns/GridViewColumnValueRoutines.h"

namespace bcv {

std::span<const TGridViewColumnValueRoutine> GridViewColumnValueRoutines()
{
    // The value routines of the column families are listed here as they are written.
    return {};
}

} // namespace bcv
