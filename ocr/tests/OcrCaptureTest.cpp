#include "ocr/OcrCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

TEST(OcrCapture, CollectsBothStreamsAndDrainsMoreThanAPipeHolds)
{
    const std::string chunk(4096, 'x');
    const std::string text = bcv::RunCaptured([&] {
        ASSERT_GT(write(1, "out\n", 4), 0);
        ASSERT_GT(write(2, "err\n", 4), 0);
        // 256 KB: four times the pipe; without a reader during the call this write would never return.
        for (int i = 0; i < 64; ++i)
            ASSERT_GT(write(2, chunk.data(), chunk.size()), 0);
    });
    EXPECT_EQ(text.size(), 8u + 64 * chunk.size());
    EXPECT_EQ(text.substr(0, 8), "out\nerr\n");
    EXPECT_EQ(bcv::RunCaptured([] {}), "");
    // The streams are the test's own again.
    EXPECT_GT(write(1, "", 0), -1);
}
