// The IMAP response reader: one response (tagged, untagged or continuation) with its atoms, quoted
// strings, literals, NIL and parenthesised lists, read line by line and literal by literal, so a value
// sent as a literal (a subject, a Message-ID) is kept like any other.
#pragma once

#include "platform/mailnet/MailConnection.h"

#include <QByteArray>
#include <QList>
#include <functional>
#include <memory>

namespace bcv {

class TStdSwapFile;

/// In-memory bytes of one response (its lines, literals kept in memory, sizeof(TImapValue) per value) at most.
constexpr qint64 kImapMaxResponseBytes = 32 << 20;
/// A literal over this size goes to a swap file when the source can write one (a message body).
constexpr qint64 kImapSpoolThreshold = 1 << 20;

/// Bytes held in memory, or in an anonymous swap file (a large message). Copies share the file; any
/// thread, one at a time.
class TMailData
{
public:
    TMailData() = default;
    explicit TMailData(QByteArray ABytes) : FBytes(std::move(ABytes)) { }
    TMailData(std::shared_ptr<TStdSwapFile> AFile, qint64 ASize) : FFile(std::move(AFile)), FSize(ASize) { }

    bool IsOnDisk() const { return FFile != nullptr; }
    qint64 Size() const { return FFile ? FSize : FBytes.size(); }
    bool IsEmpty() const { return Size() == 0; }
    /// The whole content in memory (read from the file when on disk). Throws EOSError when reading fails.
    QByteArray ToByteArray() const;

private:
    QByteArray FBytes;
    std::shared_ptr<TStdSwapFile> FFile;
    qint64 FSize = 0;
};

struct TImapValue {
    enum TKind : quint8 { Atom, String, Nil, List };
    TKind Kind = Nil;
    QByteArray Text; ///< atom or string bytes; empty for a literal held on disk
    QList<TImapValue> Items; ///< list members
    TMailData Spooled; ///< a String literal held on disk

    bool IsAtom(const char *AName) const { return Kind == Atom && Text.compare(AName, Qt::CaseInsensitive) == 0; }
    /// The text of a string or atom; empty for NIL and lists.
    QByteArray AsText() const { return Kind == String || Kind == Atom ? Text : QByteArray(); }
};

struct TImapResponse {
    QByteArray Tag; ///< "*" untagged, "+" continuation, else the command's tag
    QList<TImapValue> Values; ///< after the tag
    /// The first value as an atom in upper case ("OK", "NO", "BAD", "BYE", "PREAUTH" or a number).
    QByteArray Word(int AIndex) const { return Values.value(AIndex).AsText().toUpper(); }
    /// The free text after a status word (OK, NO, BAD, BYE) as received.
    QByteArray Trailer;
};

/// Where the reader takes its input: a line without CR LF, and exactly n bytes (a literal).
struct TImapSource {
    std::function<QByteArray()> ReadLine;
    std::function<QByteArray(qsizetype)> ReadBytes;
    /// Exactly n bytes appended to the file; unset: every literal is kept in memory.
    std::function<void(qint64, TStdSwapFile &)> ReadBytesToFile;
};

/// Reads one response. Throws EMailNetError for a malformed response (nesting deeper than 64 lists, an
/// unclosed list or string), for one over kImapMaxResponseBytes in memory and for one with more than one
/// literal over kImapSpoolThreshold (only a message body is that large: it goes to a swap file, any size);
/// passes the source's failures on (EOSError when the swap file cannot be written).
TImapResponse ReadImapResponse(const TImapSource &ASource);

/// The parts of a FETCH response the receive side needs.
struct TImapFetch {
    quint32 SequenceNumber = 0;
    quint32 Uid = 0; ///< 0 when absent
    QList<QByteArray> Flags;
    bool HasEnvelope = false;
    QByteArray Date, Subject, MessageId; ///< raw envelope fields (NIL gives empty)
    TMailData Body; ///< BODY[] when present
};

/// True and the parts for an untagged "n FETCH (…)" response; false for any other response.
bool ParseImapFetch(const TImapResponse &AResponse, TImapFetch &AFetch);

} // namespace bcv
