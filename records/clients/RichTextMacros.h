// What the client records need of the e-mail engine's macro manager: adding one text macro, the person
// of a client it belongs to. The e-mail engine's manager implements it.
#pragma once

#include <QString>
#include <QtGlobal>

namespace bcv {

/// Which person of a client a macro's value belongs to.
enum TCustomerMacroModifier : quint8 { emmDefault = 0, emmTaxpayer = 1, emmSpouse = 2 };

/// The macros of one message or template. One thread at a time.
class IRichTextMacroManager
{
public:
    virtual ~IRichTextMacroManager() = default;
    /// Adds the macro with its value (or, for template editors, its description).
    virtual void AddMacro(const QString &AName, const QString &AValue, TCustomerMacroModifier AModifier) = 0;
};

} // namespace bcv
