// Reads stored bar layouts (per-user menu customisations): an unreadable one answers false and changes
// nothing; none may crash or read out of bounds.
#include "fuzz/FuzzSupport.h"
#include "platform/widgets/BarLayout.h"
#include "platform/widgets/BarManager.h"

#include <QApplication>

using namespace bcv;

namespace {

// Loads each input as a bar layout into one small bar manager shared by the whole run. The manager
// is built once, after the application object its widgets need, and keeps whatever an accepted
// layout changes.
TBarManager *Manager()
{
    static TBarManager *manager = [] {
        auto *made = new TBarManager;
        TBar *bar = made->AddBar(QStringLiteral("Clients"), QStringLiteral("barClients"));
        for (const char *name : {"a", "b", "c"}) {
            auto *button = new TBarButton(made);
            button->setObjectName(QString::fromLatin1(name));
            bar->ItemLinks().Add(button);
        }
        auto *menu = new TBarSubItem(made);
        menu->setObjectName(QStringLiteral("m"));
        menu->ItemLinks().Add(new TBarButton(made));
        bar->ItemLinks().Add(menu);
        return made;
    }();
    return manager;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Must precede the application object, which chooses its platform plugin on construction;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    Manager();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Taken anew for each input, since an earlier accepted layout may have altered the shared
    // manager.
    const QByteArray before = TBarLayout::Save(*Manager());
    if (!TBarLayout::Load(*Manager(), fuzz::Bytes(data, size)))
        fuzz::Require(TBarLayout::Save(*Manager()) == before, "an unreadable layout changes nothing");
    return 0;
}
