/*
 * Exercises the application's calls into the OCR library, from loading it to PDF files that
 * outside tools can read. The fixture sets the library name and data folder and then loads, in
 * that order, before each test. Each conversion fills a TExtPdfProducer with objects and reports
 * failure through an error string, empty on success. Written then turns the producer into file
 * bytes for qpdf or pdftotext.
 */
#include "documents/pdf/ExtImagingApiAllDLLs.h"
#include "documents/pdf/ExtOcrCalls.h"
#include "ocr/tests/OcrTestPages.h"

#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::ocrtest;

namespace {

class OcrBinding : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetOcrDllFileName(QStringLiteral(BCV_OCR_LIBRARY));
        SetOcrDataFolder(QStringLiteral("/usr/share/tesseract-ocr/5/tessdata"));
        // A load error is returned as text, so an empty string means success; a failure here skips
        // the test body.
        ASSERT_EQ(LoadOcrLibrary(), QString());
    }

    static QByteArray Written(TExtPdfProducer &AProducer)
    {
        QByteArray pdf;
        WritePdfProducers({&AProducer}, pdf, nullptr, nullptr, nullptr);
        return pdf;
    }

    static void ExpectEveryObjectHasReferences(TExtPdfProducer &AProducer)
    {
        for (TExtPdfProducerObject *object : AProducer.Objects())
            EXPECT_NE(object->References(), nullptr);
    }

    // A4 in thousandths of a point, 210 mm being 595.276 points, with 300 dpi as in A4Settings.
    const TExtPdfPageInfo FPage {595276, 841890, 300};
};

} // namespace

TEST_F(OcrBinding, LoadsOnceAndConvertsPagesIntoProducers)
{
    // SetUp has already loaded the library, so this second call checks that repeating it is no
    // error.
    EXPECT_EQ(LoadOcrLibrary(), QString());
    const QByteArray png = Encode(RenderPage({QStringLiteral("Converted page")}), "PNG");
    EXPECT_TRUE(IsImageSupportedByLeptonicaCall(png));
    EXPECT_FALSE(IsImageSupportedByLeptonicaCall(QByteArray("no image")));

    for (bool jbig2 : {false, true}) {
        SCOPED_TRACE(jbig2);
        // A new producer for each turn, because the page count below must be 1 for each converter
        // by itself.
        TExtPdfProducer producer;
        QString error;
        if (jbig2)
            ConvertImageToJbig2PdfProducer(png, producer, FPage, error);
        else
            ConvertImageToPdfProducer(png, producer, FPage, error);
        EXPECT_EQ(error, QString());
        EXPECT_EQ(producer.GetObjectList(otPage).size(), 1u);
        ExpectEveryObjectHasReferences(producer);
        QByteArray output;
        EXPECT_EQ(RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), QStringLiteral("%IN")}, Written(producer),
                      QStringLiteral(".pdf"), &output),
            0)
            << output.toStdString();
    }

    TExtPdfProducer producer;
    QString error;
    ConvertImageToJbig2PdfProducer(QByteArray("no image"), producer, FPage, error);
    EXPECT_EQ(error, QStringLiteral("Input is not an image"));
}

TEST_F(OcrBinding, RecognisedPageCarriesItsTextIntoTheWrittenFile)
{
    const QByteArray png
        = Encode(RenderPage({QStringLiteral("Quarterly invoice"), QStringLiteral("Account 4711")}), "PNG");
    TExtPdfProducer producer;
    QString error;
    QByteArray text, messages;
    RecognizeImageToPdfProducer(QStringLiteral("ENG"), png, nullptr, error, nullptr, &messages, &text, FPage, producer);
    ASSERT_EQ(error, QString()) << messages.toStdString();
    // The line "Quarterly invoice" ends in this word, so the match also proves that the converted
    // text has CR LF line ends.
    EXPECT_TRUE(OcrOutputToText(&text).contains(QStringLiteral("invoice\r\n")));
    EXPECT_EQ(producer.GetObjectList(otFont).size(), 2u);
    ExpectEveryObjectHasReferences(producer);
    QByteArray output;
    // The argument "-" makes pdftotext write to standard output, where RunTool collects it.
    ASSERT_EQ(RunTool(QStringLiteral("pdftotext"), {QStringLiteral("%IN"), QStringLiteral("-")}, Written(producer),
                  QStringLiteral(".pdf"), &output),
        0);
    EXPECT_TRUE(output.contains("Quarterly")) << output.toStdString();
}
