// HTML made plain for previews and search, and plain text framed as HTML.
#pragma once

#include <QIODevice>
#include <QString>
#include <functional>

namespace bcv {

/// The text of an HTML text: white space runs made one blank, paragraphs, headings, divisions, table
/// rows and rules separated by a blank line, "br" by a line break (CR LF), "pre" content kept as it
/// is; scripts, styles and comments left out; character references decoded. Any thread.
QString HtmlToPlainText(const QString &AHtml);
/// "&" to "&amp;", then "<", ">" and the double quote to "&lt;", "&gt;", "&quot;".
QString HtmlEscapeText(const QString &AText);
/// "<html><body><pre>" CR LF, the escaped text, CR LF "</pre></body></html>".
QString PlainTextToHtml(const QString &AText);

/// Supplies the picture of an "img" source. ASource comes in as the tag's source and may be rewritten;
/// true means the outputs are to be used: with AStream, its whole content (and AContentType) become a
/// "data:" source, and the routine frees the stream when AOwnsStream is set; without, ASource as left.
/// False leaves the tag as it was.
using THtmlImageProvider
    = std::function<bool(QString &ASource, QString &AContentType, bool &AOwnsStream, QIODevice *&AStream)>;

/// Copies HTML from stream to stream unchanged but for the sources of "img" tags, which the provider may
/// replace. The source is decoded by the character set it declares (UTF-8 when none); the output is
/// UTF-8. Stream errors pass on (EStreamError).
void EmbedHtmlImages(QIODevice &ASource, QIODevice &ADest, const THtmlImageProvider &AProvider);
void EmbedHtmlImagesToStream(const QString &AHtml, QIODevice &ADest, const THtmlImageProvider &AProvider);
QString EmbedHtmlImagesToString(const QString &AHtml, const THtmlImageProvider &AProvider);
/// Into a new file (an existing one is deleted first); raises "Failed to create a new file: " and the
/// name as given when the old file cannot be deleted or the new one created.
void EmbedHtmlImagesToFile(const QString &AHtml, const QString &AFileName, const THtmlImageProvider &AProvider);

} // namespace bcv
