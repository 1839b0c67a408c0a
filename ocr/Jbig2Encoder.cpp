/*
 * Codes a one-bit Leptonica picture as JBIG2 bytes. EncodeJbig2Generic writes the segments in
 * order and takes the pixel data from EncodeRegion, which walks the picture row by row, builds a
 * 16-bit context from pixels already coded and hands each pixel to TMqEncoder. The coder adapts
 * one state per context, so a decoder can follow only if pixel order, context layout and the
 * adaptive-pixel bytes in the region header agree. Finish ends the stream and gives up its buffer,
 * so one coder serves one region.
 */
#include "ocr/Jbig2Encoder.h"

#include <cstring>
#include <vector>

namespace bcv {

namespace {

// Qe is the share of the interval given to the less probable symbol. Nmps and Nlps are the next
// table rows after the more and the less probable symbol, and Switch makes the latter also swap
// the two senses.
struct TQe {
    uint16_t Qe;
    uint8_t Nmps;
    uint8_t Nlps;
    uint8_t Switch;
};

// Probability estimation table of the MQ coder.
constexpr TQe kQe[47] = {{0x5601, 1, 1, 1}, {0x3401, 2, 6, 0}, {0x1801, 3, 9, 0}, {0x0AC1, 4, 12, 0},
    {0x0521, 5, 29, 0}, {0x0221, 38, 33, 0}, {0x5601, 7, 6, 1}, {0x5401, 8, 14, 0}, {0x4801, 9, 14, 0},
    {0x3801, 10, 14, 0}, {0x3001, 11, 17, 0}, {0x2401, 12, 18, 0}, {0x1C01, 13, 20, 0}, {0x1601, 29, 21, 0},
    {0x5601, 15, 14, 1}, {0x5401, 16, 14, 0}, {0x5101, 17, 15, 0}, {0x4801, 18, 16, 0}, {0x3801, 19, 17, 0},
    {0x3401, 20, 18, 0}, {0x3001, 21, 19, 0}, {0x2801, 22, 19, 0}, {0x2401, 23, 20, 0}, {0x2201, 24, 21, 0},
    {0x1C01, 25, 22, 0}, {0x1801, 26, 23, 0}, {0x1601, 27, 24, 0}, {0x1401, 28, 25, 0}, {0x1201, 29, 26, 0},
    {0x1101, 30, 27, 0}, {0x0AC1, 31, 28, 0}, {0x09C1, 32, 29, 0}, {0x08A1, 33, 30, 0}, {0x0521, 34, 31, 0},
    {0x0441, 35, 32, 0}, {0x02A1, 36, 33, 0}, {0x0221, 37, 34, 0}, {0x0141, 38, 35, 0}, {0x0111, 39, 36, 0},
    {0x0085, 40, 37, 0}, {0x0049, 41, 38, 0}, {0x0025, 42, 39, 0}, {0x0015, 43, 40, 0}, {0x0009, 44, 41, 0},
    {0x0005, 45, 42, 0}, {0x0001, 45, 43, 0}, {0x5601, 46, 46, 0}};

/// The MQ encoder: one context state (index and sense of the more probable symbol) per context.
class TMqEncoder
{
public:
    explicit TMqEncoder(size_t AContexts) : FIndex(AContexts, 0), FMps(AContexts, 0) { }

    // Narrows the interval that starts at FC and is FA wide. For a first pixel of 0, FA falls from
    // 0x8000 to 0x29FF, which is less than Qe 0x5601, so FA becomes 0x5601, the index goes to 1
    // and one doubling gives 0xAC02.
    void Encode(uint32_t ACx, int ABit)
    {
        uint8_t &index = FIndex[ACx];
        uint8_t &mps = FMps[ACx];
        const uint32_t qe = kQe[index].Qe;
        FA -= qe;
        if (ABit == mps) {
            if ((FA & 0x8000) == 0) {
                // The more probable symbol takes the larger part even where Qe is the larger one.
                // The decoder makes the same exchange.
                if (FA < qe)
                    FA = qe;
                else
                    FC += qe;
                index = kQe[index].Nmps;
                Renormalise();
            } else {
                FC += qe;
            }
        } else {
            if (FA < qe)
                FC += qe;
            else
                FA = qe;
            // Switch is read from the old row, so this must come before the index moves on.
            if (kQe[index].Switch)
                mps = static_cast<uint8_t>(1 - mps);
            index = kQe[index].Nlps;
            Renormalise();
        }
    }

    /// Ends the code stream (with the 0xFF 0xAC marker) and returns it.
    std::string Finish()
    {
        // Picks a value inside the final interval whose low bits are ones, then pushes out its two
        // remaining bytes.
        const uint32_t temp = FC + FA;
        FC |= 0xFFFF;
        if (FC >= temp)
            FC -= 0x8000;
        FC <<= FCt;
        ByteOut();
        FC <<= FCt;
        ByteOut();
        // A last byte that is already 0xFF serves as the first half of the marker and is not
        // written twice.
        if (FB != 0xFF) {
            Push();
            FB = 0xFF;
        }
        Push();
        FB = 0xAC;
        Push();
        return std::move(FOut);
    }

private:
    // Both callers arrive with FA below 0x8000, so at least one doubling is due. FC moves in step,
    // and a byte leaves when FCt runs out.
    void Renormalise()
    {
        do {
            FA <<= 1;
            FC <<= 1;
            if (--FCt == 0)
                ByteOut();
        } while ((FA & 0x8000) == 0);
    }

    // FB is held back for one step because a carry out of FC may still raise it. After an 0xFF
    // byte only seven new bits are taken, which leaves room for a later carry.
    void ByteOut()
    {
        if (FB == 0xFF) {
            Push();
            FB = FC >> 20;
            FC &= 0xFFFFF;
            FCt = 7;
        } else if (FC < 0x8000000) {
            Push();
            FB = FC >> 19;
            FC &= 0x7FFFF;
            FCt = 8;
        } else {
            ++FB;
            if (FB == 0xFF) {
                // The carry is now part of FB, so bit 27 is cleared before the next seven-bit byte
                // is taken.
                FC &= 0x7FFFFFF;
                Push();
                FB = FC >> 20;
                FC &= 0xFFFFF;
                FCt = 7;
            } else {
                Push();
                FB = FC >> 19;
                FC &= 0x7FFFF;
                FCt = 8;
            }
        }
    }

    // The byte before the first one is virtual: it is never written.
    void Push()
    {
        // After a carry, FC >> 19 still has the carry in bit 8 (0x8000000 gives 0x100), and the
        // mask drops it.
        if (FStarted)
            FOut.push_back(static_cast<char>(FB & 0xFF));
        FStarted = true;
    }

    std::vector<uint8_t> FIndex;
    std::vector<uint8_t> FMps;
    uint32_t FA = 0x8000;
    // The next output byte sits in bits 19 to 26, and bit 27 collects the carry.
    uint32_t FC = 0;
    int FCt = 12;
    uint32_t FB = 0;
    bool FStarted = false;
    std::string FOut;
};

// Big-endian, as JBIG2 wants: 258 becomes 00 00 01 02.
void Put32(std::string &AOut, uint32_t AValue)
{
    AOut.push_back(static_cast<char>(AValue >> 24));
    AOut.push_back(static_cast<char>(AValue >> 16));
    AOut.push_back(static_cast<char>(AValue >> 8));
    AOut.push_back(static_cast<char>(AValue));
}

// The length field counts AData only, not the eleven header bytes before it.
void PutSegment(std::string &AOut, uint32_t ANumber, uint8_t AType, uint8_t APage, const std::string &AData)
{
    Put32(AOut, ANumber);
    AOut.push_back(static_cast<char>(AType)); // one-byte page association, not deferred
    AOut.push_back(0); // no referred-to segments
    AOut.push_back(static_cast<char>(APage));
    Put32(AOut, static_cast<uint32_t>(AData.size()));
    AOut += AData;
}

constexpr uint32_t DotsPerMetre(uint32_t ADpi)
{
    // One inch is 0.0254 m, and 127 rounds to the nearest: 300 dpi gives 11811, and 0 stays 0. The
    // product needs 64 bits for large values.
    return static_cast<uint32_t>((static_cast<uint64_t>(ADpi) * 10000 + 127) / 254);
}

/// Template 0 with the adaptive pixels at their nominal places (3,-1), (-3,-1), (2,-2), (-2,-2).
std::string EncodeRegion(Pix *APix)
{
    const int w = pixGetWidth(APix);
    const int h = pixGetHeight(APix);
    const int wpl = pixGetWpl(APix);
    const l_uint32 *data = pixGetData(APix);
    // Zero pixels on both sides let the windows read past the row ends. The farthest read, b[w +
    // 3], is the last byte of the padded row.
    const int pad = 4;
    const size_t stride = static_cast<size_t>(w) + 2 * pad;
    std::vector<uint8_t> rows(stride * 3, 0);
    uint8_t *r2 = rows.data();
    uint8_t *r1 = r2 + stride;
    uint8_t *r0 = r1 + stride;
    TMqEncoder coder(65536);
    for (int y = 0; y < h; ++y) {
        const l_uint32 *line = data + static_cast<size_t>(y) * wpl;
        for (int x = 0; x < w; ++x)
            r0[pad + x] = static_cast<uint8_t>(GET_DATA_BIT(line, x));
        // The context as three sliding windows, one per row: y-2 at x-2..x+2 (bits 15..11, A4 and A3 at its
        // ends), y-1 at x-3..x+3 (bits 10..4, A2 and A1 at its ends), y at x-4..x-1 (bits 3..0).
        const uint8_t *a = r0 + pad;
        const uint8_t *b = r1 + pad;
        const uint8_t *c = r2 + pad;
        uint32_t w2 = (c[-2] << 4) | (c[-1] << 3) | (c[0] << 2) | (c[1] << 1) | c[2];
        uint32_t w1 = (b[-3] << 6) | (b[-2] << 5) | (b[-1] << 4) | (b[0] << 3) | (b[1] << 2) | (b[2] << 1) | b[3];
        uint32_t w0 = 0;
        for (int x = 0; x < w; ++x) {
            // Five, seven and four bits fill the 16-bit context, hence the 65536 states.
            coder.Encode((w2 << 11) | (w1 << 4) | w0, a[x]);
            w0 = ((w0 << 1) | a[x]) & 0xF;
            // Pixel x + 4 is the right end of the window for the next x.
            w1 = ((w1 << 1) | b[x + 4]) & 0x7F;
            w2 = ((w2 << 1) | c[x + 3]) & 0x1F;
        }
        // The buffers rotate instead of being copied; the oldest one is cleared for the next row.
        uint8_t *oldest = r2;
        r2 = r1;
        r1 = r0;
        r0 = oldest;
        std::memset(r0, 0, stride);
    }
    return coder.Finish();
}

} // namespace

std::string EncodeJbig2Generic(Pix *APix, bool AFileHeader, uint32_t AXRes, uint32_t AYRes)
{
    const uint32_t w = static_cast<uint32_t>(pixGetWidth(APix));
    const uint32_t h = static_cast<uint32_t>(pixGetHeight(APix));
    std::string out;
    if (AFileHeader) {
        out.append("\x97\x4A\x42\x32\x0D\x0A\x1A\x0A", 8);
        out.push_back(0x01); // sequential organisation, number of pages known
        Put32(out, 1);
    }
    // Numbers rise from 0 in the order of writing.
    uint32_t segment = 0;

    std::string page;
    Put32(page, w);
    Put32(page, h);
    Put32(page, DotsPerMetre(AXRes));
    Put32(page, DotsPerMetre(AYRes));
    page.push_back(0); // default pixel 0, combination operator OR
    page.push_back(0); // not striped
    page.push_back(0);
    PutSegment(out, segment++, 48, 1, page);

    std::string region;
    Put32(region, w);
    Put32(region, h);
    Put32(region, 0);
    Put32(region, 0);
    region.push_back(0); // external combination operator OR
    region.push_back(0); // arithmetic coding, template 0, no typical prediction
    // Signed x, y pairs of the adaptive pixels; they must match the windows in EncodeRegion.
    static const char kAt[8] = {3, -1, -3, -1, 2, -2, -2, -2};
    region.append(kAt, 8);
    region += EncodeRegion(APix);
    PutSegment(out, segment++, 38, 1, region);

    if (AFileHeader) {
        // Both closing segments have no data. End of page belongs to page 1, end of file to page
        // 0.
        PutSegment(out, segment++, 49, 1, {});
        PutSegment(out, segment++, 51, 0, {});
    }
    return out;
}

} // namespace bcv
