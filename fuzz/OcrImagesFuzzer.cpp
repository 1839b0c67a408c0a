// Feeds arbitrary bytes as a client image to the OCR library's readers and writers: the readability
// test, image to PDF (file and producer objects), and JBIG2 (picture and PDF). Each may refuse the input
// with its code, never crash, hang or read out of bounds; a readable image must convert.
#include "ocr/ImagePdfWriters.h"
#include "ocr/Jbig2Writers.h"
#include "ocr/OcrImageInput.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void Drop(const char *, int, void *) { }
void *AddObject(void *AUser, int32_t, int32_t, uint8_t)
{
    return AUser;
}
void AppendHeader(void *, const char *, int32_t) { }
void AppendStream(void *, const void *, int32_t) { }

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    bcv::InitImageLibrary();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (1 << 20))
        return 0;
    const void *image = data;
    const int length = static_cast<int>(size);
    const bool readable = bcv::IsImageReadable(data, size);

    PdfDocumentSettings document {};
    document.PageWidth = 595276;
    document.PageHeight = 841890;
    document.Resolution = 300;
    const int pdf = bcv::WriteImagesToPdf(&document, 1, &image, &length, Drop, nullptr);
    if (pdf < 0 || pdf > ImgPdfEndFailed)
        abort();

    int marker = 0;
    const PdfProducerCallbacks callbacks {&marker, AddObject, AppendHeader, AppendStream};
    const PdfProducerSettings producer {595276, 841890, 300};
    bcv::WriteImagesToPdfProducer(&callbacks, &producer, 1, &image, &length);

    const int picture
        = bcv::RunJbig2(1, &image, &length, Jbig2OutputEmbedded, nullptr, nullptr, nullptr, Drop, nullptr);
    if (picture < 0 || picture > Jbig2NotAnImage || (readable && picture == Jbig2NotAnImage))
        abort();
    bcv::RunJbig2(1, &image, &length, Jbig2OutputPdf, &document, nullptr, nullptr, Drop, nullptr);
    return 0;
}
