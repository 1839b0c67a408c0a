// Counted function objects: callbacks that keep their identity when copied, so that lists of them
// can refuse a callback already listed and remove one by the handle they were given.
#pragma once

#include <functional>
#include <memory>
#include <utility>

namespace bcv {

template<typename Signature> class TCountedFunction;

/// A shared handle to one callable. Every handle made from a callable is a new identity; copies of a
/// handle are the same identity and compare equal. An empty handle means "not set". Copying and
/// comparing: any thread; calling: where the callable may run.
template<typename R, typename... Args> class TCountedFunction<R(Args...)>
{
public:
    TCountedFunction() = default;
    TCountedFunction(std::nullptr_t) { }
    template<typename F>
    requires(!std::is_same_v<std::decay_t<F>, TCountedFunction> && std::is_invocable_r_v<R, F &, Args...>)
        TCountedFunction(F &&AFunction)
        : FFunction(std::make_shared<const std::function<R(Args...)>>(std::forward<F>(AFunction)))
    { }

    explicit operator bool() const { return FFunction && *FFunction; }
    R operator()(Args... AArgs) const { return (*FFunction)(std::forward<Args>(AArgs)...); }

    friend bool operator==(const TCountedFunction &A, const TCountedFunction &B) { return A.FFunction == B.FFunction; }

private:
    std::shared_ptr<const std::function<R(Args...)>> FFunction;
};

} // namespace bcv
