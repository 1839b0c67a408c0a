#include "screens/clients/ClientScreensRegistration.h"

namespace bcv {

void RegisterClientScreens()
{
}

} // namespace bcv
