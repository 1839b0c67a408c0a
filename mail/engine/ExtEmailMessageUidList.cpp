#include "mail/engine/ExtEmailMessageUidList.h"

#include "foundation/core/AnsiText.h"

#include <QCryptographicHash>

namespace bcv {

namespace {

/// Room for the ids of a large database, so that loading them does not grow the table step by step.
constexpr qsizetype InitialCapacity = 1000000;

} // namespace

void TExtEmailMessageUidList::Add(const QString &AEmailUID, qint64 AEmailID)
{
    std::lock_guard lock(FLock);
    if (FMsgIdList.isEmpty())
        FMsgIdList.reserve(InitialCapacity);
    const QByteArray key = ToAnsiBytes(AEmailUID);
    if (FMsgIdList.contains(key))
        return;
    FMsgIdList.insert(key, AEmailID);
    if (AEmailID > FMaxEmailID)
        FMaxEmailID = AEmailID;
}

bool TExtEmailMessageUidList::Has(const QString &AEmailUID) const
{
    std::lock_guard lock(FLock);
    return FMsgIdList.contains(ToAnsiBytes(AEmailUID));
}

void TExtEmailMessageUidList::Clear()
{
    std::lock_guard lock(FLock);
    FMsgIdList = QHash<QByteArray, qint64>();
    FMaxEmailID = 0;
}

qsizetype TExtEmailMessageUidList::Count() const
{
    std::lock_guard lock(FLock);
    return FMsgIdList.size();
}

qint64 TExtEmailMessageUidList::MaxEmailID() const
{
    std::lock_guard lock(FLock);
    return FMaxEmailID;
}

QString StableMessageIdForMessageWithoutId(qint64 AAccountID, const QString &AMailboxName, const QString &AServerUID)
{
    // The mailbox name is hashed whole (it may hold any character); a zero byte keeps the parts apart.
    QByteArray key = QByteArray::number(AAccountID);
    key += '\0';
    key += AMailboxName.toUtf8();
    key += '\0';
    key += AServerUID.trimmed().toUtf8();
    const QByteArray digest = QCryptographicHash::hash(key, QCryptographicHash::Sha256).left(16).toHex();
    return QLatin1Char('<') + QString::fromLatin1(digest) + QStringLiteral("@no-message-id.invalid>");
}

} // namespace bcv
