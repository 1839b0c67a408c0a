/*
 * Checks how version numbers become text and sortable integers, how the running executable's
 * version is read back, and what the program sets up at start, including its link scheme
 * registration. InitApplicationVersion and ApplyProgramSettings change process-wide state that
 * later calls read, so tests which depend on it set it themselves first. The link scheme tests
 * pass their own folders and compare the written files byte for byte.
 */
#include "foundation/files/StdVersionInfo.h"

#include "BcvVersion.h"
#include "foundation/core/OSError.h"

#include "FilesTestSupport.h"

#include <QCoreApplication>

namespace bcv {
namespace {

using test::ScratchFolder;

TEST(VersionInfo, TextAndPackedForms)
{
    const struct {
        quint16 A, B, C, D;
        const char *Text;
        qint64 Packed;
    } cases[] = {
        {3, 1, 50, 9, "3.01.50.09", 3015009},
        {3, 1, 51, 9, "3.1.51.9", 3015109},
        {2, 5, 3, 7, "2.05.03.07", 2050307},
        {3, 1, 7, 50, "3.01.07.50", 3010750},
        {3, 1, 7, 51, "3.01.07.51", 3010700051},
    };
    for (const auto &c : cases) {
        const TVersionNumber version {vsExecutable, c.A, c.B, c.C, c.D};
        EXPECT_EQ(VersionNumberToText(version), QString::fromLatin1(c.Text));
        EXPECT_EQ(VersionNumberToInt64(version), c.Packed) << c.Text;
        // The free function and the one taking a TVersionNumber must agree, whichever width
        // applies.
        EXPECT_EQ(PackVersionNumber(c.A, c.B, c.C, c.D), c.Packed);
    }
}

TEST(VersionInfo, VersionTextNeedsExactlyFourNumbers)
{
    // Blanks and quotes around a number are tolerated. A wrong count of parts, a part that is no
    // number or an empty last part gives 0 instead of an exception, so callers must treat 0 as "no
    // version". The build limit of 50 applies here as well.
    const struct {
        const char *Text;
        qint64 Packed;
    } cases[] = {
        {"3.1.7.50", 3010750},
        {"3.1.7.51", 3010700051},
        {" 3. 1.7.50", 3010750},
        {"\"3\".1.7.50", 3010750},
        {"3.1.7", 0},
        {"3.x.7.50", 0},
        {"", 0},
        {"3.1.7.50.1", 0},
        {"3.1.7.", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(VersionTextToInt64(QString::fromLatin1(c.Text)), c.Packed) << c.Text;
}

TEST(VersionInfo, TheRunningProgramCarriesTheBuildsVersion)
{
    // A program that can't be read isn't an error: the source becomes vsNone and the text falls
    // back to 1.00.00.00. This comes first so that the second call also shows that a later
    // initialization replaces an earlier one.
    InitApplicationVersion(QStringLiteral("/nonexistent/program"));
    EXPECT_EQ(ApplicationVersion().Source, vsNone);
    EXPECT_EQ(GetApplicationVersionText(), QStringLiteral("1.00.00.00"));

    InitApplicationVersion(QCoreApplication::applicationFilePath());
    const TVersionNumber &version = ApplicationVersion();
    EXPECT_EQ(version.Source, vsExecutable);
    // Compares what was read from the executable on disk with the constants compiled into this
    // test, so both must come from the same build.
    EXPECT_EQ(version.Major, BCV_VERSION_MAJOR);
    EXPECT_EQ(version.Minor, BCV_VERSION_MINOR);
    EXPECT_EQ(version.Release, BCV_VERSION_PATCH);
    EXPECT_EQ(version.Build, BCV_VERSION_BUILD);
    EXPECT_EQ(GetApplicationVersionInt64(),
        PackVersionNumber(BCV_VERSION_MAJOR, BCV_VERSION_MINOR, BCV_VERSION_PATCH, BCV_VERSION_BUILD));

    const TBuildVersionInfo info(QCoreApplication::applicationFilePath());
    EXPECT_EQ(info.ProductName(), QStringLiteral("Brindlecove"));
    EXPECT_EQ(info.ProductVersion(), QStringLiteral(BCV_VERSION_TEXT));
    // An index without a text yields an empty string, not an exception.
    EXPECT_EQ(info.GetText(11), QString());

    ScratchFolder folder;
    try {
        TBuildVersionInfo other(folder.Write(QStringLiteral("other.exe")));
        FAIL() << "a foreign file had version information";
    } catch (const EOSError &e) {
        // The file exists, so the error isn't about opening it: missing version data is reported
        // by a code of its own.
        EXPECT_EQ(e.ErrorCode(), ENODATA);
    }
}

TEST(VersionInfo, BuildDateIsTheGeneratedOne)
{
    const QDate date = QDate::fromString(QStringLiteral(BCV_BUILD_DATE), Qt::ISODate);
    // An assertion, because a badly formed date constant would make the comparison below
    // meaningless.
    ASSERT_TRUE(date.isValid());
    EXPECT_EQ(GetApplicationBuildDate(), QDateToDateTime(date));
}

TEST(ProgramSettings, FixedFormatsAndTitle)
{
    ApplyProgramSettings();
    // A default-constructed QLocale takes the application's default locale, so this shows that the
    // decimal point no longer depends on the user's environment.
    EXPECT_EQ(QLocale().decimalPoint(), QStringLiteral("."));
    EXPECT_EQ(ProgramFormatSettings().ShortDateFormat, QStringLiteral("YYYY-MM-DD"));
    EXPECT_EQ(ProgramFormatSettings().LongTimeFormat, QStringLiteral("hh:mm:ss"));
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("Brindlecove"));
    EXPECT_EQ(ApplicationVersion().Source, vsExecutable);
}

TEST(LinkScheme, WritesTheDesktopFileWithAQuotedExecPath)
{
    ScratchFolder folder;
    const TLinkSchemeFolders folders {
        folder.Path(QStringLiteral("data/applications")), folder.Path(QStringLiteral("config"))};
    // Holds the characters that need care in an Exec line: blank, percent, double quote, dollar,
    // backtick and backslash.
    const QString program = QStringLiteral("/opt/Brindle Cove/50% \"beta\" $HOME `x` back\\slash/Brindlecove");
    ASSERT_TRUE(RegisterLinkScheme(program, folders));
    const QByteArray desktop
        = ScratchFolder::Read(folders.ApplicationsFolder + QStringLiteral("/brindlecove-bcx.desktop"));
    // Two layers of escaping apply. Inside the quotes a backslash goes before a quote, dollar,
    // backtick or backslash; then the desktop file's string rule doubles each backslash. A quote
    // so gets two backslashes in front, and a single backslash becomes four. The path's percent
    // sign is doubled, while %u stays single because it is the placeholder for the link.
    EXPECT_EQ(desktop,
        QByteArray(
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=Brindlecove\n"
            "Comment=URL:bcx Protocol\n"
            "Exec=\"/opt/Brindle Cove/50%% \\\\\"beta\\\\\" \\\\$HOME \\\\`x\\\\` back\\\\\\\\slash/Brindlecove\" %u\n"
            "NoDisplay=true\n"
            "Terminal=false\n"
            "MimeType=x-scheme-handler/bcx;\n"));
    EXPECT_EQ(ScratchFolder::Read(folders.ConfigFolder + QStringLiteral("/mimeapps.list")),
        QByteArray("[Default Applications]\nx-scheme-handler/bcx=brindlecove-bcx.desktop\n"));

    // A line break would end the Exec entry early and can't be part of the path, so registration
    // returns false.
    EXPECT_FALSE(RegisterLinkScheme(QStringLiteral("/opt/bad\nname"), folders));
}

TEST(LinkScheme, KeepsEveryOtherEntryOfMimeappsList)
{
    ScratchFolder folder;
    const TLinkSchemeFolders folders {folder.Path(QStringLiteral("apps")), folder.Path(QStringLiteral("config"))};
    // Here the scheme already has an entry. It must be replaced where it stands, with the comment,
    // the other section and the order of lines unchanged.
    folder.Write(QStringLiteral("config/mimeapps.list"),
        "# my associations\n[Added Associations]\ntext/plain=gedit.desktop;\n\n[Default Applications]\n"
        "x-scheme-handler/bcx=old.desktop\ntext/html=firefox.desktop\n");
    ASSERT_TRUE(RegisterLinkScheme(QStringLiteral("/usr/bin/brindlecove"), folders));
    EXPECT_EQ(ScratchFolder::Read(folders.ConfigFolder + QStringLiteral("/mimeapps.list")),
        QByteArray("# my associations\n[Added Associations]\ntext/plain=gedit.desktop;\n\n[Default Applications]\n"
                   "x-scheme-handler/bcx=brindlecove-bcx.desktop\ntext/html=firefox.desktop\n"));

    // Here the section exists but lacks the scheme. The new line goes after the section's last
    // entry and before the blank line; at the end of the file it would fall under [Removed
    // Associations].
    folder.Write(QStringLiteral("config/mimeapps.list"),
        "[Default Applications]\ntext/html=firefox.desktop\n\n[Removed Associations]\n");
    ASSERT_TRUE(RegisterLinkScheme(QStringLiteral("/usr/bin/brindlecove"), folders));
    EXPECT_EQ(ScratchFolder::Read(folders.ConfigFolder + QStringLiteral("/mimeapps.list")),
        QByteArray("[Default Applications]\ntext/html=firefox.desktop\nx-scheme-handler/bcx=brindlecove-bcx.desktop\n\n"
                   "[Removed Associations]\n"));
}

} // namespace
} // namespace bcv
