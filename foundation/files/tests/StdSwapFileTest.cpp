/*
 * Exercises TStdSwapFile, a temporary file that has no name in its folder, by writing, seeking and
 * reading back. One test also looks at the open handle through /proc; the other copies between two
 * such files and checks the positions on both sides.
 */
#include "foundation/files/StdSwapFile.h"
#include "foundation/core/OSError.h"
#include "foundation/files/ClassTempFileManager.h"
#include "foundation/files/tests/FilesTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace bcv {
namespace {

TEST(StdSwapFileTest, AnonymousFileReadsBackWhatWasWritten)
{
    TStdSwapFile file;
    // The open file lies in the user's private temporary folder and has no name there.
    const QString target = QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(file.FileHandle())).symLinkTarget();
    // The /proc link holds a resolved path, so a temporary folder reached through a symbolic link
    // must be resolved too or the prefix wouldn't match.
    const QString folder = QDir(TTempFileManager::GetUserTempFolder()).canonicalPath();
    EXPECT_TRUE(target.startsWith(folder + QLatin1Char('/'))) << target.toStdString();
    // Linux adds this suffix to the link of an open file whose name was removed.
    EXPECT_TRUE(target.endsWith(QLatin1String(" (deleted)"))) << target.toStdString();

    const QByteArray data("0123456789");
    EXPECT_EQ(file.WriteBuffer(data.constData(), quint32(data.size())), 10u);
    EXPECT_EQ(file.GetSize(), 10);
    EXPECT_EQ(file.SeekFromEnd(-4), 6);
    // Position 4 of 10 leaves six bytes for the 16-byte read below.
    EXPECT_EQ(file.SeekFromCurrent(-2), 4);
    char buffer[16] = {};
    EXPECT_EQ(file.ReadBuffer(buffer, sizeof buffer), 6u) << "a short count is not an error";
    EXPECT_EQ(QByteArray(buffer, 6), QByteArray("456789"));
    EXPECT_THROW(file.SeekFromStart(-1), EOSError);

    // Returns the whole content, although the read left the position at the end.
    const auto stream = file.GetMemoryStream();
    EXPECT_EQ(stream->pos(), 0);
    EXPECT_EQ(stream->data(), data);
}

TEST(StdSwapFileTest, CopyToAppendsAtTheTargetPositionAndKeepsTheSourcePosition)
{
    TStdSwapFile source, target;
    const QByteArray big(3 * 1048576 + 17, 'b'); // more than one piece
    ASSERT_EQ(source.WriteBuffer(big.constData(), quint32(big.size())), quint32(big.size()));
    source.SeekFromStart(5);
    target.WriteBuffer("head", 4);

    // Copies from the start of the source, not from position 5, and writes at the target's
    // position 4.
    source.CopyTo(target);
    EXPECT_EQ(source.SeekFromCurrent(0), 5);
    EXPECT_EQ(target.GetSize(), 4 + big.size());
    EXPECT_EQ(target.GetMemoryStream()->data(), QByteArray("head") + big);
}

} // namespace
} // namespace bcv
