/*
 * Converts between the stored form of a rich text, plain text beside packed RTF, and a live
 * QTextDocument. Saving runs from the document through SaveRtf and SetRtf into RichTextZip;
 * loading runs back through GetRtf, which limits the unpacked size, into a cursor or an off-screen
 * helper. The append methods either combine the stored fields directly or load a helper, add at
 * its end and capture both parts again. The rest reads packed resources and keeps the built-in
 * texts in statics filled on first use.
 */
#include "platform/richtext/ExtRichText.h"

#include "foundation/files/StdFileRoutines.h"
#include "platform/richtext/Rtf.h"

#include <QBuffer>
#include <QFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace bcv {

namespace {

// ReadBlobVariantAfterHeader skips these bytes and yields a bare zlib stream, while
// UnpackPackedStream needs a stream that still starts with them.
constexpr qint64 PackedHeaderSize = 8;

// The default texts the program carries as Qt resources under :/richtext/.
const char *const DefaultTextNames[] = {"AccountActivationInstructions", "ProblemEmailTemplate",
    "ReminderEmailTemplate", "DocumentPublicationEmailTemplate", "ClientEmailTemplate",
    "DocumentAttachmentEmailTemplate", "InvoiceAttachmentEmailTemplate", "SystemMessageEmailTemplate",
    "PasswordReminderEmailTemplate", "LicenseAgreement", "ClientPortalDocumentUploadEmailTemplate",
    "ReferralThankYouEmailTemplate", "ProjectTaskCompletionEmailTemplate", "ProjectCreationEmailTemplate",
    "ProjectCompletionEmailTemplate", "InvoicePublicationEmailTemplate"};

// Starts a paragraph of its own unless the document is still empty.
QTextCursor EndCursor(QTextDocument &ADocument)
{
    QTextCursor cursor(&ADocument);
    cursor.movePosition(QTextCursor::End);
    // An empty document already has one block, so inserting another would leave a blank first
    // paragraph. The default formats keep the new paragraph from inheriting the style of the one
    // before it.
    if (!ADocument.isEmpty())
        cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    return cursor;
}

} // namespace

bool TExtRichText::HasRichText() const
{
    // The type is tested first, so a variant that is not a byte array counts as no rich text and
    // is never converted.
    return RichTextZip.IsByteArray() && !RichTextZip.ToByteArray().isEmpty();
}

void TExtRichText::MakeBlank()
{
    PlainText.clear();
    RichTextZip = Variant::Null();
}

void TExtRichText::CopyFrom(const TExtRichText &ARichText)
{
    PlainText = ARichText.PlainText;
    RichTextZip = ARichText.RichTextZip;
    Data = ARichText.Data;
}

qint32 TExtRichText::GetRichTextHashCode() const
{
    return HasRichText() ? qint32(BlobVariantHashCode(RichTextZip)) : 0;
}

QByteArray TExtRichText::GetRtf() const
{
    if (!HasRichText())
        return {};
    // Bounded: a few stored bytes can stand for gigabytes.
    QByteArray rtf;
    // The limit error is caught before the general one; in the other order an oversized text could
    // be reported as damaged.
    try {
        rtf = InflateBytes(RichTextZip.ToByteArray(), kMaxRtfSize);
    } catch (const EDecompressLimitError &) {
        throw ERtfError(QStringLiteral("The stored rich text unpacks to more than %1 MB and cannot be opened.")
                            .arg(kMaxRtfSize / (1024 * 1024)));
    } catch (const Exception &) {
        throw ERtfError(QStringLiteral("The stored rich text is damaged and cannot be unpacked."));
    }
    // SetRtf stores Null for an empty RTF, so a packed part that unpacks to nothing was not made
    // by it and is treated as damage.
    if (rtf.isEmpty())
        throw ERtfError(QStringLiteral("The stored rich text is damaged and cannot be unpacked."));
    return rtf;
}

void TExtRichText::SetRtf(const QByteArray &ARtf)
{
    // qCompress puts a 4-byte length before the zlib data, and mid(4) drops it, leaving the bare
    // stream that GetRtf inflates. The result therefore cannot be passed to qUncompress, which
    // expects that length.
    if (ARtf.isEmpty())
        RichTextZip = Variant::Null();
    else
        RichTextZip = Variant(qCompress(ARtf, 9).mid(4));
}

void TExtRichText::Assign(const QTextDocument &ADocument)
{
    PlainText = ADocument.toPlainText().trimmed();
    SetRtf(SaveRtf(ADocument));
}

void TExtRichText::InsertInto(QTextCursor &ACursor) const
{
    // GetRtf runs as an argument, so its exception arrives before InsertRtf touches the document.
    if (HasRichText())
        InsertRtf(ACursor, GetRtf());
    else
        ACursor.insertText(PlainText);
}

std::unique_ptr<TRVCanvasReportHelper> TExtRichText::CreateReportHelper(TStdPooledThread *AThread) const
{
    std::unique_ptr<TRVCanvasReportHelper> helper;
    try {
        helper = TRVCanvasReportHelper::CreateThreaded(AThread);
    } catch (const std::exception &e) {
        throw Exception(
            QStringLiteral("Error in TExtRichText.CreateReportHelper (%1): %2")
                .arg(AThread ? QStringLiteral("thread") : QStringLiteral("main"), QString::fromUtf8(e.what())));
    }
    if (!helper)
        throw Exception(QStringLiteral("Failed to create TRVCanvasReportHelper"));
    // A record with plain text only yields an empty document; a caller that needs the plain text
    // must insert it, as AppendFromPlainText does.
    if (HasRichText()) {
        try {
            LoadRtf(helper->Document(), GetRtf());
        } catch (const std::exception &e) {
            // The error is rethrown as a plain Exception, so callers of this method cannot catch
            // ERtfError for a damaged text.
            throw Exception(QStringLiteral("Error in TExtRichText.CreateReportHelper: ") + QString::fromUtf8(e.what()));
        }
    }
    return helper;
}

void TExtRichText::CaptureFromReportHelper(const TRVCanvasReportHelper &AReportHelper, bool ACapturePlainText)
{
    SetRtf(SaveRtf(AReportHelper.Document()));
    PlainText = ACapturePlainText ? AReportHelper.Document().toPlainText().trimmed() : QString();
}

void TExtRichText::AppendFromPlainText(const QString &APlainText, TStdPooledThread *AThread)
{
    const std::unique_ptr<TRVCanvasReportHelper> helper = CreateReportHelper(AThread);
    // Without this the plain text would be lost when the document is captured. With "a" stored and
    // "b" appended, "a" fills the empty first block, "b" gets a block of its own, and the record
    // then has a rich part too.
    if (!HasRichText() && !PlainText.isEmpty())
        EndCursor(helper->Document()).insertText(PlainText);
    EndCursor(helper->Document()).insertText(APlainText);
    CaptureFromReportHelper(*helper, true);
}

void TExtRichText::AppendFromRichText(const TExtRichText &ARichText, TStdPooledThread *AThread)
{
    if (PlainText.isEmpty()) {
        // Data is not taken over here, unlike in CopyFrom.
        PlainText = ARichText.PlainText;
        RichTextZip = ARichText.RichTextZip;
    } else if (!ARichText.HasRichText()) {
        AppendFromPlainText(ARichText.PlainText, AThread);
    } else if (HasRichText()) {
        const std::unique_ptr<TRVCanvasReportHelper> helper = CreateReportHelper(AThread);
        // Unpacked first, so that a damaged other text leaves this one as it was.
        const QByteArray other = ARichText.GetRtf();
        QTextCursor cursor = EndCursor(helper->Document());
        InsertRtf(cursor, other);
        // The plain text is derived again from the merged document, so its paragraphs are
        // separated by a line feed, not by the CR LF used when plain texts are joined directly.
        CaptureFromReportHelper(*helper, true);
    } else {
        PlainText += QStringLiteral("\r\n") + ARichText.PlainText;
        RichTextZip = ARichText.RichTextZip;
    }
}

// ---- TRVCanvasReportHelper ---------------------------------------------------------------------------

// QTextDocument is reentrant and needs no window system, so the document is made in the thread that
// uses it: made elsewhere, the frames and tables it creates as its children would belong to
// another thread.
TRVCanvasReportHelper::TRVCanvasReportHelper() : FDocument(std::make_unique<QTextDocument>()) { }

// Defined here because the header only declares QTextDocument, and unique_ptr needs the complete
// type to delete it.
TRVCanvasReportHelper::~TRVCanvasReportHelper() = default;

// Nothing is handed to AThread, the pointer is only kept. The document belongs to the calling
// thread, so call this in the thread that will use it.
std::unique_ptr<TRVCanvasReportHelper> TRVCanvasReportHelper::CreateThreaded(TStdPooledThread *AThread)
{
    auto helper = std::make_unique<TRVCanvasReportHelper>();
    helper->FThread = AThread;
    return helper;
}

// ---- Packed resources -------------------------------------------------------------------------------

void ReadBlobVariantAfterHeader(QIODevice &AStream, Variant &AVariant)
{
    // Set first, so each failure below leaves Null and not the caller's old value. A 20-byte
    // device gives 12 bytes, one of exactly 8 gives an empty array, and a shorter one or a short
    // read gives Null.
    AVariant = Variant::Null();
    const qint64 size = AStream.size() - PackedHeaderSize;
    if (size < 0 || !AStream.seek(PackedHeaderSize))
        return;
    const QByteArray bytes = AStream.read(size);
    if (bytes.size() == size)
        AVariant = Variant(bytes);
}

void LoadPackedResourceBlob(const QString &AName, Variant &AVariant)
{
    QFile file(QStringLiteral(":/richtext/") + AName);
    if (!file.exists())
        throw Exception(QStringLiteral("Resource not found: ") + AName);
    AVariant = Variant::Null();
    if (file.open(QIODevice::ReadOnly))
        ReadBlobVariantAfterHeader(file, AVariant);
}

QByteArray UnpackPackedStream(QIODevice &AStream)
{
    QBuffer target;
    target.open(QIODevice::WriteOnly);
    UnzipSizedStream(AStream, target);
    return target.data();
}

const QMap<QString, TExtRichText> &DefaultRichTexts()
{
    // Initialised once even if several threads arrive together. If a resource is missing, the
    // exception leaves the map unset and the next call tries again.
    static const QMap<QString, TExtRichText> texts = [] {
        QMap<QString, TExtRichText> result;
        for (const char *name : DefaultTextNames) {
            TExtRichText text;
            LoadPackedResourceBlob(QLatin1String(name) + QStringLiteral("_rtfz"), text.RichTextZip);
            result.insert(QLatin1String(name), text);
        }
        return result;
    }();
    return texts;
}

TExtRichText DefaultRichText(const QString &AName)
{
    // Returns a copy, so the caller may edit it without changing the shared map.
    return DefaultRichTexts().value(AName);
}

const Variant &DefaultInvoiceWorkbook()
{
    // Kept packed and without its size prefix, so it must be inflated as a bare zlib stream and
    // not through UnpackPackedStream.
    static const Variant workbook = [] {
        Variant result;
        LoadPackedResourceBlob(QStringLiteral("DefaultInvoiceTemplate_xlsxz"), result);
        return result;
    }();
    return workbook;
}

} // namespace bcv
