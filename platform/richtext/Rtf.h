// Reading and writing rich text in RTF for QTextDocument: the subset the program's stored texts,
// reports and logs use (fonts, sizes, colours, bold, italic, underline, strike-out, paragraph
// alignment, indents and spacing, line breaks, tabs, Unicode and code-page characters, and simple
// tables of text cells).
#pragma once

#include "foundation/core/Exception.h"

#include <QByteArray>

class QTextCursor;
class QTextDocument;

namespace bcv {

/// Raised for data that is not RTF or ends inside a group; nothing has been inserted then.
class ERtfError : public Exception
{
public:
    using Exception::Exception;
};

// All functions: any thread, one document at a time (QTextDocument is not shared between threads).

/// Inserts the RTF document at the cursor, which ends after it. Unknown control words and
/// destinations (pictures, style sheets, document information) are skipped. Throws ERtfError when
/// the data does not start with "{\rtf" or its groups do not balance; the document is unchanged then.
void InsertRtf(QTextCursor &ACursor, const QByteArray &ARtf);
/// Replaces the document's content with the RTF document. Throws like InsertRtf.
void LoadRtf(QTextDocument &ADocument, const QByteArray &ARtf);
/// The whole document as RTF (ANSI with \u escapes for everything beyond 7-bit ASCII).
QByteArray SaveRtf(const QTextDocument &ADocument);

} // namespace bcv
