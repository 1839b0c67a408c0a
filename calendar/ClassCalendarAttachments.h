// A cache of the attachment ids of events by their content ids ("cid:" references of HTML bodies),
// filled per event on demand by a getter. Any thread.
#pragma once

#include <QHash>
#include <QString>
#include <functional>
#include <mutex>

namespace bcv {

class TCalendarAttachments
{
public:
    /// Fills the map of one event: content id to attachment id.
    using TCidToAttachmentIdMapGetter
        = std::function<void(const QString &AEventId, QHash<QString, QString> &ACidToAttachmentIdMap)>;

    TCalendarAttachments() = default;
    TCalendarAttachments(const TCalendarAttachments &) = delete;
    TCalendarAttachments &operator=(const TCalendarAttachments &) = delete;

    /// Set before the first look-up.
    TCidToAttachmentIdMapGetter CidToAttachmentIdMapGetter;

    /// The attachment id of the content id; empty without a getter, for an unknown id, and when the
    /// getter fails. The getter runs once per event, under the cache's lock (a second caller waits);
    /// a map it left unfilled stays cached.
    QString GetAttachmentId(const QString &AEventId, const QString &AttachmentCid);
    void Clear();

private:
    std::mutex FCidToAttachmentIdMapLock;
    QHash<QString, QHash<QString, QString>> FEventIdToCidToAttachmentIdMap;
};

} // namespace bcv
