// Export files on disk: names cleaned and chosen as the stored name, title and extension say; names
// from the database that would leave the chosen folder refused; nothing overwritten; UTC file times;
// the clean-up removes only what it wrote and the folders it left empty.
#include "documents/folders/DocumentExportFiles.h"
#include "documents/sync/DmsSyncPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace bcv;

namespace {

QByteArray Read(const QString &APath)
{
    QFile f(APath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

TEST(DocumentExportFiles, FileNamesFromStoredNameTitleAndExtension)
{
    struct Case {
        const char *FileName, *Title, *Extension, *Expected;
    } cases[] = {
        {"tmp3F2A.tmp", "Invoice 2019", ".pdf", "Invoice 2019.tmp"}, {"tmp3F2A.tmp", "", ".pdf", "tmp3F2A.tmp"},
        {"", "", ".pdf", "Untitled.pdf"}, {"Q1: report?.pdf", "x", ".pdf", "Q1 - report_.pdf"},
        {"Letter", "", ".docx", "Letter.docx"}, {"  \"a\"*b|c<d>e/f\\g.txt ", "", "", "a_b_c_d_e_f_g.txt"},
        {"tmpz1.doc", "T", ".doc", "tmpz1.doc"}, // not hexadecimal: not a temporary name
        {"tmp.doc", "T", ".doc", "tmp.doc"}, // too short
    };
    for (const Case &c : cases)
        EXPECT_EQ(ExportFileName(c.FileName, c.Title, c.Extension), c.Expected) << c.FileName;
    EXPECT_EQ(CleanExportSubFolderPath("2019 \\ Re:ceipts"), "2019 \\ Re - ceipts");
    EXPECT_EQ(JoinExportPath({"Smith", "", "Taxes\\2019", "2019 \\ Receipts"}), "\\Smith\\Taxes\\2019\\2019\\Receipts");
}

TEST(DocumentExportFiles, WritesBelowTheRootWithoutOverwritingAndWithUtcTimes)
{
    QTemporaryDir dir;
    const QString root = dir.path() + "/out";
    ASSERT_TRUE(QDir().mkpath(root));
    const QDateTime utc(QDate(2019, 4, 1), QTime(10, 30), Qt::UTC);
    const QString first = WriteExportFile(root, "\\Smith\\Taxes", "Return.pdf", "one", utc);
    const QString second = WriteExportFile(root, "\\Smith\\Taxes", "Return.pdf", "two", QDateTime());
    const QString third = WriteExportFile(root, "\\Smith\\Taxes", "Return.pdf", "three", QDateTime());
    EXPECT_EQ(first, root + "/Smith/Taxes/Return.pdf");
    EXPECT_EQ(second, root + "/Smith/Taxes/Return (1).pdf");
    EXPECT_EQ(third, root + "/Smith/Taxes/Return (2).pdf");
    EXPECT_EQ(Read(first), "one");
    EXPECT_EQ(Read(second), "two");
    EXPECT_EQ(QFileInfo(first).lastModified().toUTC(), utc);
    EXPECT_EQ(QDir(root + "/Smith/Taxes").entryList(QDir::Files | QDir::Hidden).size(), 3); // no temporary left
    EXPECT_EQ(WriteExportFile(root, "\\", "Top.txt", "t", QDateTime()), root + "/Top.txt");

    // Names from the database that would lead elsewhere are refused before anything is written.
    for (const auto &[folder, name] : std::initializer_list<std::pair<const char *, QString>> {{"\\..", "x.txt"},
             {"\\Smith\\..\\..", "x.txt"}, {"\\.", "x.txt"}, {"\\Smith", ".."}, {"\\Smith", "a\\..\\..\\x.txt"},
             {"\\Smith", QString("a") + QChar(0) + "b"}, {"\\Smith", ""}})
        EXPECT_THROW(WriteExportFile(root, folder, name, "bad", QDateTime()), EDmsSyncPathError) << folder;
    // A folder that is a link out of the root is refused too.
    QTemporaryDir outside;
    ASSERT_TRUE(QFile::link(outside.path(), root + "/Link"));
    EXPECT_THROW(WriteExportFile(root, "\\Link", "x.txt", "bad", QDateTime()), EDmsSyncPathError);
    EXPECT_TRUE(QDir(outside.path()).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/x.txt"));
}

TEST(DocumentExportFiles, CleanUpRemovesOnlyWrittenFilesAndFoldersLeftEmpty)
{
    QTemporaryDir dir;
    const QString root = dir.path() + "/out";
    ASSERT_TRUE(QDir().mkpath(root + "/Keep"));
    QFile kept(root + "/Keep/mine.txt");
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.close();
    QFile stranger(dir.path() + "/stranger.txt");
    ASSERT_TRUE(stranger.open(QIODevice::WriteOnly));
    stranger.close();
    const QStringList written = {WriteExportFile(root, "\\Keep", "a.txt", "a", QDateTime()),
        WriteExportFile(root, "\\Smith\\Taxes\\2019", "b.txt", "b", QDateTime())};
    const QStringList failed = DeleteExportedFiles(
        root, written + QStringList {root + "/gone.txt", stranger.fileName(), root + "/../stranger.txt"});
    EXPECT_EQ(failed, (QStringList {root + "/gone.txt", stranger.fileName(), root + "/../stranger.txt"}));
    EXPECT_TRUE(QFileInfo::exists(stranger.fileName()));
    EXPECT_TRUE(QFileInfo::exists(root + "/Keep/mine.txt"));
    EXPECT_FALSE(QFileInfo::exists(root + "/Keep/a.txt"));
    EXPECT_FALSE(QFileInfo::exists(root + "/Smith"));
    EXPECT_TRUE(QFileInfo::exists(root));
}

} // namespace
