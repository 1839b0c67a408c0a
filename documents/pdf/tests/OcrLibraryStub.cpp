// A stand-in for the OCR library that lacks "ImagesToJbig2Pdf": every other export counts its calls
// and fails with 99. Argument lists do not matter to the caller-cleans convention.
#define STUB_EXPORT extern "C" __attribute__((visibility("default")))

static int GCalls = 0;

STUB_EXPORT int StubCalls()
{
    return GCalls;
}

#define STUB(name)                                                                                                     \
    STUB_EXPORT int name()                                                                                             \
    {                                                                                                                  \
        ++GCalls;                                                                                                      \
        return 99;                                                                                                     \
    }

STUB(ImageToPdf)
STUB(ImagesToPdf)
STUB(IsImageSupportedByLeptonica)
STUB(ImageToPdfProducer)
STUB(ImagesToPdfProducer)
STUB(ImageToJbig2Picture)
STUB(ImageToJbig2Pdf)
STUB(ImageToJbig2PdfProducer)
STUB(OcrImageToText)
STUB(OcrImageToPdf)
STUB(OcrImagesToPdf)
STUB(OcrImagesToPdfWithPdfStreams)
STUB(OcrImageToPdfProducer)
