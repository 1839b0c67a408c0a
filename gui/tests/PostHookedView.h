// A managed control view for tests that acts right after a post, while the build's worker still runs.
#pragma once

#include <functional>
#include <utility>

namespace bcv::test {

/// TView whose PostDataToControl runs AfterPost once, after the view's own post: the control still
/// counts as building then.
template<class TView> class TPostHookedView : public TView
{
public:
    using TView::TView;
    void PostDataToControl() override
    {
        TView::PostDataToControl();
        if (AfterPost)
            std::exchange(AfterPost, nullptr)();
    }

    std::function<void()> AfterPost;
};

} // namespace bcv::test
