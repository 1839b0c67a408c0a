// An integer spin editor with one change handler that code can lock, so that values set by the
// program do not look like the user's edits. Main thread; owned by its Qt parent; throws nothing
// itself (exceptions of the handler pass to the caller of the change).
#pragma once

#include <QSpinBox>
#include <functional>

namespace bcv {

class TSpinEdit : public QSpinBox
{
    Q_OBJECT

public:
    using TChangeHandler = std::function<void()>;

    /// The whole 32-bit range, read-write.
    explicit TSpinEdit(QWidget *AParent = nullptr);

    const TChangeHandler &OnChange() const { return FOnChange; }
    void SetOnChange(TChangeHandler AHandler) { FOnChange = std::move(AHandler); }
    /// Nested; changes made while locked call no handler, also not when the lock ends.
    void LockChangeEvents() { ++FChangeLockCount; }
    void UnlockChangeEvents() { --FChangeLockCount; }

private:
    TChangeHandler FOnChange;
    int FChangeLockCount = 0;
};

} // namespace bcv
