// A small POP3 client over TMailConnection for reading a maildrop: USER/PASS, STAT, UIDL, TOP and RETR.
// It has no DELE: mail is only read.
#pragma once

#include "platform/mailnet/MailConnection.h"

#include <QList>
#include <QPair>

namespace bcv {

/// A "-ERR" answer; the message holds the server's text (never the password).
class EPop3Error : public EMailNetError
{
public:
    using EMailNetError::EMailNetError;
};

using TPop3Settings = TMailServerSettings;

/// What the UIDL list or a TOP answer may hold at most; RETR is bounded by time only (a message of any size).
constexpr qint64 kPop3MaxListingBytes = 64 << 20;

/// Not copyable. One thread at a time; Abort from any thread.
class TPop3Client
{
public:
    explicit TPop3Client(TPop3Settings ASettings);
    ~TPop3Client();
    TPop3Client(const TPop3Client &) = delete;
    TPop3Client &operator=(const TPop3Client &) = delete;

    /// Connects, secures the connection as set and logs in. Throws EMailNetError (EPop3Error for a refusal).
    void Connect();
    /// Message count and total size in bytes.
    QPair<int, qint64> Stat();
    /// Message numbers with their unique ids, in the server's order.
    QList<QPair<int, QString>> Uidl();
    /// The header and the first ALines body lines of a message.
    QByteArray Top(int AMessageNumber, int ALines);
    /// The whole message.
    QByteArray Retr(int AMessageNumber);
    /// QUIT and close; never throws.
    void Disconnect();
    void Abort() { FConnection.Abort(); }

private:
    /// Sends the line and reads the status line; the deadline (the command time-out) then stays for the
    /// multi-line answer, which extends it as its data arrives.
    QByteArray Command(const QByteArray &ALine);
    /// Up to the "." line; more than AMaxBytes (when above 0) closes the connection and throws.
    QByteArray ReadMultiLine(qint64 AMaxBytes = 0);

    TPop3Settings FSettings;
    TMailConnection FConnection;
};

} // namespace bcv
