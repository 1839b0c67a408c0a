/*
 * Feeds rendered pages to the JBIG2 writers and checks the results with independent readers:
 * jbig2dec for the bare streams, Qt for the PNG and qpdf for the PDF. The first test compares the
 * decoded pixels with the source page cut at grey 150; GreyPage supplies the critical grey values
 * and ReadPbm unpacks the decoded bits. The other tests pin the result codes and the exact PDF
 * objects, whose numbers and references have to agree. Output arrives through callbacks in a
 * TCollector or a TObjectRecorder, which must outlive the call.
 */
#include "ocr/tests/OcrTestPages.h"

#include <gtest/gtest.h>

using namespace bcv::ocrtest;

namespace {

/// A grey page: every grey value in columns (so that 149 and 150 lie side by side), with text over it.
QImage GreyPage()
{
    // The width of 1203 is not a multiple of 8, so packed one-bit rows end in padding bits that
    // the reader has to step over.
    QImage page = RenderPage({QStringLiteral("Threshold 149 / 150"), QStringLiteral("Brindlecove")}, QSize(1203, 517));
    // RenderPage sets the first baseline at 120 with 64-pixel letters, so a ramp in rows 0 to 59
    // stays clear of the text.
    for (int y = 0; y < 60; ++y) {
        uchar *line = page.scanLine(y);
        for (int x = 0; x < page.width(); ++x)
            line[x] = static_cast<uchar>(x % 256);
    }
    return page;
}

/// The pixels of a binary PBM file (P4), 1 = black, or empty.
std::vector<uint8_t> ReadPbm(const QByteArray &AFile, int &AWidth, int &AHeight)
{
    // The header is three fields, "P4", width and height, separated by white space; a # where a
    // field would start skips the rest of that line.
    QList<QByteArray> fields;
    int pos = 0;
    while (fields.size() < 3 && pos < AFile.size()) {
        while (pos < AFile.size() && QChar(AFile[pos]).isSpace())
            ++pos;
        if (pos < AFile.size() && AFile[pos] == '#') {
            while (pos < AFile.size() && AFile[pos] != '\n')
                ++pos;
            continue;
        }
        const int start = pos;
        while (pos < AFile.size() && !QChar(AFile[pos]).isSpace())
            ++pos;
        fields.append(AFile.mid(start, pos - start));
    }
    // Exactly one white-space byte follows the height. Skipping more could swallow pixels, since a
    // raster byte may itself have the value of a space or a line break.
    ++pos;
    if (fields.size() < 3 || fields[0] != "P4")
        return {};
    AWidth = fields[1].toInt();
    AHeight = fields[2].toInt();
    // Rows are padded to whole bytes: 1203 pixels take (1203 + 7) / 8 = 151 bytes.
    const int stride = (AWidth + 7) / 8;
    std::vector<uint8_t> pixels;
    for (int y = 0; y < AHeight; ++y)
        for (int x = 0; x < AWidth; ++x) {
            const int index = pos + y * stride + x / 8;
            // The leftmost pixel is the highest bit: x = 10 is read from byte 1 of its row with
            // the mask 0x80 >> 2 = 0x20. Positions past the end of the data count as white, so a
            // short file still gives AWidth * AHeight entries.
            pixels.push_back(index < AFile.size() && (static_cast<uint8_t>(AFile[index]) & (0x80 >> (x % 8))) ? 1 : 0);
        }
    return pixels;
}

// Output is appended to AOut, so a collector reused for several calls holds the results of all of
// them.
int Picture(const QByteArray &AImage, int AKind, TCollector &AOut)
{
    return ImageToJbig2Picture(AImage.constData(), static_cast<int>(AImage.size()), AKind, &TCollector::Append, &AOut);
}

} // namespace

TEST(Jbig2Writers, DecodesPixelIdenticalToThePageThresholdedAt150)
{
    const QImage page = GreyPage();
    for (int kind : {Jbig2OutputFile, Jbig2OutputEmbedded}) {
        SCOPED_TRACE(kind);
        TCollector jbig2;
        ASSERT_EQ(Picture(Encode(page, "PNG"), kind, jbig2), 0);
        EXPECT_EQ(jbig2.Calls, 1);
        // Handed to RunTool so that out.pbm survives the call; a directory of RunTool's own would
        // be deleted on its return.
        QTemporaryDir dir;
        QByteArray output;
        QStringList arguments {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("pbm"), QStringLiteral("-o"),
            QStringLiteral("%DIR/out.pbm")};
        // An embedded stream has no file header, and jbig2dec must be told so with -e.
        if (kind == Jbig2OutputEmbedded)
            arguments << QStringLiteral("-e");
        arguments << QStringLiteral("%IN");
        ASSERT_EQ(RunTool(QStringLiteral("jbig2dec"), arguments, jbig2.Bytes, QStringLiteral(".jb2"), &output, &dir), 0)
            << output.toStdString();
        QFile pbm(dir.filePath(QStringLiteral("out.pbm")));
        ASSERT_TRUE(pbm.open(QIODevice::ReadOnly));
        int width = 0, height = 0;
        const std::vector<uint8_t> pixels = ReadPbm(pbm.readAll(), width, height);
        // The loop below indexes pixels by these sizes, so a mismatch has to stop the test here. A
        // header that did not parse leaves both at 0 and fails too.
        ASSERT_EQ(width, page.width());
        ASSERT_EQ(height, page.height());
        int differences = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                differences
                    += pixels[static_cast<size_t>(y * width + x)] != (page.pixelColor(x, y).red() < 150 ? 1 : 0);
        EXPECT_EQ(differences, 0);
        // In row 0 the column number is also the grey value: 149 is the last black one and 150 the
        // first white one.
        EXPECT_EQ(pixels[149], 1);
        EXPECT_EQ(pixels[150], 0);
    }
}

TEST(Jbig2Writers, PictureKindsAndArgumentCodes)
{
    QImage photo(64, 48, QImage::Format_RGB32);
    // The factors keep the channels within a byte: 63 * 4 = 252 and 47 * 5 = 235.
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgb(x * 4, y * 5, 90));
    const QByteArray png = Encode(photo, "PNG");
    TCollector out;
    // The PDF kind is a known one, but this call has no way to pass page settings, hence a code
    // different from that for the unknown kinds 4 and -1.
    EXPECT_EQ(Picture(png, Jbig2OutputPdf, out), Jbig2NeedsSettings);
    EXPECT_EQ(Picture(png, 4, out), Jbig2InvalidParameters);
    EXPECT_EQ(Picture(png, -1, out), Jbig2InvalidParameters);
    EXPECT_EQ(Picture(QByteArray("not an image of any kind"), Jbig2OutputPng, out), Jbig2NotAnImage);
    EXPECT_EQ(ImageToJbig2Picture(png.constData(), static_cast<int>(png.size()), Jbig2OutputPng, nullptr, nullptr),
        Jbig2InvalidParameters);
    // The refused calls must not have delivered a single byte. The next call appends to the same
    // collector, and its PNG has to start at byte 0.
    EXPECT_TRUE(out.Bytes.isEmpty());

    ASSERT_EQ(Picture(png, Jbig2OutputPng, out), 0);
    QImage bilevel;
    ASSERT_TRUE(bilevel.loadFromData(out.Bytes, "PNG"));
    EXPECT_EQ(bilevel.depth(), 1);
    EXPECT_EQ(bilevel.size(), photo.size());

    const void *two[] = {png.constData(), png.constData()};
    const int sizes[] = {static_cast<int>(png.size()), static_cast<int>(png.size())};
    EXPECT_EQ(ImagesToJbig2Pdf(nullptr, 2, two, sizes, &TCollector::Append, &out), Jbig2NeedsSettings);
    const PdfDocumentSettings settings = A4Settings();
    EXPECT_EQ(ImagesToJbig2Pdf(&settings, 0, two, sizes, &TCollector::Append, &out), Jbig2InvalidParameters);
}

TEST(Jbig2Writers, TwoPageTiffDocumentAndProducerObjects)
{
    const QByteArray tiff = G4Tiff({RenderPage({QStringLiteral("First")}), RenderPage({QStringLiteral("Second")})});
    const PdfDocumentSettings settings = A4Settings();
    TCollector pdf;
    // One input image with two TIFF pages must become two PDF pages, so the count passed below is
    // 1.
    const void *images[] = {tiff.constData()};
    const int sizes[] = {static_cast<int>(tiff.size())};
    ASSERT_EQ(ImagesToJbig2Pdf(&settings, 1, images, sizes, &TCollector::Append, &pdf), 0);
    const std::string text = pdf.Bytes.toStdString();
    // Searching backwards from position 0 can only match at the start, so this tests a prefix.
    // Object 3 follows object 1 directly because the page tree, object 2, comes last, when its
    // Kids are known.
    EXPECT_EQ(text.rfind("%PDF-1.5\n1 0 obj\n<</Type/Catalog/Pages 2 0 R>>\nendobj\n3 0 obj\n<</Length ", 0), 0u);
    EXPECT_NE(text.find("/Name/Im3\n/ColorSpace/DeviceGray\n/BitsPerComponent 1\n/Filter/JBIG2Decode\n>>\nstream\n"),
        std::string::npos);
    EXPECT_NE(
        text.find("5 0 obj\n<</XObject << /Im3 3 0 R  >>\n/ProcSet [/PDF /ImageB]\n>>\nendobj\n"), std::string::npos);
    // Each page takes four numbers, image, contents, resources and page: 3 to 6 for the first and
    // 7 to 10 for the second. With the free entry 0 that makes the 11 entries of the xref table.
    EXPECT_NE(text.find("10 0 obj\n<</Type/Page\n/MediaBox[0 0 595.276 841.890]\n/Contents 8 0 R\n/Resources 9 0 R\n"
                        "/Parent 2 0 R\n>>\nendobj\n"),
        std::string::npos);
    EXPECT_NE(
        text.find("2 0 obj\n<</Type/Pages/Count 2/Kids [6 0 R 10 0 R ]>>\nendobj\nxref\n0 11\n"), std::string::npos);
    EXPECT_TRUE(pdf.Bytes.endsWith("\n%%EOF"));
    QByteArray output;
    EXPECT_EQ(RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), QStringLiteral("%IN")}, pdf.Bytes,
                  QStringLiteral(".pdf"), &output),
        0)
        << output.toStdString();

    TObjectRecorder recorder;
    const PdfProducerCallbacks callbacks = recorder.Callbacks();
    const PdfProducerSettings producer = A4ProducerSettings();
    const QByteArray png = Encode(RenderPage({QStringLiteral("Producer")}), "PNG");
    ASSERT_EQ(ImageToJbig2PdfProducer(&callbacks, &producer, png.constData(), static_cast<int>(png.size())), 0);
    // The checks below index Objects up to 3, so a wrong count must end the test.
    ASSERT_EQ(recorder.Objects.size(), 4u);
    const int types[] = {BcvOcrObjImage, BcvOcrObjPageContents, BcvOcrObjResource, BcvOcrObjPage};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(recorder.Objects[i].Number, static_cast<int>(i) + 1);
        EXPECT_EQ(recorder.Objects[i].Type, types[i]);
    }
    // Height and width are RenderPage's default 1400 by 520 pixels, and the length must equal the
    // bytes recorded for the stream.
    EXPECT_EQ(recorder.Objects[0].Header,
        "<</Length " + std::to_string(recorder.Objects[0].Stream.size())
            + "\n/Type /XObject\n/Subtype /Image\n/Height 520\n/Width 1400\n/ColorSpace /DeviceGray\n"
              "/BitsPerComponent 1\n/Filter /JBIG2Decode\n>>\n");
    // A reference to another object of the same call is written as a placeholder, here ##1 0## for
    // number 1, generation 0. The parent in the page header stays a plain 2 0 R.
    EXPECT_EQ(recorder.Objects[2].Header, "<</XObject << /Im0 ##1 0## >>\n/ProcSet [/PDF /ImageB]\n>>");
    EXPECT_EQ(recorder.Objects[3].Header,
        "<</Type /Page\n/MediaBox [0 0 595.276 841.890]\n/Contents ##2 0##\n/Resources ##3 0##\n/Parent 2 0 R\n>>");
    EXPECT_EQ(
        ImageToJbig2PdfProducer(nullptr, &producer, png.constData(), static_cast<int>(png.size())), Jbig2NeedsSettings);
}
