/*
 * Answers attachment look-ups from a two-level map, event id to content id to attachment id, that
 * one mutex guards; the first look-up of an event fills its inner map through the getter.
 */
#include "calendar/ClassCalendarAttachments.h"

namespace bcv {

QString TCalendarAttachments::GetAttachmentId(const QString &AEventId, const QString &AttachmentCid)
{
    if (!CidToAttachmentIdMapGetter)
        return QString();
    try {
        std::lock_guard guard(FCidToAttachmentIdMapLock);
        auto it = FEventIdToCidToAttachmentIdMap.find(AEventId);
        if (it == FEventIdToCidToAttachmentIdMap.end()) {
            // The mutex is not recursive, so the getter must not call back into this object.
            it = FEventIdToCidToAttachmentIdMap.insert(AEventId, {});
            CidToAttachmentIdMapGetter(AEventId, it.value());
        }
        return it.value().value(AttachmentCid);
    } catch (...) {
        return QString();
    }
}

void TCalendarAttachments::Clear()
{
    std::lock_guard guard(FCidToAttachmentIdMapLock);
    FEventIdToCidToAttachmentIdMap.clear();
}

} // namespace bcv
