#pragma once

namespace bcv {
class TDBC_Factory;
}

namespace bcv::test {

/// Waits for the forked writes of the stored e-mails' controller.
void WaitForSyncedEmailWrites(TDBC_Factory &ADBC_Factory);

} // namespace bcv::test
