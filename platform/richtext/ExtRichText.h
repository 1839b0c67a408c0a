// A rich text as the records store it: the plain text beside the document as zlib-packed RTF, so that
// lists and searches read the plain part and screens show the rich one.
#pragma once

#include "foundation/core/Variant.h"

#include <QString>

class QTextCursor;
class QTextDocument;

namespace bcv {

/// A value type; any thread. RichTextZip is a byte-array Variant holding a zlib stream of RTF, or Null.
struct TExtRichText {
    QString PlainText;
    Variant RichTextZip = Variant::Null();
    qint64 Data = 0;

    /// The packed part is neither Null, Empty nor an empty array.
    bool HasRichText() const;
    /// No plain text and no rich text.
    bool IsBlank() const { return PlainText.isEmpty() && !HasRichText(); }
    /// Clears the plain text and makes the packed part Null.
    void MakeBlank();
    /// A hash of the packed part (0 without one); equal packed texts give equal hashes.
    qint32 GetRichTextHashCode() const;

    /// The unpacked RTF; empty without rich text. Throws ERtfError when the packed part is damaged.
    QByteArray GetRtf() const;
    /// Packs the RTF; an empty text makes the packed part Null.
    void SetRtf(const QByteArray &ARtf);
    /// Stores the document as packed RTF and its plain text.
    void Assign(const QTextDocument &ADocument);
    /// Inserts the rich part at the cursor, or the plain text when there is none. Throws ERtfError for
    /// a damaged packed part (nothing is inserted then).
    void InsertInto(QTextCursor &ACursor) const;
};

} // namespace bcv
