/*
 * Holds one process-wide factory pointer, never deleted here, which ValueDescriptorCache reads
 * anew on each call.
 */
#include "gui/ValueDescriptorCaches.h"

namespace bcv {

namespace {

TDBC_Factory *GValueDescriptorFactory = nullptr;

} // namespace

void SetValueDescriptorFactory(TDBC_Factory *ADBC_Factory)
{
    GValueDescriptorFactory = ADBC_Factory;
}

TDBC_Factory *ValueDescriptorFactory()
{
    return GValueDescriptorFactory;
}

} // namespace bcv
