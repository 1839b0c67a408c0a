/*
 * Turns image files held in memory into decoded pages and into PDF image objects. The leading
 * bytes decide the format, and that format then steers both how pages are read and how a page is
 * encoded. A page reader keeps its offset and end state between calls, so pages come out in file
 * order and a finished reader stays finished. Geometry and content text are worked out separately,
 * from pixel counts and resolution alone. Failures come back as null, false or an empty string.
 */
#include "ocr/OcrImageInput.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace bcv {

namespace {

void WriteToStandardError(const char *AText)
{
    // Straight to the descriptor, so that the console capture of the calls collects it.
    if (AText)
        fputs(AText, stderr);
}

struct TCompDataDeleter {
    void operator()(L_COMP_DATA *AData) const { l_CIDataDestroy(&AData); }
};

// A palette wins over the sample count, because its pixels are indexes. The PDF array wants the
// highest index, not the number of colours: 16 colours give 15. An empty result means the sample
// count has no mapping here, and EncodePdfImage then refuses the page.
std::string ColourSpaceLine(int ASamples, int AColours, const char *AHexMap)
{
    if (AColours > 0 && AHexMap)
        return "  /ColorSpace [ /Indexed /DeviceRGB " + Num(AColours - 1) + " " + AHexMap + " ]\n";
    if (ASamples == 1)
        return "  /ColorSpace /DeviceGray\n";
    if (ASamples == 3 || ASamples == 4)
        return "  /ColorSpace /DeviceRGB\n";
    return {};
}

std::string ImageDictionary(size_t ALength, const std::string &AColourSpace, int AWidth, int AHeight, int ABits,
    const char *AFilter, bool APredictor, int ASamples, bool AG4)
{
    std::string text = "<<\n  /Length " + Num(static_cast<long long>(ALength)) + "\n  /Subtype /Image\n";
    text += AColourSpace;
    // Width and bit depth appear twice on purpose: the decoder needs its own row length in
    // DecodeParms, since the PDF default for Columns is not the image width. The K entry of -1 is
    // written for Group 4 data only, as it selects pure two-dimensional fax coding.
    text += "  /Width " + Num(AWidth) + "\n  /Height " + Num(AHeight) + "\n  /BitsPerComponent " + Num(ABits)
        + "\n  /Filter " + AFilter + "\n  /DecodeParms\n  <<\n    /Predictor " + Num(APredictor ? 14 : 1)
        + "\n    /Colors " + Num(ASamples) + "\n" + (AG4 ? "    /K -1\n" : "") + "    /Columns " + Num(AWidth)
        + "\n    /BitsPerComponent " + Num(ABits) + "\n  >>\n>>";
    return text;
}

} // namespace

void InitImageLibrary()
{
    // The severity and the handler are process-wide in Leptonica, so parallel calls must set them
    // just once; later callers wait until the first has finished.
    static std::once_flag once;
    std::call_once(once, [] {
        setMsgSeverity(L_SEVERITY_ERROR);
        leptSetStderrHandler(WriteToStandardError);
    });
}

int DetectImageFormat(const void *AData, size_t ASize)
{
    if (!AData || ASize == 0)
        return IFF_UNKNOWN;
    // The format test reads a fixed number of leading bytes whatever the size.
    uint8_t head[64] = {};
    // A 2-byte buffer becomes those 2 bytes and 62 zeros, so the test reads within head and does
    // not run past the caller's data.
    std::memcpy(head, AData, ASize < sizeof(head) ? ASize : sizeof(head));
    l_int32 format = IFF_UNKNOWN;
    if (findFileFormatBuffer(head, &format) != 0)
        return IFF_UNKNOWN;
    return format;
}

bool IsTiffFormat(int AFormat)
{
    switch (AFormat) {
    case IFF_TIFF:
    case IFF_TIFF_PACKBITS:
    case IFF_TIFF_RLE:
    case IFF_TIFF_G3:
    case IFF_TIFF_G4:
    case IFF_TIFF_LZW:
    case IFF_TIFF_ZIP:
    case IFF_TIFF_JPEG:
        return true;
    default:
        return false;
    }
}

TImagePageReader::TImagePageReader(const void *AData, size_t ASize)
    : FData(static_cast<const uint8_t *>(AData)), FSize(ASize), FFormat(DetectImageFormat(AData, ASize))
{ }

TPixPtr TImagePageReader::Next()
{
    if (FDone || FFormat == IFF_UNKNOWN)
        return nullptr;
    if (IsTiffFormat(FFormat)) {
        // The offset before the read is kept to see whether the reader moved on.
        const size_t before = FOffset;
        TPixPtr pix(pixReadMemFromMultipageTiff(FData, FSize, &FOffset));
        if (!pix) {
            FDone = true;
            FFailed = true;
            return nullptr;
        }
        // The reader sets the offset to 0 after the last page; a directory that does not move on ends the
        // file as well, so a looping directory chain cannot run forever.
        if (FOffset == 0 || FOffset == before)
            FDone = true;
        return pix;
    }
    // Set before decoding, so that a damaged single image is tried once and the following call
    // reports the end.
    FDone = true;
    TPixPtr pix(pixReadMem(FData, FSize));
    if (!pix)
        FFailed = true;
    return pix;
}

TPixPtr TImagePageReader::First()
{
    // Shares the end state with Next(): after First() the reader is used up, even for a TIFF with
    // more pages.
    if (FFormat == IFF_UNKNOWN || FDone)
        return nullptr;
    FDone = true;
    TPixPtr pix(pixReadMem(FData, FSize));
    if (!pix)
        FFailed = true;
    return pix;
}

bool IsImageReadable(const void *AData, size_t ASize)
{
    TImagePageReader reader(AData, ASize);
    if (reader.Format() == IFF_UNKNOWN)
        return false;
    // Decodes the page instead of trusting the header, so a file cut off after a valid signature
    // counts as unreadable.
    return reader.First() != nullptr;
}

TPageGeometry ComputePageGeometry(
    uint64_t APageWidth, uint64_t APageHeight, uint32_t AResolution, uint32_t APixW, uint32_t APixH)
{
    TPageGeometry g;
    g.PageW = static_cast<double>(APageWidth) * 0.001;
    g.PageH = static_cast<double>(APageHeight) * 0.001;
    // Keeps the division below defined for a resolution of 0.
    const uint64_t res = AResolution ? AResolution : 1;
    // Widened to 64 bits before the multiplication, and divided as integers, so the size drops to
    // whole points: 2480 pixels at 300 give 595, not 595.2. Output texts depend on this
    // truncation.
    g.ImgW = static_cast<double>((static_cast<uint64_t>(APixW) * 72) / res);
    g.ImgH = static_cast<double>((static_cast<uint64_t>(APixH) * 72) / res);
    if (g.ImgW > g.PageW) {
        // The height must be scaled first, while ImgW still holds the old width. For 1000 x 500
        // pixels at 100 on a page 595.276 wide, 720 x 360 becomes 595.276 x 297.638. The height
        // test below then works on the reduced height.
        g.ImgH = g.ImgH * g.PageW / g.ImgW;
        g.ImgW = g.PageW;
    }
    if (g.ImgH > g.PageH) {
        g.ImgW = g.ImgW * g.PageH / g.ImgH;
        g.ImgH = g.PageH;
        g.Y = 0;
    } else if (g.ImgH < g.PageH) {
        // PDF measures y from the bottom edge, so the spare height goes below the image to keep it
        // at the top.
        g.Y = g.PageH - g.ImgH;
    } else {
        g.Y = 0;
    }
    return g;
}

std::string PageContentText(const TPageGeometry &AGeometry, long AImageNumber)
{
    return "q " + F3(AGeometry.ImgW) + " 0 0 " + F3(AGeometry.ImgH) + " 0 " + F3(AGeometry.Y) + " cm /Im"
        + Num(AImageNumber) + " Do Q";
}

bool EncodePdfImage(Pix *APix, int AFormat, const void *AFile, size_t AFileSize, TPdfImageObject &AObject)
{
    if (!APix || AFormat == IFF_PS || AFormat == IFF_LPDF)
        return false;
    const auto *file = static_cast<const uint8_t *>(AFile);
    if (AFormat == IFF_JFIF_JPEG || AFormat == IFF_JP2) {
        // The JPEG header call reports no bit depth, so bps keeps its preset of 8; the JPEG 2000
        // call overwrites it.
        l_int32 w = 0, h = 0, spp = 0, bps = 8, ycck = 0, cmyk = 0, codec = 0;
        const bool header = AFormat == IFF_JFIF_JPEG
            ? readHeaderMemJpeg(file, AFileSize, &w, &h, &spp, &ycck, &cmyk) == 0
            : readHeaderMemJp2k(file, AFileSize, &w, &h, &bps, &spp, &codec) == 0;
        if (!header)
            return false;
        const std::string colourSpace = ColourSpaceLine(spp, 0, nullptr);
        if (colourSpace.empty())
            return false;
        // The file bytes become the stream without decoding, so there is no second quality loss.
        AObject.Data.assign(reinterpret_cast<const char *>(file), AFileSize);
        AObject.Dictionary = ImageDictionary(AFileSize, colourSpace, w, h, bps,
            AFormat == IFF_JFIF_JPEG ? "/DCTDecode" : "/JPXDecode", false, spp, false);
        return true;
    }
    // PNG pages stay with lossless Flate; for other formats Leptonica picks the encoding from the
    // pixels.
    l_int32 type = L_FLATE_ENCODE;
    if (AFormat != IFF_PNG && selectDefaultPdfEncoding(APix, &type) != 0)
        return false;
    L_COMP_DATA *raw = nullptr;
    if (pixGenerateCIData(APix, type, 100, 0, &raw) != 0 || !raw)
        return false;
    // Takes ownership at once, so the early returns below release the data too.
    std::unique_ptr<L_COMP_DATA, TCompDataDeleter> cid(raw);
    const char *filter = nullptr;
    switch (cid->type) {
    case L_JPEG_ENCODE:
        filter = "/DCTDecode";
        break;
    case L_G4_ENCODE:
        filter = "/CCITTFaxDecode";
        break;
    case L_FLATE_ENCODE:
        filter = "/FlateDecode";
        break;
    case L_JP2K_ENCODE:
        filter = "/JPXDecode";
        break;
    default:
        return false;
    }
    const std::string colourSpace = ColourSpaceLine(cid->spp, cid->ncolors, cid->cmapdatahex);
    if (colourSpace.empty() || !cid->datacomp)
        return false;
    AObject.Data.assign(reinterpret_cast<const char *>(cid->datacomp), cid->nbytescomp);
    AObject.Dictionary = ImageDictionary(cid->nbytescomp, colourSpace, cid->w, cid->h, cid->bps, filter,
        cid->predictor != 0, cid->spp, cid->type == L_G4_ENCODE);
    return true;
}

std::string F3(double AValue)
{
    // Ample room: the largest page side, 2^64 thousandths of a point, takes about 21 characters.
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof(buffer), AValue, std::chars_format::fixed, 3);
    return std::string(buffer, result.ptr);
}

std::string Num(long long AValue)
{
    return std::to_string(AValue);
}

std::string Offset10(uint64_t AValue)
{
    char buffer[32];
    // Zero-padded to ten digits, so 1234 gives 0000001234; cross-reference lines rely on the fixed
    // width.
    std::snprintf(buffer, sizeof(buffer), "%010llu", static_cast<unsigned long long>(AValue));
    return buffer;
}

} // namespace bcv
