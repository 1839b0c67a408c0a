/*
 * Runs the OCR entry points on rendered pages and compares what they deliver with the words drawn.
 * Text, messages and PDF bytes come back through callbacks into TCollectors, and producer objects
 * into a TObjectRecorder. Beyond plain recognition, the tests pin the error codes, page order, PDF
 * layout, cancelling and use from several threads at once. They need the English Tesseract data at
 * kTessData as well as qpdf and pdftotext.
 */
#include "ocr/tests/OcrTestPages.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace bcv::ocrtest;

namespace {

const char *const kTessData = "/usr/share/tesseract-ocr/5/tessdata/";

QByteArray LetterPage()
{
    return Encode(RenderPage({QStringLiteral("Quarterly invoice"), QStringLiteral("Account number 4711"),
                      QStringLiteral("Payment received")}),
        "PNG");
}

// Both collectors are appended to, so a test that calls this twice with the same ones sees the sum
// of both calls.
int Text(const QByteArray &AImage, TCollector &AText, TCollector &AMessages, const char *ALanguage = "eng")
{
    return OcrImageToText(kTessData, ALanguage, AImage.constData(), static_cast<int>(AImage.size()),
        &TCollector::Append, &AText, &TCollector::Append, &AMessages, nullptr, nullptr);
}

} // namespace

TEST(OcrDriver, RecognisesThePageAsTextWithoutMessages)
{
    TCollector text, messages;
    ASSERT_EQ(Text(LetterPage(), text, messages), 0) << messages.Bytes.toStdString();
    for (const char *word : {"Quarterly", "invoice", "4711", "Payment"})
        EXPECT_TRUE(text.Bytes.contains(word)) << word << " in " << text.Bytes.toStdString();
    // A page without complaints must not trigger the message callback at all, not even with empty
    // text.
    EXPECT_EQ(messages.Calls, 0) << messages.Bytes.toStdString();
}

TEST(OcrDriver, MissingLanguageGivesCodeOneAndTheEngineComplaint)
{
    TCollector text, messages;
    EXPECT_EQ(Text(LetterPage(), text, messages, "xyz"), OcrInitFailed);
    // However much the engine prints, it has to arrive as one delivery.
    EXPECT_EQ(messages.Calls, 1);
    EXPECT_TRUE(messages.Bytes.contains("xyz")) << messages.Bytes.toStdString();
    EXPECT_TRUE(text.Bytes.isEmpty());
    EXPECT_EQ(Text(QByteArray("plain words, no picture"), text, messages), OcrNotAnImage);
}

TEST(OcrDriver, FourPageTiffGivesFourPagesOfTextInOrder)
{
    const char *words[] = {"Alpha", "Bravo", "Charlie", "Delta"};
    std::vector<QImage> pages;
    for (const char *word : words)
        pages.push_back(RenderPage({QString::fromLatin1(word)}, QSize(900, 300)));
    const QByteArray tiff = G4Tiff(pages);
    TCollector text, messages;
    ASSERT_EQ(Text(tiff, text, messages), 0) << messages.Bytes.toStdString();
    // The text callback is called once per page, not once per document.
    EXPECT_EQ(text.Calls, 4);
    // Starting at -1 lets a word at position 0 pass, while a missing word, whose indexOf is also
    // -1, fails. Each later word must then lie behind the one before it.
    qsizetype last = -1;
    for (const char *word : words) {
        const qsizetype at = text.Bytes.indexOf(word);
        EXPECT_GT(at, last) << word << " in " << text.Bytes.toStdString();
        last = at;
    }
}

TEST(OcrDriver, SearchablePdfFileCarriesTheWords)
{
    const QByteArray page = LetterPage();
    const PdfDocumentSettings settings = A4Settings();
    TCollector pdf, messages;
    ASSERT_EQ(OcrImageToPdf(kTessData, "eng", page.constData(), static_cast<int>(page.size()), nullptr, nullptr,
                  &TCollector::Append, &pdf, &TCollector::Append, &messages, &settings, nullptr, nullptr),
        0)
        << messages.Bytes.toStdString();
    const std::string text = pdf.Bytes.toStdString();
    // A prefix test, as the backward search is limited to position 0. Each hex escape ends at the
    // next backslash, so no following letter can be read as one of its digits.
    EXPECT_EQ(
        text.rfind(
            "%PDF-1.5\n%\xDE\xAD\xBE\xEB\n1 0 obj\n<<\n  /Type /Catalog\n  /Pages 2 0 R\n>>\nendobj\n3 0 obj\n", 0),
        0u);
    EXPECT_NE(text.find("/Font << /f-0-0 3 0 R >>"), std::string::npos);
    EXPECT_NE(text.find("/XObject << /Im1 11 0 R >>"), std::string::npos);
    // This writer ends its file with a line break after the marker, unlike the JBIG2 writer.
    EXPECT_TRUE(pdf.Bytes.endsWith("%%EOF\n"));
    QByteArray output;
    EXPECT_EQ(RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), QStringLiteral("%IN")}, pdf.Bytes,
                  QStringLiteral(".pdf"), &output),
        0)
        << output.toStdString();
    // RunTool overwrites output, so the qpdf report is gone from here on and only the extracted
    // text is searched.
    ASSERT_EQ(RunTool(QStringLiteral("pdftotext"), {QStringLiteral("%IN"), QStringLiteral("-")}, pdf.Bytes,
                  QStringLiteral(".pdf"), &output),
        0);
    for (const char *word : {"Quarterly", "invoice", "4711"})
        EXPECT_TRUE(output.contains(word)) << word << " in " << output.toStdString();
}

TEST(OcrDriver, ProducerObjectsFontsPageAndPlaceholders)
{
    const QByteArray page = LetterPage();
    TObjectRecorder recorder;
    const PdfProducerCallbacks callbacks = recorder.Callbacks();
    const PdfProducerSettings settings = A4ProducerSettings();
    TCollector text;
    ASSERT_EQ(OcrImageToPdfProducer(kTessData, "eng", page.constData(), static_cast<int>(page.size()), nullptr, 0,
                  &callbacks, &settings, &TCollector::Append, &text, nullptr, nullptr, nullptr, nullptr),
        0);
    EXPECT_TRUE(text.Bytes.contains("invoice"));
    // The indexes used below go up to 8, so any other count must stop the test.
    ASSERT_EQ(recorder.Objects.size(), 9u);
    const int types[] = {5, 5, 3, 3, 3, 3, 1, 4, 2};
    for (size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(recorder.Objects[i].Number, static_cast<int>(i) + 1);
        EXPECT_EQ(recorder.Objects[i].Type, types[i]);
        EXPECT_EQ(recorder.Objects[i].Generation, 0);
    }
    // Placeholder numbers are one higher than the index in Objects: ##2 0## stands for Objects[1]
    // and ##4 0## for Objects[3].
    EXPECT_EQ(recorder.Objects[0].Header,
        "<<\n  /BaseFont /GlyphLessFont\n  /DescendantFonts [ ##2 0## ]\n  /Encoding /Identity-H\n  /Subtype /Type0\n"
        "  /ToUnicode ##4 0## \n  /Type /Font\n>>\n");
    // Length and Length1 are equal and there is no filter: the font program is stored
    // uncompressed.
    EXPECT_EQ(recorder.Objects[5].Header, "<<\n  /Length 572\n  /Length1 572\n>>\n");
    // The page ties the set together: contents are object 8, the image is object 9 and the font is
    // object 1, the first one recorded.
    EXPECT_EQ(recorder.Objects[6].Header,
        "<<\n  /Type /Page\n  /Parent 2 0 R\n  /MediaBox [0 0 595.276 841.890]\n  /Contents ##8 0##\n  /Resources\n"
        "  <<\n    /XObject << /Im1 ##9 0## >>\n    /ProcSet [ /PDF /Text /ImageB /ImageI /ImageC ]\n"
        "    /Font << /f-0-0 ##1 0## >>\n  >>\n>>\n");
    // The compressed length depends on the recognised text, so only the parts of the header around
    // it are compared.
    EXPECT_EQ(recorder.Objects[7].Header.rfind("<<\n /Length ", 0), 0u);
    EXPECT_NE(recorder.Objects[7].Header.find(" /Filter /FlateDecode >>\n"), std::string::npos);
}

TEST(OcrDriver, CancelStopsThePageAndTheDocumentStillEnds)
{
    const QByteArray page = LetterPage();
    const PdfDocumentSettings settings = A4Settings();
    TCollector pdf;
    // Atomic, so that the count holds whichever thread the library asks from.
    std::atomic<int> asked {0};
    const int code = OcrImageToPdf(
        kTessData, "eng", page.constData(), static_cast<int>(page.size()), nullptr, nullptr, &TCollector::Append, &pdf,
        nullptr, nullptr, &settings,
        [](void *AUser, int) {
            static_cast<std::atomic<int> *>(AUser)->fetch_add(1);
            return true;
        },
        &asked);
    // Cancelling is not an error: the code is 0 and the file is still closed properly. The counter
    // shows that the library did ask.
    EXPECT_EQ(code, 0);
    EXPECT_GT(asked.load(), 0);
    EXPECT_TRUE(pdf.Bytes.endsWith("%%EOF\n"));
}

TEST(OcrDriver, ParallelCallsEachRecogniseTheirPage)
{
    const QByteArray page = LetterPage();
    // The vectors get their full size before any thread starts, so no element moves while a thread
    // writes to it. The initial -1 differs from the expected 0, so an unset code would show.
    std::vector<int> codes(3, -1);
    std::vector<TCollector> texts(3);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < codes.size(); ++i)
        threads.emplace_back([&, i] {
            codes[i] = OcrImageToText(kTessData, "eng", page.constData(), static_cast<int>(page.size()),
                &TCollector::Append, &texts[i], nullptr, nullptr, nullptr, nullptr);
        });
    // The results may be read only after all threads are joined.
    for (std::thread &thread : threads)
        thread.join();
    for (size_t i = 0; i < codes.size(); ++i) {
        EXPECT_EQ(codes[i], 0);
        EXPECT_TRUE(texts[i].Bytes.contains("invoice"));
    }
}
