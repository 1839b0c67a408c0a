// The test seam of the workflow dialogs: a process-wide hook that, when set, acts on the loaded dialog
// instead of running it modally.
#pragma once

#include <functional>
#include <utility>

namespace bcv {

/// Main thread. TForm runs through Run(AForm, AShowModal).
template<class TForm> class TWorkflowDialogHook
{
public:
    using THook = std::function<void(TForm &AForm)>;

    /// Returns the previous hook.
    static THook Set(THook AHook) { return std::exchange(Hook(), std::move(AHook)); }
    /// The hook's effect on the form and its modal result, else AShowModal's.
    template<class TShowModal> static auto Run(TForm &AForm, TShowModal AShowModal)
    {
        if (Hook()) {
            Hook()(AForm);
            return AForm.ModalResult();
        }
        return AShowModal();
    }

private:
    static THook &Hook()
    {
        static THook hook;
        return hook;
    }
};

} // namespace bcv
