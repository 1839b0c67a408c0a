// The IMAP response reader: one response (tagged, untagged or continuation) with its atoms, quoted
// strings, literals, NIL and parenthesised lists, read line by line and literal by literal, so a value
// sent as a literal (a subject, a Message-ID) is kept like any other.
#pragma once

#include "platform/mailnet/MailConnection.h"

#include <QByteArray>
#include <QList>
#include <functional>

namespace bcv {

struct TImapValue {
    enum TKind : quint8 { Atom, String, Nil, List };
    TKind Kind = Nil;
    QByteArray Text; ///< atom or string bytes
    QList<TImapValue> Items; ///< list members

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
};

/// Reads one response. Throws EMailNetError for a malformed response (nesting deeper than 64 lists, a
/// literal over 64 MiB, an unclosed list or string) and passes the source's failures on.
TImapResponse ReadImapResponse(const TImapSource &ASource);

/// The parts of a FETCH response the receive side needs.
struct TImapFetch {
    quint32 SequenceNumber = 0;
    quint32 Uid = 0; ///< 0 when absent
    QList<QByteArray> Flags;
    bool HasEnvelope = false;
    QByteArray Date, Subject, MessageId; ///< raw envelope fields (NIL gives empty)
    QByteArray Body; ///< BODY[] when present
};

/// True and the parts for an untagged "n FETCH (…)" response; false for any other response.
bool ParseImapFetch(const TImapResponse &AResponse, TImapFetch &AFetch);

} // namespace bcv
