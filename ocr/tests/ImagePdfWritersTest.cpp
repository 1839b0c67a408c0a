/*
 * Checks the image-to-PDF exports from the caller's side, with test images built in memory.
 * Producer gathers the objects handed to the store in a recorder, while Document gathers a
 * streamed file in a collector. The tests then compare exact header, content and trailer texts, so
 * a changed space or line break in a writer shows up here. The finished three-page file is also
 * opened by independent PDF readers, and bad input is checked through result codes.
 */
#include "ocr/tests/OcrTestPages.h"

#include <QPdfDocument>
#include <gtest/gtest.h>

using namespace bcv::ocrtest;

namespace {

// The callbacks and settings are locals that live just for the call; what remains for the test is
// in ARecorder.
int Producer(TObjectRecorder &ARecorder, const QByteArray &AImage, uint32_t AResolution = 300)
{
    const PdfProducerCallbacks callbacks = ARecorder.Callbacks();
    const PdfProducerSettings settings = A4ProducerSettings(AResolution);
    return ImageToPdfProducer(&callbacks, &settings, AImage.constData(), static_cast<int>(AImage.size()));
}

int Document(TCollector &AOut, const std::vector<QByteArray> &AImages, const PdfDocumentSettings &ASettings)
{
    std::vector<const void *> images;
    std::vector<int> sizes;
    // The arrays borrow the bytes of AImages, which stays alive until the export returns. Both are
    // filled in step, so index i names the same image in each.
    for (const QByteArray &image : AImages) {
        images.push_back(image.constData());
        sizes.push_back(static_cast<int>(image.size()));
    }
    return ImagesToPdf(
        &ASettings, static_cast<int>(images.size()), images.data(), sizes.data(), &TCollector::Append, &AOut);
}

QImage Blank(int AWidth, int AHeight)
{
    // One 8-bit grey channel, so that the encoded PNG leads to a single sample and the DeviceGray
    // colour space expected below.
    QImage image(AWidth, AHeight, QImage::Format_Grayscale8);
    image.fill(200);
    return image;
}

} // namespace

TEST(ImagePdfWriters, ProducerPlacesTheImageTopLeftScaledDownNeverUp)
{
    // The rows cover a near-exact fit, scaling down and no enlarging. 2480 x 3508 at 300 truncates
    // to 595 x 841 points, leaving 0.890 below. 1000 x 500 at 100 is 720 x 360, shrunk to the page
    // width, with 841.890 - 297.638 = 544.252 below. 300 x 300 at 300 stays 72 x 72.
    struct TCase {
        int Width, Height;
        uint32_t Resolution;
        const char *Content;
    } cases[] = {
        {2480, 3508, 300, "q 595.000 0 0 841.000 0 0.890 cm /Im0 Do Q"},
        {1000, 500, 100, "q 595.276 0 0 297.638 0 544.252 cm /Im0 Do Q"},
        {300, 300, 300, "q 72.000 0 0 72.000 0 769.890 cm /Im0 Do Q"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Content);
        TObjectRecorder recorder;
        ASSERT_EQ(Producer(recorder, Encode(Blank(c.Width, c.Height), "PNG"), c.Resolution), 0);
        // Page, contents and image. This must be an assertion that stops the test, as the lines
        // below index the vector.
        ASSERT_EQ(recorder.Objects.size(), 3u);
        EXPECT_EQ(recorder.Objects[0].Number, 0);
        EXPECT_EQ(recorder.Objects[0].Type, BcvOcrObjPage);
        EXPECT_EQ(recorder.Objects[0].Header,
            "<<\n  /Type /Page\n  /Parent 2 0 R\n  /MediaBox [0 0 595.276 841.890]\n  /Contents ##1 0##\n"
            "  /Resources\n  <<\n    /XObject << /Im0 ##2 0## >>\n    /ProcSet [ /PDF /ImageB /ImageI /ImageC ]\n"
            "  >>\n>>\n");
        EXPECT_EQ(recorder.Objects[1].Type, BcvOcrObjPageContents);
        EXPECT_EQ(recorder.Objects[1].Stream, c.Content);
        // The length has to match the stream byte for byte, so it is computed from the expected
        // text.
        EXPECT_EQ(recorder.Objects[1].Header, "<</Length " + std::to_string(strlen(c.Content)) + ">>");
        EXPECT_EQ(recorder.Objects[2].Number, 2);
        EXPECT_EQ(recorder.Objects[2].Type, BcvOcrObjImage);
        const std::string &image = recorder.Objects[2].Header;
        // Searching backwards from position 0 can match only at the start, so a result of 0 means
        // the header begins with this text.
        EXPECT_EQ(image.rfind("<<\n  /Length " + std::to_string(recorder.Objects[2].Stream.size())
                          + "\n  /Subtype /Image\n  /ColorSpace /DeviceGray\n  /Width " + std::to_string(c.Width),
                      0),
            0u)
            << image;
        // The predictor value is left open, because Leptonica decides it.
        EXPECT_NE(image.find("/Filter /FlateDecode\n  /DecodeParms\n  <<\n    /Predictor "), std::string::npos)
            << image;
    }
}

TEST(ImagePdfWriters, ThreePageG4TiffGivesThreePagesInBothWriters)
{
    // Three pages of black-and-white fax data make the reader walk the TIFF directories and keep
    // the encoder on Group 4.
    const QByteArray tiff = G4Tiff({RenderPage({QStringLiteral("One")}), RenderPage({QStringLiteral("Two")}),
        RenderPage({QStringLiteral("Three")})});
    ASSERT_FALSE(tiff.isEmpty());

    TObjectRecorder recorder;
    ASSERT_EQ(Producer(recorder, tiff), 0);
    ASSERT_EQ(recorder.Objects.size(), 9u);
    // Numbers run on across pages in threes, so page n, counted from 0, owns 3n, 3n + 1 and 3n +
    // 2; the third page is 6, with contents 7 and image 8.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(recorder.Objects[static_cast<size_t>(i)].Number, i);
    EXPECT_NE(recorder.Objects[6].Header.find("/Contents ##7 0##"), std::string::npos);
    // Each producer page has its own resources, so the third page still says Im0, whereas the file
    // writer below counts up to Im2.
    EXPECT_NE(recorder.Objects[7].Stream.find("/Im0 Do Q"), std::string::npos);
    EXPECT_NE(recorder.Objects[8].Header.find("/Filter /CCITTFaxDecode"), std::string::npos);
    EXPECT_NE(recorder.Objects[8].Header.find("    /K -1\n"), std::string::npos);

    PdfDocumentSettings settings = A4Settings();
    // Objects 1 and 2 are the catalogue and page tree, and three pages of three objects take 3 to
    // 11, so the information object is asked for as 12. Another number would get null and the
    // title would be missing.
    settings.Info = [](const PdfDocumentSettings *, int AObject) -> const char * {
        return AObject == 12 ? "<< /Title (Pages) >>" : nullptr;
    };
    TCollector pdf;
    ASSERT_EQ(Document(pdf, {tiff}, settings), 0);
    const std::string text = pdf.Bytes.toStdString();
    // Object 3 directly follows object 1, because the page tree, object 2, is written after the
    // last page.
    EXPECT_EQ(
        text.rfind(
            "%PDF-1.5\n%\xDE\xAD\xBE\xEB\n1 0 obj\n<<\n  /Type /Catalog\n  /Pages 2 0 R\n>>\nendobj\n3 0 obj\n", 0),
        0u);
    for (const char *name : {"/XObject << /Im0 5 0 R >>", "/XObject << /Im1 8 0 R >>", "/XObject << /Im2 11 0 R >>"})
        EXPECT_NE(text.find(name), std::string::npos) << name;
    EXPECT_NE(text.find("2 0 obj\n<<\n  /Type /Pages\n  /Kids [ 3 0 R 6 0 R 9 0 R ]\n  /Count 3\n>>\nendobj\n"),
        std::string::npos);
    // The table counts the free head, so objects 0 to 12 give 13, the same number as Size in the
    // trailer.
    EXPECT_NE(
        text.find("12 0 obj\n<< /Title (Pages) >>\nendobj\nxref\n0 13\n0000000000 65535 f \n"), std::string::npos);
    EXPECT_NE(text.find("trailer\n<<\n  /Size 13\n  /Root 1 0 R\n  /Info 12 0 R\n>>\nstartxref\n"), std::string::npos);
    EXPECT_TRUE(pdf.Bytes.endsWith("%%EOF\n"));
    QByteArray output;
    // Text searches cannot tell whether the offsets are right; qpdf follows them and must exit
    // with 0.
    EXPECT_EQ(RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), QStringLiteral("%IN")}, pdf.Bytes,
                  QStringLiteral(".pdf"), &output),
        0)
        << output.toStdString();
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("three.pdf")));
    file.open(QIODevice::WriteOnly);
    file.write(pdf.Bytes);
    // Closing flushes the buffered bytes to disk before the document loads the file by name.
    file.close();
    QPdfDocument document;
    EXPECT_EQ(document.load(file.fileName()), QPdfDocument::Error::None);
    EXPECT_EQ(document.pageCount(), 3);
}

TEST(ImagePdfWriters, JpegIsEmbeddedAsItIsAndStreamsGoThroughCryptStream)
{
    // Converted to colour, so that the JPEG header reports three samples and the writer chooses
    // DeviceRGB.
    const QByteArray jpeg = Encode(RenderPage({QStringLiteral("Photo")}).convertToFormat(QImage::Format_RGB32), "JPEG");
    PdfDocumentSettings settings = A4Settings();
    settings.EncryptDictionary = "<< /Filter /Standard >>";
    settings.DocumentId = "00112233";
    // XOR with the object number keeps the length and differs per object, so the test also notices
    // a wrong number being passed.
    settings.CryptStream = [](char *AData, int ALength, const PdfDocumentSettings *, int AObject) {
        for (int i = 0; i < ALength; ++i)
            AData[i] = static_cast<char>(AData[i] ^ AObject);
    };
    TCollector pdf;
    ASSERT_EQ(Document(pdf, {jpeg}, settings), 0);
    const std::string text = pdf.Bytes.toStdString();
    EXPECT_NE(text.find("/ColorSpace /DeviceRGB\n"), std::string::npos);
    EXPECT_NE(text.find("/Filter /DCTDecode\n"), std::string::npos);
    std::string crypted = jpeg.toStdString();
    // Object 5 is the image, after page 3 and contents 4. Undisturbed JPEG bytes under this key
    // prove that the file was embedded without re-encoding.
    for (char &c : crypted)
        c = static_cast<char>(c ^ 5);
    EXPECT_NE(text.find("\nstream\n" + crypted + "\nendstream\n"), std::string::npos);
    EXPECT_EQ(text.find("q 595.000"), std::string::npos) << "the content stream is written transformed";
    // The single page ends at object 5 and there is no information object, so the encryption
    // dictionary moves up to 6.
    EXPECT_NE(text.find("6 0 obj\n<< /Filter /Standard >>\nendobj\n"), std::string::npos);
    EXPECT_NE(text.find("/Encrypt 6 0 R\n/ID [<00112233><00112233>]\n>>"), std::string::npos);
}

TEST(ImagePdfWriters, ResultCodesForBadInput)
{
    const QByteArray png = Encode(Blank(40, 30), "PNG");
    const QByteArray garbage("this is no picture at all, just text");
    const QByteArray pdfFile("%PDF-1.4\n1 0 obj\n<<>>\nendobj\ntrailer\n<<>>\n%%EOF\n");
    PdfDocumentSettings settings = A4Settings();
    TCollector out;
    EXPECT_EQ(Document(out, {garbage}, settings), ImgPdfNotAnImage);
    // Half a PNG still has its signature, so the format is recognised and the failure has to come
    // from decoding.
    EXPECT_EQ(Document(out, {png.left(png.size() / 2)}, settings), ImgPdfNotAnImage);
    EXPECT_EQ(ImagesToPdf(nullptr, 1, nullptr, nullptr, &TCollector::Append, &out), ImgPdfBeginFailed);
    settings.Resolution = 0;
    // A zero resolution is refused by the export itself, although the geometry code would count it
    // as 1.
    EXPECT_EQ(Document(out, {png}, settings), ImgPdfBeginFailed);
    TObjectRecorder recorder;
    // Leptonica knows the PDF signature but has no pixels to read from it. The exact code is left
    // open; what matters is a failure with nothing added to the store.
    EXPECT_NE(Producer(recorder, pdfFile), 0);
    EXPECT_TRUE(recorder.Objects.empty());
}

TEST(ImagePdfWriters, IsImageSupportedOnlyForReadableImages)
{
    const QByteArray png = Encode(Blank(40, 30), "PNG");
    // Cutting 20 bytes removes the 12-byte PNG end chunk and 8 bytes before it, which leaves the
    // header intact but the decoding incomplete. The two-byte row is shorter than any full
    // signature and exercises the padding of short buffers.
    struct TCase {
        const char *Name;
        QByteArray Data;
        int Expected;
    } cases[] = {
        {"png", png, 1},
        {"jpeg", Encode(Blank(40, 30), "JPEG"), 1},
        {"tiff", G4Tiff({Blank(40, 30)}), 1},
        {"truncated png", png.left(png.size() - 20), 0},
        {"unknown", QByteArray("GIF? no, just words"), 0},
        {"two bytes", QByteArray("\x89P"), 0},
    };
    for (const TCase &c : cases)
        EXPECT_EQ(IsImageSupportedByLeptonica(c.Data.constData(), static_cast<int>(c.Data.size())), c.Expected)
            << c.Name;
    // No data at all counts as unsupported, the same answer as for unknown bytes.
    EXPECT_EQ(IsImageSupportedByLeptonica(nullptr, 0), 0);
}
