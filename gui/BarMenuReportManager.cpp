/*
 * Passes the synchronizer to the filter-bar base and adds no work.
 */
#include "gui/BarMenuReportManager.h"

namespace bcv {

TBarMenuReportManager::TBarMenuReportManager(TStdWinSynchronizer *ASynchronizer) : TBarMenuFilterManager(ASynchronizer)
{ }

} // namespace bcv
