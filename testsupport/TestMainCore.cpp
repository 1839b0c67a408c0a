// main() of unit and database tests: GoogleTest under a QCoreApplication on the main thread.
#include "testsupport/TestEnvironment.h"

#include <QCoreApplication>
#include <gmock/gmock.h>

int main(int argc, char **argv)
{
    bcv::test::InitTestApplication(argc, argv, false);
    QCoreApplication app(argc, argv);
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
