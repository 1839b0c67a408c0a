// The hidden filter that carries the identity of one problem: the problem editor's entity filter.
#pragma once

#include "gui/inputs/ClassVDC_EntityIDs.h"

namespace bcv {

/// An ID view captioned "Problem" of filter type 47. Main thread; owned by its manager.
class TBarMenuFilterView_ProblemID : public TBarMenuFilterView_EntityID<TBarMenuFilterView_ProblemID, tbgmfProblemID>
{
public:
    using TBarMenuFilterView_EntityID::TBarMenuFilterView_EntityID;
    static QString Caption() { return QStringLiteral("Problem"); }
    static TBarMenuFilterViewClass ViewClass();
};

/// Registers the class under its filter type in the filter-view class registry. Start-up.
void RegisterProblemIDFilterView();

} // namespace bcv
