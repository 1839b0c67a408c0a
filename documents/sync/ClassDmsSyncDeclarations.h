// The vocabulary of the two-way document sync: the states, directions and roles every sync class
// stores, their display texts, and the parser of the rules file's folder-action words. Pure values;
// any thread.
#pragma once

#include <QString>
#include <cstdint>

namespace bcv {

enum TDmsSyncRulesDirection : quint8 { rdUnknown = 0, rdUpload = 1, rdDownload = 2, rdBoth = 3 };

enum TDmsSyncOp : quint8 { soFile = 0, soClient = 1, soLocation = 2, soFileName = 3 };

/// A set of TDmsSyncOp, one bit per member (bit number = ordinal).
class TDmsSyncOps
{
public:
    constexpr TDmsSyncOps() = default;
    constexpr TDmsSyncOps(std::initializer_list<TDmsSyncOp> AOps)
    {
        for (TDmsSyncOp op : AOps)
            FBits = quint8(FBits | (1u << op));
    }
    constexpr bool Contains(TDmsSyncOp AOp) const { return (FBits >> AOp) & 1u; }
    constexpr bool IsEmpty() const { return FBits == 0; }
    constexpr TDmsSyncOps operator+(TDmsSyncOps AOther) const { return FromBits(quint8(FBits | AOther.FBits)); }
    constexpr TDmsSyncOps operator*(TDmsSyncOps AOther) const { return FromBits(quint8(FBits & AOther.FBits)); }
    constexpr bool operator==(const TDmsSyncOps &) const = default;
    constexpr quint8 Bits() const { return FBits; }
    static constexpr TDmsSyncOps FromBits(quint8 ABits)
    {
        TDmsSyncOps ops;
        ops.FBits = quint8(ABits & 0x0F);
        return ops;
    }

private:
    quint8 FBits = 0;
};

/// Scoped: the client records have a csDeleted of their own.
enum class TDmsSyncCustomerStatus : quint8 {
    csNoMapping = 0,
    csNotFound = 1,
    csReconciled = 2,
    csMapped = 3,
    csDeleted = 4,
    csMultipleTargets = 5,
    csMultipleSources = 6,
    csMultipleKeys = 7,
    csKeyedTarget = 8,
    csInvalidKey = 9,
};

enum TDmsSyncFileStatus : quint8 {
    fisUnknown = 0,
    fisReady = 1,
    fisIgnored = 2,
    fisSynced = 3,
    fisUnsynced = 4,
    fisError = 5,
};

enum TDmsSyncDirection : quint8 {
    sdUnknown = 0,
    sdUpload = 1,
    sdDownload = 2,
    sdUploadNew = 3,
    sdDownloadNew = 4,
};

enum TDmsSyncFileFolderStatus : quint8 {
    fosUnknown = 0,
    fosReady = 1,
    fosIgnored = 2,
    fosCustomer = 3,
    fosCategory = 4,
    fosSubCategory = 5,
    fosError = 6,
};

enum TDmsSyncMappedFolderStatus : quint8 {
    mfsUnknown = 0,
    mfsReady = 1,
    mfsIgnored = 2,
    mfsMappedCategory = 3,
    mfsMappedSubCategory = 4,
    mfsError = 5,
};

enum TDmsSyncFolderAction : quint8 {
    faUnknown = 0,
    faMapFolder = 1,
    faMapSubFolder = 2,
    faMapClient = 3,
    faEnter = 4,
    faIgnore = 5,
    faError = 6,
};

/// The sync plan of one disk file or one document: state, own status text, direction and ops.
struct TDmsSyncPlan {
    TDmsSyncFileStatus FFileStatus = fisUnknown;
    QString FFileStatusText;
    TDmsSyncDirection FSyncDirection = sdUnknown;
    TDmsSyncOps FSyncOps;

    void SetFileStatus(TDmsSyncFileStatus AFileStatus, const QString &AFileStatusText, TDmsSyncDirection ASyncDirection,
        TDmsSyncOps ASyncOps);
    /// Adds a finding: state, text and direction set, ops added. Raises "Cannot update file status:
    /// status conflict" for another state unless the current one is fisUnknown (or, with
    /// AOpenWhenSynced, fisSynced), then "... status text already defined" and "... direction conflict".
    void UpdatePlan(TDmsSyncFileStatus AFileStatus, const QString &AFileStatusText, TDmsSyncDirection ASyncDirection,
        TDmsSyncOps ASyncOps, bool AOpenWhenSynced);
    /// The state's text joined with the own text by ": ".
    QString GetExtendedStatusText() const;
};

/// "N/A" for a value outside the enumeration.
QString DmsSyncCustomerStatusToText(TDmsSyncCustomerStatus AStatus);
/// "?" for a value outside the enumeration.
QString DmsSyncFileFolderStatusToText(int AStatus);
/// The members' texts in bit order joined with ", "; empty for the empty set.
QString DmsSyncOpsToText(TDmsSyncOps AOps);
/// The state, and for an unsynced item its direction and ops ("Upload File Contents, Location").
QString DmsSyncFileStatusToText(int AStatus, int ADirection, TDmsSyncOps AOps);
/// The action word of the rules file, trimmed and ASCII lower-cased; empty gives faUnknown. Raises
/// "Invalid folder action: \"word\"" for any other word.
TDmsSyncFolderAction StrToDmsSyncFolderAction(const QString &AText);

} // namespace bcv
