// The JBIG2 exports' work: page images made bi-level (threshold 150) and delivered as a PNG picture, a
// JBIG2 file or stream, a complete PDF file, or objects for the caller's object store.
#pragma once

#include "documents/pdf/BcvOcrApi.h"

namespace bcv {

/// The shared routine of the JBIG2 exports. Exactly one target: AKind below Jbig2OutputPdf (picture
/// through ACallback), or PDF output to ADocument (with ACallback) or to AProducer/AProducerSettings.
/// Returns 0 or a code of the JBIG2 family.
int RunJbig2(int ACount, const void *const *AImages, const int *ASizes, int AKind, const PdfDocumentSettings *ADocument,
    const PdfProducerCallbacks *AProducer, const PdfProducerSettings *AProducerSettings, ResultCallback ACallback,
    void *AUser);

} // namespace bcv
