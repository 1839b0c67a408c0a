/*
 * Forwards value changes of a spin box to one handler while the lock count is zero.
 */
#include "platform/widgets/SpinEdit.h"

#include <limits>

namespace bcv {

TSpinEdit::TSpinEdit(QWidget *AParent) : QSpinBox(AParent)
{
    // QSpinBox itself starts with 0 to 99.
    setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    connect(this, &QSpinBox::valueChanged, this, [this](int) {
        if (FChangeLockCount == 0 && FOnChange)
            FOnChange();
    });
}

} // namespace bcv
