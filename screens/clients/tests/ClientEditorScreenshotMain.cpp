// Draws docs/screenshots/client-editor.png: the client editor on a client of a throwaway database.
// Run by `./bcv screenshots` under Xvfb with the BCV_TEST_DB_* server; not a test.
#include "gui/tests/ScreenshotSupport.h"
#include "screens/ScreensRegistration.h"
#include "screens/clients/tests/ClientEditorTestSupport.h"

#include <QApplication>

using namespace bcv;

namespace {

QDir &Target()
{
    static QDir target;
    return target;
}

class ClientEditorScreenshot : public test::ClientEditorDatabase
{
};

TEST_F(ClientEditorScreenshot, Draw)
{
    const qint64 id = NewClient({{"CUSTOMER_NAME", Variant(QStringLiteral("Anderson Bakery LLC"))},
        {"CUSTOMER_TP_PREFIX", Variant(QStringLiteral("Mr."))},
        {"CUSTOMER_TP_FIRST_NAME", Variant(QStringLiteral("Paul"))},
        {"CUSTOMER_TP_LAST_NAME", Variant(QStringLiteral("Anderson"))},
        {"CUSTOMER_TP_EMAIL", Variant(QStringLiteral("paul@andersonbakery.example"))},
        {"CUSTOMER_TP_CELL_PHONE", Variant(QStringLiteral("(555) 010-2231"))},
        {"CUSTOMER_SP_FIRST_NAME", Variant(QStringLiteral("Maria"))},
        {"CUSTOMER_SP_LAST_NAME", Variant(QStringLiteral("Anderson"))},
        {"CUSTOMER_ADDRESS_LINE1", Variant(QStringLiteral("14 Harbor Street"))},
        {"CUSTOMER_ADDRESS_CITY", Variant(QStringLiteral("Springfield"))},
        {"CUSTOMER_ADDRESS_STATE", Variant(QStringLiteral("IL"))},
        {"CUSTOMER_ADDRESS_ZIP", Variant(QStringLiteral("62701"))},
        {"CUSTOMER_RETURN_TYPE", Variant(QStringLiteral("1120S"))},
        {"CUSTOMER_EIN", Variant(QStringLiteral("12-3456789"))}, {"CUSTOMER_CODE", Variant(QStringLiteral("AND-01"))},
        {"CUSTOMER_URL", Variant(QStringLiteral("andersonbakery.example"))}});
    // The program's wiring: the list tabs and the picker buttons as the user sees them.
    RegisterScreens();
    TfrmTicketsEditCustomer &form = Open(id);
    form.resize(1000, 860);
    ASSERT_TRUE(Loaded());
    Type(QStringLiteral("CUSTOMER_POSITION"), QStringLiteral("Owner"));
    // The information panel rebuilds at most every 500 ms.
    test::RunEventLoopUntil([] { return false; }, 800);
    EXPECT_TRUE(test::SaveScreenshot(form, Target().filePath(QStringLiteral("client-editor.png"))));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Target() = test::ScreenshotFolder(argc, argv);
    TSkinController skin;
    test::PrepareScreenshotLook(skin);
    int gtestArgc = 1;
    testing::InitGoogleTest(&gtestArgc, argv);
    return RUN_ALL_TESTS();
}
