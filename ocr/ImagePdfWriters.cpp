/*
 * Turns images into PDF pages along two routes that share one input loop. Each page becomes three
 * objects in a fixed order, page, contents and image, so the page can refer to the two numbers
 * after its own before they are written. One route numbers the objects itself and writes a whole
 * file; the other hands them to the caller's store with placeholders as references. Output is
 * produced page by page, so a later failure does not take back earlier pages.
 */
#include "ocr/ImagePdfWriters.h"

#include "ocr/OcrImageInput.h"
#include "ocr/PdfOutput.h"

#include <functional>
#include <vector>

namespace bcv {

namespace {

/// Runs the shared input loop: every page of every input in order, AWritePage for each.
int ForEachPage(int ACount, const void *const *AImages, const int *ASizes,
    const std::function<bool(Pix *APix, int AFormat, const void *AFile, size_t ASize)> &AWritePage)
{
    // A count of zero or less skips the loop and gives 0, even with null arrays.
    if (ACount > 0 && (!AImages || !ASizes))
        return ImgPdfNotAnImage;
    for (int i = 0; i < ACount; ++i) {
        if (!AImages[i] || ASizes[i] <= 0)
            return ImgPdfNotAnImage;
        const size_t size = static_cast<size_t>(ASizes[i]);
        TImagePageReader reader(AImages[i], size);
        if (reader.Format() == IFF_UNKNOWN)
            return ImgPdfNotAnImage;
        // Tells apart the two ways to fail: an input without one readable page is not an image,
        // while one that breaks off after some pages is a processing error.
        bool any = false;
        while (TPixPtr pix = reader.Next()) {
            any = true;
            if (!AWritePage(pix.get(), reader.Format(), AImages[i], size))
                return ImgPdfProcessingError;
        }
        if (reader.Failed() && !any)
            return ImgPdfNotAnImage;
        if (reader.Failed())
            return ImgPdfProcessingError;
    }
    return 0;
}

// AResources must end with its own line break, because /ProcSet is appended directly behind it.
// AContents is a complete reference, such as "4 0 R" or a placeholder.
std::string PageDictionary(const TPageGeometry &AGeometry, const std::string &AParent, const std::string &AContents,
    const std::string &AResources)
{
    return "<<\n  /Type /Page\n  /Parent " + AParent + "\n  /MediaBox [0 0 " + F3(AGeometry.PageW) + " "
        + F3(AGeometry.PageH) + "]\n  /Contents " + AContents + "\n  /Resources\n  <<\n    " + AResources
        + "    /ProcSet [ /PDF /ImageB /ImageI /ImageC ]\n  >>\n>>\n";
}

} // namespace

int WriteImagesToPdf(const PdfDocumentSettings *ASettings, int ACount, const void *const *AImages, const int *ASizes,
    ResultCallback ACallback, void *AUser)
{
    if (!ASettings || !ACallback || ASettings->Resolution == 0)
        return ImgPdfBeginFailed;
    TPdfDocumentOutput out(ACallback, AUser, ASettings);
    out.Write(std::string("%PDF-1.5\n%\xDE\xAD\xBE\xEB\n"));
    out.StartObject(1);
    out.Write("1 0 obj\n<<\n  /Type /Catalog\n  /Pages 2 0 R\n>>\nendobj\n");
    // Numbers 1 and 2 are taken by the catalog and the page tree. The first image gets 3, 4 and 5
    // with the name /Im0, the second 6, 7 and 8 with /Im1.
    long next = 3;
    int imageCounter = 0;
    std::vector<long> pages;

    const int code = ForEachPage(ACount, AImages, ASizes, [&](Pix *APix, int AFormat, const void *AFile, size_t ASize) {
        TPdfImageObject image;
        if (!EncodePdfImage(APix, AFormat, AFile, ASize, image))
            return false;
        const long p = next;
        const TPageGeometry g = ComputePageGeometry(
            ASettings->PageWidth, ASettings->PageHeight, ASettings->Resolution, pixGetWidth(APix), pixGetHeight(APix));
        out.StartObject(p);
        out.Write(Num(p) + " 0 obj\n"
            + PageDictionary(
                g, "2 0 R", Num(p + 1) + " 0 R", "/XObject << /Im" + Num(imageCounter) + " " + Num(p + 2) + " 0 R >>\n")
            + "endobj\n");
        // Done before the dictionary is written, since /Length must count the bytes that really go
        // into the stream.
        const std::string content = out.Crypt(PageContentText(g, imageCounter), p + 1);
        out.StartObject(p + 1);
        out.Write(Num(p + 1) + " 0 obj\n<</Length " + Num(static_cast<long long>(content.size())) + ">>\nstream\n");
        out.Write(content);
        out.Write("\nendstream\nendobj\n");
        const std::string data = out.Crypt(std::move(image.Data), p + 2);
        out.StartObject(p + 2);
        out.Write(Num(p + 2) + " 0 obj\n" + image.Dictionary + "\nstream\n");
        out.Write(data);
        out.Write("\nendstream\nendobj\n");
        pages.push_back(p);
        next += 3;
        ++imageCounter;
        return true;
    });
    // The document is left unfinished on an error, so what the callback has received by then is no
    // complete PDF.
    if (code != 0)
        return code;

    FinishImageDocument(out, pages, next);
    return 0;
}

int WriteImagesToPdfProducer(const PdfProducerCallbacks *ACallbacks, const PdfProducerSettings *ASettings, int ACount,
    const void *const *AImages, const int *ASizes)
{
    if (!ACallbacks || !ACallbacks->AddObject || !ACallbacks->AppendHeader || !ACallbacks->AppendStream || !ASettings
        || ASettings->Resolution == 0)
        return ImgPdfBeginFailed;
    TPdfProducerOutput out(*ACallbacks);
    // Counts on across all images of the call: the second page uses 3, 4 and 5.
    long c = 0;
    return ForEachPage(ACount, AImages, ASizes, [&](Pix *APix, int AFormat, const void *AFile, size_t ASize) {
        TPdfImageObject image;
        if (!EncodePdfImage(APix, AFormat, AFile, ASize, image))
            return false;
        const TPageGeometry g = ComputePageGeometry(
            ASettings->PageWidth, ASettings->PageHeight, ASettings->Resolution, pixGetWidth(APix), pixGetHeight(APix));
        // The image can be called /Im0 on every page, because each page has its own resource
        // dictionary.
        out.Add(c, BcvOcrObjPage,
            PageDictionary(g, "2 0 R", Placeholder(c + 1), "/XObject << /Im0 " + Placeholder(c + 2) + " >>\n"));
        ++c;
        const std::string content = PageContentText(g, 0);
        out.Add(c, BcvOcrObjPageContents, "<</Length " + Num(static_cast<long long>(content.size())) + ">>", content);
        ++c;
        out.Add(c, BcvOcrObjImage, image.Dictionary, image.Data);
        ++c;
        return true;
    });
}

} // namespace bcv
