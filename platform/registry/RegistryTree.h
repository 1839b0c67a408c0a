// The in-memory tree of one registry root and its versioned JSON file form.
#pragma once

#include "platform/registry/Registry.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace bcv {

/// One typed value. The field that matches `Type` holds the data.
struct TRegValue {
    QString Name;
    TRegDataType Type = TRegDataType::rdString;
    QString Text;
    qint32 Integer = 0;
    QByteArray Bytes;

    static TRegValue String(const QString &name, const QString &text);
    static TRegValue Integer32(const QString &name, qint32 value);
    static TRegValue Binary(const QString &name, const QByteArray &bytes);
    bool operator==(const TRegValue &other) const;
};

/// A key: its name as first written, its values and sub-keys, each kept sorted by case-folded name so
/// that lookups ignore case and enumeration order is fixed. A value type (copies are deep) used by one
/// thread at a time; nothing in it throws except ParseRegTree and SplitRegPath below.
class TRegNode
{
public:
    explicit TRegNode(const QString &name = {});

    const QString &Name() const { return FName; }
    /// The name in comparison form.
    const QString &Folded() const { return FFolded; }
    const std::vector<TRegValue> &Values() const { return FValues; }
    const std::vector<TRegNode> &Keys() const { return FKeys; }

    const TRegValue *FindValue(const QString &name) const;
    /// Replaces the data of an existing value (keeping its name's spelling) or adds the value.
    void SetValue(const TRegValue &value);
    bool RemoveValue(const QString &name);

    /// The key at `path` below this one, or null. `writtenPath` receives the stored names on the way.
    const TRegNode *FindKey(const QStringList &path, QStringList *writtenPath = nullptr) const;
    TRegNode *FindKey(const QStringList &path);
    /// The key at `path`, created with its missing parents.
    TRegNode &CreateKey(const QStringList &path);
    /// Removes the key at `path` (not empty) with its sub-tree; false when missing.
    bool RemoveKey(const QStringList &path);
    /// Adds `node` as a direct sub-key; false when one of that name exists.
    bool AddKey(TRegNode node);
    void Rename(const QString &name);

    bool operator==(const TRegNode &other) const;

private:
    QString FName;
    QString FFolded;
    std::vector<TRegValue> FValues;
    std::vector<TRegNode> FKeys;
};

/// Whether every character of `text` is a hexadecimal digit (true for empty text).
bool IsHexText(const QString &text);
/// The comparison form of a key or value name.
QString FoldRegName(const QString &name);
/// Splits a key path at backslashes, ignoring leading and trailing ones; throws on an empty name inside.
QStringList SplitRegPath(const QString &path);
/// Root name and path joined for messages and registry files.
QString FullRegPath(TRegRoot root, const QStringList &path);

/// The file form of a root's tree (UTF-8 JSON, format version 1; docs/registry.md).
QByteArray SerializeRegTree(TRegRoot root, const TRegNode &tree);
/// Reads the file form; throws ERegistryException naming `fileName` when the text is damaged, belongs
/// to another root or was written by a newer format version.
TRegNode ParseRegTree(TRegRoot root, const QByteArray &data, const QString &fileName);

} // namespace bcv
