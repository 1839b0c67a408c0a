/*
 * Checks that the bits of an enumeration start after Unknown, so Third is bit 2 with mask 4, and
 * that the computer name is trimmed and bounded.
 */
#include "gui/LocalSystem.h"

#include <gtest/gtest.h>

using namespace bcv;

namespace {
enum class TKind { Unknown, First, Second, Third };
} // namespace

static_assert(FileAssociationToBitIndex(TKind::First) == 0);
static_assert(FileAssociationToBitMask(TKind::Third) == 4);

TEST(LocalSystemTest, ComputerNameIsTrimmedAndBounded)
{
    const QString name = GetLocalComputerName();
    EXPECT_EQ(name, name.trimmed());
    EXPECT_LE(name.size(), 256);
}
