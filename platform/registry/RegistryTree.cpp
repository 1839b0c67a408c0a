/*
 * Keeps a root's keys and values ordered in memory and converts the whole tree to JSON text and
 * back. Lookups, inserts and removals by name share one binary search, LowerBound, so FValues and
 * FKeys must stay sorted by folded name and free of duplicates. SerializeRegTree lets NodeToJson
 * recurse over the tree and then adds the header fields to the outermost object. ParseRegTree
 * checks those fields first, then TTreeReader rebuilds the tree through SetValue and AddKey, so
 * the order of entries in the file does not matter.
 */
#include "platform/registry/RegistryTree.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>

namespace bcv {

namespace {

const QString FormatName = QStringLiteral("Brindlecove registry");
constexpr int FormatVersion = 1;

/// The first item whose folded name is not below `folded`; `key` gives an item's folded name.
template<typename C, typename Key> auto LowerBound(C &items, const QString &folded, Key key)
{
    // The binary search needs `items` sorted by this same comparison. The result may be the end or
    // an item with a greater name, so callers test for equality before they use it.
    return std::lower_bound(
        items.begin(), items.end(), folded, [&](const auto &item, const QString &f) { return key(item) < f; });
}

QString FoldedOf(const TRegValue &value)
{
    return FoldRegName(value.Name);
}

const QString &FoldedOfKey(const TRegNode &node)
{
    return node.Folded();
}

// These words are part of the file form: NodeToJson writes them and ReadValue compares against
// them, so changing one makes existing files unreadable.
QString TypeName(TRegDataType type)
{
    switch (type) {
    case TRegDataType::rdString:
        return QStringLiteral("string");
    case TRegDataType::rdInteger:
        return QStringLiteral("integer");
    case TRegDataType::rdBinary:
        return QStringLiteral("binary");
    }
    return {};
}

QJsonObject NodeToJson(const TRegNode &node)
{
    QJsonObject object;
    QJsonArray values;
    for (const TRegValue &value : node.Values()) {
        QJsonObject v;
        v[QStringLiteral("name")] = value.Name;
        v[QStringLiteral("type")] = TypeName(value.Type);
        switch (value.Type) {
        case TRegDataType::rdString:
            v[QStringLiteral("data")] = value.Text;
            break;
        case TRegDataType::rdInteger:
            v[QStringLiteral("data")] = value.Integer;
            break;
        case TRegDataType::rdBinary:
            // JSON has no byte type, so bytes become two hex digits each: the bytes 01 AB are
            // stored as "01ab".
            v[QStringLiteral("data")] = QString::fromLatin1(value.Bytes.toHex());
            break;
        }
        values.append(v);
    }
    QJsonArray keys;
    for (const TRegNode &key : node.Keys()) {
        QJsonObject k = NodeToJson(key);
        // The parent writes the name, so the outermost object has none; the "root" field
        // identifies it instead.
        k[QStringLiteral("name")] = key.Name();
        keys.append(k);
    }
    object[QStringLiteral("values")] = values;
    object[QStringLiteral("keys")] = keys;
    return object;
}

/// Reads one file; every defect is reported as damage of that file.
class TTreeReader
{
public:
    explicit TTreeReader(const QString &fileName) : FFileName(fileName) { }

    [[noreturn]] void Damaged(const QString &detail) const
    {
        throw ERegistryException(
            QStringLiteral("The registry file \"%1\" is damaged (%2). Restore it from a backup, or remove it "
                           "to start with empty settings.")
                .arg(FFileName, detail),
            EINVAL);
    }

    void ReadNode(const QJsonObject &object, TRegNode &node, const QString &where) const
    {
        const QJsonValue values = object.value(QStringLiteral("values"));
        const QJsonValue keys = object.value(QStringLiteral("keys"));
        if (!values.isArray() || !keys.isArray())
            Damaged(QStringLiteral("key \"%1\" lacks its values or keys").arg(where));
        for (const QJsonValue &item : values.toArray())
            ReadValue(item, node, where);
        for (const QJsonValue &item : keys.toArray()) {
            const QJsonValue name = item.toObject().value(QStringLiteral("name"));
            // A backslash would make the key unreachable, since SplitRegPath cuts paths there, and
            // SplitRegPath yields no empty names either. toObject() gives an empty object for any
            // other JSON type, so the name can be read before isObject() is tested.
            if (!item.isObject() || !name.isString() || name.toString().isEmpty()
                || name.toString().contains(QLatin1Char('\\')))
                Damaged(QStringLiteral("a sub-key of \"%1\" has no valid name").arg(where));
            TRegNode child(name.toString());
            const QString childWhere = where + QLatin1Char('\\') + child.Name();
            ReadNode(item.toObject(), child, childWhere);
            // AddKey compares folded names, so "Office" and "OFFICE" under one parent count as a
            // repeat. The message uses childWhere because `child` has been moved from.
            if (!node.AddKey(std::move(child)))
                Damaged(QStringLiteral("key \"%1\" appears twice").arg(childWhere));
        }
    }

private:
    void ReadValue(const QJsonValue &item, TRegNode &node, const QString &where) const
    {
        const QJsonObject v = item.toObject();
        const QJsonValue name = v.value(QStringLiteral("name"));
        const QJsonValue type = v.value(QStringLiteral("type"));
        const QJsonValue data = v.value(QStringLiteral("data"));
        if (!item.isObject() || !name.isString() || !type.isString())
            Damaged(QStringLiteral("a value of \"%1\" has no name or type").arg(where));
        const QString n = name.toString();
        const auto bad = [&] { Damaged(QStringLiteral("value \"%1\" of \"%2\" has invalid data").arg(n, where)); };
        TRegValue value;
        if (type.toString() == TypeName(TRegDataType::rdString)) {
            if (!data.isString())
                bad();
            value = TRegValue::String(n, data.toString());
        } else if (type.toString() == TypeName(TRegDataType::rdInteger)) {
            const double d = data.toDouble(std::nan(""));
            // JSON numbers arrive as doubles. 1.5 fails the floor test and 2147483648 the range
            // test, which must come before the cast because converting an out-of-range double to
            // an integer is undefined.
            if (!data.isDouble() || d != std::floor(d) || d < std::numeric_limits<qint32>::min()
                || d > std::numeric_limits<qint32>::max())
                bad();
            value = TRegValue::Integer32(n, qint32(d));
        } else if (type.toString() == TypeName(TRegDataType::rdBinary)) {
            const QString hex = data.toString();
            // fromHex() silently skips characters that are not hex digits, so the text is checked
            // first: "0g" and the three-digit "abc" are refused, while an empty text gives an
            // empty value.
            if (!data.isString() || hex.size() % 2 != 0 || !IsHexText(hex))
                bad();
            value = TRegValue::Binary(n, QByteArray::fromHex(hex.toLatin1()));
        } else {
            Damaged(
                QStringLiteral("value \"%1\" of \"%2\" has the unknown type \"%3\"").arg(n, where, type.toString()));
        }
        // SetValue would overwrite the earlier entry, so a repeat, compared without case, has to
        // be caught here.
        if (node.FindValue(n))
            Damaged(QStringLiteral("value \"%1\" of \"%2\" appears twice").arg(n, where));
        node.SetValue(value);
    }

    QString FFileName;
};

} // namespace

TRegValue TRegValue::String(const QString &name, const QString &text)
{
    TRegValue v;
    v.Name = name;
    v.Type = TRegDataType::rdString;
    v.Text = text;
    return v;
}

TRegValue TRegValue::Integer32(const QString &name, qint32 value)
{
    TRegValue v;
    v.Name = name;
    v.Type = TRegDataType::rdInteger;
    v.Integer = value;
    return v;
}

TRegValue TRegValue::Binary(const QString &name, const QByteArray &bytes)
{
    TRegValue v;
    v.Name = name;
    v.Type = TRegDataType::rdBinary;
    v.Bytes = bytes;
    return v;
}

// Names are compared with their case, unlike in lookups. Only the field selected by Type counts,
// so leftovers in the other fields cannot make two values differ.
bool TRegValue::operator==(const TRegValue &other) const
{
    if (Name != other.Name || Type != other.Type)
        return false;
    switch (Type) {
    case TRegDataType::rdString:
        return Text == other.Text;
    case TRegDataType::rdInteger:
        return Integer == other.Integer;
    case TRegDataType::rdBinary:
        return Bytes == other.Bytes;
    }
    return false;
}

bool IsHexText(const QString &text)
{
    return std::all_of(text.begin(), text.end(),
        [](QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); });
}

QString FoldRegName(const QString &name)
{
    return name.toCaseFolded();
}

QStringList SplitRegPath(const QString &path)
{
    QStringList parts = path.split(QLatin1Char('\\'));
    // "\Software\Office\" splits into four parts, the outer two empty, and ends as two. An empty
    // path or one of backslashes alone gives an empty list, which FindKey and CreateKey take as
    // the key they are called on.
    while (!parts.isEmpty() && parts.first().isEmpty())
        parts.removeFirst();
    while (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast();
    if (parts.contains(QString()))
        throw ERegistryException(QStringLiteral("The registry key path \"%1\" holds an empty key name.").arg(path));
    return parts;
}

QString FullRegPath(TRegRoot root, const QStringList &path)
{
    QStringList parts = path;
    parts.prepend(RegRootName(root));
    return parts.join(QLatin1Char('\\'));
}

TRegNode::TRegNode(const QString &name) : FName(name), FFolded(FoldRegName(name)) { }

// The pointer leads into FValues, so adding or removing a value can leave it dangling.
const TRegValue *TRegNode::FindValue(const QString &name) const
{
    const QString folded = FoldRegName(name);
    const auto it = LowerBound(FValues, folded, FoldedOf);
    return it != FValues.end() && FoldedOf(*it) == folded ? &*it : nullptr;
}

void TRegNode::SetValue(const TRegValue &value)
{
    const QString folded = FoldRegName(value.Name);
    const auto it = LowerBound(FValues, folded, FoldedOf);
    if (it != FValues.end() && FoldedOf(*it) == folded) {
        // The assignment replaces the whole value, name included, so the stored spelling is saved
        // and put back: writing "USERLOGIN" to an existing "UserLogin" changes only the type and
        // data.
        const QString name = it->Name;
        *it = value;
        it->Name = name;
    } else {
        FValues.insert(it, value);
    }
}

bool TRegNode::RemoveValue(const QString &name)
{
    const QString folded = FoldRegName(name);
    const auto it = LowerBound(FValues, folded, FoldedOf);
    if (it == FValues.end() || FoldedOf(*it) != folded)
        return false;
    FValues.erase(it);
    return true;
}

// Descends one level per name; an empty path gives this key itself. `writtenPath` is appended to,
// not cleared, and when a later name is missing it already holds the names found before it.
const TRegNode *TRegNode::FindKey(const QStringList &path, QStringList *writtenPath) const
{
    const TRegNode *node = this;
    for (const QString &name : path) {
        const QString folded = FoldRegName(name);
        const auto it = LowerBound(node->FKeys, folded, FoldedOfKey);
        if (it == node->FKeys.end() || it->FFolded != folded)
            return nullptr;
        node = &*it;
        if (writtenPath)
            writtenPath->append(node->FName);
    }
    return node;
}

TRegNode *TRegNode::FindKey(const QStringList &path)
{
    return const_cast<TRegNode *>(std::as_const(*this).FindKey(path));
}

TRegNode &TRegNode::CreateKey(const QStringList &path)
{
    TRegNode *node = this;
    for (const QString &name : path) {
        TRegNode child(name);
        const auto it = LowerBound(node->FKeys, child.FFolded, FoldedOfKey);
        // An existing key keeps its spelling; otherwise the child goes in at its sorted place. The
        // insertion may move the siblings in memory, so `node` is taken from the iterator that
        // insert() returns, and older pointers to keys beside it may no longer hold.
        node = it != node->FKeys.end() && it->FFolded == child.FFolded ? &*it
                                                                       : &*node->FKeys.insert(it, std::move(child));
    }
    return *node;
}

bool TRegNode::RemoveKey(const QStringList &path)
{
    if (path.isEmpty())
        return false;
    // For a single name the parent path is empty, and FindKey returns this key.
    TRegNode *parent = FindKey(path.mid(0, path.size() - 1));
    if (!parent)
        return false;
    const QString folded = FoldRegName(path.last());
    const auto it = LowerBound(parent->FKeys, folded, FoldedOfKey);
    if (it == parent->FKeys.end() || it->FFolded != folded)
        return false;
    parent->FKeys.erase(it);
    return true;
}

bool TRegNode::AddKey(TRegNode node)
{
    const auto it = LowerBound(FKeys, node.FFolded, FoldedOfKey);
    if (it != FKeys.end() && it->FFolded == node.FFolded)
        return false;
    FKeys.insert(it, std::move(node));
    return true;
}

// Both forms of the name change together, since lookups use only FFolded. The position in a
// parent's FKeys is not touched, so the sorted order there holds only if the new folded name still
// fits that place.
void TRegNode::Rename(const QString &name)
{
    FName = name;
    FFolded = FoldRegName(name);
}

// Recurses through FKeys. The sorted order makes the sequence of insertion irrelevant; FFolded is
// left out because it follows from FName.
bool TRegNode::operator==(const TRegNode &other) const
{
    return FName == other.FName && FValues == other.FValues && FKeys == other.FKeys;
}

QByteArray SerializeRegTree(TRegRoot root, const TRegNode &tree)
{
    QJsonObject object = NodeToJson(tree);
    object[QStringLiteral("format")] = FormatName;
    object[QStringLiteral("version")] = FormatVersion;
    object[QStringLiteral("root")] = RegRootName(root);
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

TRegNode ParseRegTree(TRegRoot root, const QByteArray &data, const QString &fileName)
{
    const TTreeReader reader(fileName);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError)
        reader.Damaged(QStringLiteral("%1 at offset %2").arg(error.errorString()).arg(error.offset));
    const QJsonObject object = document.object();
    // object() is empty for a document that is an array, such as "[1, 2]", so this check refuses
    // it.
    if (!document.isObject() || object.value(QStringLiteral("format")).toString() != FormatName)
        reader.Damaged(QStringLiteral("not a registry file"));
    // A missing or non-integer version becomes 0 and is reported as damage below. A newer version
    // is tested before the root and the content are read, so such a file gets the update message
    // rather than a damage report.
    const int version = object.value(QStringLiteral("version")).toInt(0);
    if (version > FormatVersion)
        throw ERegistryException(
            QStringLiteral("The registry file \"%1\" was written by a newer version of Brindlecove (format %2). "
                           "Update Brindlecove to use it.")
                .arg(fileName)
                .arg(version));
    if (version < 1)
        reader.Damaged(QStringLiteral("no format version"));
    if (object.value(QStringLiteral("root")).toString() != RegRootName(root))
        reader.Damaged(QStringLiteral("it holds the root \"%1\", not \"%2\"")
                           .arg(object.value(QStringLiteral("root")).toString(), RegRootName(root)));
    TRegNode tree;
    reader.ReadNode(object, tree, RegRootName(root));
    return tree;
}

} // namespace bcv
