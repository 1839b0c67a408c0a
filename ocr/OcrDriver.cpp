/*
 * Carries out one recognition request, from image bytes to text and searchable PDF. RunOcr counts
 * the call and turns exceptions into a code; RunOcrChecked sets up the engine, builds a chain with
 * one renderer per wanted output and passes each recognised page along it. The renderers read
 * their results from the shared engine, so a page must go through the whole chain before the next
 * image is set. Both PDF outputs use TSearchablePdfRenderer and differ in the TPdfObjectSink that
 * takes the objects.
 */
#include "ocr/OcrDriver.h"

#include "ocr/OcrImageInput.h"
#include "ocr/PdfOutput.h"

#include <omp.h>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>
#include <zlib.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <vector>

namespace bcv {

namespace {

// Atomic because calls may run on several threads at once.
std::atomic<int> GActiveCalls {0};

// Counts a call for as long as the object lives, so that returns and exceptions alike lower the
// number again.
struct TActiveCall {
    TActiveCall() { GActiveCalls.fetch_add(1); }
    ~TActiveCall() { GActiveCalls.fetch_sub(1); }
};

/// One page as the renderers see it: the engine has recognised AOcr; APicture is what the PDF page shows.
struct TOcrPage {
    // The pointers are borrowed and need to stay valid only during AddPage. Ocr and Picture are
    // the same image unless the request brings a separate page picture.
    Pix *Ocr = nullptr;
    Pix *Picture = nullptr;
    int PictureFormat = IFF_UNKNOWN;
    const void *PictureFile = nullptr;
    size_t PictureSize = 0;
};

// BeginDocument runs once, then AddPage for each page in order, then EndDocument. A false result
// ends the run with an error; after a failed page EndDocument is not called.
class TOcrRenderer
{
public:
    virtual ~TOcrRenderer() = default;
    virtual bool BeginDocument() = 0;
    virtual bool AddPage(tesseract::TessBaseAPI &AApi, const TOcrPage &APage) = 0;
    virtual bool EndDocument() = 0;
};

// Passes the text on page by page and keeps nothing between pages.
class TTextRenderer : public TOcrRenderer
{
public:
    TTextRenderer(ResultCallback ACallback, void *AUser) : FCallback(ACallback), FUser(AUser) { }
    bool BeginDocument() override { return true; }
    bool AddPage(tesseract::TessBaseAPI &AApi, const TOcrPage &) override
    {
        // The engine returns an array made with new[], which the caller must free.
        std::unique_ptr<char[]> text(AApi.GetUTF8Text());
        if (!text)
            return false;
        const std::string piece(text.get());
        // A page without text is a success, but the callback is not called for it.
        if (!piece.empty())
            FCallback(piece.data(), static_cast<int>(piece.size()), FUser);
        return true;
    }
    bool EndDocument() override { return true; }

private:
    ResultCallback FCallback;
    void *FUser;
};

std::string Deflate(const std::string &AData)
{
    // compressBound gives the worst-case size, so the output buffer cannot be too small. compress2
    // then replaces size with the real length, to which the string is cut.
    uLongf size = compressBound(static_cast<uLong>(AData.size()));
    std::string out(size, '\0');
    // A failure is thrown as bad_alloc, which ends up as OcrOutOfMemory.
    if (compress2(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(AData.data()),
            static_cast<uLong>(AData.size()), Z_BEST_COMPRESSION)
        != Z_OK)
        throw std::bad_alloc();
    out.resize(size);
    return out;
}

/// The identity map from character codes to Unicode of the invisible text font.
const char *const kToUnicode = "/CIDInit /ProcSet findresource begin\n"
                               "12 dict begin\n"
                               "begincmap\n"
                               "/CIDSystemInfo\n"
                               "<<\n"
                               "  /Registry (Adobe)\n"
                               "  /Ordering (UCS)\n"
                               "  /Supplement 0\n"
                               ">> def\n"
                               "/CMapName /Adobe-Identify-UCS def\n"
                               "/CMapType 2 def\n"
                               "1 begincodespacerange\n"
                               "<0000> <FFFF>\n"
                               "endcodespacerange\n"
                               "1 beginbfrange\n"
                               "<0000> <FFFF> <0000>\n"
                               "endbfrange\n"
                               "endcmap\n"
                               "CMapName currentdict /CMapName get exch /defineresource pop\n"
                               "end\n"
                               "end\n";

/// The glyph-less font program: the engine's data folder first, else the system's engine data.
std::string ReadGlyphlessFont(const std::string &ADataFolder)
{
    for (const std::string &path :
        {ADataFolder + "/pdf.ttf", std::string("/usr/share/tesseract-ocr/5/tessdata/pdf.ttf")}) {
        std::ifstream file(path, std::ios::binary);
        if (file) {
            std::string data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            // An empty file, or one of 1 MiB or more, is passed over and the next path is tried.
            if (!data.empty() && data.size() < (1 << 20))
                return data;
        }
    }
    // The empty result makes BeginDocument fail.
    return {};
}

/// UTF-16BE hexadecimal text of a UTF-8 word (invalid bytes become U+FFFD).
std::string Utf16Hex(const char *AText)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Writes one 16-bit unit as four digits, highest first: 0xE9 becomes 00E9.
    auto put = [&](unsigned AUnit) {
        for (int shift = 12; shift >= 0; shift -= 4)
            out.push_back(kHex[(AUnit >> shift) & 0xF]);
    };
    const auto *p = reinterpret_cast<const unsigned char *>(AText);
    while (*p) {
        // This value stays for a byte that cannot start a character, such as a lone continuation
        // byte.
        unsigned cp = 0xFFFD;
        int extra = 0;
        // The high bits of the first byte tell how many continuation bytes follow, and the rest
        // are the top bits of the character. C3 A9 gives 3, then (3 << 6) | 0x29 = 0xE9.
        if (*p < 0x80) {
            cp = *p;
        } else if ((*p & 0xE0) == 0xC0) {
            cp = *p & 0x1F;
            extra = 1;
        } else if ((*p & 0xF0) == 0xE0) {
            cp = *p & 0x0F;
            extra = 2;
        } else if ((*p & 0xF8) == 0xF0) {
            cp = *p & 0x07;
            extra = 3;
        }
        ++p;
        for (int i = 0; i < extra; ++i, ++p) {
            // A broken sequence stops at the offending byte, which is then read as the start of
            // the next character. The closing zero fails this test too, so a cut-off word is not
            // read past its end.
            if ((*p & 0xC0) != 0x80) {
                cp = 0xFFFD;
                break;
            }
            cp = (cp << 6) | (*p & 0x3F);
        }
        if (cp > 0x10FFFF)
            cp = 0xFFFD;
        if (cp >= 0x10000) {
            // Characters beyond 16 bits become a surrogate pair: U+1F600 leaves 0xF600 and gives
            // D83D DE00.
            cp -= 0x10000;
            put(0xD800 + (cp >> 10));
            put(0xDC00 + (cp & 0x3FF));
        } else {
            put(cp);
        }
    }
    return out;
}

/// Where the searchable PDF renderer puts its objects: a file, or the caller's object store.
class TPdfObjectSink
{
public:
    virtual ~TPdfObjectSink() = default;
    // Gives the text by which one object names another. It may be asked for a number whose object
    // has not been added yet, as the font objects do.
    virtual std::string Ref(long ANumber) const = 0;
    // AHeader is the object's dictionary; an empty AStream means an object without a stream.
    virtual void Add(long ANumber, int AType, const std::string &AHeader, const std::string &AStream) = 0;
};

// Writes each object at once as PDF text, so the file order is the order of the Add calls. The
// type is of no use here and is ignored.
class TFileSink : public TPdfObjectSink
{
public:
    explicit TFileSink(TPdfDocumentOutput &AOut) : FOut(AOut) { }
    std::string Ref(long ANumber) const override { return Num(ANumber) + " 0 R"; }
    void Add(long ANumber, int, const std::string &AHeader, const std::string &AStream) override
    {
        FOut.StartObject(ANumber);
        FOut.Write(Num(ANumber) + " 0 obj\n" + AHeader);
        // Keeps the keyword that follows on a line of its own.
        if (!AHeader.empty() && AHeader.back() != '\n')
            FOut.Write("\n");
        if (!AStream.empty()) {
            FOut.Write("stream\n");
            FOut.Write(FOut.Crypt(AStream, ANumber));
            FOut.Write("\nendstream\n");
        }
        FOut.Write("endobj\n");
    }

private:
    TPdfDocumentOutput &FOut;
};

// Leaves numbering to the object store: references are placeholders, and the type is passed on
// with each object.
class TProducerSink : public TPdfObjectSink
{
public:
    explicit TProducerSink(const PdfProducerCallbacks &ACallbacks) : FOut(ACallbacks) { }
    std::string Ref(long ANumber) const override { return Placeholder(ANumber); }
    void Add(long ANumber, int AType, const std::string &AHeader, const std::string &AStream) override
    {
        FOut.Add(ANumber, AType, AHeader, AStream);
    }

private:
    TPdfProducerOutput FOut;
};

/// Pages that show the picture with the recognised words as invisible text in the glyph-less font.
class TSearchablePdfRenderer : public TOcrRenderer
{
public:
    // AFirstNumber is the last number already taken, not the first free one; the first object gets
    // the number after it.
    TSearchablePdfRenderer(TPdfObjectSink &ASink, long AFirstNumber, uint64_t APageWidth, uint64_t APageHeight,
        uint32_t AResolution, std::string ADataFolder)
        : FSink(ASink),
          FNext(AFirstNumber),
          FPageWidth(APageWidth),
          FPageHeight(APageHeight),
          FResolution(AResolution),
          FDataFolder(std::move(ADataFolder))
    { }

    // Adds the six font objects that the pages share, so it must run before the first AddPage,
    // which refers to FFont. If no font file is found, it returns before adding an object.
    bool BeginDocument() override
    {
        const std::string font = ReadGlyphlessFont(FDataFolder);
        if (font.empty())
            return false;
        const long n = FNext;
        FFont = n + 1;
        // The composite font points to its descendant (n + 2) and to the Unicode map (n + 4), both
        // added below.
        FSink.Add(n + 1, BcvOcrObjFont,
            "<<\n  /BaseFont /GlyphLessFont\n  /DescendantFonts [ " + FSink.Ref(n + 2)
                + " ]\n  /Encoding /Identity-H\n  /Subtype /Type0\n  /ToUnicode " + FSink.Ref(n + 4)
                + " \n  /Type /Font\n>>\n",
            {});
        // /DW 500 makes each character half the font size wide. TextObjects counts on this with
        // its factor 0.5.
        FSink.Add(n + 2, BcvOcrObjFont,
            "<<\n  /BaseFont /GlyphLessFont\n  /CIDToGIDMap " + FSink.Ref(n + 3)
                + " \n  /CIDSystemInfo\n  <<\n     /Ordering (Identity)\n     /Registry (Adobe)\n     /Supplement 0\n  "
                  ">>\n  /FontDescriptor "
                + FSink.Ref(n + 5) + " \n  /Subtype /CIDFontType2\n  /Type /Font\n  /DW 500\n>>\n",
            {});
        // The map has 65536 two-byte entries. Setting each odd byte to 1 gives 00 01 throughout,
        // so every character code leads to glyph 1.
        std::string map(131072, '\0');
        for (size_t i = 1; i < map.size(); i += 2)
            map[i] = 1;
        const std::string packed = Deflate(map);
        FSink.Add(n + 3, BcvOcrObjResource,
            "<<\n  /Length " + Num(static_cast<long long>(packed.size())) + " /Filter /FlateDecode\n>>\n", packed);
        const std::string cmap = kToUnicode;
        FSink.Add(n + 4, BcvOcrObjResource, "<< /Length " + Num(static_cast<long long>(cmap.size())) + " >>\n", cmap);
        FSink.Add(n + 5, BcvOcrObjResource,
            "<<\n  /Ascent 1000\n  /CapHeight 1000\n  /Descent -1\n  /Flags 5\n  /FontBBox  [ 0 0 500 1000 ]\n"
            "  /FontFile2 "
                + FSink.Ref(n + 6)
                + " \n  /FontName /GlyphLessFont\n  /ItalicAngle 0\n  /StemV 80\n  /Type /FontDescriptor\n>>\n",
            {});
        // The font goes in uncompressed, so /Length and /Length1 are the same.
        const std::string size = Num(static_cast<long long>(font.size()));
        FSink.Add(n + 6, BcvOcrObjResource, "<<\n  /Length " + size + "\n  /Length1 " + size + "\n>>\n", font);
        // FNext is left on the last number used, as the constructor received it.
        FNext = n + 6;
        return true;
    }

    bool AddPage(tesseract::TessBaseAPI &AApi, const TOcrPage &APage) override
    {
        // The picture is encoded first, so that a failure leaves no object behind and no number
        // used up.
        TPdfImageObject image;
        if (!EncodePdfImage(APage.Picture, APage.PictureFormat, APage.PictureFile, APage.PictureSize, image))
            return false;
        // The page is laid out from the picture shown, which may have other pixel dimensions than
        // the image that was recognised.
        const TPageGeometry g = ComputePageGeometry(
            FPageWidth, FPageHeight, FResolution, pixGetWidth(APage.Picture), pixGetHeight(APage.Picture));
        // The 1 stands for the name /Im1 in the page's resources.
        const std::string contents = Deflate(TextObjects(AApi, APage.Ocr, g) + PageContentText(g, 1));
        const long b = FNext;
        FSink.Add(b + 1, BcvOcrObjPage,
            "<<\n  /Type /Page\n  /Parent 2 0 R\n  /MediaBox [0 0 " + F3(g.PageW) + " " + F3(g.PageH)
                + "]\n  /Contents " + FSink.Ref(b + 2) + "\n  /Resources\n  <<\n    /XObject << /Im1 "
                + FSink.Ref(b + 3) + " >>\n    /ProcSet [ /PDF /Text /ImageB /ImageI /ImageC ]\n    /Font << /f-0-0 "
                + FSink.Ref(FFont) + " >>\n  >>\n>>\n",
            {});
        FSink.Add(b + 2, BcvOcrObjPageContents,
            "<<\n /Length " + Num(static_cast<long long>(contents.size())) + " /Filter /FlateDecode >>\n", contents);
        FSink.Add(b + 3, BcvOcrObjImage, image.Dictionary, image.Data);
        // The page comes first in its group of three, before its contents and image, and its
        // number is kept for the page tree.
        FPages.push_back(b + 1);
        FNext = b + 3;
        return true;
    }

    // The page tree and trailer are the business of the class that owns this renderer.
    bool EndDocument() override { return true; }

    const std::vector<long> &Pages() const { return FPages; }
    // The first free number, for objects that follow the pages.
    long NextNumber() const { return FNext + 1; }

private:
    /// Each word in invisible text (render mode 3), stretched over its box on the fitted picture.
    static std::string TextObjects(tesseract::TessBaseAPI &AApi, Pix *AOcr, const TPageGeometry &AGeometry)
    {
        const int w = pixGetWidth(AOcr);
        const int h = pixGetHeight(AOcr);
        // Without this test the scales below would divide by zero.
        if (w <= 0 || h <= 0)
            return {};
        // Page units per pixel of the recognised image, so boxes found there fit the picture even
        // when it has another resolution. 612 units over 2550 pixels give 0.24.
        const double sx = AGeometry.ImgW / w;
        const double sy = AGeometry.ImgH / h;
        std::string text;
        std::unique_ptr<tesseract::ResultIterator> it(AApi.GetIterator());
        if (!it)
            return text;
        // The invisible mode is set once and holds for the words that follow.
        text = "BT\n3 Tr\n";
        do {
            // In a do-while loop, continue goes on to the Next call in the condition, so a skipped
            // word does not hold up the loop.
            if (it->Empty(tesseract::RIL_WORD))
                continue;
            std::unique_ptr<char[]> word(it->GetUTF8Text(tesseract::RIL_WORD));
            int left = 0, top = 0, right = 0, bottom = 0;
            if (!word || !*word.get() || !it->BoundingBox(tesseract::RIL_WORD, &left, &top, &right, &bottom))
                continue;
            const std::string hex = Utf16Hex(word.get());
            // Four hex digits make one character code. A surrogate pair counts as two, since the
            // font's two-byte encoding shows it as two glyphs.
            const double chars = static_cast<double>(hex.size() / 4);
            const double width = (right - left) * sx;
            const double size = (bottom - top) * sy;
            // Keeps the division below from a zero size, and drops empty or inverted boxes.
            if (chars <= 0 || width <= 0 || size <= 0)
                continue;
            // Horizontal scaling in percent. Four characters at size 10 are 4 * 0.5 * 10 = 20
            // units wide; a box of 30 units needs 150.
            const double stretch = 100.0 * width / (chars * 0.5 * size);
            // Tm sets an absolute position, so a word does not depend on the one before. PDF
            // counts upwards and the engine downwards: with h 3300, bottom 3000 and sy 0.24 the
            // baseline lies 72 units above AGeometry.Y.
            text += "/f-0-0 " + F3(size) + " Tf\n" + F3(stretch) + " Tz\n1 0 0 1 " + F3(left * sx) + " "
                + F3(AGeometry.Y + (h - bottom) * sy) + " Tm\n<" + hex + "> Tj\n";
        } while (it->Next(tesseract::RIL_WORD));
        text += "ET\n";
        return text;
    }

    TPdfObjectSink &FSink;
    // The last number used. Starting from 2, the font takes 3 to 8 and the first page 9 to 11,
    // after which NextNumber gives 12.
    long FNext;
    long FFont = 0;
    uint64_t FPageWidth;
    uint64_t FPageHeight;
    uint32_t FResolution;
    std::string FDataFolder;
    std::vector<long> FPages;
};

/// The searchable PDF as a complete file through the PDF callback.
class TPdfFileRenderer : public TOcrRenderer
{
public:
    // The page renderer starts after 2 because the catalog is object 1 and the page tree object 2.
    TPdfFileRenderer(ResultCallback ACallback, void *AUser, const PdfDocumentSettings &ASettings, std::string AFolder)
        : FOut(ACallback, AUser, &ASettings),
          FSink(FOut),
          FPages(FSink, 2, ASettings.PageWidth, ASettings.PageHeight, ASettings.Resolution, std::move(AFolder))
    { }
    bool BeginDocument() override
    {
        // The second line is a comment with bytes above 127, the usual sign to other programs that
        // the file is binary.
        FOut.Write(std::string("%PDF-1.5\n%\xDE\xAD\xBE\xEB\n"));
        FOut.StartObject(1);
        FOut.Write("1 0 obj\n<<\n  /Type /Catalog\n  /Pages 2 0 R\n>>\nendobj\n");
        return FPages.BeginDocument();
    }
    bool AddPage(tesseract::TessBaseAPI &AApi, const TOcrPage &APage) override { return FPages.AddPage(AApi, APage); }
    bool EndDocument() override
    {
        // The list of pages and the first free number are final only now, so the document is
        // finished here.
        FinishImageDocument(FOut, FPages.Pages(), FPages.NextNumber());
        return true;
    }

private:
    // The order of these members matters: FSink refers to FOut and FPages to FSink, and members
    // are built in the order of declaration.
    TPdfDocumentOutput FOut;
    TFileSink FSink;
    TSearchablePdfRenderer FPages;
};

/// The searchable PDF as objects of the caller's object store, numbered from 0.
class TPdfProducerRenderer : public TOcrRenderer
{
public:
    // Starting from 0 gives the first font object the number 1.
    TPdfProducerRenderer(
        const PdfProducerCallbacks &ACallbacks, const PdfProducerSettings &ASettings, std::string AFolder)
        : FSink(ACallbacks),
          FPages(FSink, 0, ASettings.PageWidth, ASettings.PageHeight, ASettings.Resolution, std::move(AFolder))
    { }
    bool BeginDocument() override { return FPages.BeginDocument(); }
    bool AddPage(tesseract::TessBaseAPI &AApi, const TOcrPage &APage) override { return FPages.AddPage(AApi, APage); }
    bool EndDocument() override { return FPages.EndDocument(); }

private:
    TProducerSink FSink;
    TSearchablePdfRenderer FPages;
};

// Shared by CancelRelay and processPage, so that a stop wanted by the caller can be told from a
// failure of the engine.
struct TCancelState {
    CancelCallback Callback;
    void *User;
    bool Cancelled = false;
};

// The engine calls this during recognition and stops on true. Cancelled is not reset, so one
// request to stop also holds for the later pages.
bool CancelRelay(void *AState, int AWords)
{
    auto *state = static_cast<TCancelState *>(AState);
    if (state->Callback(state->User, AWords))
        state->Cancelled = true;
    return state->Cancelled;
}

int RunOcrChecked(const TOcrRequest &R)
{
    // One thread per call, whatever thread counts the engine asks its loops for: the OCR job pool of the
    // program runs the calls in parallel, and nested teams would only compete for the same cores.
    omp_set_num_threads(1);
    omp_set_dynamic(0);
    omp_set_max_active_levels(0);
    setMsgSeverity(L_SEVERITY_ERROR);
    InitImageLibrary();

    const std::string folder = R.DataFolder ? R.DataFolder : "";
    // A count of 0 passes; the document is then begun and ended without pages.
    if (R.Count < 0 || (R.Count > 0 && (!R.Images || !R.Sizes)))
        return OcrNotAnImage;
    // Each PDF target needs its own settings with a resolution above 0, and the object store its
    // three callbacks. This is checked before the engine loads its data.
    if ((R.PdfCallback && (!R.Document || R.Document->Resolution == 0))
        || (R.Producer
            && (!R.ProducerSettings || R.ProducerSettings->Resolution == 0 || !R.Producer->AddObject
                || !R.Producer->AppendHeader || !R.Producer->AppendStream)))
        return OcrBeginFailed;

    auto api = std::make_unique<tesseract::TessBaseAPI>();
    // Null and the empty string both mean English.
    const char *language = R.Language && *R.Language ? R.Language : "eng";
    if (api->Init(R.DataFolder, language, tesseract::OEM_LSTM_ONLY, nullptr, 0, nullptr, nullptr, false) != 0)
        return OcrInitFailed;
    api->SetVariable("tessedit_parallelize", "1");

    // The order here is the order in which each page is delivered: PDF file, object store, text.
    std::vector<std::unique_ptr<TOcrRenderer>> chain;
    if (R.PdfCallback)
        chain.push_back(std::make_unique<TPdfFileRenderer>(R.PdfCallback, R.PdfUser, *R.Document, folder));
    if (R.Producer)
        chain.push_back(std::make_unique<TPdfProducerRenderer>(*R.Producer, *R.ProducerSettings, folder));
    if (R.TextCallback)
        chain.push_back(std::make_unique<TTextRenderer>(R.TextCallback, R.TextUser));
    // The outputs are begun before an image is read, so an error in a later image can leave them
    // begun but not ended.
    for (auto &renderer : chain)
        if (!renderer->BeginDocument())
            return OcrBeginFailed;

    TCancelState cancel {R.Cancel, R.CancelUser};
    // Recognises one page and gives it to the chain, returning 0 or an error code.
    auto processPage = [&](const TOcrPage &APage) -> int {
        try {
            api->SetImage(APage.Ocr);
            // An image without a resolution takes that of the output settings, the document's
            // before the producer's. This must follow SetImage, because it applies to the image
            // now set.
            if (pixGetXRes(APage.Ocr) <= 0) {
                const uint32_t res = R.Document ? R.Document->Resolution
                    : R.ProducerSettings        ? R.ProducerSettings->Resolution
                                                : 0;
                if (res > 0)
                    api->SetSourceResolution(static_cast<int>(res));
            }
            tesseract::ETEXT_DESC monitor;
            if (R.Cancel) {
                monitor.cancel = CancelRelay;
                monitor.cancel_this = &cancel;
            }
            // A recognition stopped by the caller still ends its page and the document.
            if (api->Recognize(&monitor) < 0 && !cancel.Cancelled)
                return OcrProcessingError;
            bool ok = true;
            // AddPage stands before the && so that the remaining renderers still get the page
            // after one has failed.
            for (auto &renderer : chain)
                ok = renderer->AddPage(*api, APage) && ok;
            return ok ? 0 : OcrProcessingError;
        } catch (...) {
            return OcrOutOfMemory;
        }
    };

    for (int i = 0; i < R.Count; ++i) {
        if (!R.Images[i] || R.Sizes[i] <= 0)
            return OcrNotAnImage;
        const size_t size = static_cast<size_t>(R.Sizes[i]);
        TImagePageReader reader(R.Images[i], size);
        if (reader.Format() == IFF_UNKNOWN)
            return OcrNotAnImage;
        // A TIFF can hold several pages, and each becomes a page of the output. Other formats give
        // one page.
        if (IsTiffFormat(reader.Format())) {
            int index = 0;
            while (TPixPtr pix = reader.Next()) {
                // The index counts within this file and starts again at 0 for the next TIFF.
                api->SetVariable("applybox_page", Num(index++).c_str());
                const int code = processPage({pix.get(), pix.get(), reader.Format(), R.Images[i], size});
                if (code != 0)
                    return code;
            }
            // Next gives null at the end and on a fault alike, so the reader is asked which it
            // was.
            if (reader.Failed())
                return OcrCannotOpenImage;
            // Separate page pictures are not looked at for a TIFF.
            continue;
        }
        TPixPtr pix = reader.First();
        if (!pix)
            return OcrCannotOpenImage;
        TOcrPage page {pix.get(), pix.get(), reader.Format(), R.Images[i], size};
        // Declared outside the block below because page.Picture must stay valid until processPage
        // returns.
        TPixPtr picture;
        if (R.PageImages && R.PageImages[i] && R.PageImageSizes && R.PageImageSizes[i] > 0) {
            TImagePageReader pictureReader(R.PageImages[i], static_cast<size_t>(R.PageImageSizes[i]));
            picture = pictureReader.First();
            if (!picture)
                return OcrCannotOpenImage;
            // Recognition keeps its own image; only what the PDF shows is replaced. Picture,
            // format, bytes and size describe one file and must change together.
            page.Picture = picture.get();
            page.PictureFormat = pictureReader.Format();
            page.PictureFile = R.PageImages[i];
            page.PictureSize = static_cast<size_t>(R.PageImageSizes[i]);
        }
        const int code = processPage(page);
        if (code != 0)
            return code;
    }
    // As with the pages, each renderer is ended even if one before it failed.
    bool ended = true;
    for (auto &renderer : chain)
        ended = renderer->EndDocument() && ended;
    return ended ? 0 : OcrEndFailed;
}

} // namespace

int RunOcr(const TOcrRequest &ARequest)
{
    // Stands outside the try block, so the call still counts while an exception is being handled.
    TActiveCall active;
    try {
        return RunOcrChecked(ARequest);
    } catch (...) {
        return OcrOutOfMemory;
    }
}

int ActiveOcrCalls()
{
    // A momentary value: calls may start or end right after it is read.
    return GActiveCalls.load();
}

} // namespace bcv
