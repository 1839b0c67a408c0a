// Reading of the client images the library is given (Leptonica), the page geometry shared by every PDF
// writer of the library, the PDF image objects, and the small text helpers of the writers.
//
// Every function here is safe on hostile input: unknown or damaged data gives an empty result, never a
// crash. Nothing here throws except std::bad_alloc.
#pragma once

#include <leptonica/allheaders.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace bcv {

struct TPixDeleter {
    void operator()(Pix *APix) const { pixDestroy(&APix); }
};
using TPixPtr = std::unique_ptr<Pix, TPixDeleter>;

/// Sets up Leptonica for use inside the library: errors only, through the standard error stream.
void InitImageLibrary();

/// The Leptonica format of the buffer (IFF_*), IFF_UNKNOWN when it is not recognised. Short buffers are
/// padded, so any size is safe.
int DetectImageFormat(const void *AData, size_t ASize);
bool IsTiffFormat(int AFormat);

/// The pages of one image file in memory: every page of a TIFF, else the one image. The buffer must
/// outlive the reader.
class TImagePageReader
{
public:
    TImagePageReader(const void *AData, size_t ASize);
    /// The detected format; IFF_UNKNOWN when the data is not a recognised image.
    int Format() const { return FFormat; }
    /// The next page, or null at the end or on a read failure (Failed() then tells which).
    TPixPtr Next();
    bool Failed() const { return FFailed; }
    /// Reads only the first page (for pictures).
    TPixPtr First();

private:
    const uint8_t *FData;
    size_t FSize;
    int FFormat;
    size_t FOffset = 0;
    bool FDone = false;
    bool FFailed = false;
};

/// Whether the buffer is a recognised image whose first page can be read.
bool IsImageReadable(const void *AData, size_t ASize);

/// Where an image of APixW x APixH pixels sits on the page, in points.
struct TPageGeometry {
    double PageW = 0;
    double PageH = 0;
    double ImgW = 0;
    double ImgH = 0;
    double Y = 0;
};
/// Page size in thousandths of a point; the image is scaled down to fit, never enlarged, and sits in the
/// top-left corner. AResolution must be at least 1.
TPageGeometry ComputePageGeometry(
    uint64_t APageWidth, uint64_t APageHeight, uint32_t AResolution, uint32_t APixW, uint32_t APixH);
/// The content stream that draws image "Im<AImageNumber>" with the geometry.
std::string PageContentText(const TPageGeometry &AGeometry, long AImageNumber);

/// An image encoded as a PDF image object: dictionary text and stream data.
struct TPdfImageObject {
    std::string Dictionary;
    std::string Data;
};
/// Encodes the page for PDF: JPEG and JPEG 2000 files as they are (AFile/AFormat give the file the page
/// came from), every other image through Leptonica's PDF data generator. False when the page cannot be
/// encoded (PostScript and PDF input, unsupported sample counts).
bool EncodePdfImage(Pix *APix, int AFormat, const void *AFile, size_t AFileSize, TPdfImageObject &AObject);

/// Locale-independent number texts of the writers.
std::string F3(double AValue);
std::string Num(long long AValue);
/// The ten-digit offset of a cross-reference line.
std::string Offset10(uint64_t AValue);

} // namespace bcv
