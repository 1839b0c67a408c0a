/*
 * Holds the hook table as a function-local static, so it exists from the first call on.
 */
#include "screens/clients/ClientEditorHooks.h"

namespace bcv {

TClientEditorHooks &ClientEditorHooks()
{
    static TClientEditorHooks hooks;
    return hooks;
}

} // namespace bcv
