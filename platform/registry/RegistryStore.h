// The files behind the registry roots: where they live, the lock that orders writers, atomic replacement.
#pragma once

#include "platform/registry/RegistryTree.h"

#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace bcv {

/// Reads and changes the file of a root. Any thread; writers in all processes of the user are ordered
/// by an advisory lock on "<file>.lock". Readers take no lock: the file is only ever replaced whole.
/// Throws ERegistryException on any failure, naming the file and what to do.
class TRegistryStore
{
public:
    /// The folder of the root files (see TRegistry::StorageFolder), created with mode 0700 when
    /// missing. A folder that is not the user's own or that others may write to is never used: a new
    /// private folder beside it takes its place for the rest of the process, and a warning names both.
    static QString Folder();
    static void SetFolder(const QString &folder);
    /// The file of a root ("registry-HKEY_CURRENT_USER.json" in Folder()).
    static QString FileName(TRegRoot root);

    /// The root's tree as last stored; an empty tree when there is no file yet.
    static TRegNode Load(TRegRoot root);
    /// Takes the lock, re-reads the file, lets `change` edit the tree and, when it returns true, stores
    /// the result; returns the tree as stored afterwards. `change` runs under the lock: it may only edit
    /// the tree or throw (then nothing is stored).
    static TRegNode Update(TRegRoot root, const std::function<bool(TRegNode &)> &change);
    /// As Update for several roots at once, all or none: every root is locked (in root order) and read,
    /// `change` runs for each, and only when none throws are the changed ones stored together (should
    /// storing one fail, those already stored get their old content back). Returns the trees.
    static std::map<TRegRoot, TRegNode> UpdateRoots(
        const std::set<TRegRoot> &roots, const std::function<bool(TRegRoot, TRegNode &)> &change);

    /// How long a writer waits for the lock before it gives up (default 10 s).
    static void SetLockTimeout(int milliseconds);

    /// Tests only: called after the new file is written and synced, before it replaces the old one.
    static void SetBeforeReplaceHook(std::function<void()> hook);
};

/// Replaces `fileName` with `data` atomically: a new temporary file of mode 0600 beside it, created
/// exclusively under a random name ("<file>.tmp-XXXXXX"), synced, renamed over the target, then the
/// folder synced. On failure the temporary file is removed and the target is unchanged. Throws
/// ERegistryException.
void WriteRegFileAtomically(const QString &fileName, const QByteArray &data);
/// As WriteRegFileAtomically for several files, all or none.
void ReplaceRegFilesAtomically(const std::vector<std::pair<QString, QByteArray>> &files);

} // namespace bcv
