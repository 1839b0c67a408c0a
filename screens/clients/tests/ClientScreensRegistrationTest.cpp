#include "screens/ScreensRegistration.h"

#include <gtest/gtest.h>

namespace bcv {
namespace {

TEST(ClientScreensRegistration, ASecondCallDoesNothing)
{
    RegisterScreens();
    EXPECT_NO_THROW(RegisterScreens());
}

} // namespace
} // namespace bcv
