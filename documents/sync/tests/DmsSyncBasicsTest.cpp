/*
 * Pins down the texts shown for the sync's enumerations and the rules for its paths. Stored
 * relative paths begin with one backslash and use it as separator: DmsSyncPathNames checks that
 * form, DmsSyncAbsPath turns it into a path on disk and DmsSyncRelPathOf goes the other way. The
 * last test builds real folders and links, because a target is judged after its folder links are
 * followed and text alone could not show that.
 */
#include "documents/sync/ClassDmsSyncDeclarations.h"
#include "documents/sync/DmsSyncPaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace bcv {
namespace {

TEST(DmsSyncDeclarations, StatusTexts)
{
    EXPECT_EQ(DmsSyncCustomerStatusToText(TDmsSyncCustomerStatus::csKeyedTarget),
        "Client record already mapped to a different client folder");
    // A value outside the enumeration still gets a text: N/A here, a question mark for files and
    // folders.
    EXPECT_EQ(DmsSyncCustomerStatusToText(TDmsSyncCustomerStatus(10)), "N/A");
    EXPECT_EQ(DmsSyncFileFolderStatusToText(fosSubCategory), "Mapped-SubFolder");
    EXPECT_EQ(DmsSyncFileFolderStatusToText(7), "?");
    EXPECT_EQ(DmsSyncOpsToText({}), "");
    EXPECT_EQ(DmsSyncOpsToText({soClient, soFileName}), "Client Mapping, File Name");
    // With no operations to name, the space after the direction stays.
    EXPECT_EQ(DmsSyncFileStatusToText(fisUnsynced, sdUpload, {}), "Upload ");
    EXPECT_EQ(DmsSyncFileStatusToText(fisUnsynced, sdUpload, {soFile, soLocation}), "Upload File Contents, Location");
    EXPECT_EQ(DmsSyncFileStatusToText(fisUnsynced, sdDownloadNew, {}), "Download New File");
    EXPECT_EQ(DmsSyncFileStatusToText(fisUnsynced, sdUnknown, {}), "Invalid upload/download direction");
    EXPECT_EQ(DmsSyncFileStatusToText(fisSynced, sdUnknown, {}), "Synced");
    EXPECT_EQ(DmsSyncFileStatusToText(9, sdUnknown, {}), "?");
}

TEST(DmsSyncDeclarations, FolderActionWords)
{
    // Words are trimmed and compared without regard to case; a blank one is unknown rather than an
    // error.
    EXPECT_EQ(StrToDmsSyncFolderAction(QStringLiteral("  Map-Client \t")), faMapClient);
    EXPECT_EQ(StrToDmsSyncFolderAction(QStringLiteral("   ")), faUnknown);
    EXPECT_EQ(StrToDmsSyncFolderAction(QStringLiteral("IGNORE")), faIgnore);
    try {
        StrToDmsSyncFolderAction(QStringLiteral("MAP_CLIENT"));
        FAIL();
    } catch (const Exception &e) {
        // The message quotes the word in lower case, and the underscore in place of the hyphen is
        // what makes it invalid.
        EXPECT_EQ(e.Message(), "Invalid folder action: \"map_client\"");
    }
}

TEST(DmsSyncPaths, RelativePathsThatLeaveTheRootAreRefused)
{
    // A trailing backslash is allowed, but an empty name in the middle is not, and the server path
    // fails for its second backslash. A slash is refused as well, because on disk it would split
    // one name into two.
    const struct {
        const char *Path;
        bool Valid;
    } cases[] = {
        {"\\Smith\\Tax\\Return.pdf", true},
        {"\\Smith\\Tax\\", true},
        {"\\", true},
        {"\\Smith\\..\\..\\etc\\passwd", false},
        {"\\.", false},
        {"\\a\\\\b", false},
        {"/etc/passwd", false},
        {"C:\\Sync\\a.pdf", false},
        {"\\\\server\\share\\a.pdf", false},
        {"\\a/b.pdf", false},
        {"Smith\\a.pdf", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Path);
        if (c.Valid)
            EXPECT_NO_THROW(DmsSyncPathNames(QString::fromLatin1(c.Path)));
        else
            EXPECT_THROW(DmsSyncPathNames(QString::fromLatin1(c.Path)), EDmsSyncPathError);
    }
    // Built apart from the table, since a C string ends at its first zero character.
    EXPECT_THROW(DmsSyncPathNames(QStringLiteral("\\a") + QChar(0) + QStringLiteral("b")), EDmsSyncPathError);
}

TEST(DmsSyncPaths, TargetsAreJudgedWithTheirFolderLinksResolved)
{
    QTemporaryDir dir;
    const QString root = dir.path() + QStringLiteral("/root");
    const QString outside = dir.path() + QStringLiteral("/outside");
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/Smith")));
    ASSERT_TRUE(QDir().mkpath(outside));
    ASSERT_TRUE(QFile::link(outside, root + QStringLiteral("/Escape")));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/x.pdf"), root + QStringLiteral("/Smith/link.pdf")));
    // A link that leads nowhere yet: writing below it would create its target outside the root.
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/later"), root + QStringLiteral("/Dangling")));

    // The folder New does not exist yet; a target need not be there to be accepted.
    EXPECT_EQ(DmsSyncAbsPath(root, QStringLiteral("\\Smith\\New\\a.pdf")), root + QStringLiteral("/Smith/New/a.pdf"));
    EXPECT_TRUE(DmsSyncPathIsBelowRoot(root, root + QStringLiteral("/Smith/a.pdf")));
    // Escape links to the outside folder, so this file would land in outside/a.pdf although the
    // text begins with the root.
    EXPECT_FALSE(DmsSyncPathIsBelowRoot(root, root + QStringLiteral("/Escape/a.pdf")));
    EXPECT_FALSE(DmsSyncPathIsBelowRoot(root, root + QStringLiteral("/../outside/a.pdf")));
    EXPECT_FALSE(DmsSyncPathIsBelowRoot(root, outside + QStringLiteral("/a.pdf")));
    EXPECT_THROW(DmsSyncAbsPath(root, QStringLiteral("\\Escape\\a.pdf")), EDmsSyncPathError);
    EXPECT_FALSE(DmsSyncPathIsBelowRoot(root, root + QStringLiteral("/Dangling/a.pdf")));
    EXPECT_FALSE(DmsSyncPathIsBelowRoot(root, root + QStringLiteral("/Dangling/New/a.pdf")));
    // ".." after a link leads where the link leads, not where the text says.
    EXPECT_FALSE(DmsSyncPathIsBelowRoot(root, root + QStringLiteral("/Escape/../a.pdf")));
    // DmsSyncAbsPath throws where DmsSyncPathIsBelowRoot returns false.
    EXPECT_THROW(DmsSyncAbsPath(root, QStringLiteral("\\Dangling\\a.pdf")), EDmsSyncPathError);
    // The last argument says whether the target is to be written. Dangling lies in the root
    // itself, yet writing to it would create outside/later.
    EXPECT_THROW(DmsSyncCheckTarget(root, root + QStringLiteral("/Dangling"), true), EDmsSyncPathError);
    // A link in the root may be moved or deleted as a link, but never written through.
    EXPECT_NO_THROW(DmsSyncCheckTarget(root, root + QStringLiteral("/Smith/link.pdf"), false));
    EXPECT_THROW(DmsSyncCheckTarget(root, root + QStringLiteral("/Smith/link.pdf"), true), EDmsSyncPathError);

    EXPECT_EQ(DmsSyncRelPathOf(root, root + QStringLiteral("/Smith/a.pdf")), "\\Smith\\a.pdf");
    // In a stored path the backslash would read as a separator and turn a\b.pdf into file b.pdf in
    // folder a, so the result is empty, as it is for a path outside the root.
    EXPECT_EQ(DmsSyncRelPathOf(root, root + QStringLiteral("/Smith/a\\b.pdf")), "");
    EXPECT_EQ(DmsSyncRelPathOf(root, outside + QStringLiteral("/a.pdf")), "");
}

} // namespace
} // namespace bcv
