/*
 * Tests reading PDF files into a producer by a round trip: a file is made or written out by hand,
 * read, written again, and the result is judged by independent tools. qpdf's check looks at the
 * structure, Qt's PDF module extracts the page texts, and byte counts on the output show sharing
 * and leftovers. qpdf's writer also turns the plain sample into the object-stream and encrypted
 * variants, so all three inputs have the same content and must give the same pages. The last test
 * covers files that must be refused.
 */
#include "documents/pdf/ExtPdfProducerDevEx.h"
#include "documents/pdf/tests/PdfTestSupport.h"

#include "foundation/core/Exception.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::pdftest;

namespace {

// Rewrites a file with qpdf's writer: object streams, optionally a user password.
QByteArray RewriteWithQpdf(const QByteArray &AFile, bool AObjectStreams, const char *APassword = nullptr)
{
    QPDF pdf;
    pdf.processMemoryFile("input", AFile.constData(), size_t(AFile.size()));
    QPDFWriter writer(pdf);
    writer.setOutputMemory();
    if (AObjectStreams)
        writer.setObjectStreamMode(qpdf_o_generate);
    // APassword is the user password needed to open the file, while "owner" is the separate owner
    // password. A null APassword leaves the file unencrypted.
    if (APassword)
        writer.setR6EncryptionParameters(APassword, "owner", true, true, true, true, true, true, qpdf_r3p_full, true);
    writer.write();
    // The shared pointer keeps the writer's output alive until the next line has copied it into
    // the returned array.
    const auto buffer = writer.getBufferSharedPointer();
    return QByteArray(reinterpret_cast<const char *>(buffer->getBuffer()), qsizetype(buffer->getSize()));
}

QByteArray TwoPageFile()
{
    TExtPdfProducer producer;
    AddTextPage(producer, 0, 1, 5, "Alpha");
    AddTextPage(producer, 3, 4, 5, "Beta");
    QByteArray file;
    producer.WritePdf(file, nullptr);
    return file;
}

QByteArray WriteAgain(TExtPdfProducer &AProducer)
{
    QByteArray file;
    AProducer.WritePdf(file, nullptr);
    return file;
}

QStringList PageTexts(const QByteArray &AFile)
{
    QPdfDocument document;
    QBuffer buffer;
    // A file that can't be opened gives a marker text instead of an empty list, so the comparison
    // in the test fails with a readable reason.
    if (LoadInQtPdf(document, buffer, AFile) != QPdfDocument::Error::None)
        return {QStringLiteral("<not opened>")};
    QStringList texts;
    for (int page = 0; page < document.pageCount(); ++page)
        texts << document.getAllText(page).text().trimmed();
    return texts;
}

void ExpectClean(const QByteArray &AFile)
{
    // Starts at -1 so that a check which never sets the code counts as a failure. The output is
    // searched for warnings as well, so that a merely tolerated file doesn't pass.
    int exitCode = -1;
    const QString output = QpdfCheck(AFile, exitCode);
    EXPECT_EQ(exitCode, 0) << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("WARNING"))) << output.toStdString();
}

} // namespace

TEST(ExtPdfReader, ReadsPlainObjectStreamAndEncryptedFiles)
{
    const QByteArray plain = TwoPageFile();
    const struct {
        const char *Name;
        QByteArray File;
        QString Password;
    } cases[] = {
        {"plain", plain, {}},
        {"object streams", RewriteWithQpdf(plain, true), {}},
        {"encrypted", RewriteWithQpdf(plain, true, "open me"), QStringLiteral("open me")},
    };
    for (const auto &c : cases) {
        int asked = 0;
        // Supplies the password on the first call and gives up on the second, so a rejected
        // password ends in an error instead of endless asking. Files without encryption must not
        // trigger the call at all.
        const auto onPassword = [&](QString &APassword) {
            APassword = c.Password;
            return ++asked == 1;
        };
        std::vector<int> steps;
        // Runs the steps one after another on the calling thread and records their numbers. The
        // reader is expected to hand over exactly steps 0, 1 and 2 for each kind of file.
        const auto launcher = [&](int ACount, const std::function<void(int)> &AStep) {
            for (int i = 0; i < ACount; ++i) {
                steps.push_back(i);
                AStep(i);
            }
        };
        const std::unique_ptr<TExtPdfProducer> producer
            = TExtPdfProducerDevEx::ReadPdfProducerFromBytes(c.File, launcher, onPassword);
        EXPECT_EQ(asked, c.Password.isEmpty() ? 0 : 1) << c.Name;
        EXPECT_EQ(steps, (std::vector<int> {0, 1, 2})) << c.Name;
        EXPECT_EQ(producer->GetObjectList(otPage).size(), 2u) << c.Name;
        const QByteArray written = WriteAgain(*producer);
        ExpectClean(written);
        // Both pages use Helvetica, but the font must be written once; a second copy would mean
        // that sharing was lost in reading or writing.
        EXPECT_EQ(written.count("/BaseFont /Helvetica"), 1) << c.Name;
        EXPECT_FALSE(written.contains("/Encrypt")) << c.Name;
        EXPECT_EQ(PageTexts(written), (QStringList {QStringLiteral("Alpha"), QStringLiteral("Beta")})) << c.Name;
    }
}

TEST(ExtPdfReader, NestedPageTreeInheritedAttributesAndMissingObjects)
{
    // Kids nested two levels deep; the middle node carries the resources and the media box; page 6
    // refers to an object that does not exist; the font has generation 1. qpdf repairs the missing cross-reference
    // table.
    const QByteArray raw
        = "%PDF-1.4\n"
          "1 0 obj <</Type /Catalog /Pages 2 0 R>> endobj\n"
          "2 0 obj <</Type /Pages /Kids [3 0 R 6 0 R] /Count 3>> endobj\n"
          "3 0 obj <</Type /Pages /Parent 2 0 R /Kids [4 0 R 5 0 R] /Count 2 /MediaBox [0 0 300 400]"
          " /Resources <</Font <</F1 9 1 R>> >> >> endobj\n"
          "4 0 obj <</Type /Page /Parent 3 0 R /Contents 7 0 R>> endobj\n"
          "5 0 obj <</Type /Page /Parent 3 0 R /Contents 8 0 R>> endobj\n"
          "6 0 obj <</Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources <</Font <</F1 9 1 R>> >>"
          " /Contents 10 0 R /Thumb 99 0 R>> endobj\n"
          "7 0 obj <</Length 32>> stream\nBT /F1 12 Tf 10 10 Td (One) Tj ET\nendstream endobj\n"
          "8 0 obj <</Length 32>> stream\nBT /F1 12 Tf 10 10 Td (Two) Tj ET\nendstream endobj\n"
          "9 1 obj <</Type /Font /Subtype /Type1 /BaseFont /Helvetica>> endobj\n"
          "10 0 obj <</Length 34>> stream\nBT /F1 12 Tf 10 10 Td (Three) Tj ET\nendstream endobj\n"
          "trailer <</Root 1 0 R /Size 11>>\n%%EOF\n";
    QStringList errors;
    // The launcher and the password callback may both be null when the file needs no password.
    const std::unique_ptr<TExtPdfProducer> producer
        = TExtPdfProducerDevEx::ReadPdfProducerFromBytes(raw, nullptr, nullptr, &errors);
    EXPECT_FALSE(errors.isEmpty()); // the repaired table is reported
    const QByteArray written = WriteAgain(*producer);
    ExpectClean(written);
    // Object 99 does not exist, so the field that refers to it must disappear instead of pointing
    // nowhere. The next check makes sure that no internal marker reaches the output.
    EXPECT_FALSE(written.contains("/Thumb"));
    EXPECT_FALSE(written.contains("##"));
    EXPECT_EQ(written.count("[0 0 300 400]"), 1); // inherited by both pages of the middle node, shared
    // One entry for each page: 4 and 5 get theirs from node 3 and share a single value, while 6
    // has its own. The texts below must come in tree order, node 3's children before page 6.
    EXPECT_EQ(written.count("/MediaBox"), 3);
    EXPECT_EQ(
        PageTexts(written), (QStringList {QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")}));
}

TEST(ExtPdfReader, FailuresNameTheirCause)
{
    const QByteArray encrypted = RewriteWithQpdf(TwoPageFile(), false, "secret");
    const QByteArray noPages = "%PDF-1.4\n1 0 obj <</Type /Catalog /Pages 2 0 R>> endobj\n"
                               "2 0 obj <</Type /Pages /Kids [] /Count 0>> endobj\n"
                               "trailer <</Root 1 0 R /Size 3>>\n%%EOF\n";
    // Message holds only the start of the expected text, because a read failure continues with
    // details of the cause.
    const struct {
        const char *Name;
        QByteArray File;
        TExtPdfProducerDevEx::TOnGetPassword OnPassword;
        QString Message;
    } cases[] = {
        {"not a PDF", "hello", nullptr, QStringLiteral("The PDF file could not be read: ")},
        {"empty", QByteArray(), nullptr, QStringLiteral("The PDF file could not be read: ")},
        {"no pages", noPages, nullptr, QStringLiteral("The document contains no pages")},
        {"no password", encrypted, nullptr, QStringLiteral("The PDF file is protected by a password")},
        {"wrong password", encrypted,
            [](QString &APassword) {
                // The string still holds the previous attempt when the callback is called again.
                // The first call therefore sets "wrong" and asks for a try, and the second
                // recognises it and gives up, which must end in the same message as having no
                // callback.
                if (APassword == QStringLiteral("wrong"))
                    return false;
                APassword = QStringLiteral("wrong");
                return true;
            },
            QStringLiteral("The PDF file is protected by a password")},
    };
    for (const auto &c : cases) {
        try {
            TExtPdfProducerDevEx::ReadPdfProducerFromBytes(c.File, nullptr, c.OnPassword);
            // Reached only when reading succeeded, which is the failure here. The loop goes on, so
            // the remaining cases are still tested.
            ADD_FAILURE() << c.Name;
        } catch (const Exception &error) {
            EXPECT_TRUE(error.Message().startsWith(c.Message)) << c.Name << ": " << error.Message().toStdString();
        }
    }
}
