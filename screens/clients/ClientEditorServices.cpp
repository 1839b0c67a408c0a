/*
 * Keeps the services table in a static that is built on first use.
 */
#include "screens/clients/ClientEditorServices.h"

namespace bcv {

TClientEditorServices &ClientEditorServices()
{
    static TClientEditorServices hooks;
    return hooks;
}

} // namespace bcv
