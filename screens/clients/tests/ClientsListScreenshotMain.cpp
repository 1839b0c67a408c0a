// Draws docs/screenshots/clients-list.png: "View Clients" over a throwaway database with a few clients
// (the inactive one filtered out). Run under Xvfb by `./bcv screenshots`; not a test.
#include "gui/tests/ScreenshotSupport.h"
#include "screens/ScreensRegistration.h"
#include "screens/clients/FormViewCustomers.h"
#include "screens/clients/tests/ClientScreensTestSupport.h"

#include <QApplication>
#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

// Inserts seven made-up clients, opens the clients window over them and writes a picture of it.
// The drawing is a single test, which gives it the fixture's database and polling. The test and
// main share two globals: main sets Target before RUN_ALL_TESTS, and reads Saved once the run is
// over.
QDir Target;
bool Saved = false;

class ClientsListScreenshot : public ClientScreensDatabase
{
};

TEST_F(ClientsListScreenshot, Draw)
{
    const struct {
        const char *Company, *First, *Last, *City, *Entity;
        bool Active;
    } clients[] = {
        {"Anderson Bakery", "Mary", "Anderson", "Boston", "LLC", true},
        {"Baker & Sons", "Tom", "Baker", "Austin", "S-Corp", true},
        {"", "Lucy", "Chen", "Denver", "Individual", true},
        {"Carter Dental", "Ray", "Carter", "Boston", "Partnership", true},
        {"Delgado Farms", "Ana", "Delgado", "Fresno", "C-Corp", true},
        {"Evans Consulting", "Paul", "Evans", "Boston", "LLC", true},
        {"", "Nina", "Fischer", "Austin", "Individual", false},
    };
    // Ends up as the id of Nina Fischer, the last row and the inactive one.
    qint64 last = 0;
    for (const auto &c : clients)
        last = NewClient({{"CUSTOMER_NAME", Variant(QLatin1String(c.Company))},
            {"CUSTOMER_TP_FIRST_NAME", Variant(QLatin1String(c.First))},
            {"CUSTOMER_TP_LAST_NAME", Variant(QLatin1String(c.Last))},
            {"CUSTOMER_ADDRESS_CITY", Variant(QLatin1String(c.City))},
            {"CUSTOMER_ENTITY_TYPE", Variant(QLatin1String(c.Entity))}, {"CUSTOMER_ACTIVE", Variant(c.Active)},
            {"CUSTOMER_SERVICED_BY_USER_ID", Variant(qint64(21))}});
    // Waits until the last inserted client can be read through the shared records, so the window
    // does not open over a half-filled list.
    ASSERT_TRUE(PollUntil(*FB, [&] { return bool(Customers(FB).GetRecordIntf(last)); }));

    // The program's wiring: the client commands reach the editor.
    RegisterScreens();
    TfrmViewCustomers *window = ShowFormViewCustomers();
    ASSERT_TRUE(PollUntil(*FB, [&] { return window->IsFormReady() && window->Customers()->GetDataRowCount() > 0; }));
    window->Customers()->ApplyBestFit();
    window->resize(1100, 560);
    window->show();
    Saved = SaveScreenshot(*window, Target.filePath(QStringLiteral("clients-list.png")));
    // The window goes before the fixture takes its database down.
    delete window;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Target = ScreenshotFolder(argc, argv);
    TSkinController skin;
    PrepareScreenshotLook(skin);
    testing::InitGoogleTest(&argc, argv);
    const int failed = RUN_ALL_TESTS();
    // A picture that could not be written fails no assertion, and a run whose filter matches no
    // test also returns 0. Saved is false in both cases, so the exit code is still 1.
    return failed == 0 && Saved ? 0 : 1;
}
