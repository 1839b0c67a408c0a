// The OCR driver behind the OCR exports: one engine per call, the wanted renderers (plain text, a
// searchable PDF file, searchable PDF objects for the caller's object store), every page of every input.
#pragma once

#include "documents/pdf/BcvOcrApi.h"

#include <atomic>

namespace bcv {

/// The arguments of one OCR call; null callbacks switch their output off.
struct TOcrRequest {
    const char *DataFolder = nullptr;
    const char *Language = nullptr;
    int Count = 0;
    const void *const *Images = nullptr;
    const int *Sizes = nullptr;
    const void *const *PageImages = nullptr;
    const int *PageImageSizes = nullptr;
    ResultCallback TextCallback = nullptr;
    void *TextUser = nullptr;
    ResultCallback PdfCallback = nullptr;
    void *PdfUser = nullptr;
    const PdfDocumentSettings *Document = nullptr;
    const PdfProducerCallbacks *Producer = nullptr;
    const PdfProducerSettings *ProducerSettings = nullptr;
    CancelCallback Cancel = nullptr;
    void *CancelUser = nullptr;
};

/// Runs one OCR call; returns 0 or a code of the OCR family. Any thread; calls run in parallel.
/// Throws nothing.
int RunOcr(const TOcrRequest &ARequest);

/// The number of OCR calls running now.
int ActiveOcrCalls();

} // namespace bcv
