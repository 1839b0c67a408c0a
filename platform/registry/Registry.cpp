/*
 * Turns key paths and typed reads and writes into lookups and edits on a tree of registry nodes.
 * Opening loads a root's tree through TRegistryStore, and Adopt keeps it with a pointer to the
 * open key; the getters then answer from that copy without touching the file. Edits run as
 * callbacks inside TRegistryStore::Update, whose bool result decides whether the file is replaced,
 * and the tree it returns becomes the new copy if a key is open. KeyExists and ExportKey load
 * afresh instead, so they can see changes the open copy does not show yet. Import is static and
 * leaves the copies held by existing objects as they are.
 */
#include "platform/registry/Registry.h"

#include "platform/registry/RegFile.h"
#include "platform/registry/RegistryStore.h"
#include "platform/registry/RegistryTree.h"

#include <QFile>

#include <cerrno>
#include <map>
#include <set>

namespace bcv {

namespace {

QString TypeText(TRegDataType type)
{
    switch (type) {
    case TRegDataType::rdString:
        return QStringLiteral("string");
    case TRegDataType::rdInteger:
        return QStringLiteral("integer");
    case TRegDataType::rdBinary:
        return QStringLiteral("binary data");
    }
    // Reached only by a value outside the enumerators; the switch has no default, so compilers can
    // warn when a new type is not handled.
    return {};
}

// Compares name by name with case folded: A\b is a prefix of a\B\C, and a path is also a prefix of
// itself, so callers that need a strict ancestor must compare the sizes too.
bool SamePrefix(const QStringList &prefix, const QStringList &path)
{
    if (prefix.size() > path.size())
        return false;
    for (qsizetype i = 0; i < prefix.size(); ++i)
        if (FoldRegName(prefix[i]) != FoldRegName(path[i]))
            return false;
    return true;
}

} // namespace

ERegistryException::ERegistryException(const QString &message, int errorCode)
    : Exception(message), FErrorCode(errorCode)
{ }

QString RegRootName(TRegRoot root)
{
    switch (root) {
    case TRegRoot::HKEY_CLASSES_ROOT:
        return QStringLiteral("HKEY_CLASSES_ROOT");
    case TRegRoot::HKEY_CURRENT_USER:
        return QStringLiteral("HKEY_CURRENT_USER");
    case TRegRoot::HKEY_LOCAL_MACHINE:
        return QStringLiteral("HKEY_LOCAL_MACHINE");
    case TRegRoot::HKEY_USERS:
        return QStringLiteral("HKEY_USERS");
    }
    return {};
}

TRegistry::TRegistry(TRegRoot root) : FRoot(root) { }

// Defined here because the header only forward-declares TRegNode, and unique_ptr needs the
// complete type to delete the tree.
TRegistry::~TRegistry() = default;

bool TRegistry::KeyExists(const QString &key) const
{
    const QStringList path = SplitRegPath(key);
    return TRegistryStore::Load(FRoot).FindKey(path) != nullptr;
}

bool TRegistry::OpenKey(const QString &key, bool canCreate)
{
    return Open(key, canCreate, false);
}

bool TRegistry::OpenKeyReadOnly(const QString &key)
{
    return Open(key, false, true);
}

bool TRegistry::Open(const QString &key, bool canCreate, bool readOnly)
{
    // The old key is closed before anything can fail, so a false result or an exception leaves no
    // key open.
    CloseKey();
    const QStringList path = SplitRegPath(key);
    TRegNode tree = TRegistryStore::Load(FRoot);
    if (!tree.FindKey(path)) {
        if (!canCreate)
            return false;
        tree = TRegistryStore::Update(FRoot, [&](TRegNode &stored) {
            // The key was missing in the unlocked read above, but another program may have created
            // it since. Returning false then skips the store, and Update still hands back the tree
            // that contains it.
            if (stored.FindKey(path))
                return false;
            stored.CreateKey(path);
            return true;
        });
    }
    Adopt(std::move(tree), path, readOnly);
    return FCurrent != nullptr;
}

void TRegistry::Adopt(TRegNode tree, const QStringList &path, bool readOnly)
{
    // FCurrent points into the tree this replaces, so it is looked up anew right after; references
    // obtained from the old tree are invalid from here on.
    FTree = std::make_unique<TRegNode>(std::move(tree));
    QStringList written;
    // `path` may be FCurrentPath itself, as in DeleteKey and CopyKey, so the lookup has to finish
    // before FCurrentPath is assigned.
    FCurrent = FTree->FindKey(path, &written);
    FCurrentPath = FCurrent ? written : QStringList();
    FReadOnly = readOnly;
}

void TRegistry::CloseKey()
{
    FTree.reset();
    FCurrent = nullptr;
    FCurrentPath.clear();
    FReadOnly = false;
}

QString TRegistry::CurrentPath() const
{
    return FCurrentPath.join(QLatin1Char('\\'));
}

// The common guard of the getters: they reach the open key through here, so a closed registry
// throws instead of dereferencing null.
const TRegNode &TRegistry::Current() const
{
    if (!FCurrent)
        throw ERegistryException(QStringLiteral("No registry key is open."));
    return *FCurrent;
}

QStringList TRegistry::GetKeyNames() const
{
    QStringList names;
    for (const TRegNode &key : Current().Keys())
        names.append(key.Name());
    return names;
}

QStringList TRegistry::GetValueNames() const
{
    QStringList names;
    for (const TRegValue &value : Current().Values())
        names.append(value.Name);
    return names;
}

bool TRegistry::HasSubKeys() const
{
    return !Current().Keys().empty();
}

bool TRegistry::ValueExists(const QString &name) const
{
    return Current().FindValue(name) != nullptr;
}

// The reference points into FTree and lasts only until the copy is replaced or closed; the public
// readers therefore return the field by value.
const TRegValue &TRegistry::ReadValue(const QString &name, TRegDataType type) const
{
    const TRegValue *value = Current().FindValue(name);
    const QString where = FullRegPath(FRoot, FCurrentPath);
    if (!value)
        throw ERegistryException(
            QStringLiteral("The registry value \"%1\" does not exist in key \"%2\".").arg(name, where), ENOENT);
    if (value->Type != type)
        throw ERegistryException(QStringLiteral("The registry value \"%1\" in key \"%2\" is not %3 but %4.")
                                     .arg(name, where, TypeText(type), TypeText(value->Type)),
            EINVAL);
    return *value;
}

TRegDataType TRegistry::GetDataType(const QString &name) const
{
    if (const TRegValue *value = Current().FindValue(name))
        return value->Type;
    // The type passed here does not matter, since ReadValue checks for a missing value before it
    // compares types.
    return ReadValue(name, TRegDataType::rdString).Type; // throws the missing-value error
}

QString TRegistry::ReadString(const QString &name) const
{
    // Only a missing value gives the empty text; one of another type still reaches ReadValue and
    // throws.
    return ValueExists(name) ? ReadValue(name, TRegDataType::rdString).Text : QString();
}

qint32 TRegistry::ReadInteger(const QString &name) const
{
    return ReadValue(name, TRegDataType::rdInteger).Integer;
}

QByteArray TRegistry::ReadBinaryData(const QString &name) const
{
    return ReadValue(name, TRegDataType::rdBinary).Bytes;
}

bool TRegistry::ChangeCurrent(const std::function<bool(TRegNode &)> &change)
{
    const QString where = FullRegPath(FRoot, FCurrentPath);
    // Called only for its exception when no key is open.
    Current();
    if (FReadOnly)
        throw ERegistryException(
            QStringLiteral("The registry key \"%1\" is open for reading only.").arg(where), EACCES);
    const QStringList path = FCurrentPath;
    bool changed = false;
    TRegNode tree = TRegistryStore::Update(FRoot, [&](TRegNode &stored) {
        TRegNode *node = stored.FindKey(path);
        // Throwing inside the callback abandons the update before anything is stored, and the open
        // copy stays as it was.
        if (!node)
            throw ERegistryException(QStringLiteral("The registry key \"%1\" was deleted by another program. Open "
                                                    "it again.")
                                         .arg(where),
                ENOENT);
        changed = change(*node);
        return changed;
    });
    // Runs even when nothing changed, so a write without effect still picks up what other programs
    // stored. Read-only was ruled out above, hence false.
    Adopt(std::move(tree), path, false);
    return changed;
}

void TRegistry::WriteValue(const TRegValue &value)
{
    ChangeCurrent([&](TRegNode &node) {
        const TRegValue *old = node.FindValue(value.Name);
        if (old) {
            TRegValue same = value;
            // Names match without regard to case, so the stored spelling is put in before
            // comparing. With Width = 5 stored, writing width = 5 counts as equal and the file is
            // not replaced.
            same.Name = old->Name;
            if (*old == same)
                return false;
        }
        node.SetValue(value);
        return true;
    });
}

void TRegistry::WriteString(const QString &name, const QString &value)
{
    WriteValue(TRegValue::String(name, value));
}

void TRegistry::WriteInteger(const QString &name, qint32 value)
{
    WriteValue(TRegValue::Integer32(name, value));
}

void TRegistry::WriteBinaryData(const QString &name, const QByteArray &value)
{
    WriteValue(TRegValue::Binary(name, value));
}

bool TRegistry::DeleteValue(const QString &name)
{
    return ChangeCurrent([&](TRegNode &node) { return node.RemoveValue(name); });
}

bool TRegistry::DeleteKey(const QString &key)
{
    const QStringList path = SplitRegPath(key);
    if (path.isEmpty())
        throw ERegistryException(QStringLiteral("The root key %1 cannot be deleted.").arg(RegRootName(FRoot)));
    bool deleted = false;
    TRegNode tree = TRegistryStore::Update(FRoot, [&](TRegNode &stored) { return deleted = stored.RemoveKey(path); });
    // The lookup in the new tree decides whether the open key survived: deleting A while A\B is
    // open leaves FCurrent null, and CloseKey below then drops the tree and path as well.
    if (FCurrent)
        Adopt(std::move(tree), FCurrentPath, FReadOnly);
    if (!FCurrent)
        CloseKey();
    return deleted;
}

bool TRegistry::CopyKey(const QString &source, const QString &target, bool deleteSource)
{
    const QStringList from = SplitRegPath(source);
    const QStringList to = SplitRegPath(target);
    if (from.isEmpty() || to.isEmpty())
        throw ERegistryException(
            QStringLiteral("The root key %1 cannot be copied or replaced.").arg(RegRootName(FRoot)));
    // Copying A\B to A\B\C is refused here. Equal paths pass this test and end in the false result
    // below, because the target is then found to exist.
    if (SamePrefix(from, to) && from.size() < to.size())
        throw ERegistryException(QStringLiteral("The registry key \"%1\" cannot be copied into itself (\"%2\").")
                                     .arg(FullRegPath(FRoot, from), FullRegPath(FRoot, to)));
    bool copied = false;
    TRegNode tree = TRegistryStore::Update(FRoot, [&](TRegNode &stored) {
        const TRegNode *found = stored.FindKey(from);
        if (!found || stored.FindKey(to))
            return false;
        // A full copy is taken first, because removing the source destroys the node `found` points
        // to.
        TRegNode copy = *found;
        copy.Rename(to.last());
        if (deleteSource)
            stored.RemoveKey(from);
        // For the target A\B\C this creates A\B where needed and adds the copy, already renamed to
        // C, beneath it.
        stored.CreateKey(to.mid(0, to.size() - 1)).AddKey(std::move(copy));
        return copied = true;
    });
    if (FCurrent)
        Adopt(std::move(tree), FCurrentPath, FReadOnly);
    if (!FCurrent)
        CloseKey();
    return copied;
}

void TRegistry::ExportKey(const QString &key, const QString &fileName) const
{
    const QStringList path = SplitRegPath(key);
    const TRegNode tree = TRegistryStore::Load(FRoot);
    QStringList written;
    const TRegNode *node = tree.FindKey(path, &written);
    if (!node)
        throw ERegistryException(QStringLiteral("The registry key \"%1\" does not exist and cannot be exported.")
                                     .arg(FullRegPath(FRoot, path)),
            ENOENT);
    // Uses the path in its stored spelling, which FindKey filled in, rather than the caller's.
    WriteRegFileAtomically(fileName, FormatRegFile(FRoot, written, *node));
}

void TRegistry::ImportRegFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw ERegistryException(
            QStringLiteral("Cannot open the registry file \"%1\": %2.").arg(fileName, file.errorString()),
            QFile::exists(fileName) ? EACCES : ENOENT);
    // Parsing finishes before any root is locked, so a defect in the file throws with nothing
    // changed.
    const std::vector<TRegFileChange> changes = ParseRegFile(file.readAll(), fileName);
    std::set<TRegRoot> roots;
    for (const TRegFileChange &change : changes)
        roots.insert(change.Root);
    // All roots in one update: a root whose store cannot be read or written leaves the others unchanged.
    TRegistryStore::UpdateRoots(roots, [&changes](TRegRoot root, TRegNode &stored) {
        // Changes are applied in the order of the file, so a later entry acts on the result of
        // earlier ones.
        for (const TRegFileChange &change : changes)
            if (change.Root == root)
                ApplyRegFileChange(stored, change);
        return true;
    });
}

// Takes effect at the next load or update. A key already open keeps its copy from the old folder,
// but its next write looks for the key in the new one and throws when it is missing there.
void TRegistry::SetStorageFolder(const QString &folder)
{
    TRegistryStore::SetFolder(folder);
}

// More than a getter: resolving the folder creates it when missing, and so can throw.
QString TRegistry::StorageFolder()
{
    return TRegistryStore::Folder();
}

} // namespace bcv
