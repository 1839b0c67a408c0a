/*
 * Tests the binding to the OCR, image-to-PDF and JBIG2 libraries: which library file is chosen,
 * what loading reports, which checks run before a recognition call, and how languages, output text
 * and error codes are translated. A stub library named by BCV_OCR_STUB stands in for the real
 * engine and counts its calls, so a test can tell whether a request got as far as the library. The
 * library file name, the loaded modules and the data folder are settings of the whole process, so
 * each test that depends on them sets them first, and those that load the stub unload it at the
 * end.
 */
#include "documents/pdf/ExtImagingApiAllDLLs.h"
#include "documents/pdf/ExtOcrCalls.h"
#include "foundation/core/Exception.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <dlfcn.h>

using namespace bcv;

namespace {

// Creates an empty file, enough for checks that look only at existence. It returns void because
// the ASSERT macros need that, and a failed assertion leaves only this helper, not the calling
// test.
void Touch(const QString &APath)
{
    QFile file(APath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

/// A data folder with the given files; the binding points at it while the object lives.
struct TDataFolder {
    // Deletes the folder with its files on destruction, so the object must outlive the calls under
    // test.
    QTemporaryDir Dir;
    explicit TDataFolder(std::initializer_list<const char *> AFiles)
    {
        for (const char *file : AFiles)
            Touch(Dir.filePath(QLatin1String(file)));
        SetOcrDataFolder(Dir.path());
    }
};

} // namespace

// The "-a" build is chosen only when its file is in the folder and both AVX2 and OpenMP are
// present; each of the other rows takes away one of the three conditions. Neither folder holds
// libbcvocr.so, so the plain name is returned without regard to whether that file exists.
TEST(ExtImagingApi, OcrLibraryChoiceTable)
{
    QTemporaryDir withAvx2Build;
    Touch(withAvx2Build.filePath(QStringLiteral("libbcvocr-a.so")));
    QTemporaryDir plainOnly;
    struct TCase {
        QString Folder;
        bool Avx2;
        bool OpenMp;
        const char *Chosen;
    } cases[] = {
        {withAvx2Build.path(), true, true, "libbcvocr-a.so"},
        {withAvx2Build.path(), true, false, "libbcvocr.so"},
        {withAvx2Build.path(), false, true, "libbcvocr.so"},
        {plainOnly.path(), true, true, "libbcvocr.so"},
    };
    for (const TCase &c : cases) {
        int asked = 0;
        // OpenMP is asked about through a callback so that the probe can be skipped; without AVX2
        // it must not run at all.
        const QString chosen = ChooseOcrDllFileName(c.Folder, c.Avx2, [&] {
            ++asked;
            return c.OpenMp;
        });
        EXPECT_EQ(chosen, c.Folder + QLatin1Char('/') + QLatin1String(c.Chosen)) << c.Avx2 << c.OpenMp;
        if (!c.Avx2)
            EXPECT_EQ(asked, 0);
    }
}

TEST(ExtImagingApi, MissingFileAndMissingFunctionTexts)
{
    QTemporaryDir dir;
    const QString absent = dir.filePath(QStringLiteral("libbcvocr.so"));
    SetOcrDllFileName(absent);
    EXPECT_EQ(LoadOcrLibrary(), QStringLiteral("libbcvocr.so library file not found: ") + absent);
    EXPECT_THROW(EnsureOcrLoaded(), Exception);

    // The stub serves as OCR and image-to-PDF library from one module but lacks the JBIG2
    // function. Loading therefore returns an error text although OCR is usable, and callers must
    // look at the Loaded flags rather than at the text alone.
    SetOcrDllFileName(QStringLiteral(BCV_OCR_STUB));
    EXPECT_EQ(LoadOcrLibrary(),
        QStringLiteral("Failed to obtain libbcvjbig2.so library methods: Method ImagesToJbig2Pdf not found"));
    EXPECT_TRUE(OcrLibrary().Loaded);
    EXPECT_TRUE(ImageToPdfLibrary().Loaded);
    EXPECT_FALSE(Jbig2Library().Loaded);
    EXPECT_EQ(ImageToPdfLibrary().Module, OcrLibrary().Module);
    EXPECT_NO_THROW(EnsureOcrLoaded());

    TDataFolder folder {"osd.traineddata", "eng.traineddata"};
    auto stubCalls = reinterpret_cast<int (*)()>(dlsym(OcrLibrary().Module, "StubCalls"));
    ASSERT_NE(stubCalls, nullptr);
    const int before = stubCalls();
    TExtPdfProducer producer;
    QString error;
    // " ENG " passes because the code is trimmed and compared without regard to case. The counter
    // going up by one shows that the error text comes from the library call and not from an
    // earlier check.
    RecognizeImageToPdfProducer(QStringLiteral(" ENG "), QByteArray("x"), nullptr, error, nullptr, nullptr, nullptr,
        TExtPdfPageInfo {595276, 841890, 300}, producer);
    EXPECT_EQ(error, QStringLiteral("An unspecified error occurred during OCR"));
    EXPECT_EQ(stubCalls(), before + 1);
    // stubCalls points into the module, so its last use has to come before this unload.
    UnloadAllImagingLibraries();
    EXPECT_FALSE(OcrLibrary().Loaded);
}

TEST(ExtImagingApi, LanguageAndDataFolderChecksComeBeforeTheLibrary)
{
    SetOcrDllFileName(QStringLiteral(BCV_OCR_STUB));
    LoadOcrLibrary();
    auto stubCalls = reinterpret_cast<int (*)()>(dlsym(OcrLibrary().Module, "StubCalls"));
    const int before = stubCalls();
    // Each row fails at a different check: an unknown language, a known one without a data file,
    // and a folder without osd.traineddata, which is required even though eng is there. The
    // messages quote the language as it was passed, with its space and capitals.
    struct TCase {
        std::initializer_list<const char *> Files;
        const char *Language;
        QString Expected; // %1: the data folder
    } cases[] = {
        {{"osd.traineddata", "eng.traineddata"}, "Klingon",
            QStringLiteral("This is not a valid language: \"Klingon\"")},
        {{"osd.traineddata", "eng.traineddata"}, " Deu", QStringLiteral("This language is not installed: \" Deu\"")},
        {{"eng.traineddata"}, "eng", QStringLiteral("Required OCR files are missing at path: %1")},
    };
    for (const TCase &c : cases) {
        TDataFolder folder(c.Files);
        TExtPdfProducer producer;
        QString error;
        RecognizeImageToPdfProducer(QLatin1String(c.Language), QByteArray("x"), nullptr, error, nullptr, nullptr,
            nullptr, TExtPdfPageInfo {595276, 841890, 300}, producer);
        EXPECT_EQ(error, QString(c.Expected).replace(QStringLiteral("%1"), OcrDataFolder())) << c.Language;
    }
    // An unchanged counter proves that all three requests were refused before the library was
    // called.
    EXPECT_EQ(stubCalls(), before);

    SetOcrDataFolder(QStringLiteral("/nonexistent/Brindlecove/OCR41"));
    EXPECT_EQ(CheckOcrDataFolder(), QStringLiteral("OCR data folder not found: /nonexistent/Brindlecove/OCR41/"));
    UnloadAllImagingLibraries();
}

TEST(ExtImagingApi, LanguageTable)
{
    TDataFolder folder {"osd.traineddata", "eng.traineddata"};
    EXPECT_TRUE(IsValidOcrLanguage(QStringLiteral("  CHI_SIM ")));
    EXPECT_FALSE(IsValidOcrLanguage(QStringLiteral("english")));
    EXPECT_TRUE(IsOcrLanguageInstalled(QStringLiteral("Eng")));
    EXPECT_FALSE(IsOcrLanguageInstalled(QStringLiteral("deu")));
    EXPECT_EQ(CheckOcrLanguage(QStringLiteral("ENG")), QString());
    for (const char *name : {"afr", "eng", "chi_tra_vert", "yor"})
        EXPECT_EQ(GetOcrLanguageName(GetOcrLanguageIndex(QLatin1String(name))), QLatin1String(name));
    EXPECT_EQ(GetOcrLanguageIndex(QStringLiteral("yor")), 107);
    // Index 0 means "no such language", which is why the real positions start at 1.
    EXPECT_EQ(GetOcrLanguageIndex(QStringLiteral("xx")), 0);
    EXPECT_EQ(GetOcrLanguageName(0), QString());
    int count = 0, installed = 0;
    ListOcrLanguages([&](int AIndex, const QString &, bool AInstalled, const QString &) {
        EXPECT_EQ(AIndex, ++count);
        installed += AInstalled;
    });
    EXPECT_EQ(count, 107);
    // Two data files are present, but osd is not in the language table, so only eng counts as
    // installed.
    EXPECT_EQ(installed, 1);
}

TEST(ExtImagingApi, OcrOutputToTextEndsEveryLineWithCrLf)
{
    // A bare LF becomes CRLF, an existing CRLF is not doubled, a last line without an end gets
    // one, and empty input stays empty instead of becoming one empty line.
    const struct {
        QByteArray Input;
        const char *Expected;
    } cases[] = {
        {QByteArray(), ""},
        {QByteArray("one\ntwo\r\n"), "one\r\ntwo\r\n"},
        {QByteArray("last without end"), "last without end\r\n"},
        {QByteArray("\xC3\xA4rger\n\n"), "\xC3\xA4rger\r\n\r\n"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(OcrOutputToText(&c.Input), QString::fromUtf8(c.Expected));
    EXPECT_EQ(OcrOutputToText(nullptr), QString());
}

// The codes are numbered separately for each library: 7 is "Out of memory" for OCR but unspecified
// for JBIG2, and "Input is not an image" is 2 in one and 6 in the other.
TEST(ExtImagingApi, ResultTexts)
{
    EXPECT_EQ(ImageToPdfErrorText(0), QString());
    EXPECT_EQ(ImageToPdfErrorText(2), QStringLiteral("Input is not an image"));
    EXPECT_EQ(Jbig2ErrorText(6), QStringLiteral("Input is not an image"));
    EXPECT_EQ(Jbig2ErrorText(7), QStringLiteral("An unspecified error occurred during JBIG2 conversion"));
    EXPECT_EQ(OcrErrorText(7), QStringLiteral("Out of memory"));
    EXPECT_EQ(OcrErrorText(-1), QStringLiteral("An unspecified error occurred during OCR"));
}
