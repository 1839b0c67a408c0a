// main() of GUI tests: GoogleTest under an offscreen QApplication on the main thread.
#include "testsupport/TestEnvironment.h"

#include <QApplication>
#include <gmock/gmock.h>

int main(int argc, char **argv)
{
    bcv::test::InitTestApplication(argc, argv, true);
    QApplication app(argc, argv);
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
