// The problem-ID filter: registered under filter type 47 and captioned "Problem".
#include "screens/workflow/ClassVDC_ProblemID.h"
#include "gui/BarMenuFilterManager.h"
#include "gui/BarMenuFilterViewClassFactory.h"
#include "gui/grids/FilterViewRegistration.h"

#include <gtest/gtest.h>

namespace bcv {
namespace {

// The class registry is static and shared by the tests in the process, so it is cleared before
// registering and again at the end to leave no entries behind.
TEST(ProblemIDFilter, IsRegisteredUnderItsTypeAndCaptionedProblem)
{
    TBarMenuFilterViewClassFactory::Clear();
    RegisterInputFilterViews();
    RegisterProblemIDFilterView();
    EXPECT_EQ(TBarMenuFilterViewClassFactory::GetBarMenuFilterViewClassByType(tbgmfProblemID),
        TBarMenuFilterView_ProblemID::ViewClass());
    // Pins the number itself, so reordering the enumeration fails here.
    EXPECT_EQ(int(tbgmfProblemID), 47);

    TBarMenuFilterManager filters;
    TBarMenuFilterView_ProblemID *filter = TBarMenuFilterView_ProblemID::AddHidden(&filters);
    EXPECT_EQ(filter->MenuCaption(), QStringLiteral("Problem"));
    // A new filter starts at 0, meaning no problem is chosen.
    EXPECT_EQ(filter->GetFilterValue(), 0);
    TBarMenuFilterViewClassFactory::Clear();
}

} // namespace
} // namespace bcv
