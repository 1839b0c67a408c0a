/*
 * Builds small documents, writes them to a byte array and checks the result in three ways: against
 * expected bytes, with the external qpdf program, and by reading the page texts back through Qt
 * PDF. Further tests take a producer through purge and restore, image replacement, cloning and the
 * callback table. Objects refer to each other by "##id generation##" markers while they sit in a
 * producer; writing turns these into final object numbers and leaves the producer's own headers as
 * they were.
 */
#include "documents/pdf/ExtPdfProducer.h"
#include "documents/pdf/tests/PdfTestSupport.h"

#include "foundation/core/Exception.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::pdftest;

namespace {

// Every cross-reference entry is 20 bytes and points at its object's object line.
void ExpectXrefPointsAtObjects(const QByteArray &AFile)
{
    const qsizetype startxref = AFile.lastIndexOf("startxref\n");
    // A failed ASSERT leaves only this helper, not the calling test, which then goes on with its
    // next check.
    ASSERT_GT(startxref, 0);
    const qint64 xref = AFile.mid(startxref + 10).split('\n').first().toLongLong();
    ASSERT_TRUE(AFile.mid(xref).startsWith("xref\n0 "));
    // "xref\n0 " is 7 bytes long, so the entry count starts at xref + 7. It is kept as text too,
    // for the comparison with /Size below.
    const QByteArray countLine = AFile.mid(xref + 7, AFile.indexOf('\n', xref + 7) - xref - 7);
    const int count = countLine.toInt();
    const qint64 entries = AFile.indexOf('\n', xref + 7) + 1;
    // Entry 0 is the head of the free list, so entry n belongs to object n and the loop starts at
    // 1.
    EXPECT_EQ(AFile.mid(entries, 20), QByteArray("0000000000 65535 f \n"));
    for (int n = 1; n < count; ++n) {
        // The fixed width allows direct access: entry 5 starts 100 bytes after entry 0. Its first
        // ten bytes are the offset, the other ten the generation, the "n" and the line end.
        const QByteArray entry = AFile.mid(entries + 20 * n, 20);
        ASSERT_TRUE(entry.endsWith(" 00000 n \n")) << entry.constData();
        const qint64 offset = entry.left(10).toLongLong();
        EXPECT_TRUE(AFile.mid(offset).startsWith(QByteArray::number(n) + " 0 obj\n")) << n;
    }
    EXPECT_TRUE(AFile.mid(entries + 20 * count).startsWith("trailer\n<<\n/Size " + countLine + '\n'));
}

// No password is passed on, so this suits only files that open without one.
void ExpectQpdfClean(const QByteArray &AFile)
{
    int exitCode = -1;
    const QString output = QpdfCheck(AFile, exitCode);
    EXPECT_EQ(exitCode, 0) << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("WARNING"))) << output.toStdString();
}

QStringList QtPdfPageTexts(const QByteArray &AFile, const QString &APassword = {})
{
    QPdfDocument document;
    QBuffer buffer;
    // A failed load yields a text that no page contains, so the caller's comparison fails and
    // shows the cause.
    if (LoadInQtPdf(document, buffer, AFile, APassword) != QPdfDocument::Error::None)
        return {QStringLiteral("<not opened>")};
    QStringList texts;
    for (int page = 0; page < document.pageCount(); ++page)
        texts << document.getAllText(page).text().trimmed();
    return texts;
}

} // namespace

TEST(ExtPdfWriter, NoProducersWritesAnEmptyPageTree)
{
    // The target starts with other content, so the exact comparison below also proves that writing
    // replaces it and does not append.
    QByteArray file = "old content";
    WritePdfProducers({}, file, nullptr, nullptr, nullptr);
    const QByteArray head = QByteArray("%PDF-1.5\n%\xDE\xAD\xBE\xEB\n");
    const QByteArray catalog = "1 0 obj\n<<\n/Type /Catalog\n/Pages 2 0 R\n>>\nendobj\n";
    const QByteArray pages = "2 0 obj\n<<\n/Type /Pages /Resources <</ProcSet [/PDF /Text /ImageB /ImageC /ImageI] >> "
                             "\n/Kids [ ]\n/Count 0\n>>\nendobj\n";
    // The offsets follow from the lengths of the parts: object 1 starts after the head, object 2
    // after the catalog, the table after the page tree. Two objects and the free entry give the
    // size 3.
    const QByteArray expected = head + catalog + pages + "xref\n0 3\n0000000000 65535 f \n"
        + QByteArray::number(head.size()).rightJustified(10, '0') + " 00000 n \n"
        + QByteArray::number(head.size() + catalog.size()).rightJustified(10, '0')
        + " 00000 n \ntrailer\n<<\n/Size 3\n/Root 1 0 R\n>>\nstartxref\n"
        + QByteArray::number(head.size() + catalog.size() + pages.size()) + "\n%%EOF\n";
    EXPECT_EQ(file, expected);
}

TEST(ExtPdfWriter, OnePageIsRenumberedAndReadableByQpdfAndQtPdf)
{
    TExtPdfProducer producer;
    AddTextPage(producer, 0, 1, 2, "Hello page");
    // Page sizes are given in thousandths: 612000 is written as 612.000.
    TExtPdfPageInfo info {612000, 792000, 0};
    QByteArray file;
    producer.WritePdf(file, &info);

    // Numbers 1 and 2 go to the catalog and the page tree, so page 0 becomes 3, contents 1 becomes
    // 4 and font 2 becomes 5. "/Parent 2 0 R" is plain text in the fragment and no marker, so it
    // holds only while the page tree is object 2.
    EXPECT_TRUE(
        file.contains("3 0 obj\n<</Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources <</Font <</F1 5 0 "
                      "R>> >> /Contents 4 0 R>>\nendobj\n"));
    // The length is 24 bytes before the text, 10 for "Hello page" and 7 after it, 41 in all.
    EXPECT_TRUE(file.contains("4 0 obj\n<</Length 41>>\nstream\nBT /F1 24 Tf 72 700 Td (Hello page) Tj ET\nendstream\n"
                              "endobj\n"));
    EXPECT_TRUE(file.contains("/MediaBox [0 0 612.000 792.000]\n/Kids [ 3 0 R ]\n/Count 1\n"));
    EXPECT_TRUE(file.contains("trailer\n<<\n/Size 6\n/Root 1 0 R\n>>\n"));
    EXPECT_FALSE(file.contains("##"));
    ExpectXrefPointsAtObjects(file);
    ExpectQpdfClean(file);
    EXPECT_EQ(QtPdfPageTexts(file), QStringList {QStringLiteral("Hello page")});
    // The producer keeps its markers for the next write.
    EXPECT_TRUE(producer.GetObjectByID(MakeJointID(0, 0), true)->Header().contains("##1 0##"));

    // With a zero width the page tree gets no /MediaBox, and /Kids follows the resources directly.
    TExtPdfPageInfo noWidth {0, 792000, 0};
    producer.WritePdf(file, &noWidth);
    EXPECT_TRUE(file.contains(">> \n/Kids [ 3 0 R ]"));
}

TEST(ExtPdfWriter, SharedObjectsAreWrittenOnceAndDocumentsResolveApart)
{
    TExtPdfProducer source;
    AddTextPage(source, 0, 1, 5, "First");
    // Both pages name font 5, which AddTextPage adds only the first time, so the source holds five
    // objects.
    AddTextPage(source, 3, 4, 5, "Second");
    std::vector<std::unique_ptr<TExtPdfProducer>> pages;
    // The callback receives ownership of each page. The vector must keep them alive, because the
    // writer is given raw pointers.
    source.ExtractPages([&](std::unique_ptr<TExtPdfProducer> APage) { pages.push_back(std::move(APage)); });
    ASSERT_EQ(pages.size(), 2u);

    // Another document that also uses object number 5 for its own font.
    TExtPdfProducer other;
    AddTextPage(other, 0, 1, 5, "Third");
    // The extra space makes this font's header differ from the first document's font while both
    // have number 5, so a reference to 5 must be resolved within its own document.
    other.GetObjectByID(MakeJointID(5, 0), true)->AppendHeader(" ");

    QByteArray file;
    WritePdfProducers({pages[0].get(), pages[1].get(), &other}, file, nullptr, nullptr, nullptr);
    EXPECT_EQ(file.count("/BaseFont /Helvetica"), 2); // one shared by the extracted pages, one of the other document
    EXPECT_TRUE(file.contains("/Count 3\n"));
    ExpectXrefPointsAtObjects(file);
    ExpectQpdfClean(file);
    EXPECT_EQ(QtPdfPageTexts(file),
        (QStringList {QStringLiteral("First"), QStringLiteral("Second"), QStringLiteral("Third")}));
}

TEST(ExtPdfWriter, DocumentInfoIsWrittenAsUtf16)
{
    TExtPdfProducer producer;
    AddTextPage(producer, 0, 1, 2, "Info");
    TExtPdfDocumentInfo info;
    info.Title = QStringLiteral("Jahresabschluss (\u00e4)");
    info.Author = QStringLiteral("A");
    QByteArray file;
    WritePdfProducers({&producer}, file, nullptr, &info, nullptr);
    // Pages and their objects take the numbers up to 5, so the information object is 6. Texts are
    // hexadecimal UTF-16 after the mark FEFF, which lets the parentheses (0028, 0029) stand
    // without escapes; an empty text is written as the mark alone.
    EXPECT_TRUE(file.contains(
        "6 0 obj\n<</Title <FEFF004A0061006800720065007300610062007300630068006C0075007300730020002800E40029>\n"
        "/Author <FEFF0041>\n/Creator <FEFF>\n"));
    // The date comes from the clock, so only its form of 14 digits is checked. Latin-1 maps every
    // byte to one character, so binary bytes cannot upset the conversion.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("/CreationDate \\(D:\\d{14}\\)\n>>\nendobj\n"))
                    .match(QString::fromLatin1(file))
                    .hasMatch());
    EXPECT_TRUE(file.contains("/Size 7\n/Root 1 0 R\n/Info 6 0 R\n>>"));
    ExpectXrefPointsAtObjects(file);
    ExpectQpdfClean(file);
    QPdfDocument document;
    QBuffer buffer;
    ASSERT_EQ(LoadInQtPdf(document, buffer, file), QPdfDocument::Error::None);
    EXPECT_EQ(document.metaData(QPdfDocument::MetaDataField::Title).toString(), info.Title);
}

TEST(ExtPdfWriter, PasswordProtectedFileOpensOnlyWithItsPassword)
{
    TExtPdfProducer producer;
    AddTextPage(producer, 0, 1, 2, "Secret text");
    TExtPdfDocumentInfo info;
    info.Title = QStringLiteral("Protected");
    for (const bool legacy : {false, true}) {
        TExtPdfSecurityOptions security;
        security.Enabled = true;
        security.UserPassword = QStringLiteral("user pw");
        security.OwnerPassword = QStringLiteral("owner pw");
        security.LegacyRc4 = legacy;
        QByteArray file;
        WritePdfProducers({&producer}, file, nullptr, &info, &security);
        // An unprotected file contains the page text literally, as the renumbering test shows, so
        // its absence here means that the stream was encrypted.
        EXPECT_FALSE(file.contains("Secret text"));
        EXPECT_TRUE(file.contains(legacy ? "/R 3" : "/R 6")) << legacy;

        int exitCode = -1;
        QString output = QpdfCheck(file, exitCode, QStringLiteral("user pw"));
        EXPECT_EQ(exitCode, 0) << output.toStdString();
        // Run without a password, qpdf must fail; otherwise the user password would have no
        // effect.
        QpdfCheck(file, exitCode);
        EXPECT_NE(exitCode, 0);

        EXPECT_EQ(QtPdfPageTexts(file, QStringLiteral("user pw")), QStringList {QStringLiteral("Secret text")});
        QPdfDocument locked;
        QBuffer buffer;
        EXPECT_EQ(LoadInQtPdf(locked, buffer, file), QPdfDocument::Error::IncorrectPassword);
    }
}

TEST(ExtPdfProducer, PurgeAndRestoreKeepEveryObject)
{
    TExtPdfProducer empty;
    // With nothing to swap out, Purge leaves the producer in its normal state.
    empty.Purge();
    EXPECT_FALSE(empty.HasObjects());
    EXPECT_FALSE(empty.IsPurged());

    TExtPdfProducer producer;
    AddTextPage(producer, 0, 1, 2, "Swapped");
    TExtPdfProducerObject *image = producer.AddObject(3, 0, otImage);
    image->AppendHeader("<</Type /XObject /Subtype /Image>>");
    QByteArray pixels(100000, '\0');
    // The pattern repeats only every 256 bytes, so lost or shifted data would show up in the
    // comparison.
    for (int i = 0; i < pixels.size(); ++i)
        pixels[i] = char(i * 7);
    image->AppendStream(pixels);
    QByteArray before;
    producer.WritePdf(before, nullptr);

    producer.Purge();
    EXPECT_TRUE(producer.IsPurged());
    // A purged producer still reports objects although its count is 0, so the count alone does not
    // tell whether it is empty.
    EXPECT_TRUE(producer.HasObjects());
    EXPECT_EQ(producer.ObjectCount(), 0);
    EXPECT_EQ(producer.GetMemoryUtilization(), QString());

    // With true, the image comes back with its stream still marked as swapped, and AcquireStream
    // has to deliver the bytes.
    producer.RestorePurged(true);
    EXPECT_EQ(producer.GetMemoryUtilization(), QStringLiteral("PdfProducer"));
    TExtPdfProducerObject *restored = producer.GetObjectByID(MakeJointID(3, 0), true);
    EXPECT_TRUE(restored->HasSwapStream());
    ASSERT_NE(restored->AcquireStream(), nullptr);
    EXPECT_EQ(*restored->AcquireStream(), pixels);
    restored->ReleaseStream();
    EXPECT_TRUE(restored->HasStream());

    producer.Purge(); // reuses the file
    producer.RestorePurged(false);
    QByteArray after;
    // Byte equality is possible because no document information is passed, so no creation date
    // gets into either file.
    producer.WritePdf(after, nullptr);
    EXPECT_EQ(after, before);

    // The blank page takes the place of all four earlier objects and gets number 0.
    producer.MakeBlankPage({612000, 792000, 0});
    EXPECT_EQ(producer.ObjectCount(), 1);
    EXPECT_EQ(producer.GetObjectByID(MakeJointID(0, 0), true)->Header(),
        QByteArray("<</Type /Page /Parent 2 0 R /MediaBox [0 0 612.000 792.000] >>"));
}

TEST(ExtPdfProducer, ReplaceImagesNeedsEqualCounts)
{
    TExtPdfProducer target;
    target.AddObject(0, 0, otImage)->AppendHeader("<</N 0>>");
    target.AddObject(1, 0, otImage)->AppendHeader("<</N 1>>");
    TExtPdfProducer source;
    TExtPdfProducerObject *replacement = source.AddObject(7, 0, otImage);
    replacement->AppendHeader("<</New ##8 0##>>");
    replacement->AppendStream(QByteArray("px"));
    try {
        target.ReplaceImages(source);
        FAIL();
    } catch (const Exception &error) {
        EXPECT_EQ(error.Message(),
            QStringLiteral("PDF Producer failed to replace images: image count in the source "
                           "is different from destination"));
    }
    // The first image is unchanged after the exception, so the counts have to be compared before
    // anything is replaced.
    EXPECT_EQ(target.GetObjectByID(MakeJointID(0, 0), true)->Header(), QByteArray("<</N 0>>"));

    source.AddObject(9, 0, otImage)->AppendHeader("<</N 9>>");
    // The source is purged on purpose: its images must be usable even when they are swapped out.
    source.Purge();
    target.ReplaceImages(source);
    // Images are paired in order, so the content of source object 7 arrives in target object 0,
    // which keeps its own number. The marker in the new header must count as a reference as well.
    TExtPdfProducerObject *first = target.GetObjectByID(MakeJointID(0, 0), true);
    EXPECT_EQ(first->Header(), QByteArray("<</New ##8 0##>>"));
    EXPECT_EQ(*first->AcquireStream(), QByteArray("px"));
    EXPECT_TRUE(first->HasReferenceTo(8, 0));
}

TEST(ExtPdfProducer, CloneAndCallbacksBuildObjects)
{
    TExtPdfProducer producer;
    TExtPdfProducerCallbacks callbacks {};
    TExtPdfProducer::InitProducerCallbacks(callbacks, &producer);
    void *page = callbacks.AddObject(callbacks.Context, 0, 0, otPage);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(callbacks.AddObject(callbacks.Context, 0, 0, otPage), nullptr);
    // The callbacks take the length separately; 51 is the exact size of this header and must
    // change with it.
    callbacks.AppendHeader(page, "<</Type /Page /Parent 2 0 R /MediaBox [0 0 10 10]>>", 51);
    callbacks.AppendStream(page, "ab", 2);

    producer.Purge();
    const std::unique_ptr<TExtPdfProducer> copy = producer.Clone(false);
    ASSERT_EQ(copy->ObjectCount(), 1);
    TExtPdfProducerObject *copied = copy->Objects().front();
    EXPECT_EQ(copied->Header(), QByteArray("<</Type /Page /Parent 2 0 R /MediaBox [0 0 10 10]>>"));
    EXPECT_EQ(*copied->AcquireStream(), QByteArray("ab"));
    // The source was purged before cloning and is read here without an explicit restore, so its
    // objects must be back by now.
    EXPECT_TRUE(copied->IsClone(*producer.Objects().front()));
}
