/*
 * Keeps one process-wide binding that holds three function sets and the OCR data folder, built
 * with default paths on first use. LoadOcrLibrary loads the OCR set from its file and then lets
 * the other two sets borrow that module, so all three normally share one library. The Ensure
 * routines instead load a single set from its own path if it is not loaded yet, and throw on
 * failure. Changing the OCR file unloads all the sets first, so a load must follow before they are
 * used again.
 */
#include "documents/pdf/ExtImagingApiAllDLLs.h"

#include "documents/pdf/OcrLanguages.h"
#include "foundation/core/Exception.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>

namespace bcv {

namespace {

const char *const kOcrFileName = "libbcvocr.so";
const char *const kOcrAvx2FileName = "libbcvocr-a.so";
const char *const kOpenMpRuntime = "libgomp.so.1";
const char *const kSystemTessData = "/usr/share/tesseract-ocr/5/tessdata";

// An empty folder becomes "/", the root, and not an empty path.
QString WithSlash(const QString &AFolder)
{
    return AFolder.endsWith(QLatin1Char('/')) ? AFolder : AFolder + QLatin1Char('/');
}

// Qt knows the program's folder only once an application object exists; before that the current
// directory stands in.
QString ProgramFolder()
{
    const QString folder = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    return WithSlash(folder.trimmed());
}

struct TBinding {
    TImagingLibrarySet ImageToPdf;
    TImagingLibrarySet Jbig2;
    TImagingLibrarySet Ocr;
    QString DataFolder;

    TBinding()
    {
        const QString folder = ProgramFolder();
        ImageToPdf.DisplayName = QStringLiteral("libbcvimg.so");
        ImageToPdf.FilePath = folder + ImageToPdf.DisplayName;
        // The order must match the enums in the header, because callers fetch a function by its
        // enum value. Swapping two names would cast a pointer to the wrong signature.
        ImageToPdf.FunctionNames
            = {"ImageToPdf", "ImagesToPdf", "IsImageSupportedByLeptonica", "ImageToPdfProducer", "ImagesToPdfProducer"};
        Jbig2.DisplayName = QStringLiteral("libbcvjbig2.so");
        Jbig2.FilePath = folder + Jbig2.DisplayName;
        Jbig2.FunctionNames = {"ImageToJbig2Picture", "ImageToJbig2Pdf", "ImagesToJbig2Pdf", "ImageToJbig2PdfProducer"};
        Ocr.DisplayName = QLatin1String(kOcrFileName);
        Ocr.FilePath = GetOcrDllFileName();
        Ocr.FunctionNames = {"OcrImageToText", "OcrImageToPdf", "OcrImagesToPdf", "OcrImagesToPdfWithPdfStreams",
            "OcrImageToPdfProducer"};
        DataFolder = InitialDataFolder();
    }

    static QString InitialDataFolder()
    {
        const QString machine = WithSlash(DefaultOcrDataFolder());
        // The first candidate that is a directory wins. If none is, the machine's folder is kept,
        // and CheckOcrDataFolder then names it in its message.
        for (const QString &candidate :
            {machine, ProgramFolder() + QStringLiteral("OCR41/"), QString::fromLatin1(kSystemTessData)})
            if (QFileInfo(candidate).isDir())
                return WithSlash(candidate);
        return machine;
    }
};

TBinding &Binding()
{
    // Built at the first call. The constructor runs GetOcrDllFileName and InitialDataFolder, so
    // neither may call Binding() itself: re-entering a static's initialisation is undefined.
    static TBinding binding;
    return binding;
}

bool OpenMpRuntimeLoads()
{
    // Only a probe: the handle is closed at once, as just the answer matters.
    void *module = dlopen(kOpenMpRuntime, RTLD_NOW | RTLD_LOCAL);
    if (!module)
        return false;
    dlclose(module);
    return true;
}

void Ensure(TImagingLibrarySet &ASet)
{
    if (ASet.Loaded)
        return;
    const QString error = LoadImagingLibrary(ASet);
    if (!error.isEmpty())
        throw Exception(error);
}

} // namespace

TImagingLibrarySet &ImageToPdfLibrary()
{
    return Binding().ImageToPdf;
}

TImagingLibrarySet &Jbig2Library()
{
    return Binding().Jbig2;
}

TImagingLibrarySet &OcrLibrary()
{
    return Binding().Ocr;
}

QString ChooseOcrDllFileName(const QString &AProgramFolder, bool AHasAvx2, const std::function<bool()> &AOpenMpLoads)
{
    const QString folder = WithSlash(AProgramFolder.trimmed());
    if (AHasAvx2) {
        const QString candidate = folder + QLatin1String(kOcrAvx2FileName);
        // The order of the tests keeps the runtime probe last, and an empty function counts as no.
        // With AVX2, "/opt/app" gives "/opt/app/libbcvocr-a.so" if both tests pass, otherwise
        // "/opt/app/libbcvocr.so". The plain name is returned without checking that it exists;
        // loading reports that.
        if (QFileInfo(candidate).isFile() && AOpenMpLoads && AOpenMpLoads())
            return candidate;
    }
    return folder + QLatin1String(kOcrFileName);
}

QString GetOcrDllFileName()
{
    // Needed before the processor query when this may run ahead of the static constructors.
    __builtin_cpu_init();
    return ChooseOcrDllFileName(ProgramFolder(), __builtin_cpu_supports("avx2"), OpenMpRuntimeLoads);
}

void SetOcrDllFileName(const QString &APath)
{
    TImagingLibrarySet &set = Binding().Ocr;
    if (set.FilePath == APath)
        return;
    // The other two sets may hold pointers into the same module, so all are released before the
    // path changes.
    UnloadAllImagingLibraries();
    set.FilePath = APath;
}

QString OcrDataFolder()
{
    return Binding().DataFolder;
}

void SetOcrDataFolder(const QString &AFolder)
{
    Binding().DataFolder = WithSlash(AFolder);
}

QString CheckOcrDataFolder()
{
    const QString folder = OcrDataFolder();
    if (!QFileInfo(folder).isDir())
        return QStringLiteral("OCR data folder not found: ") + folder;
    // The orientation data is the one file every recognition needs besides its language.
    if (!QFileInfo::exists(folder + QStringLiteral("osd.traineddata")))
        return QStringLiteral("Required OCR files are missing at path: ") + folder;
    return {};
}

QString LoadOcrLibrary()
{
    TBinding &b = Binding();
    if (!b.Ocr.Loaded) {
        const QString error = LoadImagingLibrary(b.Ocr);
        if (!error.isEmpty())
            return error;
    }
    // A set that an Ensure routine loaded from its own file counts as loaded but holds another
    // module, so the modules are compared and the set is rebound. After a failure the sets bound
    // so far stay loaded, and a later call carries on from there.
    if (!b.ImageToPdf.Loaded || b.ImageToPdf.Module != b.Ocr.Module) {
        const QString error = UseImagingModule(b.ImageToPdf, b.Ocr.Module);
        if (!error.isEmpty())
            return error;
    }
    if (!b.Jbig2.Loaded || b.Jbig2.Module != b.Ocr.Module) {
        const QString error = UseImagingModule(b.Jbig2, b.Ocr.Module);
        if (!error.isEmpty())
            return error;
    }
    return {};
}

void EnsureImageToPdfLoaded()
{
    Ensure(Binding().ImageToPdf);
}

void EnsureJbig2Loaded()
{
    Ensure(Binding().Jbig2);
}

void EnsureOcrLoaded()
{
    Ensure(Binding().Ocr);
}

void UnloadAllImagingLibraries()
{
    // The file paths survive, so a later Ensure call can load again, but each set then comes from
    // its own file until LoadOcrLibrary joins them.
    TBinding &b = Binding();
    UnloadImagingLibrary(b.ImageToPdf);
    UnloadImagingLibrary(b.Jbig2);
    UnloadImagingLibrary(b.Ocr);
}

} // namespace bcv
