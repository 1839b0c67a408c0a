// The packed rich-text record: its report helper, appending, and the packed resources.
#include "platform/richtext/ExtRichText.h"
#include "platform/richtext/Rtf.h"

#include "foundation/containers/StdHashRoutines.h"

#include <QBuffer>
#include <QTextDocument>
#include <QThread>
#include <QtEndian>
#include <gtest/gtest.h>
#include <zlib.h>

using namespace bcv;

namespace {

TExtRichText Rich(const QString &AText)
{
    TExtRichText text;
    QTextDocument doc;
    doc.setPlainText(AText);
    text.Assign(doc);
    return text;
}

// Sets the field directly instead of going through Assign, so the record has plain text but no
// rich part.
TExtRichText Plain(const QString &AText)
{
    TExtRichText text;
    text.PlainText = AText;
    return text;
}

// Builds a packed resource: eight bytes of little-endian size, then a zlib stream. qCompress puts
// its own four-byte length in front, which mid(4) removes. The stated size is a separate argument
// so that a test can make it disagree with the content.
QByteArray Packed(const QByteArray &AContent, quint64 AStatedSize)
{
    QByteArray prefix(8, '\0');
    qToLittleEndian<quint64>(AStatedSize, prefix.data());
    return prefix + qCompress(AContent, 9).mid(4);
}

/// A zlib stream of AMiB mebibytes of zero bytes, about a thousandth of that in size: one compressed
/// mebibyte repeated, then an empty last block and the checksum.
QByteArray ZerosStream(int AMiB)
{
    const QByteArray mebibyte(1 << 20, '\0');
    z_stream z {};
    deflateInit(&z, 9);
    // Z_SYNC_FLUSH ends the output on a byte boundary but keeps the compression window, so the
    // pieces can simply be joined. The 64 KB buffer is far more than a mebibyte of zeros needs;
    // the unused tail is cut off.
    const auto flushed = [&] {
        QByteArray out(64 * 1024, Qt::Uninitialized);
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(mebibyte.constData()));
        z.avail_in = uInt(mebibyte.size());
        z.next_out = reinterpret_cast<Bytef *>(out.data());
        z.avail_out = uInt(out.size());
        deflate(&z, Z_SYNC_FLUSH);
        out.truncate(out.size() - qsizetype(z.avail_out));
        return out;
    };
    QByteArray stream = flushed(); // the zlib header and the first mebibyte
    // The first piece cannot be repeated because it carries the zlib header. This one can: its
    // back references find zeros wherever it is placed after the first.
    const QByteArray next = flushed(); // byte-aligned, referring back to zeros only
    deflateEnd(&z);
    for (int i = 1; i < AMiB; ++i)
        stream += next;
    const quint64 bytes = quint64(AMiB) << 20;
    QByteArray trailer("\x03\x00", 2); // the last block, empty
    trailer.resize(6);
    // Zero bytes leave the low Adler-32 sum at 1, and the high sum grows by 1 per byte, modulo
    // 65521. For 4 MiB that is 4194304 % 65521 = 960, giving 0x03C00001.
    qToBigEndian<quint32>(quint32(((bytes % 65521) << 16) | 1), trailer.data() + 2); // Adler-32 of zeros
    return stream + trailer;
}

} // namespace

TEST(ExtRichTextRecordTest, BlankStateHashAndMaximumCompression)
{
    TExtRichText text = Plain("note");
    text.Data = 42;
    EXPECT_FALSE(text.IsBlank());
    EXPECT_FALSE(text.HasRichText());
    EXPECT_EQ(text.GetRichTextHashCode(), 0);
    // Data neither counts towards blankness nor is cleared: the record is blank afterwards while
    // Data is still 42.
    text.MakeBlank();
    EXPECT_TRUE(text.IsBlank());
    EXPECT_EQ(text.Data, 42);
    text.RichTextZip = Variant();
    EXPECT_FALSE(text.HasRichText());

    const TExtRichText rich = Rich("Call back");
    const QByteArray packed = rich.RichTextZip.ToByteArray();
    EXPECT_EQ(packed.left(2), QByteArray("\x78\xDA")); // zlib header of the best compression level
    // The hash is taken over the packed bytes, not the text, so it depends on how the text was
    // written and compressed.
    EXPECT_EQ(
        rich.GetRichTextHashCode(), qint32(Crc32c(quint32(packed.size()), packed.constData(), quint32(packed.size()))));

    TExtRichText copy;
    copy.CopyFrom(rich);
    EXPECT_EQ(copy.PlainText, rich.PlainText);
    EXPECT_EQ(copy.GetRichTextHashCode(), rich.GetRichTextHashCode());
}

TEST(ExtRichTextRecordTest, ReportHelperLoadsAndCapturesTheText)
{
    const TExtRichText rich = Rich("  First line\nSecond line  ");
    const auto helper = rich.CreateReportHelper();
    EXPECT_EQ(helper->Document().toPlainText(), "  First line\nSecond line  ");
    TExtRichText captured;
    captured.CaptureFromReportHelper(*helper, true);
    EXPECT_EQ(captured.PlainText, "First line\nSecond line");
    // The same record is captured into twice, so the empty PlainText shows that passing false
    // clears the earlier text and does not just leave it alone.
    captured.CaptureFromReportHelper(*helper, false);
    EXPECT_TRUE(captured.PlainText.isEmpty());
    EXPECT_TRUE(captured.HasRichText());

    EXPECT_TRUE(Plain("only plain").CreateReportHelper()->Document().isEmpty());

    TExtRichText damaged;
    damaged.RichTextZip = Variant(QByteArray("not zlib"));
    // Caught by hand because the message prefix is checked as well as the throw.
    try {
        damaged.CreateReportHelper();
        FAIL() << "a damaged packed text was loaded";
    } catch (const Exception &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith("Error in TExtRichText.CreateReportHelper: "));
    }
}

TEST(ExtRichTextRecordTest, ReportHelperWorksInAWorkerThread)
{
    const TExtRichText first = Rich("From the worker");
    TExtRichText result = first;
    QString error;
    // An exception leaving the thread's function would end the program, so its text is carried out
    // in a local variable and checked after the wait.
    QThread *worker = QThread::create([&] {
        try {
            result.AppendFromRichText(Rich("with a table"));
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        }
    });
    worker->start();
    // The lambda writes to locals by reference; once wait() returns true the thread has finished,
    // and they can be read and the thread deleted.
    ASSERT_TRUE(worker->wait(60000));
    delete worker;
    EXPECT_TRUE(error.isEmpty()) << qPrintable(error);
    EXPECT_EQ(result.PlainText, "From the worker\nwith a table");
}

TEST(ExtRichTextRecordTest, AppendingFollowsTheRecordsParts)
{
    // Into a record without plain text: the other is copied unchanged.
    TExtRichText blank;
    blank.Data = 7;
    const TExtRichText rich = Rich("Rich part");
    blank.AppendFromRichText(rich);
    EXPECT_EQ(blank.PlainText, rich.PlainText);
    EXPECT_EQ(blank.GetRichTextHashCode(), rich.GetRichTextHashCode());
    EXPECT_EQ(blank.Data, 7);

    // Plain text appended to a rich record ends its document and refreshes the plain text.
    TExtRichText target = Rich("Rich part");
    target.AppendFromRichText(Plain("plain addition"));
    EXPECT_EQ(target.PlainText, "Rich part\nplain addition");
    EXPECT_EQ(target.CreateReportHelper()->Document().toPlainText(), "Rich part\nplain addition");

    // Two rich records: both documents, in order.
    target = Rich("One");
    target.AppendFromRichText(Rich("Two"));
    EXPECT_EQ(target.CreateReportHelper()->Document().toPlainText(), "One\nTwo");
    EXPECT_EQ(target.PlainText, "One\nTwo");

    // Plain text only here: joined by CR LF, the other's rich part taken over.
    target = Plain("Mine");
    // "Mine" goes into PlainText alone: the unchanged hash shows that the rich part is exactly the
    // other record's.
    target.AppendFromRichText(rich);
    EXPECT_EQ(target.PlainText, "Mine\r\nRich part");
    EXPECT_EQ(target.GetRichTextHashCode(), rich.GetRichTextHashCode());

    // Plain text to a plain-only record keeps the record's own text first.
    target = Plain("Mine");
    // Unlike the case above, this creates a rich part for a record that had none, and the texts
    // are joined by a bare line feed.
    target.AppendFromPlainText("more");
    EXPECT_EQ(target.PlainText, "Mine\nmore");
    EXPECT_TRUE(target.HasRichText());

    // A damaged other rich text leaves this one as it was.
    target = Rich("Kept");
    const TExtRichText before = target;
    TExtRichText damaged = Plain("x");
    damaged.RichTextZip = Variant(QByteArray("not zlib"));
    EXPECT_ANY_THROW(target.AppendFromRichText(damaged));
    EXPECT_EQ(target.PlainText, before.PlainText);
    EXPECT_EQ(target.GetRichTextHashCode(), before.GetRichTextHashCode());
}

TEST(PackedResourceTest, BlobAfterHeaderAndUnpackingToTheStatedSize)
{
    const QByteArray content = "{\\rtf1 packed}";
    QByteArray bytes = Packed(content, quint64(content.size()));
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadOnly);
    Variant blob;
    // Passes over the eight-byte size and returns the bare zlib stream, which is the form
    // RichTextZip holds, so GetRtf can unpack it directly.
    ReadBlobVariantAfterHeader(stream, blob);
    TExtRichText text;
    text.RichTextZip = blob;
    EXPECT_EQ(text.GetRtf(), content);
    // The first read used up the stream, and UnpackPackedStream needs to start at the size header.
    stream.seek(0);
    EXPECT_EQ(UnpackPackedStream(stream), content);

    QByteArray shortStream("1234");
    QBuffer tooShort(&shortStream);
    tooShort.open(QIODevice::ReadOnly);
    // Four bytes are less than the header. The blob still holds the value read above, so the null
    // result shows that it is reset on short input.
    ReadBlobVariantAfterHeader(tooShort, blob);
    EXPECT_TRUE(blob.IsNull());

    // The content is 14 bytes long, so the stated sizes are 13 and 15: a size too small and one
    // too large must both be refused.
    for (const quint64 stated : {quint64(content.size() - 1), quint64(content.size() + 1)}) {
        QByteArray wrong = Packed(content, stated);
        QBuffer buffer(&wrong);
        buffer.open(QIODevice::ReadOnly);
        EXPECT_ANY_THROW(UnpackPackedStream(buffer)) << stated;
    }
}

TEST(ExtRichTextTest, UnpackingIsBoundedTo256MB)
{
    TExtRichText text;
    // The small stream comes first to prove that the hand-built format unpacks correctly; the
    // failure below is then due to the limit and not to a malformed stream.
    text.RichTextZip = Variant(ZerosStream(4));
    EXPECT_EQ(text.GetRtf(), QByteArray(4 << 20, '\0'));

    text.RichTextZip = Variant(ZerosStream(1024));
    try {
        text.GetRtf();
        ADD_FAILURE() << "a gigabyte was unpacked";
    } catch (const ERtfError &e) {
        EXPECT_EQ(
            e.Message(), QStringLiteral("The stored rich text unpacks to more than 256 MB and cannot be opened."));
    }
}

TEST(PackedResourceTest, DefaultTextsAndWorkbookAreBuiltIn)
{
    const QMap<QString, TExtRichText> &texts = DefaultRichTexts();
    EXPECT_EQ(texts.size(), 16);
    // The built-in texts carry no plain part, so their RTF has to be loaded to show that there is
    // readable text in it.
    for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
        ASSERT_TRUE(it->HasRichText()) << qPrintable(it.key());
        EXPECT_TRUE(it->PlainText.isEmpty());
        QTextDocument doc;
        LoadRtf(doc, it->GetRtf());
        EXPECT_FALSE(doc.toPlainText().trimmed().isEmpty()) << qPrintable(it.key());
    }
    EXPECT_TRUE(DefaultRichText("LicenseAgreement").HasRichText());
    EXPECT_TRUE(DefaultRichText("NoSuchText").IsBlank());

    TExtRichText workbook;
    // The record serves here as a plain unpacker: GetRtf returns the unpacked bytes without
    // requiring them to be RTF.
    workbook.RichTextZip = DefaultInvoiceWorkbook();
    EXPECT_TRUE(workbook.GetRtf().startsWith("PK\x03\x04")); // a zip archive, as .xlsx files are
    Variant missing;
    EXPECT_ANY_THROW(LoadPackedResourceBlob("NoSuchResource_rtfz", missing));
}
