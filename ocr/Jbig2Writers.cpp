/*
 * Makes page pictures bi-level and delivers them as PNG, JBIG2 or PDF. RunJbig2 checks its
 * arguments, then reads one page at a time and passes it through ToBilevel and, except for PNG,
 * EncodeJbig2Generic. The picture kinds return after the first page. PDF pages go either to a
 * TJbig2DocumentWriter, whose End must follow the last page because only then are the page list
 * and the offsets known, or through AddProducerPage to the caller's object store.
 */
#include "ocr/Jbig2Writers.h"

#include "ocr/Jbig2Encoder.h"
#include "ocr/OcrImageInput.h"
#include "ocr/PdfOutput.h"

#include <vector>

namespace bcv {

namespace {

// Grey values below this become black: 149 gives 1, 150 gives 0.
constexpr int kThreshold = 150;

/// The page as a one-bit image (1 = black), or null with ACode set.
TPixPtr ToBilevel(Pix *APix, int &ACode)
{
    // Holds the colormap-free copy while pix points to it; APix itself stays the caller's.
    TPixPtr owned;
    Pix *pix = APix;
    if (pixGetColormap(pix)) {
        owned.reset(pixRemoveColormap(pix, REMOVE_CMAP_BASED_ON_SRC));
        if (!owned) {
            ACode = Jbig2ColormapFailed;
            return nullptr;
        }
        pix = owned.get();
    }
    const int depth = pixGetDepth(pix);
    // A clone shares its pixels with the source and only adds a reference, so the result must not
    // be drawn on.
    if (depth == 1)
        return TPixPtr(pixClone(pix));
    // Two- and four-bit grey is spread to eight bits first, so that the one threshold means the same.
    TPixPtr grey(depth == 8 ? pixClone(pix) : pixConvertTo8(pix, 0));
    if (!grey || pixGetDepth(grey.get()) != 8) {
        ACode = Jbig2GrayscaleFailed;
        return nullptr;
    }
    TPixPtr bilevel(pixThresholdToBinary(grey.get(), kThreshold));
    if (!bilevel)
        ACode = Jbig2GrayscaleFailed;
    return bilevel;
}

// Leptonica keeps resolutions as signed numbers; zero and negative ones become 0, meaning unknown.
uint32_t Resolution(l_int32 AValue)
{
    return AValue > 0 ? static_cast<uint32_t>(AValue) : 0;
}

// Writes a whole PDF file in one pass. Object 1 is the catalog and 2 the page tree; an information
// object takes 3 if there is text for it. Each page then takes four numbers: image, content,
// resources, page. Without information text the first page uses 3 to 6 and the second 7 to 10.
class TJbig2DocumentWriter
{
public:
    TJbig2DocumentWriter(const PdfDocumentSettings &ASettings, ResultCallback ACallback, void *AUser)
        : FSettings(ASettings), FOut(ACallback, AUser, &ASettings)
    {
        FOut.Write("%PDF-1.5\n");
        FOut.StartObject(1);
        // The catalog names object 2 already, though End writes it last of the fixed objects, once
        // the pages are known.
        FOut.Write("1 0 obj\n<</Type/Catalog/Pages 2 0 R>>\nendobj\n");
        if (const char *text = FOut.InfoText(3)) {
            FInfo = 3;
            FOut.WriteTextObject(3, text);
            FNext = 4;
        }
    }

    void AddPage(Pix *ABilevel, const std::string &AData)
    {
        const long i = FNext;
        const uint32_t w = static_cast<uint32_t>(pixGetWidth(ABilevel));
        const uint32_t h = static_cast<uint32_t>(pixGetHeight(ABilevel));
        const TPageGeometry g
            = ComputePageGeometry(FSettings.PageWidth, FSettings.PageHeight, FSettings.Resolution, w, h);
        // Encryption comes first because /Length must give the size of the bytes really written.
        // The object number goes along, so data and number must belong together.
        const std::string data = FOut.Crypt(AData, i);
        FOut.StartObject(i);
        FOut.Write(Num(i) + " 0 obj\n<</Length " + Num(static_cast<long long>(data.size()))
            + "\n/Type/XObject\n/Subtype/Image\n/Height " + Num(h) + "\n/Width " + Num(w) + "\n/Name/Im" + Num(i)
            + "\n/ColorSpace/DeviceGray\n/BitsPerComponent 1\n/Filter/JBIG2Decode\n>>\n");
        FOut.Write("stream\n");
        FOut.Write(data);
        FOut.Write("\nendstream");
        FOut.Write("\nendobj\n");
        // The number given here is also the one in the /Im name of the image and of the resources,
        // so the three must change together.
        const std::string content = FOut.Crypt(PageContentText(g, i), i + 1);
        FOut.StartObject(i + 1);
        FOut.Write(Num(i + 1) + " 0 obj\n<</Length " + Num(static_cast<long long>(content.size())) + ">>\nstream\n");
        FOut.Write(content);
        FOut.Write("\nendstream\nendobj\n");
        FOut.StartObject(i + 2);
        FOut.Write(Num(i + 2) + " 0 obj\n<</XObject << /Im" + Num(i) + " " + Num(i)
            + " 0 R  >>\n/ProcSet [/PDF /ImageB]\n>>\nendobj\n");
        FOut.StartObject(i + 3);
        FOut.Write(Num(i + 3) + " 0 obj\n<</Type/Page\n/MediaBox[0 0 " + F3(g.PageW) + " " + F3(g.PageH)
            + "]\n/Contents " + Num(i + 1) + " 0 R\n/Resources " + Num(i + 2) + " 0 R\n/Parent 2 0 R\n>>\nendobj\n");
        // The page object is the fourth of the group, and End lists it under /Kids.
        FPages.push_back(i + 3);
        FNext += 4;
    }

    void End()
    {
        FOut.StartObject(2);
        std::string tree = "2 0 obj\n<</Type/Pages/Count " + Num(static_cast<long long>(FPages.size())) + "/Kids [";
        for (long page : FPages)
            tree += Num(page) + " 0 R ";
        tree += "]>>\nendobj\n";
        FOut.Write(tree);
        long encrypt = 0;
        if (FSettings.CryptStream && FSettings.EncryptDictionary) {
            // The encryption dictionary takes its number before the table is written, so that the
            // table and /Size include it.
            encrypt = FNext++;
            FOut.WriteTextObject(encrypt, FSettings.EncryptDictionary);
        }
        // FNext is one past the highest number in use, which is what /Size needs: one page without
        // information text or encryption uses 1 to 6 and gives 7.
        const uint64_t xref = FOut.WriteXref(FNext, " 00000 n \n");
        std::string trailer = "trailer\n<</Size " + Num(FNext) + "\n/Root 1 0 R\n";
        if (encrypt) {
            const char *id = FSettings.DocumentId ? FSettings.DocumentId : "";
            trailer += "/Encrypt " + Num(encrypt) + " 0 R\n/ID [<" + id + "><" + id + ">]\n";
        }
        if (FInfo)
            trailer += "/Info " + Num(FInfo) + " 0 R\n";
        trailer += ">>\nstartxref\n" + Num(static_cast<long long>(xref)) + "\n%%EOF";
        FOut.Write(trailer);
    }

private:
    // Only a reference is kept, so the settings must outlive the writer.
    const PdfDocumentSettings &FSettings;
    TPdfDocumentOutput FOut;
    long FNext = 3;
    long FInfo = 0;
    std::vector<long> FPages;
};

// Adds the same four objects per page as the document writer, but to the object store. AC is the
// last number used and is moved on for the caller: from 0 the first page takes 1 to 4. References
// are written as placeholders rather than as final object references.
void AddProducerPage(
    TPdfProducerOutput &AOut, long &AC, const PdfProducerSettings &ASettings, Pix *ABilevel, const std::string &AData)
{
    const uint32_t w = static_cast<uint32_t>(pixGetWidth(ABilevel));
    const uint32_t h = static_cast<uint32_t>(pixGetHeight(ABilevel));
    const TPageGeometry g = ComputePageGeometry(ASettings.PageWidth, ASettings.PageHeight, ASettings.Resolution, w, h);
    const long image = ++AC;
    AOut.Add(image, BcvOcrObjImage,
        "<</Length " + Num(static_cast<long long>(AData.size())) + "\n/Type /XObject\n/Subtype /Image\n/Height "
            + Num(h) + "\n/Width " + Num(w)
            + "\n/ColorSpace /DeviceGray\n/BitsPerComponent 1\n/Filter /JBIG2Decode\n>>\n",
        AData);
    const long contents = ++AC;
    // The 0 matches the name /Im0 in the resources below; each page has its own resources, so the
    // name can repeat.
    const std::string content = PageContentText(g, 0);
    AOut.Add(
        contents, BcvOcrObjPageContents, "<</Length " + Num(static_cast<long long>(content.size())) + ">>", content);
    const long resources = ++AC;
    AOut.Add(
        resources, BcvOcrObjResource, "<</XObject << /Im0 " + Placeholder(image) + " >>\n/ProcSet [/PDF /ImageB]\n>>");
    const long page = ++AC;
    AOut.Add(page, BcvOcrObjPage,
        "<</Type /Page\n/MediaBox [0 0 " + F3(g.PageW) + " " + F3(g.PageH) + "]\n/Contents " + Placeholder(contents)
            + "\n/Resources " + Placeholder(resources) + "\n/Parent 2 0 R\n>>");
}

} // namespace

int RunJbig2(int ACount, const void *const *AImages, const int *ASizes, int AKind, const PdfDocumentSettings *ADocument,
    const PdfProducerCallbacks *AProducer, const PdfProducerSettings *AProducerSettings, ResultCallback ACallback,
    void *AUser)
{
    // The checks run before a page is read. A PDF request without a target has its own code, so it
    // is tested ahead of the general ones.
    const bool pdf = AKind == Jbig2OutputPdf;
    if (pdf && !ADocument && !AProducer)
        return Jbig2NeedsSettings;
    if (AKind < 0 || AKind > Jbig2OutputEmbedded || ACount <= 0 || !AImages || !ASizes || (!pdf && ACount > 1))
        return Jbig2InvalidParameters;
    // Only output to the object store can do without the result callback.
    if ((!pdf || ADocument) && !ACallback)
        return Jbig2InvalidParameters;
    if (pdf && ADocument && ADocument->Resolution == 0)
        return Jbig2InvalidParameters;
    // With both targets given, ADocument wins and the producer's arguments are not looked at.
    if (pdf && !ADocument
        && (!AProducerSettings || AProducerSettings->Resolution == 0 || !AProducer->AddObject
            || !AProducer->AppendHeader || !AProducer->AppendStream))
        return Jbig2InvalidParameters;

    // Both are made when the first page is ready, because the document writer starts writing in
    // its constructor. A bad first image therefore leaves no half-begun PDF.
    std::unique_ptr<TJbig2DocumentWriter> document;
    std::unique_ptr<TPdfProducerOutput> producer;
    long counter = 0;
    for (int i = 0; i < ACount; ++i) {
        if (!AImages[i] || ASizes[i] <= 0)
            return Jbig2NotAnImage;
        TImagePageReader reader(AImages[i], static_cast<size_t>(ASizes[i]));
        if (reader.Format() == IFF_UNKNOWN)
            return Jbig2NotAnImage;
        bool any = false;
        // First can stand in the loop condition because the picture kinds return from inside the
        // body.
        while (TPixPtr pix = pdf ? reader.Next() : reader.First()) {
            any = true;
            int code = 0;
            TPixPtr bilevel = ToBilevel(pix.get(), code);
            if (!bilevel)
                return code;
            if (AKind == Jbig2OutputPng) {
                // Leptonica allocates this buffer, so it goes back through lept_free.
                l_uint8 *png = nullptr;
                size_t size = 0;
                if (pixWriteMem(&png, &size, bilevel.get(), IFF_PNG) != 0 || !png)
                    return Jbig2WriteFailed;
                TPdfDocumentOutput(ACallback, AUser, nullptr).Write(reinterpret_cast<const char *>(png), size);
                lept_free(png);
                return 0;
            }
            // The resolution is read from the page as loaded, not from the converted copy. Only
            // the file kind gets the JBIG2 file header; PDF and embedded data go without it.
            const std::string data = EncodeJbig2Generic(bilevel.get(), AKind == Jbig2OutputFile,
                Resolution(pixGetXRes(pix.get())), Resolution(pixGetYRes(pix.get())));
            if (!pdf) {
                TPdfDocumentOutput(ACallback, AUser, nullptr).Write(data);
                return 0;
            }
            if (ADocument) {
                if (!document)
                    document = std::make_unique<TJbig2DocumentWriter>(*ADocument, ACallback, AUser);
                document->AddPage(bilevel.get(), data);
            } else {
                if (!producer)
                    producer = std::make_unique<TPdfProducerOutput>(*AProducer);
                AddProducerPage(*producer, counter, *AProducerSettings, bilevel.get(), data);
            }
        }
        // The loop ends the same way at the last page and on a fault, so Failed tells them apart.
        // An image that gave no page is an error too.
        if (reader.Failed() || !any)
            return Jbig2NotAnImage;
    }
    // An early return skips this, leaving the document without page tree and trailer.
    if (document)
        document->End();
    return 0;
}

} // namespace bcv
