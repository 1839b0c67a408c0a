// Opening a web address typed in a client or associate field with the desktop's browser, behind a
// replaceable opener so that tests see what would be opened.
#pragma once

#include <QString>
#include <functional>

namespace bcv {

/// The address as it is handed to the desktop: unless it starts with "http://" or "https://" (any
/// case) it gets "www." (unless it starts with "www." or "www2.", any case) and then "http://". Pure.
QString WebAddressToOpen(const QString &AAddress);

/// Hands the address to the desktop; answers whether it was accepted. Main thread.
using TWebAddressOpener = std::function<bool(const QString &AAddress)>;
/// Replaces the opener (empty restores the desktop's) and answers the previous one.
TWebAddressOpener SetWebAddressOpener(TWebAddressOpener AOpener);
/// Opens WebAddressToOpen(AAddress) through the opener.
bool OpenWebAddress(const QString &AAddress);

} // namespace bcv
