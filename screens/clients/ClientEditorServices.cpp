#include "screens/clients/ClientEditorServices.h"

namespace bcv {

TClientEditorHooks &ClientEditorHooks()
{
    static TClientEditorHooks hooks;
    return hooks;
}

} // namespace bcv
