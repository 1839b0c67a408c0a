/*
 * Completes a typed web address and hands it to the current opener, which is looked up at each
 * call, so a replacement works from the next address on.
 */
#include "screens/clients/WebAddressOpener.h"

#include "foundation/text/TextRoutines.h"

#include <QDesktopServices>
#include <QUrl>

namespace bcv {

namespace {

bool OpenOnDesktop(const QString &AAddress)
{
    return QDesktopServices::openUrl(QUrl(AAddress, QUrl::TolerantMode));
}

TWebAddressOpener &Opener()
{
    static TWebAddressOpener opener = &OpenOnDesktop;
    return opener;
}

bool StartsWith(const QString &AText, const char *APrefix)
{
    return AText.startsWith(QLatin1String(APrefix), Qt::CaseInsensitive);
}

} // namespace

QString WebAddressToOpen(const QString &AAddress)
{
    QString address = Trim(AAddress);
    if (StartsWith(address, "http://") || StartsWith(address, "https://"))
        return address;
    if (!StartsWith(address, "www.") && !StartsWith(address, "www2."))
        address.prepend(QStringLiteral("www."));
    return QStringLiteral("http://") + address;
}

TWebAddressOpener SetWebAddressOpener(TWebAddressOpener AOpener)
{
    TWebAddressOpener previous = Opener();
    // An empty routine is never stored, because OpenWebAddress calls the opener untested and an
    // empty std::function throws.
    Opener() = AOpener ? std::move(AOpener) : TWebAddressOpener(&OpenOnDesktop);
    return previous;
}

bool OpenWebAddress(const QString &AAddress)
{
    return Opener()(WebAddressToOpen(AAddress));
}

} // namespace bcv
