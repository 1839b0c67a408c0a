// Folder operations of the folder editing windows: repairing hidden flags inside hidden branches,
// copying a folder row, moving the child folders of one folder under another and merging one folder
// tree into another.
#pragma once

#include "sql/session/SessionServices.h"

#include <QString>

namespace bcv {

class TDBC_Factory;
class TStdPooledThread;

/// Each operation works on the folder cache of the factory; writes pass the session guard, the
/// broadcaster and the worker thread on to the folder and document writes. Main thread.
class TDBC_DocumentFoldersGuiHelper
{
public:
    /// Hides every live folder that lies inside a hidden branch without being hidden itself.
    static void FixHiddenFolders(TDBC_Factory *ADBC_Factory, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex,
        void *ABroadcaster, TStdPooledThread *AThread);
    /// A copy of folder ASourceID (every column, hidden flag and delivery options included) named ANewName
    /// (trimmed) under AParentID (0: the top level), inserted at once. False, with ANewFolderID 0, for an
    /// unknown source.
    static bool DuplicateFolder(TDBC_Factory *ADBC_Factory, const QString &ANewName, qint64 &ANewFolderID,
        void *ABroadcaster, qint64 AParentID, qint64 ASourceID);
    /// Moves every live child folder of AFromParentID (hidden ones too) under AToParentID; documents stay.
    static void ChangeParentFolder(TDBC_Factory *ADBC_Factory, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex,
        void *ABroadcaster, TStdPooledThread *AThread, qint64 AFromParentID, qint64 AToParentID);
    /// Merges folder ASourceID into ADestinationID: each child of the source moves under the destination,
    /// or is merged the same way into the destination's live child of the same name (case ignored, the
    /// first in tree order); the source ends deleted and its own documents move to the destination. The
    /// folder rows change in one transaction, so a failure leaves the tree as it was. Nothing happens
    /// when the source or the destination is unknown. The caller refuses a destination inside the
    /// source's subtree.
    static void MergeFolders(TDBC_Factory *ADBC_Factory, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex,
        void *ABroadcaster, TStdPooledThread *AThread, qint64 ADestinationID, qint64 ASourceID);
};

} // namespace bcv
