/*
 * Parses IMAP responses by recursive descent and keeps large message bodies out of memory. TReader
 * takes a line from the source, splits it into tag, values and trailing text, and fetches more
 * input when a literal interrupts the line. Sizes are charged as it goes, so one response has a
 * bounded cost, while a big literal may go to a swap file that TMailData then holds.
 * ParseImapFetch turns the generic values of a FETCH response into named fields.
 */
#include "platform/mailnet/ImapResponse.h"

#include "foundation/files/StdSwapFile.h"

namespace bcv {

QByteArray TMailData::ToByteArray() const
{
    if (!FFile)
        return FBytes;
    QByteArray bytes(FSize, Qt::Uninitialized);
    // Copies of a TMailData can share the file and its position, so the position is remembered and
    // put back after the read.
    const qint64 position = FFile->SeekFromCurrent(0);
    FFile->SeekFromStart(0);
    qint64 done = 0;
    while (done < FSize) {
        // A read may return less than asked, so the loop counts what arrived. Pieces of at most 1
        // MiB also keep the size within quint32.
        const quint32 got = FFile->ReadBuffer(bytes.data() + done, quint32(std::min<qint64>(FSize - done, 1 << 20)));
        if (got == 0)
            throw EMailNetError(QStringLiteral("A downloaded message ended early in its temporary file"));
        done += got;
    }
    FFile->SeekFromStart(position);
    return bytes;
}

namespace {

// Value calls itself for each nested list, so this bounds the stack a response can use. The
// outermost value has depth 0 and depth 64 is still accepted.
constexpr int MaxDepth = 64;
// What one value costs besides its text, so that a response of many tiny values is bounded too.
constexpr qint64 ValueCost = sizeof(TImapValue);

[[noreturn]] void Malformed(const char *AWhat)
{
    throw EMailNetError(QStringLiteral("The IMAP server sent a malformed response (%1)").arg(QLatin1String(AWhat)));
}

bool IsAtomChar(char c)
{
    // Backslash and * pass, so \Seen and the tag * are atoms. Atom handles [ before it asks here.
    return c > ' ' && c != '(' && c != ')' && c != '{' && c != '"' && c != '\x7f';
}

class TReader
{
public:
    // The first line is read at once, so constructing a reader already waits for input. The source
    // is held by reference and must outlive it.
    explicit TReader(const TImapSource &ASource) : FSource(ASource) { NextLine(); }

    TImapResponse Read()
    {
        TImapResponse response;
        response.Tag = Atom();
        if (response.Tag.isEmpty())
            Malformed("no tag");
        if (response.Tag == "+") {
            SkipSpaces();
            response.Trailer = FLine.mid(FPos);
            return response;
        }
        while (SkipSpaces()) {
            // Text after a status word may hold lone quotes or brackets that would not parse as
            // values, so it is taken whole. For * OK [UIDNEXT 44] Ready, Values holds OK and
            // Trailer holds [UIDNEXT 44] Ready. The word counts just as the first value.
            const bool status = response.Values.size() <= 1 && !response.Values.isEmpty()
                && (response.Values.last().IsAtom("OK") || response.Values.last().IsAtom("NO")
                    || response.Values.last().IsAtom("BAD") || response.Values.last().IsAtom("BYE")
                    || response.Values.last().IsAtom("PREAUTH"));
            if (status) {
                // Free text after a status word; a bracketed response code stays part of it.
                response.Trailer = FLine.mid(FPos);
                return response;
            }
            response.Values.append(Value(0));
        }
        return response;
    }

private:
    void Charge(qint64 ABytes)
    {
        // Lines, values and literals kept in memory add up here over the whole response; a spooled
        // literal is not charged.
        FBytes += ABytes;
        if (FBytes > kImapMaxResponseBytes)
            throw EMailNetError(
                QStringLiteral("The IMAP server sent a response larger than %1 MiB").arg(kImapMaxResponseBytes >> 20));
    }

    void NextLine()
    {
        FLine = FSource.ReadLine();
        FPos = 0;
        Charge(FLine.size());
    }

    bool SkipSpaces()
    {
        while (FPos < FLine.size() && FLine[FPos] == ' ')
            ++FPos;
        return FPos < FLine.size();
    }

    QByteArray Atom()
    {
        const qsizetype start = FPos;
        while (FPos < FLine.size()) {
            const char c = FLine[FPos];
            if (c == '[') {
                // BODY[...] and similar keep their section, spaces included, in the atom.
                const qsizetype close = FLine.indexOf(']', FPos);
                if (close < 0)
                    Malformed("unclosed section");
                // Jumps past the bracket, so BODY[HEADER.FIELDS (DATE)] stays one atom despite its
                // space and parentheses.
                FPos = close + 1;
                continue;
            }
            if (!IsAtomChar(c))
                break;
            ++FPos;
        }
        return FLine.mid(start, FPos - start);
    }

    TImapValue Value(int ADepth)
    {
        if (ADepth > MaxDepth)
            Malformed("lists nested too deeply");
        Charge(ValueCost);
        TImapValue value;
        if (FPos >= FLine.size())
            Malformed("missing value");
        const char c = FLine[FPos];
        if (c == '(') {
            ++FPos;
            value.Kind = TImapValue::List;
            for (;;) {
                // A list may cross a line end just after a literal, where Value has already loaded
                // the next line. Running out of text here means that the closing parenthesis is
                // missing.
                if (!SkipSpaces())
                    Malformed("unclosed list");
                if (FLine[FPos] == ')') {
                    ++FPos;
                    return value;
                }
                value.Items.append(Value(ADepth + 1));
            }
        }
        if (c == '"') {
            ++FPos;
            value.Kind = TImapValue::String;
            for (;;) {
                if (FPos >= FLine.size())
                    Malformed("unclosed string");
                const char d = FLine[FPos++];
                if (d == '"')
                    return value;
                if (d == '\\') {
                    if (FPos >= FLine.size())
                        Malformed("unclosed string");
                    // The character after a backslash is taken as it is, so an escaped quote does
                    // not end the string.
                    value.Text += FLine[FPos++];
                } else {
                    value.Text += d;
                }
            }
        }
        if (c == '{' || (c == '~' && FPos + 1 < FLine.size() && FLine[FPos + 1] == '{')) {
            const qsizetype open = FLine.indexOf('{', FPos);
            const qsizetype close = FLine.indexOf('}', open);
            // The announced bytes start right after the line, so {5} must be its last part. This
            // relies on ReadLine giving the line without its line end.
            if (close < 0 || close != FLine.size() - 1)
                Malformed("literal not at the end of a line");
            QByteArray count = FLine.mid(open + 1, close - open - 1);
            if (count.endsWith('+'))
                count.chop(1);
            bool ok = false;
            const qint64 size = count.toLongLong(&ok);
            if (!ok || size < 0)
                Malformed("bad literal size");
            value.Kind = TImapValue::String;
            if (size > kImapSpoolThreshold && FSource.ReadBytesToFile) {
                // Spooled bytes are not charged, so allowing a single one per response keeps the
                // number of swap files bounded.
                if (FSpooled)
                    throw EMailNetError(
                        QStringLiteral("The IMAP server sent more than one literal over %1 MiB in one response")
                            .arg(kImapSpoolThreshold >> 20));
                FSpooled = true;
                auto file = std::make_shared<TStdSwapFile>();
                FSource.ReadBytesToFile(size, *file);
                value.Spooled = TMailData(std::move(file), size);
            } else {
                Charge(size);
                value.Text = FSource.ReadBytes(size);
            }
            // The response goes on after the literal, for example with a closing parenthesis or
            // UID 7). Loading that line here lets the calling list continue as if nothing had
            // interrupted it.
            NextLine();
            return value;
        }
        if (c == ')')
            Malformed("unexpected )");
        value.Text = Atom();
        if (value.Text.isEmpty())
            Malformed("unexpected character");
        // Quoted strings returned earlier, so "NIL" in quotes stays text and just the bare word
        // becomes the null value.
        value.Kind = value.Text.compare("NIL", Qt::CaseInsensitive) == 0 ? TImapValue::Nil : TImapValue::Atom;
        if (value.Kind == TImapValue::Nil)
            value.Text.clear();
        return value;
    }

    const TImapSource &FSource;
    QByteArray FLine;
    qsizetype FPos = 0;
    qint64 FBytes = 0; // charged against kImapMaxResponseBytes
    bool FSpooled = false;
};

quint32 ToUid(const QByteArray &AText, bool &AOk)
{
    const qulonglong number = AText.toULongLong(&AOk);
    // 4294967295 is the largest number accepted; 4294967296 would not fit quint32 and gives 0 with
    // AOk false.
    AOk = AOk && number <= 0xFFFFFFFFull;
    return AOk ? quint32(number) : 0;
}

} // namespace

TImapResponse ReadImapResponse(const TImapSource &ASource)
{
    return TReader(ASource).Read();
}

bool ParseImapFetch(const TImapResponse &AResponse, TImapFetch &AFetch)
{
    // A fetch looks like * 12 FETCH (UID 7 FLAGS (\Seen)): sequence number, keyword, then one
    // list. Anything else returns false and leaves AFetch as it was.
    if (AResponse.Tag != "*" || AResponse.Values.size() < 3 || !AResponse.Values[1].IsAtom("FETCH")
        || AResponse.Values[2].Kind != TImapValue::List)
        return false;
    bool ok = false;
    AFetch = {};
    AFetch.SequenceNumber = ToUid(AResponse.Values[0].Text, ok);
    if (!ok)
        return false;
    const QList<TImapValue> &items = AResponse.Values[2].Items;
    // Items come as name and value pairs in whatever order the server chose. Unknown names are
    // passed over, and a last name without a value is ignored.
    for (qsizetype i = 0; i + 1 < items.size(); i += 2) {
        const TImapValue &name = items[i];
        const TImapValue &value = items[i + 1];
        if (name.IsAtom("UID")) {
            // An unreadable UID becomes 0 and the function still returns true, so callers have to
            // test Uid themselves.
            AFetch.Uid = ToUid(value.Text, ok);
        } else if (name.IsAtom("FLAGS") && value.Kind == TImapValue::List) {
            for (const TImapValue &flag : value.Items)
                AFetch.Flags.append(flag.Text);
        } else if (name.IsAtom("ENVELOPE") && value.Kind == TImapValue::List && value.Items.size() >= 10) {
            // An IMAP envelope has ten fields in fixed order: the date is first, the subject
            // second and the message id last, at index 9.
            AFetch.HasEnvelope = true;
            AFetch.Date = value.Items[0].AsText();
            AFetch.Subject = value.Items[1].AsText();
            AFetch.MessageId = value.Items[9].AsText();
        } else if (name.Kind == TImapValue::Atom && name.Text.toUpper().startsWith("BODY[")) {
            // A spooled literal left Text empty, so the body must come from Spooled; copying it
            // shares the file instead of loading it.
            AFetch.Body = value.Spooled.IsOnDisk() ? value.Spooled : TMailData(value.AsText());
        }
    }
    return true;
}

} // namespace bcv
