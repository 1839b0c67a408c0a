/*
 * Turns the sync states, directions and operations into display texts, parses folder-action words,
 * and guards how a sync plan may change. The text tables are indexed by the enumerations' numeric
 * values, so their order is tied to the header. A plan is either overwritten as a whole or
 * extended by a checked update that adds operations to those it has. Its full text is built from
 * the state text, which in turn lists the operations when the item is unsynced.
 */
#include "documents/sync/ClassDmsSyncDeclarations.h"

#include "foundation/core/Exception.h"
#include "foundation/text/TextRoutines.h"

#include <array>
#include <iterator>

namespace bcv {

namespace {

// The index is the ordinal of TDmsSyncCustomerStatus, 0 to 9: csMapped = 3 gives "Mapped to a
// client record". A new status needs its text at the same place.
const std::array<const char *, 10> kCustomerStatusTexts = {
    "No mapping was performed",
    "Customer not found",
    "Reconciled with a client record",
    "Mapped to a client record",
    "Client record is deleted",
    "Client folder name points to many client records",
    "Many customer folders point to the same client record",
    "Different client records are mapped to the same folder",
    "Client record already mapped to a different client folder",
    "Client record contains an invalid folder mapping",
};

const std::array<const char *, 7> kFileFolderStatusTexts
    = {"Unknown", "Ready", "Ignored", "Mapped-Client", "Mapped-Folder", "Mapped-SubFolder", "Error"};

// The index is the operation's bit number in TDmsSyncOps.
const std::array<const char *, 4> kSyncOpTexts = {"File Contents", "Client Mapping", "Location", "File Name"};

// The empty text at index 4 belongs to fisUnsynced, which DmsSyncFileStatusToText composes from
// direction and operations instead.
const std::array<const char *, 6> kFileStatusTexts = {"Unknown", "Ready", "Ignored", "Synced", "", "Error"};

struct TFolderActionWord {
    const char *Word;
    TDmsSyncFolderAction Action;
};
// The words are in lower case because the parser lowers its input before comparing.
const TFolderActionWord kFolderActionWords[] = {
    {"map-folder", faMapFolder},
    {"map-subfolder", faMapSubFolder},
    {"map-client", faMapClient},
    {"enter", faEnter},
    {"ignore", faIgnore},
    {"error", faError},
};

template<size_t N> QString TextOf(const std::array<const char *, N> &ATexts, int AValue, const char *AOther)
{
    // The sign is tested first, since a negative value cast to size_t would turn into a huge
    // index.
    if (AValue < 0 || size_t(AValue) >= N)
        return QString::fromLatin1(AOther);
    return QString::fromLatin1(ATexts[size_t(AValue)]);
}

} // namespace

QString DmsSyncCustomerStatusToText(TDmsSyncCustomerStatus AStatus)
{
    return TextOf(kCustomerStatusTexts, int(AStatus), "N/A");
}

QString DmsSyncFileFolderStatusToText(int AStatus)
{
    return TextOf(kFileFolderStatusTexts, AStatus, "?");
}

QString DmsSyncOpsToText(TDmsSyncOps AOps)
{
    QString text;
    // The order follows the bits and not the order of adding: a set built as soLocation, soFile
    // reads "File Contents, Location".
    for (size_t op = 0; op < kSyncOpTexts.size(); ++op)
        if (AOps.Contains(TDmsSyncOp(op)))
            text = JoinWithSeparator(text, QString::fromLatin1(kSyncOpTexts[op]), QStringLiteral(", "));
    return text;
}

QString DmsSyncFileStatusToText(int AStatus, int ADirection, TDmsSyncOps AOps)
{
    if (AStatus != fisUnsynced)
        return TextOf(kFileStatusTexts, AStatus, "?");
    switch (ADirection) {
    case sdUpload:
        return QStringLiteral("Upload ") + DmsSyncOpsToText(AOps);
    case sdDownload:
        return QStringLiteral("Download ") + DmsSyncOpsToText(AOps);
    case sdUploadNew:
        return QStringLiteral("Upload New File");
    case sdDownloadNew:
        return QStringLiteral("Download New File");
    default:
        return QStringLiteral("Invalid upload/download direction");
    }
}

void TDmsSyncPlan::SetFileStatus(TDmsSyncFileStatus AFileStatus, const QString &AFileStatusText,
    TDmsSyncDirection ASyncDirection, TDmsSyncOps ASyncOps)
{
    FFileStatus = AFileStatus;
    FFileStatusText = AFileStatusText;
    FSyncDirection = ASyncDirection;
    FSyncOps = ASyncOps;
}

void TDmsSyncPlan::UpdatePlan(TDmsSyncFileStatus AFileStatus, const QString &AFileStatusText,
    TDmsSyncDirection ASyncDirection, TDmsSyncOps ASyncOps, bool AOpenWhenSynced)
{
    // The three checks come before the first assignment, so a refused update leaves the plan as it
    // was.
    if (AFileStatus != FFileStatus && FFileStatus != fisUnknown && !(AOpenWhenSynced && FFileStatus == fisSynced))
        throw Exception(QStringLiteral("Cannot update file status: status conflict"));
    if (!FFileStatusText.isEmpty())
        throw Exception(QStringLiteral("Cannot update file status: status text already defined"));
    // A direction once set must be repeated by later updates; even sdUnknown then counts as a
    // conflict.
    if (FSyncDirection != sdUnknown && FSyncDirection != ASyncDirection)
        throw Exception(QStringLiteral("Cannot update file status: direction conflict"));
    FFileStatus = AFileStatus;
    FFileStatusText = AFileStatusText;
    FSyncDirection = ASyncDirection;
    // Operations accumulate: an upload plan with soFile (bits 1) updated with soLocation (bits 4)
    // holds both (bits 5).
    FSyncOps = FSyncOps + ASyncOps;
}

QString TDmsSyncPlan::GetExtendedStatusText() const
{
    return JoinWithSeparator(
        DmsSyncFileStatusToText(FFileStatus, FSyncDirection, FSyncOps), FFileStatusText, QStringLiteral(": "));
}

TDmsSyncFolderAction StrToDmsSyncFolderAction(const QString &AText)
{
    const QString word = AsciiLowerCase(Trim(AText));
    if (word.isEmpty())
        return faUnknown;
    for (const TFolderActionWord &entry : kFolderActionWords)
        if (word == QLatin1String(entry.Word))
            return entry.Action;
    throw Exception(QStringLiteral("Invalid folder action: \"") + word + QStringLiteral("\""));
}

} // namespace bcv
