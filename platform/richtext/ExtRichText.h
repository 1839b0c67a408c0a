// A rich text as the records store it: the plain text beside the document as zlib-packed RTF, so that
// lists and searches read the plain part and screens show the rich one. Also the off-screen document
// such texts are loaded, merged and measured in, the reader of packed resources (8-byte little-endian
// size, then a zlib stream) and the built-in default texts.
#pragma once

#include "foundation/core/Variant.h"

#include <QMap>
#include <QString>
#include <memory>

class QIODevice;
class QTextCursor;
class QTextDocument;

namespace bcv {

class TStdPooledThread;
class TRVCanvasReportHelper;

/// A value type; any thread. RichTextZip is a byte-array Variant holding a zlib stream (maximum
/// compression) of RTF, or Null.
struct TExtRichText {
    QString PlainText;
    Variant RichTextZip = Variant::Null();
    qint64 Data = 0;

    /// The packed part is neither Null, Empty nor an empty array.
    bool HasRichText() const;
    /// No plain text and no rich text.
    bool IsBlank() const { return PlainText.isEmpty() && !HasRichText(); }
    /// Clears the plain text and makes the packed part Null; Data stays.
    void MakeBlank();
    /// Copies all three fields.
    void CopyFrom(const TExtRichText &ARichText);
    /// CRC-32C of the packed bytes seeded with their count; 0 without rich text.
    qint32 GetRichTextHashCode() const;

    /// The largest RTF GetRtf unpacks: 256 MiB.
    static constexpr qint64 kMaxRtfSize = qint64(256) << 20;

    /// The unpacked RTF; empty without rich text. Throws ERtfError when the packed part is damaged, and
    /// "The stored rich text unpacks to more than 256 MB and cannot be opened." past kMaxRtfSize.
    QByteArray GetRtf() const;
    /// Packs the RTF; an empty text makes the packed part Null.
    void SetRtf(const QByteArray &ARtf);
    /// Stores the document as packed RTF and its trimmed plain text.
    void Assign(const QTextDocument &ADocument);
    /// Inserts the rich part at the cursor, or the plain text when there is none. Throws ERtfError for
    /// a damaged packed part (nothing is inserted then).
    void InsertInto(QTextCursor &ACursor) const;

    /// An off-screen document holding the rich part (empty without one). Any thread: the document
    /// belongs to the calling thread. Throws "Error in TExtRichText.CreateReportHelper: …" when the
    /// packed part cannot be read.
    std::unique_ptr<TRVCanvasReportHelper> CreateReportHelper(TStdPooledThread *AThread = nullptr) const;
    /// Stores the helper's document as packed RTF and, when asked, its trimmed plain text (otherwise
    /// PlainText becomes empty).
    void CaptureFromReportHelper(const TRVCanvasReportHelper &AReportHelper, bool ACapturePlainText);
    /// Appends the text as a paragraph of its own in the default format. A record with plain text
    /// only keeps that text as the first paragraph.
    void AppendFromPlainText(const QString &APlainText, TStdPooledThread *AThread = nullptr);
    /// Appends another rich text: copied into a record without plain text; its plain text appended
    /// when it has no rich part; its document appended after this one's when both have one; with
    /// plain text only here, the plain texts are joined by CR LF and its rich part taken over.
    void AppendFromRichText(const TExtRichText &ARichText, TStdPooledThread *AThread = nullptr);
};

/// An off-screen rich-text document for loading, merging and measuring texts without widgets; any
/// thread, one thread at a time.
class TRVCanvasReportHelper
{
public:
    TRVCanvasReportHelper();
    ~TRVCanvasReportHelper();
    TRVCanvasReportHelper(const TRVCanvasReportHelper &) = delete;
    TRVCanvasReportHelper &operator=(const TRVCanvasReportHelper &) = delete;

    /// A helper made for work in that pooled thread (or nullptr for the calling thread).
    static std::unique_ptr<TRVCanvasReportHelper> CreateThreaded(TStdPooledThread *AThread);

    QTextDocument &Document() { return *FDocument; }
    const QTextDocument &Document() const { return *FDocument; }
    TStdPooledThread *Thread() const { return FThread; }

private:
    std::unique_ptr<QTextDocument> FDocument;
    TStdPooledThread *FThread = nullptr;
};

// ---- Packed resources -------------------------------------------------------------------------------

/// The bytes after the 8-byte size prefix, from position 8 to the end, as a byte array; Null when
/// the device cannot be read there.
void ReadBlobVariantAfterHeader(QIODevice &AStream, Variant &AVariant);
/// The packed part of the built-in resource AName (e.g. "LicenseAgreement_rtfz"); Null when it
/// cannot be read. Throws "Resource not found: " + AName for a name the program does not hold.
void LoadPackedResourceBlob(const QString &AName, Variant &AVariant);
/// The unpacked content of a packed stream read from its position: the data must inflate to exactly
/// the size the prefix states, never more ("Could not decompress data: …" otherwise).
QByteArray UnpackPackedStream(QIODevice &AStream);

/// The default texts by resource name without "_rtfz" (e.g. "LicenseAgreement"), each with only
/// RichTextZip set; loaded on first use, then shared read-only by all threads.
const QMap<QString, TExtRichText> &DefaultRichTexts();
/// One default text; a blank record for a name that is not one of them.
TExtRichText DefaultRichText(const QString &AName);
/// The zlib-packed default invoice workbook (.xlsx), without the size prefix.
const Variant &DefaultInvoiceWorkbook();

} // namespace bcv
