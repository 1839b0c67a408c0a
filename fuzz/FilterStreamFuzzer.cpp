// Reads stored filter selections (the filter-bar state kept with a user's grid layout): a damaged or
// foreign stream raises or is skipped; none may crash, hang or read out of bounds.
#include "foundation/core/Exception.h"
#include "fuzz/FuzzSupport.h"
#include "gui/BarMenuFilterManager.h"
#include "gui/grids/FilterViewRegistration.h"

#include <QApplication>

using namespace bcv;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    // Every stored kind is read through its own view.
    RegisterInputFilterViews();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TBarMenuFilterManager manager;
    fuzz::TInput input(fuzz::Bytes(data, size));
    try {
        manager.LoadFiltersFromStream(&input.Stream());
    } catch (const Exception &) { }
    return 0;
}
