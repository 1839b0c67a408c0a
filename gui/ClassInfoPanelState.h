// The fingerprint of what an information panel or report shows: the text of its values, compared
// before a rebuild so that an unchanged state costs nothing.
#pragma once

#include "foundation/text/Format.h"

#include <QString>
#include <functional>

namespace bcv {

/// A value type; any thread. Two states are equal exactly when their texts are equal.
struct TInfoPanelState {
    QString FStateString;

    void Clear() { FStateString.clear(); }
    bool IsClear() const { return FStateString.isEmpty(); }
    void SetState(const TInfoPanelState &AInfoPanelState) { FStateString = AInfoPanelState.FStateString; }
    bool IsEqual(const TInfoPanelState &AInfoPanelState) const { return FStateString == AInfoPanelState.FStateString; }

    /// Appends one to nine values as text (Null and Empty as ""), each after a line break unless
    /// the state was empty. Throws EConvertError for a value that has no text form.
    template<typename... TValues> void Add(const TValues &...AValues)
    {
        static_assert(sizeof...(TValues) >= 1 && sizeof...(TValues) <= 9, "one to nine values");
        (AddValue(TFormatArg(AValues)), ...);
    }
    /// A state of one to nine values.
    template<typename... TValues> static TInfoPanelState Create(const TValues &...AValues)
    {
        TInfoPanelState state;
        state.Add(AValues...);
        return state;
    }
    /// Adds the constant value of contributions whose text never changes.
    static void StaticState(TInfoPanelState &AInfoPanelState);

private:
    void AddValue(const Variant &AValue);
};

/// Computes a contribution's state.
using TInfoPanelStateBuilder = std::function<TInfoPanelState()>;

} // namespace bcv
