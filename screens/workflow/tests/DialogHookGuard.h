// Installs a dialog's test hook (TForm::SetHook) for the lifetime of the guard.
#pragma once

#include <utility>

namespace bcv::test {

template<class TForm> struct DialogHookGuard {
    explicit DialogHookGuard(typename TForm::THook AHook) : Previous(TForm::SetHook(std::move(AHook))) { }
    ~DialogHookGuard() { TForm::SetHook(std::move(Previous)); }
    DialogHookGuard(const DialogHookGuard &) = delete;
    DialogHookGuard &operator=(const DialogHookGuard &) = delete;
    typename TForm::THook Previous;
};

} // namespace bcv::test
