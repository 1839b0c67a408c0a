// The file-type rules behind opening documents: association bits and masks, extension lists, launchers
// and the cleaning of stored extensions.
#include "security/ClassFileAssociations.h"
#include "security/DocumentOpener.h"
#include "testsupport/PrintQt.h"

#include <gtest/gtest.h>

using namespace bcv;

// These stop the build, not just a test run, when the numbers move. As powers of two, 16 is bit 4
// and 4096 is bit 12, counted from bit 0.
static_assert(FileAssociationToBitIndex(TFileAssociation::InternetEmail) == 0);
static_assert(FileAssociationToBitMask(TFileAssociation::MicrosoftWord) == 16);
static_assert(FileAssociationToBitMask(TFileAssociation::Ini) == 4096);

TEST(FileAssociations, MasksListTheKindsExtensions)
{
    // The list is joined with a semicolon and a space and has no separator at its end, so code
    // that splits it has to trim each mask.
    EXPECT_EQ(FileAssociationToFileMasks(TFileAssociation::MicrosoftExcel), "*.xls; *.xlsx; *.xlt; *.xltx");
    EXPECT_EQ(FileAssociationToFileMasks(TFileAssociation::Unknown), "");
}

TEST(FileAssociations, ExtensionsAreMatchedAgainstMaskListsWithCase)
{
    const struct {
        const char *Extension;
        const char *List;
        bool Result;
    } cases[] = {
        {".txt", "*.txt;*.ini", true},
        {"ini", "*.txt;*.ini", true}, // no trailing ";" on the list
        {"*.ini;", " *.txt;*.ini ", true},
        {" .ini ", "*.txt; *.ini;", true},
        {".TXT", "*.txt;*.ini", false}, // case counts
        {".tx", "*.txt;*.ini", false}, // whole masks only
        {".xlsx", "*.xls; *.xlsx", true},
        {"", "*.txt", false},
        {".txt", "  ", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsExtensionInMaskList(QLatin1String(c.Extension), QLatin1String(c.List)), c.Result)
            << c.Extension << " in " << c.List;
}

TEST(DocumentOpener, LaunchersAreToldByExtensionOrFirstBytes)
{
    // A minimal program image: MZ at offset 0, a little-endian header offset at 0x3C that reads
    // 0x40, then the PE signature there. Its length is given as 4 because a plain C string would
    // end at the first zero byte.
    QByteArray pe(0x80, '\0');
    pe.replace(0, 2, "MZ");
    pe[0x3C] = 0x40;
    pe.replace(0x40, 4, QByteArray("PE\0\0", 4));
    const struct {
        const char *Extension;
        QByteArray Content;
        // Either sign is enough: a launcher extension in any case, or launcher bytes under a
        // document's extension. The long MZ text has words where the header offset belongs, so it
        // leads to no PE signature.
        bool Launchable;
    } cases[] = {
        {".desktop", "plain", true},
        {".SH", "plain", true},
        {".AppImage", "plain", true},
        {".txt", "#!/usr/bin/python3\nprint()", true},
        {".pdf",
            "\x7f"
            "ELF\x02\x01",
            true},
        {".pdf", pe, true},
        {".txt", "# comment\n\n[Desktop Entry]\nExec=x", true},
        {".txt", "MZ is where the notes start and nothing more follows here at all, not even a header ok", false},
        {".txt", "# Shopping\n- [Desktop Entry] is not a header here", false},
        {".pdf", "%PDF-1.7", false},
        {".docx", "PK\x03\x04", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TDocumentOpener::IsLaunchable(QLatin1String(c.Extension), c.Content), c.Launchable)
            << c.Extension << " " << c.Content.left(20).toStdString();
}

TEST(DocumentOpener, StoredExtensionsAreCleanedBeforeTheyBecomePaths)
{
    EXPECT_EQ(TDocumentOpener::CleanExtension(QStringLiteral(" .PDF ")), ".pdf");
    // Slashes, the backslash and the colon are dropped while dots stay, so the dots of ./../ run
    // together and no path separator is left.
    EXPECT_EQ(TDocumentOpener::CleanExtension(QStringLiteral("./../x:y\\z")), "...xyz");
    EXPECT_EQ(TDocumentOpener::CleanExtension(QStringLiteral(".Ärger")), ".Ärger") << "only ASCII letters change";
}
