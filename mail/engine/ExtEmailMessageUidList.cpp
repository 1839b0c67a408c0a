#include "mail/engine/ExtEmailMessageUidList.h"

#include "foundation/core/AnsiText.h"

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

} // namespace bcv
