// The test hook of a dialog class: a hook gets the prepared dialog instead of a user and ends it as it
// likes; without one the dialog runs modally. Every dialog that tests answer uses it.
#pragma once

#include "platform/widgets/ModalResult.h"

#include <functional>
#include <utility>

namespace bcv {

/// One hook per dialog class TForm; R is what the hook answers (nothing by default). Main thread.
template<class TForm, class R = void> class TDialogHook
{
public:
    using THook = std::function<R(TForm &AForm)>;
    /// Installs the hook (an empty one: the dialog waits for a user again); returns the previous hook.
    static THook Set(THook AHook) { return std::exchange(Slot(), std::move(AHook)); }
    /// The installed hook, empty when none.
    static const THook &Get() { return Slot(); }
    /// The hook with the dialog and then the dialog's result, or the dialog run modally.
    static TModalResult Run(TForm &AForm)
    {
        if (const THook &hook = Slot()) {
            hook(AForm);
            return TModalResult(AForm.result());
        }
        return TModalResult(AForm.exec());
    }

private:
    static THook &Slot()
    {
        static THook hook;
        return hook;
    }
};

} // namespace bcv
