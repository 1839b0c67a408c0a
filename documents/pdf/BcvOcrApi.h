/* The plain C interface of the OCR library (libbcvocr.so): callback types, the packed records both sides
 * lay out the same way, the object kinds of the producer callbacks, the result codes and the exports.
 * Included by the library and by the program's binding, which loads the library with dlopen and looks
 * every export up by name. The caller owns every buffer it passes; the library keeps no pointer after a
 * call returns and delivers everything it produces through the callbacks during the call. */
#ifndef BCV_OCR_API_H
#define BCV_OCR_API_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(BCVOCR_BUILDING)
#define BCVOCR_EXPORT __attribute__((visibility("default")))
#else
#define BCVOCR_EXPORT
#endif

struct PdfDocumentSettings;

/* A piece of produced output; pieces arrive in output order. */
typedef void (*ResultCallback)(const char *data, int length, void *user);
/* Transforms a stream's bytes in place just before they are written (the caller's encryption). */
typedef void (*StreamCryptCallback)(
    char *data, int length, const struct PdfDocumentSettings *settings, int objectNumber);
/* The text of the information dictionary to write as that object, or null for none. */
typedef const char *(*InfoCallback)(const struct PdfDocumentSettings *settings, int objectNumber);
/* Asked by the OCR engine while it works; true stops the recognition of the page. */
typedef bool (*CancelCallback)(void *user, int words);

#pragma pack(push, 1)
struct PdfDocumentSettings {
    StreamCryptCallback CryptStream; /* null: streams are written as they are */
    const char *EncryptDictionary; /* null: no encryption dictionary */
    const char *DocumentId; /* hexadecimal, used with encryption */
    uint64_t PageWidth; /* thousandths of a point */
    uint64_t PageHeight;
    uint32_t Resolution; /* dots per inch, at least 1 */
    InfoCallback Info; /* null: no information dictionary */
};

struct PdfProducerSettings {
    uint64_t PageWidth; /* thousandths of a point */
    uint64_t PageHeight;
    uint32_t Resolution; /* dots per inch, at least 1 */
};
#pragma pack(pop)

/* The caller's object store. References between the objects of one call are written as "##N 0##". */
typedef void *(*PdfAddObjectProc)(void *user, int32_t objectNumber, int32_t generation, uint8_t objectType);
typedef void (*PdfAppendHeaderProc)(void *object, const char *text, int32_t length);
typedef void (*PdfAppendStreamProc)(void *object, const void *data, int32_t length);
struct PdfProducerCallbacks {
    void *User;
    PdfAddObjectProc AddObject;
    PdfAppendHeaderProc AppendHeader;
    PdfAppendStreamProc AppendStream;
};

/* Object kinds passed to AddObject. */
enum { BcvOcrObjPage = 1, BcvOcrObjImage = 2, BcvOcrObjResource = 3, BcvOcrObjPageContents = 4, BcvOcrObjFont = 5 };

/* Output kinds of ImageToJbig2Picture. */
enum { Jbig2OutputPng = 0, Jbig2OutputFile = 1, Jbig2OutputPdf = 2, Jbig2OutputEmbedded = 3 };

/* Result codes: 0 is success in every family. */
enum { ImgPdfBeginFailed = 1, ImgPdfNotAnImage = 2, ImgPdfProcessingError = 3, ImgPdfEndFailed = 4 };
enum {
    Jbig2NeedsSettings = 1,
    Jbig2InvalidParameters = 2,
    Jbig2ColormapFailed = 3,
    Jbig2GrayscaleFailed = 4,
    Jbig2WriteFailed = 5,
    Jbig2NotAnImage = 6
};
enum {
    OcrInitFailed = 1,
    OcrCannotOpenImage = 2,
    OcrProcessingError = 3,
    OcrBeginFailed = 4,
    OcrEndFailed = 5,
    OcrNotAnImage = 6,
    OcrOutOfMemory = 7
};

BCVOCR_EXPORT int ImageToPdf(
    const struct PdfDocumentSettings *settings, const void *image, int size, ResultCallback callback, void *user);
BCVOCR_EXPORT int ImagesToPdf(const struct PdfDocumentSettings *settings, int count, const void *const *images,
    const int *sizes, ResultCallback callback, void *user);
BCVOCR_EXPORT int ImageToPdfProducer(const struct PdfProducerCallbacks *callbacks,
    const struct PdfProducerSettings *settings, const void *image, int size);
BCVOCR_EXPORT int ImagesToPdfProducer(const struct PdfProducerCallbacks *callbacks,
    const struct PdfProducerSettings *settings, int count, const void *const *images, const int *sizes);
BCVOCR_EXPORT int IsImageSupportedByLeptonica(const void *image, int size);

BCVOCR_EXPORT int ImageToJbig2Picture(const void *image, int size, int outputKind, ResultCallback callback, void *user);
BCVOCR_EXPORT int ImageToJbig2Pdf(
    const struct PdfDocumentSettings *settings, const void *image, int size, ResultCallback callback, void *user);
BCVOCR_EXPORT int ImagesToJbig2Pdf(const struct PdfDocumentSettings *settings, int count, const void *const *images,
    const int *sizes, ResultCallback callback, void *user);
BCVOCR_EXPORT int ImageToJbig2PdfProducer(const struct PdfProducerCallbacks *callbacks,
    const struct PdfProducerSettings *settings, const void *image, int size);

BCVOCR_EXPORT int OcrImageToText(const char *dataFolder, const char *language, const void *image, int size,
    ResultCallback textCallback, void *textUser, ResultCallback messageCallback, void *messageUser,
    CancelCallback cancelCallback, void *cancelUser);
BCVOCR_EXPORT int OcrImageToPdf(const char *dataFolder, const char *language, const void *image, int size,
    ResultCallback textCallback, void *textUser, ResultCallback pdfCallback, void *pdfUser,
    ResultCallback messageCallback, void *messageUser, const struct PdfDocumentSettings *settings,
    CancelCallback cancelCallback, void *cancelUser);
BCVOCR_EXPORT int OcrImagesToPdf(const char *dataFolder, const char *language, int count, const void *const *images,
    const int *sizes, ResultCallback textCallback, void *textUser, ResultCallback pdfCallback, void *pdfUser,
    ResultCallback messageCallback, void *messageUser, const struct PdfDocumentSettings *settings,
    CancelCallback cancelCallback, void *cancelUser);
BCVOCR_EXPORT int OcrImagesToPdfWithPdfStreams(const char *dataFolder, const char *language, int count,
    const void *const *images, const int *sizes, const void *const *pageImages, const int *pageImageSizes,
    ResultCallback textCallback, void *textUser, ResultCallback pdfCallback, void *pdfUser,
    ResultCallback messageCallback, void *messageUser, const struct PdfDocumentSettings *settings,
    CancelCallback cancelCallback, void *cancelUser);
BCVOCR_EXPORT int OcrImageToPdfProducer(const char *dataFolder, const char *language, const void *image, int size,
    const void *pageImage, int pageImageSize, const struct PdfProducerCallbacks *callbacks,
    const struct PdfProducerSettings *settings, ResultCallback textCallback, void *textUser,
    ResultCallback messageCallback, void *messageUser, CancelCallback cancelCallback, void *cancelUser);

#ifdef __cplusplus
}
#endif

#endif
