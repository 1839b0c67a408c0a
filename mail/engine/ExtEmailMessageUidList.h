// The set of message ids already stored, with which the receive system tells known mail from new.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <mutex>

namespace bcv {

/// Shared by every receive thread: each operation is atomic under the list's lock; Lock/Unlock let a
/// caller hold it (re-entrantly) around a test and an add. Keys are the ids in the system code page,
/// compared exactly (case included).
class TExtEmailMessageUidList
{
public:
    TExtEmailMessageUidList() = default;
    TExtEmailMessageUidList(const TExtEmailMessageUidList &) = delete;
    TExtEmailMessageUidList &operator=(const TExtEmailMessageUidList &) = delete;

    void Lock() { FLock.lock(); }
    void Unlock() { FLock.unlock(); }
    /// Adds the id unless present (the first e-mail id stays); the maximum grows with added ids.
    void Add(const QString &AEmailUID, qint64 AEmailID);
    bool Has(const QString &AEmailUID) const;
    void Clear();
    qsizetype Count() const;
    qint64 MaxEmailID() const;

private:
    mutable std::recursive_mutex FLock;
    QHash<QByteArray, qint64> FMsgIdList;
    qint64 FMaxEmailID = 0;
};

/// The id under which a received message without a Message-ID is stored and remembered: made from the
/// receive account, the mailbox and the server's UID, so that the same message maps to the same id on
/// every pass and is stored once. "<" + 32 hexadecimal digits + "@no-message-id.invalid>".
QString StableMessageIdForMessageWithoutId(qint64 AAccountID, const QString &AMailboxName, const QString &AServerUID);

} // namespace bcv
