#include "screens/clients/ClientEditorServices.h"

#include <QDesktopServices>

namespace bcv {

namespace {

class TQtDesktopOpener : public IDesktopOpener
{
public:
    bool OpenUrl(const QUrl &AUrl) override { return QDesktopServices::openUrl(AUrl); }
};

IDesktopOpener *&InstalledOpener()
{
    static IDesktopOpener *opener = nullptr;
    return opener;
}

} // namespace

IDesktopOpener &DesktopOpener()
{
    static TQtDesktopOpener desktop;
    IDesktopOpener *opener = InstalledOpener();
    return opener ? *opener : desktop;
}

IDesktopOpener *SetDesktopOpener(IDesktopOpener *AOpener)
{
    IDesktopOpener *previous = InstalledOpener();
    InstalledOpener() = AOpener;
    return previous;
}

TClientEditorHooks &ClientEditorHooks()
{
    static TClientEditorHooks hooks;
    return hooks;
}

} // namespace bcv
