/*
 * Saves a bar manager's layout to bytes and applies such bytes to a manager again. Save writes a
 * header and then one entry for each named bar and each named sub-item, with the links it holds.
 * Load parses the whole stream into plain records before it touches the manager, then looks up
 * each container by name and merges the stored links with the current ones. Names are the only tie
 * between the bytes and live objects, so renaming an object detaches it from layouts saved
 * earlier.
 */
#include "platform/widgets/BarLayout.h"

#include "foundation/files/StdFileRoutines.h"
#include "foundation/files/StreamIo.h"
#include "platform/widgets/BarManager.h"

#include <QBuffer>

namespace bcv {

namespace {

constexpr quint32 LayoutSignature = 0x4C425642;
constexpr qint32 LayoutVersion = 1;
constexpr quint8 KindBar = 0;
constexpr quint8 KindSubItem = 1;
constexpr quint8 LinkVisible = 1;
constexpr quint8 LinkBeginGroup = 2;

struct TStoredLink {
    QString ItemName;
    quint8 Flags = 0;
};

struct TStoredEntry {
    quint8 Kind = KindBar;
    QString Name;
    bool Visible = true;
    QVector<TStoredLink> Links;
};

// Named links are gathered first because their number is written ahead of them. The two flags
// share one byte: a visible link that begins a group is stored as 3, a hidden one that does not as
// 0.
void WriteLinks(QIODevice &AStream, const TBarItemLinks &ALinks)
{
    QVector<const TBarItemLink *> named;
    for (const TBarItemLink &link : ALinks.Links())
        if (link.Item && !link.Item->objectName().isEmpty())
            named.append(&link);
    StreamWriteLE<qint32>(AStream, qint32(named.size()));
    for (const TBarItemLink *link : named) {
        WriteTextToStream(AStream, link->Item->objectName());
        StreamWriteLE<quint8>(
            AStream, quint8((link->Visible ? LinkVisible : 0) | (link->BeginGroup ? LinkBeginGroup : 0)));
    }
}

// Builds records only and resolves no names, so a failure part way through leaves the manager as
// it was. The fields must be read in exactly the order in which Save and WriteLinks write them.
QVector<TStoredEntry> ReadEntries(QIODevice &AStream)
{
    if (StreamReadLE<quint32>(AStream) != LayoutSignature || StreamReadLE<qint32>(AStream) != LayoutVersion)
        throw EStreamError(QStringLiteral("Stream read error"));
    const qint32 count = StreamReadLE<qint32>(AStream);
    if (count < 0)
        throw EStreamError(QStringLiteral("Stream read error"));
    QVector<TStoredEntry> entries;
    for (qint32 i = 0; i < count; ++i) {
        TStoredEntry entry;
        entry.Kind = StreamReadLE<quint8>(AStream);
        entry.Name = ReadTextFromStream(AStream);
        entry.Visible = StreamReadLE<quint8>(AStream) != 0;
        const qint32 links = StreamReadLE<qint32>(AStream);
        if (links < 0)
            throw EStreamError(QStringLiteral("Stream read error"));
        for (qint32 j = 0; j < links; ++j) {
            TStoredLink link;
            link.ItemName = ReadTextFromStream(AStream);
            link.Flags = StreamReadLE<quint8>(AStream);
            entry.Links.append(link);
        }
        entries.append(entry);
    }
    return entries;
}

// Builds the new list aside and assigns it once. With stored links C, A and current links A, B, C
// plus an unnamed item U, the result is C, A, B, U: stored order first, then what the stored form
// does not know.
void ApplyLinks(TBarManager &ABarManager, TBarItemLinks &ALinks, const QVector<TStoredLink> &AStored)
{
    QVector<TBarItemLink> links;
    QVector<TBarItem *> stored;
    for (const TStoredLink &storedLink : AStored) {
        TBarItem *item = ABarManager.FindItemByName(storedLink.ItemName);
        if (!item)
            continue;
        links.append({item, (storedLink.Flags & LinkBeginGroup) != 0, (storedLink.Flags & LinkVisible) != 0});
        stored.append(item);
    }
    // A link that was stored is not added again here; its stored position and flags replace the
    // current ones.
    for (const TBarItemLink &link : ALinks.Links())
        if (link.Item && (link.Item->objectName().isEmpty() || !stored.contains(link.Item)))
            links.append(link);
    ALinks.Assign(links);
}

} // namespace

QByteArray TBarLayout::Save(const TBarManager &ABarManager)
{
    QByteArray bytes;
    QBuffer stream(&bytes);
    stream.open(QIODevice::WriteOnly);
    QVector<const TBar *> bars;
    for (int i = 0; i < ABarManager.BarCount(); ++i)
        if (!ABarManager.Bar(i)->objectName().isEmpty())
            bars.append(ABarManager.Bar(i));
    QVector<const TBarSubItem *> subItems;
    for (const TBarItem *item : ABarManager.Items())
        if (auto *subItem = qobject_cast<const TBarSubItem *>(item); subItem && !subItem->objectName().isEmpty())
            subItems.append(subItem);

    StreamWriteLE<quint32>(stream, LayoutSignature);
    StreamWriteLE<qint32>(stream, LayoutVersion);
    StreamWriteLE<qint32>(stream, qint32(bars.size() + subItems.size()));
    for (const TBar *bar : bars) {
        StreamWriteLE<quint8>(stream, KindBar);
        WriteTextToStream(stream, bar->objectName());
        StreamWriteLE<quint8>(stream, bar->Visible() ? 1 : 0);
        WriteLinks(stream, bar->ItemLinks());
    }
    for (const TBarSubItem *subItem : subItems) {
        StreamWriteLE<quint8>(stream, KindSubItem);
        WriteTextToStream(stream, subItem->objectName());
        // Sub-items have no visible state of their own here; the constant keeps both kinds of
        // entry the same shape for ReadEntries.
        StreamWriteLE<quint8>(stream, 1);
        WriteLinks(stream, subItem->ItemLinks());
    }
    return bytes;
}

bool TBarLayout::Load(TBarManager &ABarManager, const QByteArray &ALayout)
{
    QVector<TStoredEntry> entries;
    try {
        QBuffer stream;
        stream.setData(ALayout);
        stream.open(QIODevice::ReadOnly);
        entries = ReadEntries(stream);
        // Bytes left over after the last entry also make the layout invalid.
        if (!stream.atEnd())
            return false;
    } catch (const Exception &) {
        return false;
    }
    // Taken once, before the first stored layout is applied. A later load must not replace it, or
    // a reset would bring back customised links.
    if (!ABarManager.HasDefaultLayout())
        ABarManager.StoreDefaultLayout();
    ABarManager.BeginUpdate();
    // Entries whose name finds no bar or sub-item are passed over, as are unknown kinds.
    for (const TStoredEntry &entry : entries) {
        if (entry.Kind == KindBar) {
            if (TBar *bar = ABarManager.FindBarByName(entry.Name)) {
                bar->SetVisible(entry.Visible);
                ApplyLinks(ABarManager, bar->ItemLinks(), entry.Links);
            }
        } else if (entry.Kind == KindSubItem) {
            if (auto *subItem = qobject_cast<TBarSubItem *>(ABarManager.FindItemByName(entry.Name)))
                ApplyLinks(ABarManager, subItem->ItemLinks(), entry.Links);
        }
    }
    ABarManager.EndUpdate();
    return true;
}

} // namespace bcv
