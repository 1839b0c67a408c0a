/*
 * Checks the tables that tie file extensions to document kinds, masks and dialog filters, and the
 * routines that open files, find folders and resolve shortcuts. The imaging library and the
 * launcher are reached through registered objects, so fakes are put in their place to give known
 * masks and result codes. Registration outlives a test: each setter hands back the previous
 * object, which must be registered again at the end or later tests would meet the fake.
 */
#include "foundation/files/ShellRoutines.h"
#include "foundation/files/ImagingServices.h"
#include "foundation/files/tests/FilesTestSupport.h"

#include <QFile>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace bcv {
namespace {

using test::MessageOf;
using test::ScratchFolder;

/// An imaging library that loads and reads three formats, one of them also a table kind.
class TFakeImaging : public TImagingServices
{
public:
    QString LoadOcrDll() override { return QString(); }
    QString GetImageLibraryFileMasks(bool AIncludePdf) override
    {
        // "JPG" is in capitals to show that lookups use lower case while filters repeat the mask
        // as given. PDF is added only on request, and the table knows that extension already.
        return QStringLiteral("*.png;*.JPG;*.tif;*.wmf;*.emf") + (AIncludePdf ? QStringLiteral(";*.pdf") : QString());
    }
};

/// Records the calls and answers with preset codes.
class TFakeLauncher : public TShellLauncher
{
public:
    int OpenFile(const QString &AFilePath) override
    {
        Calls << QStringLiteral("open ") + AFilePath;
        return OpenCode;
    }
    int OpenFileWith(const QString &AFilePath) override
    {
        Calls << QStringLiteral("with ") + AFilePath;
        return WithCode;
    }
    // As with ShellExecute on Windows, a code above 32 means success; smaller ones name an error.
    int OpenCode = 42;
    int WithCode = 42;
    // Both methods write to the same list, so it also shows the order of the calls.
    QStringList Calls;
};

TEST(ShellRoutinesTest, ExtensionsMapToTheirKinds)
{
    // The leading dot is optional, and case and outer blanks are ignored. An empty text, a lone
    // dot and an extension outside the table all give Unknown, not an error.
    const struct {
        const char *Extension;
        TFileAssociation Kind;
    } cases[] = {
        {".DOCX", TFileAssociation::MicrosoftWord},
        {"docx", TFileAssociation::MicrosoftWord},
        {"  .Eml ", TFileAssociation::InternetEmail},
        {"msg", TFileAssociation::OutlookEmail},
        {"xltx", TFileAssociation::MicrosoftExcel},
        {"ods", TFileAssociation::OpenDocumentSpreadsheet},
        {"csv", TFileAssociation::CommaSeparatedValues},
        {"json", TFileAssociation::Json},
        {"ini", TFileAssociation::Ini},
        {"zip", TFileAssociation::Unknown},
        {"", TFileAssociation::Unknown},
        {".", TFileAssociation::Unknown},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GetFileAssociationOfExtension(QString::fromLatin1(c.Extension)), c.Kind) << c.Extension;
    EXPECT_EQ(GetExtensionBitIndex(QStringLiteral(".pdf")), 3);
    // -1 means no bit, so callers must test for it before shifting by the index.
    EXPECT_EQ(GetExtensionBitIndex(QStringLiteral("zip")), -1);
}

TEST(ShellRoutinesTest, MasksOfAKindFollowTheTable)
{
    // Masks are joined with a semicolon and a blank here, whereas the dialog filter below uses a
    // semicolon alone.
    EXPECT_EQ(
        GetFileMasksOfAssociation(TFileAssociation::MicrosoftExcel), QStringLiteral("*.xls; *.xlsx; *.xlt; *.xltx"));
    EXPECT_EQ(GetFileMasksOfAssociation(TFileAssociation::MicrosoftWord), QStringLiteral("*.doc; *.docx"));
    EXPECT_EQ(GetFileMasksOfAssociation(TFileAssociation::Unknown), QString());
}

TEST(ShellRoutinesTest, ImageExtensionsJoinAfterTheTableWithoutTakingItsKinds)
{
    const auto dictionary = CreateExtensionBitDictionary(TFakeImaging().GetImageLibraryFileMasks(true));
    int bit = -1;
    ASSERT_TRUE(dictionary->TryGetValueByKey(QStringLiteral("jpg"), bit));
    // All image extensions share bit 9, one below the position 10 that "Image Document" has in the
    // list of kinds.
    EXPECT_EQ(bit, 9);
    ASSERT_TRUE(dictionary->TryGetValueByKey(QStringLiteral("pdf"), bit));
    EXPECT_EQ(bit, 3) << "a table kind stays when the image library reads it too";
    // Table extensions first in table order, then the image extensions in mask order.
    EXPECT_EQ(dictionary->GetKeyByIndex(0), QStringLiteral("eml"));
    // The library brings png, jpg, tif, wmf and emf as new entries. Its pdf is in the table
    // already and adds none, so png is fifth from the end.
    EXPECT_EQ(dictionary->GetKeyByIndex(dictionary->Count() - 5), QStringLiteral("png"));

    const auto withoutImages = CreateExtensionBitDictionary(QString());
    EXPECT_FALSE(withoutImages->TryGetValueByKey(QStringLiteral("jpg"), bit));
    // Without image masks only the 16 extensions of the table remain.
    EXPECT_EQ(withoutImages->Count(), 16);
}

TEST(ShellRoutinesTest, SupportedDocumentsFilterWithAndWithoutImages)
{
    // Stops the test here if an imaging library is registered, because the filter text expected
    // next has no image entry.
    ASSERT_EQ(GetImageFileMasks(), QString()) << "no imaging library is registered by default";
    // The filter is a row of label and mask pairs, each ended by "|". The first pair joins the
    // masks of all that follow, so a new kind has to appear in both places.
    EXPECT_EQ(GetSupportedDocumentsFilter(),
        QStringLiteral("All Supported Documents|*.pdf;*.txt;*.ini;*.xml;*.json;*.rtf;*.doc;*.docx;"
                       "*.xls;*.xlsx;*.xlt;*.xltx;*.ods;*.csv|Adobe Acrobat Document|*.pdf|"
                       "Text Document|*.txt;*.ini;*.xml;*.json|Word Document|*.rtf;*.doc;*.docx|"
                       "Excel Document|*.xls;*.xlsx;*.xlt;*.xltx;*.ods;*.csv|"));

    auto previous = SetImagingServices(std::make_shared<TFakeImaging>());
    // The masks come back without "*.pdf", so the library is asked for images only and PDF does
    // not appear twice in the filter.
    const QString images = QStringLiteral("*.png;*.JPG;*.tif;*.wmf;*.emf");
    EXPECT_EQ(GetImageFileMasks(), images);
    const QString filter = GetSupportedDocumentsFilter();
    EXPECT_TRUE(filter.startsWith(QStringLiteral("All Supported Documents|*.pdf;*.txt;")));
    // Image masks follow the table's own in the combined entry, and also form an entry of their
    // own at the end.
    EXPECT_TRUE(filter.contains(QStringLiteral(";*.ods;*.csv;") + images + QStringLiteral("|Adobe")));
    EXPECT_TRUE(filter.endsWith(QStringLiteral("|Image Document|") + images + QStringLiteral("|")));
    SetImagingServices(previous);
}

TEST(ShellRoutinesTest, KindTextsAndOrdinals)
{
    QStringList texts;
    // Visits 14 kinds in order of their values, from Unknown at 0 to Ini at 13, so 14 is the first
    // invalid number below.
    ForEachFileAssociation([&](TFileAssociation AKind) { texts << FileAssociationToText(AKind); });
    ASSERT_EQ(texts.size(), 14);
    EXPECT_EQ(texts.first(), QStringLiteral("Unknown"));
    EXPECT_EQ(texts.at(9), QStringLiteral("Comma Separated Values Spreadsheet"));
    EXPECT_EQ(texts.at(10), QStringLiteral("Image Document"));
    EXPECT_EQ(texts.last(), QStringLiteral("INI File"));
    EXPECT_EQ(CheckFileAssociationValue(13), TFileAssociation::Ini);

    EXPECT_EQ(MessageOf([] { FileAssociationToText(static_cast<TFileAssociation>(14)); }),
        QStringLiteral("Invalid file associations value: 14"));
    EXPECT_EQ(MessageOf([] { CheckFileAssociationValue(-1); }), QStringLiteral("Invalid file associations value: -1"));
    // 4294967296 cut down to 32 bits would be 0 and pass as Unknown, so the range has to be
    // checked on the full 64-bit value.
    EXPECT_EQ(MessageOf([] { CheckFileAssociationValue(qint64(1) << 32); }),
        QStringLiteral("Invalid file associations value: 4294967296"));
}

TEST(ShellRoutinesTest, MimeTypeDefaultExtensions)
{
    EXPECT_EQ(GetMimeTypeDefaultExtension(QStringLiteral("message/rfc822")), QStringLiteral(".eml"));
    EXPECT_EQ(GetMimeTypeDefaultExtension(QStringLiteral("application/pdf")), QStringLiteral(".pdf"));
    // MIME types are compared without regard to case.
    EXPECT_EQ(GetMimeTypeDefaultExtension(QStringLiteral("Text/Plain")), QStringLiteral(".txt"));
    // An unknown type yields an empty text, so callers have to supply an extension themselves.
    EXPECT_EQ(GetMimeTypeDefaultExtension(QStringLiteral("application/x-no-such-type")), QString());
}

TEST(ShellRoutinesTest, SpecialFolders)
{
    EXPECT_EQ(
        GetSpecialFolderPath(CSIDL_PERSONAL), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    EXPECT_EQ(GetSpecialFolderPath(CSIDL_PROFILE), QStandardPaths::writableLocation(QStandardPaths::HomeLocation));
    EXPECT_EQ(GetSpecialFolderPath(CSIDL_PROGRAM_FILESX86), QStringLiteral("/opt"));
    // A folder without a counterpart here gives an empty path, and so does a number that is no
    // known folder; neither throws.
    EXPECT_EQ(GetSpecialFolderPath(CSIDL_SENDTO), QString());
    EXPECT_EQ(GetSpecialFolderPath(0x7777), QString());

    // The variable belongs to the whole process, so it is kept here and put back at the end.
    const QByteArray saved = qgetenv("XDG_DATA_DIRS");
    qputenv("XDG_DATA_DIRS", "/srv/share/:/usr/share");
    // Only the first entry of the colon-separated list is used, without its trailing slash.
    EXPECT_EQ(GetSpecialFolderPath(CSIDL_COMMON_APPDATA), QStringLiteral("/srv/share"));
    qputenv("XDG_DATA_DIRS", saved);
}

TEST(ShellRoutinesTest, OpenFileFallsBackToTheChooserAndReportsFailures)
{
    // The test keeps its own pointer, so it can change the codes and read the calls after the
    // launcher is registered.
    auto launcher = std::make_shared<TFakeLauncher>();
    auto previous = SetShellLauncher(launcher);

    // The path is trimmed before it reaches the launcher. Code 42 is success, so the chooser is
    // not asked.
    ShellOpenFile(QStringLiteral("  /docs/a.pdf "));
    EXPECT_EQ(launcher->Calls, QStringList {QStringLiteral("open /docs/a.pdf")});

    launcher->Calls.clear();
    // 31 means that no application is associated with the file. Only then is the chooser tried;
    // its 42 makes the whole call succeed without an error.
    launcher->OpenCode = 31;
    ShellOpenFile(QStringLiteral("/docs/a.unknown"));
    EXPECT_EQ(launcher->Calls,
        (QStringList {QStringLiteral("open /docs/a.unknown"), QStringLiteral("with /docs/a.unknown")}));

    // Now the chooser fails as well, and the failure is reported as a missing association.
    launcher->WithCode = 31;
    EXPECT_EQ(MessageOf([] { ShellOpenFile(QStringLiteral("/docs/a.unknown")); }),
        QStringLiteral("Cannot open file \"/docs/a.unknown\". There is no application associated with the given file "
                       "name extension."));
    // 5 stands for denied access and has a message of its own. The chooser would still answer 31,
    // so this text shows that the first code is the one reported.
    launcher->OpenCode = 5;
    EXPECT_EQ(MessageOf([] { ShellOpenFile(QStringLiteral("/docs/a.pdf")); }),
        QStringLiteral("Cannot open file \"/docs/a.pdf\". The operating system denied access to the specified file."));
    // A code without a text of its own ends in "Unknown Error".
    launcher->OpenCode = 9;
    EXPECT_EQ(MessageOf([] { ShellOpenFile(QStringLiteral("/docs/a.pdf")); }),
        QStringLiteral("Cannot open file \"/docs/a.pdf\". Unknown Error."));
    SetShellLauncher(previous);
}

TEST(ShellRoutinesTest, DesktopLauncherTellsMissingFilesFromMissingFolders)
{
    ScratchFolder scratch;
    // Uses the launcher registered by default. The folder exists and only the file is missing; in
    // the second case the folder is missing too, which gives the other message. Neither path
    // exists, so no program is started.
    const QString missingFile = scratch.Path(QStringLiteral("none.pdf"));
    EXPECT_EQ(MessageOf([&] { ShellOpenFile(missingFile); }),
        QStringLiteral("Cannot open file \"") + missingFile + QStringLiteral("\". The specified file was not found."));
    const QString missingFolder = scratch.Path(QStringLiteral("nowhere/none.pdf"));
    EXPECT_EQ(MessageOf([&] { ShellOpenFile(missingFolder); }),
        QStringLiteral("Cannot open file \"") + missingFolder
            + QStringLiteral("\". The specified path was not found."));
}

TEST(ShellRoutinesTest, ShortcutTargets)
{
    ScratchFolder scratch;
    const QString target = scratch.Write(QStringLiteral("target.txt"));
    const QString link = scratch.Path(QStringLiteral("link.txt"));
    // On this platform QFile::link makes a symbolic link, the first of the two shortcut forms; the
    // other is a desktop entry of type Link.
    ASSERT_TRUE(QFile::link(target, link));
    // The second URL stands in another group and must not replace the first, so reading has to
    // respect the group headers.
    const QString entry = scratch.Write(QStringLiteral("folder.desktop"),
        "[Desktop Entry]\nName=Folder\nType=Link\nURL=file:///srv/clients/A%20B\n[Other]\nURL=file:///wrong\n");
    // A desktop entry that starts a program has no target, although its file name looks like a
    // shortcut.
    const QString application
        = scratch.Write(QStringLiteral("app.desktop"), "[Desktop Entry]\nType=Application\nExec=true\n");

    QString result;
    EXPECT_TRUE(GetShellLinkTarget(link, result));
    EXPECT_EQ(result, target);
    EXPECT_TRUE(GetShellLinkTarget(entry, result));
    EXPECT_EQ(result, QStringLiteral("/srv/clients/A B"));
    EXPECT_FALSE(GetShellLinkTarget(application, result));
    // A plain file is no shortcut and a missing one cannot be read; both return false instead of
    // throwing.
    EXPECT_FALSE(GetShellLinkTarget(target, result));
    EXPECT_FALSE(GetShellLinkTarget(scratch.Path(QStringLiteral("missing.lnk")), result));
}

} // namespace
} // namespace bcv
