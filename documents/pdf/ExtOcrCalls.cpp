/*
 * Calls the library's producer exports for plain images, JBIG2 and OCR, and turns their result
 * codes into texts. Each conversion first makes sure its set is loaded, then hands the library a
 * callback record and page settings, and the output arrives in the producer during the call. After
 * the call the producer's references are parsed, and errors up to that point end up in AError,
 * while a failed load is thrown. The language helpers check a code against the known list and the
 * data folder, which recognition does before it starts the engine.
 */
#include "documents/pdf/ExtOcrCalls.h"

#include "documents/pdf/ExtImagingApiAllDLLs.h"
#include "documents/pdf/OcrLanguages.h"
#include "foundation/core/Exception.h"
#include "foundation/threads/StdThreadPool.h"

#include <QFileInfo>
#include <QStringList>

#include <limits>

namespace bcv {

namespace {

using TIsImageSupported = int (*)(const void *, int);
using TImageToProducer = int (*)(const PdfProducerCallbacks *, const PdfProducerSettings *, const void *, int);
using TOcrImageToProducer
    = int (*)(const char *, const char *, const void *, int, const void *, int, const PdfProducerCallbacks *,
        const PdfProducerSettings *, ResultCallback, void *, ResultCallback, void *, CancelCallback, void *);

// Copies the producer's own callback record into the layout of the C interface. The user pointer
// leads back to AProducer, which must therefore outlive the library call.
PdfProducerCallbacks ProducerRecord(TExtPdfProducer &AProducer)
{
    TExtPdfProducerCallbacks record {};
    TExtPdfProducer::InitProducerCallbacks(record, &AProducer);
    PdfProducerCallbacks callbacks;
    callbacks.User = record.Context;
    callbacks.AddObject = record.AddObject;
    callbacks.AppendHeader = record.AppendHeader;
    callbacks.AppendStream = record.AppendStream;
    return callbacks;
}

PdfProducerSettings PageSettings(const TExtPdfPageInfo &APageInfo)
{
    PdfProducerSettings settings;
    // The target fields are unsigned, so a negative value would turn into a huge one; anything
    // below 1 becomes 0.
    settings.PageWidth = APageInfo.PageWidth > 0 ? static_cast<uint64_t>(APageInfo.PageWidth) : 0;
    settings.PageHeight = APageInfo.PageHeight > 0 ? static_cast<uint64_t>(APageInfo.PageHeight) : 0;
    settings.Resolution = APageInfo.DPI > 0 ? static_cast<uint32_t>(APageInfo.DPI) : 0;
    return settings;
}

int Size(const QByteArray &AData)
{
    // The C interface takes lengths as int. A larger array is announced as 2147483647 bytes, where
    // a plain cast could give a negative length.
    return AData.size() > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                          : static_cast<int>(AData.size());
}

// The user pointer must be a QByteArray. Pieces arrive in output order, so appending rebuilds the
// text; null or empty pieces are skipped.
void StreamWriteCallback(const char *AData, int ACount, void *AStream)
{
    if (AData && ACount > 0)
        static_cast<QByteArray *>(AStream)->append(AData, ACount);
}

bool OcrAbortCallback(void *AThread, int)
{
    // The pointer is not checked for null, so this callback is passed only together with a thread.
    return static_cast<TStdPooledThread *>(AThread)->IsAborted();
}

/// Runs the call and scans the producer's markers; a bcv::Exception on the way becomes the error text.
template<typename TCall>
void CallIntoProducer(
    TExtPdfProducer &AProducer, QString &AError, const std::function<QString(int)> &AText, TCall ACall)
{
    try {
        // The references are parsed after the call has returned, and also when it returned an
        // error code. An exception from either step replaces the text set here; exceptions of
        // other types pass through to the caller.
        AError = AText(ACall());
        AProducer.ParseReferences();
    } catch (const Exception &error) {
        AError = error.Message();
    }
}

QString Normalised(const QString &ALanguage)
{
    QString name = ALanguage.trimmed();
    // Only A to Z are lowered, independent of the locale, so " ENG " becomes "eng".
    for (QChar &c : name)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    return name;
}

QString Quoted(const QString &AText)
{
    return QLatin1Char('"') + AText + QLatin1Char('"');
}

} // namespace

bool IsImageSupportedByLeptonicaCall(const QByteArray &AImage)
{
    // Answers false while the set is not loaded and does not try to load it, so this check never
    // throws a load error.
    if (!ImageToPdfLibrary().Loaded)
        return false;
    const auto call = ImageToPdfLibrary().Function<TIsImageSupported>(ifIsImageSupportedByLeptonica);
    return call(AImage.constData(), Size(AImage)) != 0;
}

void ConvertImageToPdfProducer(
    const QByteArray &AImage, TExtPdfProducer &AProducer, const TExtPdfPageInfo &APageInfo, QString &AError)
{
    // Stands outside CallIntoProducer on purpose: a failed load reaches the caller as an
    // exception, not through AError.
    EnsureImageToPdfLoaded();
    CallIntoProducer(AProducer, AError, ImageToPdfErrorText, [&] {
        const PdfProducerCallbacks callbacks = ProducerRecord(AProducer);
        const PdfProducerSettings settings = PageSettings(APageInfo);
        return ImageToPdfLibrary().Function<TImageToProducer>(ifImageToPdfProducer)(
            &callbacks, &settings, AImage.constData(), Size(AImage));
    });
}

void ConvertImageToJbig2PdfProducer(
    const QByteArray &AImage, TExtPdfProducer &AProducer, const TExtPdfPageInfo &APageInfo, QString &AError)
{
    EnsureJbig2Loaded();
    // Each family has its own code table, so the text function must match the set called: code 1
    // is "Failed to begin document" for images but a missing settings record for JBIG2.
    CallIntoProducer(AProducer, AError, Jbig2ErrorText, [&] {
        const PdfProducerCallbacks callbacks = ProducerRecord(AProducer);
        const PdfProducerSettings settings = PageSettings(APageInfo);
        return Jbig2Library().Function<TImageToProducer>(jfImageToJbig2PdfProducer)(
            &callbacks, &settings, AImage.constData(), Size(AImage));
    });
}

void RecognizeImageToPdfProducer(const QString &ALanguage, const QByteArray &AImage, const QByteArray *APageImage,
    QString &AError, TStdPooledThread *AThread, QByteArray *AMessages, QByteArray *AText,
    const TExtPdfPageInfo &APageInfo, TExtPdfProducer &AProducer)
{
    EnsureOcrLoaded();
    // The folder and then the language are checked first, so the user gets a message naming the
    // path or the language, and the producer is not touched.
    AError = CheckOcrDataFolder();
    if (!AError.isEmpty())
        return;
    AError = CheckOcrLanguage(ALanguage);
    if (!AError.isEmpty())
        return;
    CallIntoProducer(AProducer, AError, OcrErrorText, [&] {
        // Both byte arrays are named variables because the library reads their raw pointers during
        // the call; they must live until it returns.
        const QByteArray folder = OcrDataFolder().toLocal8Bit();
        const QByteArray language = Normalised(ALanguage).toLocal8Bit();
        const PdfProducerCallbacks callbacks = ProducerRecord(AProducer);
        const PdfProducerSettings settings = PageSettings(APageInfo);
        // An output the caller does not want gets a null callback along with its null target.
        // Without a page image the library receives null and size 0, and without a thread there is
        // no cancel callback.
        return OcrLibrary().Function<TOcrImageToProducer>(ofOcrImageToPdfProducer)(folder.constData(),
            language.constData(), AImage.constData(), Size(AImage), APageImage ? APageImage->constData() : nullptr,
            APageImage ? Size(*APageImage) : 0, &callbacks, &settings, AText ? StreamWriteCallback : nullptr, AText,
            AMessages ? StreamWriteCallback : nullptr, AMessages, AThread ? OcrAbortCallback : nullptr, AThread);
    });
}

QString OcrOutputToText(const QByteArray *AStream)
{
    if (!AStream || AStream->isEmpty())
        return {};
    // Carriage returns are dropped before splitting so that both line-end styles give the same
    // lines: "a\r\nb\n" becomes "a" and "b", then "a\r\nb\r\n".
    QStringList lines = QString::fromUtf8(*AStream).remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
    // A closing line feed leaves one empty entry, which would add a blank line. Only that one is
    // removed, so real blank lines at the end survive.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QString text;
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

QString ImageToPdfErrorText(int ACode)
{
    // Indexed by result code, so the order must follow the ImgPdf codes in BcvOcrApi.h, with an
    // empty text for success.
    static const char *const kTexts[] = {
        "", "Failed to begin document", "Input is not an image", "Error during processing", "Failed to end document"};
    // Codes outside the table, such as -1 or 5, fall through to the general text. The bound must
    // grow with the table.
    if (ACode >= 0 && ACode < 5)
        return QLatin1String(kTexts[ACode]);
    return QStringLiteral("An unspecified error occurred during image conversion");
}

QString Jbig2ErrorText(int ACode)
{
    // Seven texts for codes 0 to 6 in the order of the Jbig2 codes; from 7 on the general text
    // applies.
    static const char *const kTexts[]
        = {"", "PDF format required document info structure", "Invalid input parameters", "Failed to remove colormap",
            "Failed to convert image to grayscale", "Failed to write image", "Input is not an image"};
    if (ACode >= 0 && ACode < 7)
        return QLatin1String(kTexts[ACode]);
    return QStringLiteral("An unspecified error occurred during JBIG2 conversion");
}

QString OcrErrorText(int ACode)
{
    // Eight texts for codes 0 to 7 in the order of the Ocr codes, ending with 7, "Out of memory".
    static const char *const kTexts[]
        = {"", "Could not initialize Tesseract", "Cannot open input image stream", "Error during processing",
            "Failed to begin document", "Failed to end document", "OCR input is not an image", "Out of memory"};
    if (ACode >= 0 && ACode < 8)
        return QLatin1String(kTexts[ACode]);
    return QStringLiteral("An unspecified error occurred during OCR");
}

bool IsValidOcrLanguage(const QString &ALanguage)
{
    // The lookup returns 0 for a code that is not in the list.
    return GetOcrLanguageIndex(ALanguage) > 0;
}

bool IsOcrLanguageInstalled(const QString &ALanguage)
{
    // The list is checked first, so only known codes become part of a file name. The name is built
    // from the lowered code, because file names are case-sensitive here.
    return IsValidOcrLanguage(ALanguage)
        && QFileInfo::exists(OcrDataFolder() + Normalised(ALanguage) + QStringLiteral(".traineddata"));
}

QString CheckOcrLanguage(const QString &ALanguage)
{
    // An unknown code would fail the second check as well, so this one must come first to give the
    // more precise message.
    if (!IsValidOcrLanguage(ALanguage))
        return QStringLiteral("This is not a valid language: ") + Quoted(ALanguage);
    if (!IsOcrLanguageInstalled(ALanguage))
        return QStringLiteral("This language is not installed: ") + Quoted(ALanguage);
    return {};
}

void ListOcrLanguages(const std::function<void(int, const QString &, bool, const QString &)> &AReceiver)
{
    for (const TOcrLanguage &language : OcrLanguages()) {
        // The data folder is searched anew for each language, so every call shows the files
        // present at that moment.
        const QString code = QLatin1String(language.Code);
        AReceiver(language.Position, code, IsOcrLanguageInstalled(code), QLatin1String(language.Name));
    }
}

QString GetOcrLanguageName(int AIndex)
{
    const auto &languages = OcrLanguages();
    // The index counts from 1; 0, the "not found" result of GetOcrLanguageIndex, gives an empty
    // text.
    if (AIndex < 1 || AIndex > static_cast<int>(languages.size()))
        return {};
    // Returns the code, not the display name. The entry is taken by its place in the list while
    // GetOcrLanguageIndex returns the stored Position, so the two undo each other only as long as
    // Position is the place plus one.
    return QLatin1String(languages[static_cast<size_t>(AIndex - 1)].Code);
}

int GetOcrLanguageIndex(const QString &ALanguage)
{
    const QString name = Normalised(ALanguage);
    // The input is lowered and trimmed but the listed codes are compared as they are, so a code
    // with capitals in the list would never match.
    for (const TOcrLanguage &language : OcrLanguages())
        if (name == QLatin1String(language.Code))
            return language.Position;
    return 0;
}

} // namespace bcv
