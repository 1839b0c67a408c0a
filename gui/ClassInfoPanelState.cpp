/*
 * Builds a panel's state as one text; leading empty values leave no trace, since breaks need
 * earlier text.
 */
#include "gui/ClassInfoPanelState.h"

namespace bcv {

void TInfoPanelState::AddValue(const Variant &AValue)
{
    if (!FStateString.isEmpty())
        FStateString += QStringLiteral("\r\n");
    FStateString += Format(QStringLiteral("%s"), {AValue});
}

void TInfoPanelState::StaticState(TInfoPanelState &AInfoPanelState)
{
    AInfoPanelState.Add(QStringLiteral("\r\n"));
}

} // namespace bcv
