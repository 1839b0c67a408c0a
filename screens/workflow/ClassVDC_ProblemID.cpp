/*
 * Builds the class descriptor of the problem ID filter on first use and registers it under
 * tbgmfProblemID.
 */
#include "screens/workflow/ClassVDC_ProblemID.h"

#include "gui/BarMenuFilterViewClassFactory.h"

namespace bcv {

TBarMenuFilterViewClass TBarMenuFilterView_ProblemID::ViewClass()
{
    // A function-local static, so every call returns the same pointer.
    static const auto info = MakeBarMenuFilterViewClass<TBarMenuFilterView_ProblemID>(
        QStringLiteral("TBarMenuFilterView_ProblemID"), TBarMenuFilterView_ID::ViewClass());
    return info.get();
}

void RegisterProblemIDFilterView()
{
    TBarMenuFilterViewClassFactory::RegisterBarMenuFilterViewClass(
        tbgmfProblemID, TBarMenuFilterView_ProblemID::ViewClass());
}

} // namespace bcv
