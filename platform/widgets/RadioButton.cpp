#include "platform/widgets/RadioButton.h"

#include <QStyle>
#include <QStyleOptionButton>

namespace bcv {

TRadioButton::TRadioButton(const QString &ACaption, QWidget *AParent) : QRadioButton(ACaption, AParent)
{
    // Exclusivity belongs to the owner's group, which also writes the values behind the buttons.
    setAutoExclusive(false);
    connect(this, &QAbstractButton::toggled, this, [this](bool AChecked) {
        if (AChecked && FOnClick)
            FOnClick();
    });
}

QRect TRadioButton::CheckMarkRect() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    return style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, this);
}

void TRadioButton::nextCheckState()
{
    if (!isChecked())
        setChecked(true);
}

} // namespace bcv
