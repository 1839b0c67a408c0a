// The image-to-PDF writers: a complete PDF file streamed to a result callback, or the page objects handed
// to the caller's object store with placeholder references. One page per image, one per TIFF page.
#pragma once

#include "documents/pdf/BcvOcrApi.h"

namespace bcv {

/// Writes the images as one PDF file. Returns 0 or ImgPdfBeginFailed (no settings, no callback,
/// resolution 0), ImgPdfNotAnImage, ImgPdfProcessingError or ImgPdfEndFailed.
int WriteImagesToPdf(const PdfDocumentSettings *ASettings, int ACount, const void *const *AImages, const int *ASizes,
    ResultCallback ACallback, void *AUser);

/// Adds the images' pages to the caller's object store; object numbers count from 0 in every call.
int WriteImagesToPdfProducer(const PdfProducerCallbacks *ACallbacks, const PdfProducerSettings *ASettings, int ACount,
    const void *const *AImages, const int *ASizes);

} // namespace bcv
