// The per-user settings registry: a tree of keys with typed values under a few root keys, each root
// kept in one file, shared safely by every program of the user that runs at the same time.
#pragma once

#include "foundation/core/Exception.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace bcv {

/// The root keys. Each one is stored in its own file (see docs/registry.md).
enum class TRegRoot { HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS };

/// Value types; the numbers are the type codes of the registry-file format ("hex(N):").
enum class TRegDataType { rdString = 1, rdBinary = 3, rdInteger = 4 };

/// A failure of the registry: a missing value read as an integer or binary, a value of another type, a
/// storage file that cannot be read or written, a damaged file, an invalid registry file.
class ERegistryException : public Exception
{
public:
    /// `errorCode` is the errno of a failed system call, ENOENT for a missing key or value, else 0.
    explicit ERegistryException(const QString &message, int errorCode = 0);
    int ErrorCode() const noexcept { return FErrorCode; }

private:
    int FErrorCode;
};

/// The text name of a root key ("HKEY_CURRENT_USER").
QString RegRootName(TRegRoot root);

class TRegNode;
struct TRegValue;

/// One view of a root key with at most one open key at a time.
///
/// Key paths are given from the root, separated by backslashes; leading and trailing backslashes are
/// ignored, an empty name inside a path is refused. Key and value names compare without regard to case
/// and keep the spelling of their first write. Sub-keys and values enumerate in a fixed order: by name,
/// case folded. The empty value name is the key's default value.
///
/// Opening a key reads the root's file once; reads of the open key come from that copy. Every change
/// re-reads the file under the root's lock, applies just that change and replaces the file atomically,
/// so changes of other processes made meanwhile are kept; the open key's copy is then refreshed.
///
/// One thread uses an object at a time; objects on different threads or in different processes may work
/// on the same root at once. Every method throws ERegistryException when the root's file cannot be read
/// or written or is damaged.
class TRegistry
{
public:
    explicit TRegistry(TRegRoot root = TRegRoot::HKEY_CURRENT_USER);
    ~TRegistry();
    TRegistry(const TRegistry &) = delete;
    TRegistry &operator=(const TRegistry &) = delete;

    TRegRoot RootKey() const { return FRoot; }

    /// Whether the key exists, read from the file now.
    bool KeyExists(const QString &key) const;
    /// Opens the key for reading and writing. A missing key is created (and stored at once) when
    /// `canCreate`; otherwise the result is false and no key is open.
    bool OpenKey(const QString &key, bool canCreate);
    /// Opens the key for reading only; false when it does not exist.
    bool OpenKeyReadOnly(const QString &key);
    void CloseKey();
    bool HasCurrentKey() const { return FCurrent != nullptr; }
    /// The open key's path as stored (spelling of its first write), empty for the root itself.
    QString CurrentPath() const;

    // The open key. Reading without an open key throws.
    QStringList GetKeyNames() const;
    QStringList GetValueNames() const;
    bool HasSubKeys() const;
    bool ValueExists(const QString &name) const;
    /// Throws when the value does not exist.
    TRegDataType GetDataType(const QString &name) const;
    /// Empty when the value does not exist; throws when it is not a string.
    QString ReadString(const QString &name) const;
    /// Throws when the value does not exist or is not an integer.
    qint32 ReadInteger(const QString &name) const;
    /// Throws when the value does not exist or is not binary.
    QByteArray ReadBinaryData(const QString &name) const;

    // Writes to the open key. They throw when no key is open, when it was opened read-only and when
    // another program deleted it since it was opened (a write never brings a deleted key back).
    void WriteString(const QString &name, const QString &value);
    void WriteInteger(const QString &name, qint32 value);
    void WriteBinaryData(const QString &name, const QByteArray &value);
    /// False when the value did not exist.
    bool DeleteValue(const QString &name);

    /// Deletes the key with all its sub-keys and values; false when it did not exist. The root itself
    /// cannot be deleted. Closes the open key when it lay in the deleted tree.
    bool DeleteKey(const QString &key);
    /// Copies the key with all its values and sub-keys to `target` (its parent keys are created) and,
    /// when asked, deletes the source, in one step. False, with nothing changed, when the source does
    /// not exist or the target already does. Throws when the target lies inside the source.
    bool CopyKey(const QString &source, const QString &target, bool deleteSource);

    /// Writes the key with its sub-tree to a registry file ("Windows Registry Editor Version 5.00",
    /// UTF-16LE with byte-order mark), replacing the file atomically; the file gets mode 0600 because
    /// stored settings hold enciphered secrets. Throws when the key does not exist.
    void ExportKey(const QString &key, const QString &fileName) const;
    /// Merges a registry file into the roots it names. The whole file is checked first: a defect
    /// throws, naming the line, and changes nothing. Each root is then changed in one step.
    static void ImportRegFile(const QString &fileName);

    /// The folder of the root files: `$XDG_CONFIG_HOME/Brindlecove` unless set here (tests); an empty
    /// text restores the default. Any thread.
    static void SetStorageFolder(const QString &folder);
    static QString StorageFolder();

private:
    bool Open(const QString &key, bool canCreate, bool readOnly);
    const TRegNode &Current() const;
    /// Applies `change` to the open key under the root's lock (storing when it returns true) and
    /// refreshes the open copy; returns what `change` returned.
    bool ChangeCurrent(const std::function<bool(TRegNode &)> &change);
    void WriteValue(const TRegValue &value);
    const TRegValue &ReadValue(const QString &name, TRegDataType type) const;
    /// Takes `tree` as the current copy and finds the open key in it again.
    void Adopt(TRegNode tree, const QStringList &path, bool readOnly);

    TRegRoot FRoot;
    std::unique_ptr<TRegNode> FTree; ///< the root's tree as last read or written
    const TRegNode *FCurrent = nullptr; ///< the open key inside FTree
    QStringList FCurrentPath; ///< the open key's path, as stored
    bool FReadOnly = false;
};

} // namespace bcv
