/*
 * Turns HTML into plain text and back, and rewrites the images of an HTML page, inlining their
 * data where a provider supplies it. For plain text, a scanner splits the markup and feeds texts
 * and tag names in document order to a writer, which decides on blanks and line breaks. For
 * images, the string, stream and file forms all end in one routine that decodes the bytes, copies
 * the markup and passes each complete image tag to the provider. Both scanners use the same search
 * for a tag's end and step over comments, scripts and styles.
 */
#include "mail/engine/HtmlRoutines.h"

#include "foundation/core/Exception.h"
#include "foundation/files/StdFileRoutines.h"
#include "foundation/files/StreamIo.h"
#include "mail/engine/TextCoders.h"

#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>

namespace bcv {

namespace {

// The no-break space is not in this set, so several of them between two words are not collapsed
// into one blank.
bool IsHtmlSpace(QChar c)
{
    const char16_t u = c.unicode();
    return u == ' ' || u == '\t' || u == '\n' || u == '\r' || u == '\f' || u == '\v';
}

// Decodes in a single pass, so "&amp;lt;" gives "&lt;" and not "<". Names are case-sensitive, as
// "auml" and "Auml" differ. Anything not recognised keeps its "&" and the scan goes on with the
// next character.
QString DecodeEntities(QStringView text)
{
    static const QHash<QString, char16_t> names = {{QStringLiteral("amp"), u'&'}, {QStringLiteral("lt"), u'<'},
        {QStringLiteral("gt"), u'>'}, {QStringLiteral("quot"), u'"'}, {QStringLiteral("apos"), u'\''},
        {QStringLiteral("nbsp"), u'\u00a0'}, {QStringLiteral("copy"), u'\u00a9'}, {QStringLiteral("reg"), u'\u00ae'},
        {QStringLiteral("euro"), u'\u20ac'}, {QStringLiteral("ndash"), u'\u2013'}, {QStringLiteral("mdash"), u'\u2014'},
        {QStringLiteral("auml"), u'\u00e4'}, {QStringLiteral("ouml"), u'\u00f6'}, {QStringLiteral("uuml"), u'\u00fc'},
        {QStringLiteral("Auml"), u'\u00c4'}, {QStringLiteral("Ouml"), u'\u00d6'}, {QStringLiteral("Uuml"), u'\u00dc'},
        {QStringLiteral("szlig"), u'\u00df'}, {QStringLiteral("hellip"), u'\u2026'},
        {QStringLiteral("bull"), u'\u2022'}};
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('&')) {
            out.append(text.at(i));
            continue;
        }
        const qsizetype end = text.indexOf(QLatin1Char(';'), i + 1);
        // At most 11 characters may stand between "&" and ";". This keeps a lone "&" from pairing
        // with a semicolon far on in the text.
        if (end < 0 || end - i > 12) {
            out.append(text.at(i));
            continue;
        }
        const QStringView name = text.mid(i + 1, end - i - 1);
        bool ok = false;
        uint code = 0;
        if (name.startsWith(QLatin1Char('#'))) {
            if (name.size() > 1 && (name.at(1) == QLatin1Char('x') || name.at(1) == QLatin1Char('X')))
                code = name.mid(2).toUInt(&ok, 16);
            else
                code = name.mid(1).toUInt(&ok, 10);
            // Zero, values above the Unicode range and lone surrogates are no characters, so such
            // references stay as written.
            ok = ok && code > 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
        } else if (auto it = names.constFind(name.toString()); it != names.constEnd()) {
            code = *it;
            ok = true;
        }
        if (!ok) {
            out.append(text.at(i));
            continue;
        }
        const char32_t c32 = code;
        out.append(QString::fromUcs4(&c32, 1));
        // Continues after the semicolon; the loop's own increment steps over it.
        i = end;
    }
    return out;
}

/// The index of the ">" that ends the tag opened at AFrom (the first one outside quotes), or the text's end.
qsizetype TagEnd(const QString &AHtml, qsizetype AFrom)
{
    // In a tag with title="a > b" the first ">" is passed over because a quote is open. A quote
    // that is not closed makes the tag run to the end of the text, and callers must expect the
    // size as result.
    qsizetype j = AFrom;
    QChar quote;
    while (j < AHtml.size() && (AHtml.at(j) != QLatin1Char('>') || !quote.isNull())) {
        const QChar c = AHtml.at(j);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        }
        ++j;
    }
    return j;
}

// What is owed between the text written so far and the next one. None holds until the first
// visible text; AfterWord means nothing is owed yet. Tags only move it towards BlankLine.
enum class Separator { None, AfterWord, Space, Line, BlankLine };

// Separators are remembered and written only when more text arrives, so the result has no line
// breaks from tags at its start or end. For "Hello ", a bold "world" and "!", the pieces leave
// Space, then AfterWord, then AfterWord, giving "Hello world!".
class PlainTextWriter
{
public:
    QString Result;

    void Tag(const QString &name, bool end)
    {
        if (!FSeenText)
            return;
        if (name == QLatin1String("br")) {
            // Only a weaker separator is raised, so several "br" in a row give one line break, and
            // a "br" next to a block leaves the blank line as it is.
            if (!end && (FSeparator == Separator::AfterWord || FSeparator == Separator::Space))
                FSeparator = Separator::Line;
            return;
        }
        static const QStringList blockTags = {QStringLiteral("div"), QStringLiteral("h1"), QStringLiteral("h2"),
            QStringLiteral("h3"), QStringLiteral("h4"), QStringLiteral("h5"), QStringLiteral("h6"), QStringLiteral("p"),
            QStringLiteral("pre"), QStringLiteral("tr")};
        // Opening and closing tags count alike. As BlankLine is the highest state, the end of one
        // paragraph and the start of the next together give a single blank line.
        if ((name == QLatin1String("hr") && !end) || blockTags.contains(name)) {
            if (FSeparator == Separator::AfterWord || FSeparator == Separator::Space || FSeparator == Separator::Line)
                FSeparator = Separator::BlankLine;
        }
    }

    void Text(const QString &raw, bool preformatted)
    {
        FSeenText = true;
        QString piece = DecodeEntities(raw);
        // A blank at either end of the piece is kept here, because it tells whether the words on
        // both sides of a tag belong together.
        if (!preformatted) {
            // White-space normalisation: each run becomes one blank.
            QString normal;
            bool space = false;
            for (QChar c : piece) {
                if (IsHtmlSpace(c)) {
                    space = true;
                    continue;
                }
                if (space)
                    normal.append(QLatin1Char(' '));
                space = false;
                normal.append(c);
            }
            if (space)
                normal.append(QLatin1Char(' '));
            piece = normal;
        }
        bool allSpace = true;
        for (QChar c : piece)
            allSpace &= IsHtmlSpace(c);
        // Blanks between tags matter only directly after a word; after a pending blank or break
        // they are dropped, so the indentation of the source does not show. An empty piece also
        // leaves here, so at(0) and back() below have a character.
        if (allSpace) {
            if (FSeparator == Separator::AfterWord)
                Result += piece;
            return;
        }
        switch (FSeparator) {
        case Separator::None:
            break;
        case Separator::AfterWord:
            // The blank must be written now because trimmed() below removes it from the piece.
            // Preformatted text brings its own.
            if (!preformatted && IsHtmlSpace(piece.at(0)))
                Result += QLatin1Char(' ');
            break;
        case Separator::Space:
            Result += QLatin1Char(' ');
            break;
        case Separator::Line:
            Result += QLatin1String("\r\n");
            break;
        case Separator::BlankLine:
            Result += QLatin1String("\r\n\r\n");
            break;
        }
        if (preformatted) {
            Result += piece;
            // Trailing blanks are already in the result, so none may be owed.
            FSeparator = Separator::AfterWord;
            return;
        }
        Result += piece.trimmed();
        // A trailing blank is only noted, and is written if another text follows on the same line.
        FSeparator = IsHtmlSpace(piece.back()) ? Separator::Space : Separator::AfterWord;
    }

private:
    Separator FSeparator = Separator::None;
    bool FSeenText = false;
};

} // namespace

QString HtmlToPlainText(const QString &AHtml)
{
    PlainTextWriter writer;
    int preDepth = 0;
    const qsizetype n = AHtml.size();
    qsizetype textStart = 0;
    // Hands over the text collected since textStart. Callers move textStart on themselves, and
    // must flush before preDepth changes, since the depth at this moment decides how the text is
    // treated.
    auto flushText = [&](qsizetype end) {
        if (end > textStart)
            writer.Text(AHtml.mid(textStart, end - textStart), preDepth > 0);
    };
    qsizetype i = 0;
    while (i < n) {
        if (AHtml.at(i) != QLatin1Char('<')) {
            ++i;
            continue;
        }
        if (AHtml.mid(i, 4) == QLatin1String("<!--")) {
            flushText(i);
            const qsizetype close = AHtml.indexOf(QLatin1String("-->"), i + 4);
            // A comment that is not closed swallows the rest of the text.
            i = close < 0 ? n : close + 3;
            textStart = i;
            continue;
        }
        const qsizetype next = i + 1;
        const bool end = next < n && AHtml.at(next) == QLatin1Char('/');
        const qsizetype nameStart = end ? next + 1 : next;
        // A "<" opens markup only before a letter, "!" or "?", or as "</" before a letter. In "a <
        // b" it stays part of the text, because textStart is not moved.
        const bool markup = nameStart < n
            && (AHtml.at(nameStart).isLetter()
                || (!end && (AHtml.at(nameStart) == QLatin1Char('!') || AHtml.at(nameStart) == QLatin1Char('?'))));
        if (!markup) {
            ++i;
            continue;
        }
        flushText(i);
        const qsizetype j = TagEnd(AHtml, nameStart);
        // Digits belong to the name, so "h1" is read whole. A declaration such as "!DOCTYPE" gives
        // an empty name and is dropped without reaching the writer.
        qsizetype nameEnd = nameStart;
        while (nameEnd < j && (AHtml.at(nameEnd).isLetterOrNumber()))
            ++nameEnd;
        const QString name = AHtml.mid(nameStart, nameEnd - nameStart).toLower();
        i = j < n ? j + 1 : n;
        textStart = i;
        if (!end && (name == QLatin1String("script") || name == QLatin1String("style"))) {
            // Their content is not text.
            const qsizetype close = AHtml.indexOf(QLatin1String("</") + name, i, Qt::CaseInsensitive);
            // Without an end tag the rest is script or style; moving textStart to the end leaves
            // nothing for the last flush.
            if (close < 0) {
                i = textStart = n;
                break;
            }
            // Stops at the end tag itself, which the next round reads like any other tag.
            i = textStart = close;
            continue;
        }
        if (name == QLatin1String("pre"))
            preDepth = end ? qMax(0, preDepth - 1) : preDepth + 1;
        if (!name.isEmpty())
            writer.Tag(name, end);
    }
    flushText(n);
    return writer.Result;
}

QString HtmlEscapeText(const QString &AText)
{
    QString text = AText;
    // The "&" must come first; replaced later, it would turn a fresh "&lt;" into "&amp;lt;".
    text.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    text.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    text.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    text.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    return text;
}

QString PlainTextToHtml(const QString &AText)
{
    // The "pre" element keeps line breaks and runs of blanks, and the escaping keeps characters of
    // the text from being read as markup.
    return QStringLiteral("<html><body><pre>\r\n") + HtmlEscapeText(AText) + QStringLiteral("\r\n</pre></body></html>");
}

namespace {

// Enough only for a value that is then put in double quotes, where "<" and ">" may stand. As
// above, "&" goes first.
QString HtmlAttributeText(const QString &AText)
{
    QString text = AText;
    text.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    text.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    return text;
}

/// The character set the HTML declares in a meta element, or empty.
QString DeclaredCharset(const QByteArray &AHtml)
{
    static const QRegularExpression meta(QStringLiteral("<meta[^>]*charset\\s*=\\s*[\"']?([A-Za-z0-9_:.\\-]+)"),
        QRegularExpression::CaseInsensitiveOption);
    // Latin-1 maps each byte to one character, so the ASCII declaration can be found before the
    // real character set is known. Only the first 4096 bytes are searched.
    const QRegularExpressionMatch match = meta.match(QString::fromLatin1(AHtml.left(4096)));
    return match.hasMatch() ? match.captured(1) : QString();
}

/// The "img" tag text with its source replaced through the provider, or unchanged.
QString RewriteImageTag(const QString &ATag, const THtmlImageProvider &AProvider)
{
    // The "src" attribute's value span (quotes included), found outside other attributes' values.
    static const QRegularExpression attribute(
        QStringLiteral("([^\\s=/>\"']+)(?:\\s*=\\s*(\"[^\"]*\"|'[^']*'|[^\\s>\"']+))?"));
    // Stays -1 when the tag has no "src", which later selects appending one.
    qsizetype valueStart = -1;
    qsizetype valueLength = 0;
    bool bare = false;
    QString source;
    // Starts after "<" and the three letters of the tag name, so that the name is not taken for an
    // attribute.
    QRegularExpressionMatchIterator it = attribute.globalMatch(ATag, 4);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // Whole names are compared, so "data-src" does not match. The first "src" wins.
        if (m.captured(1).compare(QLatin1String("src"), Qt::CaseInsensitive) != 0)
            continue;
        // A bare "src" gets its value right after its name.
        bare = !m.hasCaptured(2);
        valueStart = bare ? m.capturedEnd(1) : m.capturedStart(2);
        valueLength = bare ? 0 : m.capturedLength(2);
        QString raw = m.captured(2);
        if (raw.size() >= 2 && (raw.startsWith(QLatin1Char('"')) || raw.startsWith(QLatin1Char('\''))))
            raw = raw.mid(1, raw.size() - 2);
        // The provider gets the decoded address, "a?x=1&y=2" for "a?x=1&amp;y=2";
        // HtmlAttributeText escapes it again on writing.
        source = DecodeEntities(raw);
        break;
    }
    QString contentType;
    bool ownsStream = false;
    QIODevice *stream = nullptr;
    // The provider is also asked for a tag without "src", then with an empty source. Without a
    // provider, or when it returns false, the tag stays as it is.
    if (!AProvider || !AProvider(source, contentType, ownsStream, stream))
        return ATag;
    // With no stream, the source as it stands after the call is written back.
    QString newSource = source;
    if (stream) {
        QString base64;
        // With ownsStream set the stream must be deleted here on both paths, also when the
        // encoding throws; otherwise it stays with its owner.
        try {
            Base64EncodeStream(*stream, base64);
        } catch (...) {
            if (ownsStream)
                delete stream;
            throw;
        }
        if (ownsStream)
            delete stream;
        newSource = QStringLiteral("data:") + contentType + QStringLiteral(";base64,") + UrlEncode(base64);
    }
    const QString quoted = QLatin1Char('"') + HtmlAttributeText(newSource) + QLatin1Char('"');
    // In a tag written as img src=a.png the value starts at index 9 and is 5 long: the first 9
    // characters stay, the quoted source follows, and the rest resumes at index 14. A bare "src"
    // has length 0 and needs the "=" added.
    if (valueStart >= 0)
        return ATag.left(valueStart) + (bare ? QStringLiteral("=") : QString()) + quoted
            + ATag.mid(valueStart + valueLength);
    // The new attribute goes before the closing "/>" or ">", so the tag must end with ">";
    // RewriteImages checks this before calling.
    const qsizetype close = ATag.endsWith(QLatin1String("/>")) ? ATag.size() - 2 : ATag.size() - 1;
    return ATag.left(close) + QStringLiteral(" src=") + quoted + ATag.mid(close);
}

// Everything but complete image tags is copied unchanged, and each round moves i past the "<" it
// found.
QString RewriteImages(const QString &AHtml, const THtmlImageProvider &AProvider)
{
    QString out;
    out.reserve(AHtml.size());
    const qsizetype n = AHtml.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype lt = AHtml.indexOf(QLatin1Char('<'), i);
        if (lt < 0) {
            out += QStringView(AHtml).mid(i);
            break;
        }
        out += QStringView(AHtml).mid(i, lt - i);
        if (AHtml.mid(lt, 4) == QLatin1String("<!--")) {
            const qsizetype close = AHtml.indexOf(QLatin1String("-->"), lt + 4);
            const qsizetype end = close < 0 ? n : close + 3;
            out += QStringView(AHtml).mid(lt, end - lt);
            i = end;
            continue;
        }
        const qsizetype j = TagEnd(AHtml, lt + 1);
        const qsizetype end = j < n ? j + 1 : n;
        const QString tag = AHtml.mid(lt, end - lt);
        const QString name = tag.mid(1, 4).toLower();
        i = end;
        // The fourth character tells "img" from a longer name that begins with it. A tag cut off
        // by the end of the text is copied, not rewritten.
        if (name.startsWith(QLatin1String("img")) && (name.size() == 3 || !name.at(3).isLetterOrNumber())
            && tag.endsWith(QLatin1Char('>'))) {
            out += RewriteImageTag(tag, AProvider);
            continue;
        }
        out += tag;
        for (const char *raw : {"script", "style"}) {
            const QLatin1String element(raw);
            if (tag.mid(1, element.size()).compare(element, Qt::CaseInsensitive) == 0
                && (tag.size() <= element.size() + 1 || !tag.at(element.size() + 1).isLetterOrNumber())) {
                // Their content is copied as it stands.
                const qsizetype close = AHtml.indexOf(QLatin1String("</") + element, end, Qt::CaseInsensitive);
                // Markup inside a script string must not reach the provider. The scan resumes at
                // the end tag, or ends if there is none.
                i = close < 0 ? n : close;
                out += QStringView(AHtml).mid(end, i - end);
            }
        }
    }
    return out;
}

} // namespace

void EmbedHtmlImages(QIODevice &ASource, QIODevice &ADest, const THtmlImageProvider &AProvider)
{
    // Reads from the current position on, so a caller may have consumed a leading part.
    const QByteArray bytes = StreamReadBytes(ASource, ASource.size() - ASource.pos());
    QString html;
    const QString charset = DeclaredCharset(bytes);
    QStringDecoder decoder(charset.isEmpty() ? "utf-8" : charset.toLatin1().constData());
    // A declared name that the decoder does not know falls back to UTF-8, as a page without a
    // declaration does.
    if (decoder.isValid()) {
        html = decoder.decode(bytes);
    } else {
        html = QString::fromUtf8(bytes);
    }
    const QByteArray out = RewriteImages(html, AProvider).toUtf8();
    StreamWriteBuffer(ADest, out.constData(), out.size());
}

void EmbedHtmlImagesToStream(const QString &AHtml, QIODevice &ADest, const THtmlImageProvider &AProvider)
{
    QByteArray bytes = AHtml.toUtf8();
    QBuffer source(&bytes);
    source.open(QIODevice::ReadOnly);
    EmbedHtmlImages(source, ADest, AProvider);
}

QString EmbedHtmlImagesToString(const QString &AHtml, const THtmlImageProvider &AProvider)
{
    QByteArray bytes;
    QBuffer dest(&bytes);
    dest.open(QIODevice::WriteOnly);
    EmbedHtmlImagesToStream(AHtml, dest, AProvider);
    // EmbedHtmlImages writes UTF-8 whatever it read, so the bytes are decoded as such.
    return QString::fromUtf8(bytes);
}

void EmbedHtmlImagesToFile(const QString &AHtml, const QString &AFileName, const THtmlImageProvider &AProvider)
{
    const QString name = ToLongPathName(AFileName);
    const QString failed = QStringLiteral("Failed to create a new file: ") + AFileName;
    // The old file must go first, because NewOnly below refuses to open an existing one. The same
    // refusal catches a file that appears in between. The message shows the name as the caller
    // gave it, not the long-path form.
    if (QFile::exists(name) && !QFile::remove(name))
        throw Exception(failed);
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw Exception(failed);
    EmbedHtmlImagesToStream(AHtml, file, AProvider);
}

} // namespace bcv
