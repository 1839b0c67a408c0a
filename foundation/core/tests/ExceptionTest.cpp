/*
 * Checks the text and abort flag that ExceptionMessage reports for the project's own exceptions, a
 * standard one and a thrown int.
 */
#include "foundation/core/Exception.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace bcv {
namespace {

TEST(ExceptionMessage, TellsTheTextOfEachKindAndWhetherItWasAborted)
{
    struct Case {
        std::exception_ptr error;
        QString message;
        bool isAbort;
    } cases[] = {
        {std::make_exception_ptr(Exception(QStringLiteral("Größe überschritten"))),
            QStringLiteral("Größe überschritten"), false},
        {std::make_exception_ptr(EAbort()), QStringLiteral("Operation aborted"), true},
        {std::make_exception_ptr(std::runtime_error("disk full")), QStringLiteral("disk full"), false},
        {std::make_exception_ptr(42), QStringLiteral("Unknown exception"), false},
    };
    for (const auto &c : cases) {
        // Starting from the opposite of the expected flag proves that the call writes it in both
        // cases, false included.
        bool isAbort = !c.isAbort;
        EXPECT_EQ(ExceptionMessage(c.error, &isAbort), c.message);
        EXPECT_EQ(isAbort, c.isAbort) << qPrintable(c.message);
        EXPECT_EQ(ExceptionMessage(c.error), c.message);
    }
}

} // namespace
} // namespace bcv
