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
    QByteArray Command(const QByteArray &ALine);
    QByteArray ReadMultiLine();

    TPop3Settings FSettings;
    TMailConnection FConnection;
};

} // namespace bcv
