// The exported C functions of the library. Each runs its work inside the console capture; no C++
// exception leaves an export.
#include "documents/pdf/BcvOcrApi.h"
#include "ocr/ImagePdfWriters.h"
#include "ocr/Jbig2Writers.h"
#include "ocr/OcrCapture.h"
#include "ocr/OcrDriver.h"
#include "ocr/OcrImageInput.h"

namespace {

/// Runs the work inside the capture and drops the captured text; AOnFailure when anything throws.
template<typename TWork> int Captured(int AOnFailure, TWork &&AWork)
{
    // Stays in force if the work throws before it returns a result.
    int code = AOnFailure;
    try {
        // Inside the try block, so a failure to initialize the library also ends in AOnFailure.
        bcv::InitImageLibrary();
        bcv::RunCaptured([&] { code = AWork(); });
    } catch (...) {
        // Needed when the work has already stored its result and something throws after that,
        // while the capture is being ended: the call then still reports failure.
        code = AOnFailure;
    }
    return code;
}

/// Runs one OCR call inside the capture and hands what the engines wrote to the message callback.
int CapturedOcr(const bcv::TOcrRequest &ARequest, ResultCallback AMessageCallback, void *AMessageUser)
{
    // The result for whatever exception stops the call, not just for a failed allocation.
    int code = OcrOutOfMemory;
    try {
        const std::string messages = bcv::RunCaptured([&] { code = bcv::RunOcr(ARequest); });
        // Called after the capture has ended, and also when RunOcr returned an error code, so the
        // caller gets the messages that explain it. The text belongs to this function and lasts
        // only for the duration of the callback. An exception thrown by the callback lands in the
        // handler below and replaces the OCR result.
        if (AMessageCallback && !messages.empty())
            AMessageCallback(messages.data(), static_cast<int>(messages.size()), AMessageUser);
    } catch (...) {
        code = OcrOutOfMemory;
    }
    return code;
}

} // namespace

extern "C" {

int ImageToPdf(const PdfDocumentSettings *settings, const void *image, int size, ResultCallback callback, void *user)
{
    // The addresses of the two parameters serve as arrays of one element. They are valid only
    // until this function returns, which is enough because the work is done by then.
    return ImagesToPdf(settings, 1, &image, &size, callback, user);
}

int ImagesToPdf(const PdfDocumentSettings *settings, int count, const void *const *images, const int *sizes,
    ResultCallback callback, void *user)
{
    return Captured(
        ImgPdfProcessingError, [&] { return bcv::WriteImagesToPdf(settings, count, images, sizes, callback, user); });
}

int ImageToPdfProducer(
    const PdfProducerCallbacks *callbacks, const PdfProducerSettings *settings, const void *image, int size)
{
    // Same one-element arrays as in ImageToPdf, so single and multiple images share one path and
    // its checks.
    return ImagesToPdfProducer(callbacks, settings, 1, &image, &size);
}

int ImagesToPdfProducer(const PdfProducerCallbacks *callbacks, const PdfProducerSettings *settings, int count,
    const void *const *images, const int *sizes)
{
    return Captured(ImgPdfProcessingError,
        [&] { return bcv::WriteImagesToPdfProducer(callbacks, settings, count, images, sizes); });
}

int IsImageSupportedByLeptonica(const void *image, int size)
{
    // The size test must come first: cast to size_t, a size of -1 would become a huge length. An
    // exception also gives 0, so the caller cannot tell an unreadable image from a failure.
    return Captured(0, [&] { return size > 0 && bcv::IsImageReadable(image, static_cast<size_t>(size)) ? 1 : 0; });
}

int ImageToJbig2Picture(const void *image, int size, int outputKind, ResultCallback callback, void *user)
{
    // The three null arguments are the document settings, the producer callbacks and the producer
    // settings. The output goes to the result callback in the form chosen by outputKind.
    return Captured(Jbig2WriteFailed,
        [&] { return bcv::RunJbig2(1, &image, &size, outputKind, nullptr, nullptr, nullptr, callback, user); });
}

int ImageToJbig2Pdf(
    const PdfDocumentSettings *settings, const void *image, int size, ResultCallback callback, void *user)
{
    return ImagesToJbig2Pdf(settings, 1, &image, &size, callback, user);
}

int ImagesToJbig2Pdf(const PdfDocumentSettings *settings, int count, const void *const *images, const int *sizes,
    ResultCallback callback, void *user)
{
    // Tested before the capture starts, so this answer needs neither the image library nor the
    // console redirection.
    if (!settings)
        return Jbig2NeedsSettings;
    return Captured(Jbig2WriteFailed, [&] {
        return bcv::RunJbig2(count, images, sizes, Jbig2OutputPdf, settings, nullptr, nullptr, callback, user);
    });
}

int ImageToJbig2PdfProducer(
    const PdfProducerCallbacks *callbacks, const PdfProducerSettings *settings, const void *image, int size)
{
    // Only the callbacks are tested here; null producer settings are passed on to RunJbig2. The
    // result callback is null because the output goes to the producer callbacks instead.
    if (!callbacks)
        return Jbig2NeedsSettings;
    return Captured(Jbig2WriteFailed, [&] {
        return bcv::RunJbig2(1, &image, &size, Jbig2OutputPdf, nullptr, callbacks, settings, nullptr, nullptr);
    });
}

int OcrImageToText(const char *dataFolder, const char *language, const void *image, int size,
    ResultCallback textCallback, void *textUser, ResultCallback messageCallback, void *messageUser,
    CancelCallback cancelCallback, void *cancelUser)
{
    // The PDF, producer and page image fields keep the defaults of TOcrRequest, as only text is
    // wanted. Images and Sizes point at this function's own parameters, so the request must not
    // outlive the call.
    bcv::TOcrRequest r;
    r.DataFolder = dataFolder;
    r.Language = language;
    r.Count = 1;
    r.Images = &image;
    r.Sizes = &size;
    r.TextCallback = textCallback;
    r.TextUser = textUser;
    r.Cancel = cancelCallback;
    r.CancelUser = cancelUser;
    return CapturedOcr(r, messageCallback, messageUser);
}

int OcrImageToPdf(const char *dataFolder, const char *language, const void *image, int size,
    ResultCallback textCallback, void *textUser, ResultCallback pdfCallback, void *pdfUser,
    ResultCallback messageCallback, void *messageUser, const PdfDocumentSettings *settings,
    CancelCallback cancelCallback, void *cancelUser)
{
    // The two null pointers are the page images and their sizes, for which this entry point has no
    // parameters.
    return OcrImagesToPdfWithPdfStreams(dataFolder, language, 1, &image, &size, nullptr, nullptr, textCallback,
        textUser, pdfCallback, pdfUser, messageCallback, messageUser, settings, cancelCallback, cancelUser);
}

int OcrImagesToPdf(const char *dataFolder, const char *language, int count, const void *const *images, const int *sizes,
    ResultCallback textCallback, void *textUser, ResultCallback pdfCallback, void *pdfUser,
    ResultCallback messageCallback, void *messageUser, const PdfDocumentSettings *settings,
    CancelCallback cancelCallback, void *cancelUser)
{
    return OcrImagesToPdfWithPdfStreams(dataFolder, language, count, images, sizes, nullptr, nullptr, textCallback,
        textUser, pdfCallback, pdfUser, messageCallback, messageUser, settings, cancelCallback, cancelUser);
}

int OcrImagesToPdfWithPdfStreams(const char *dataFolder, const char *language, int count, const void *const *images,
    const int *sizes, const void *const *pageImages, const int *pageImageSizes, ResultCallback textCallback,
    void *textUser, ResultCallback pdfCallback, void *pdfUser, ResultCallback messageCallback, void *messageUser,
    const PdfDocumentSettings *settings, CancelCallback cancelCallback, void *cancelUser)
{
    // The common path of the OCR exports that return a PDF through a callback. The request stores
    // the caller's pointers to the image arrays, which must stay valid until the call returns.
    bcv::TOcrRequest r;
    r.DataFolder = dataFolder;
    r.Language = language;
    r.Count = count;
    r.Images = images;
    r.Sizes = sizes;
    r.PageImages = pageImages;
    r.PageImageSizes = pageImageSizes;
    r.TextCallback = textCallback;
    r.TextUser = textUser;
    r.PdfCallback = pdfCallback;
    r.PdfUser = pdfUser;
    r.Document = settings;
    r.Cancel = cancelCallback;
    r.CancelUser = cancelUser;
    return CapturedOcr(r, messageCallback, messageUser);
}

int OcrImageToPdfProducer(const char *dataFolder, const char *language, const void *image, int size,
    const void *pageImage, int pageImageSize, const PdfProducerCallbacks *callbacks,
    const PdfProducerSettings *settings, ResultCallback textCallback, void *textUser, ResultCallback messageCallback,
    void *messageUser, CancelCallback cancelCallback, void *cancelUser)
{
    bcv::TOcrRequest r;
    r.DataFolder = dataFolder;
    r.Language = language;
    r.Count = 1;
    r.Images = &image;
    r.Sizes = &size;
    // Without a page image both fields become null, rather than arrays holding one null element,
    // and pageImageSize is ignored. This matches what OcrImageToPdf passes on.
    r.PageImages = pageImage ? &pageImage : nullptr;
    r.PageImageSizes = pageImage ? &pageImageSize : nullptr;
    // The PDF goes to the caller's object store here, so PdfCallback and Document are left unset.
    r.Producer = callbacks;
    r.ProducerSettings = settings;
    r.TextCallback = textCallback;
    r.TextUser = textUser;
    r.Cancel = cancelCallback;
    r.CancelUser = cancelUser;
    return CapturedOcr(r, messageCallback, messageUser);
}

} // extern "C"
