/*
 * Runs outside callbacks behind a catch-all, needed because RunListenerCall is noexcept and an
 * escaping exception would end the program.
 */
#include "datacache/DBC_MonitorTypes.h"

namespace bcv {

Q_LOGGING_CATEGORY(lcDataCache, "bcv.datacache")

void RunListenerCall(const std::function<void()> &ACall) noexcept
{
    try {
        ACall();
    } catch (const std::exception &e) {
        qCWarning(lcDataCache) << "A listener failed:" << e.what();
    } catch (...) {
        qCWarning(lcDataCache) << "A listener failed";
    }
}

} // namespace bcv
