// The program's binding to the OCR library libbcvocr.so: which build of the library to load, the OCR
// data folder, and the three binding sets (image to PDF, JBIG2, OCR) that all bind from the one module.
//
// Threads: LoadOcrLibrary runs on the main thread before imaging work starts; later calls from workers only
// read the bound sets. Errors are texts; the Ensure routines raise them as bcv::Exception.
#pragma once

#include "documents/pdf/BcvOcrApi.h"
#include "documents/pdf/ExtImagingApiCommon.h"

#include <QString>
#include <functional>

namespace bcv {

/// Indexes of the bound functions in each set.
enum TImageToPdfFunction {
    ifImageToPdf,
    ifImagesToPdf,
    ifIsImageSupportedByLeptonica,
    ifImageToPdfProducer,
    ifImagesToPdfProducer
};
enum TJbig2Function { jfImageToJbig2Picture, jfImageToJbig2Pdf, jfImagesToJbig2Pdf, jfImageToJbig2PdfProducer };
enum TOcrFunction {
    ofOcrImageToText,
    ofOcrImageToPdf,
    ofOcrImagesToPdf,
    ofOcrImagesToPdfWithPdfStreams,
    ofOcrImageToPdfProducer
};

TImagingLibrarySet &ImageToPdfLibrary();
TImagingLibrarySet &Jbig2Library();
TImagingLibrarySet &OcrLibrary();

/// The library file for a program folder: the "-a" build when the processor has AVX2, that file exists
/// and the OpenMP runtime loads (AOpenMpLoads is asked only then); else the plain build.
QString ChooseOcrDllFileName(const QString &AProgramFolder, bool AHasAvx2, const std::function<bool()> &AOpenMpLoads);
/// The choice for this program and processor.
QString GetOcrDllFileName();
/// Points the OCR set at another file (tests, or a program that keeps the library elsewhere).
void SetOcrDllFileName(const QString &APath);

/// The OCR data folder with a trailing slash: the machine's Brindlecove/OCR41 folder when it exists, else
/// the program folder's OCR41, else the system's engine data folder, else the machine's folder.
QString OcrDataFolder();
void SetOcrDataFolder(const QString &AFolder);
/// "OCR data folder not found: …" or "Required OCR files are missing at path: …", else empty.
QString CheckOcrDataFolder();

/// Loads the OCR set from its chosen file and binds the image-to-PDF and JBIG2 sets to its module, in
/// this order; the first error text, empty on success. A second call does nothing. (The file-type
/// routines reach it through the imaging services of foundation/files/ImagingServices.h.)
QString LoadOcrLibrary();
/// Load the set from its own file when it is not loaded; raise bcv::Exception with the error text.
void EnsureImageToPdfLoaded();
void EnsureJbig2Loaded();
void EnsureOcrLoaded();
/// Unloads the image-to-PDF, JBIG2 and OCR sets in this order (the owned OCR module last).
void UnloadAllImagingLibraries();

} // namespace bcv
