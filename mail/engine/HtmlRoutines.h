// HTML made plain for previews and search, and plain text framed as HTML.
#pragma once

#include <QString>

namespace bcv {

/// The text of an HTML text: white space runs made one blank, paragraphs, headings, divisions, table
/// rows and rules separated by a blank line, "br" by a line break (CR LF), "pre" content kept as it
/// is; scripts, styles and comments left out; character references decoded. Any thread.
QString HtmlToPlainText(const QString &AHtml);
/// "&" to "&amp;", then "<", ">" and the double quote to "&lt;", "&gt;", "&quot;".
QString HtmlEscapeText(const QString &AText);
/// "<html><body><pre>" CR LF, the escaped text, CR LF "</pre></body></html>".
QString PlainTextToHtml(const QString &AText);

} // namespace bcv
