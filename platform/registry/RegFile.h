// The text form of exported registry keys ("Windows Registry Editor Version 5.00", UTF-16LE): writing a
// sub-tree and reading a file into a list of changes.
#pragma once

#include "platform/registry/RegistryTree.h"

#include <vector>

namespace bcv {

// Pure functions on texts and trees: any thread.

/// One change read from a registry file.
struct TRegFileChange {
    enum TKind { CreateKey, DeleteKey, SetValue, DeleteValue };
    TKind Kind = CreateKey;
    TRegRoot Root = TRegRoot::HKEY_CURRENT_USER;
    QStringList Path; ///< the key, from the root
    TRegValue Value; ///< SetValue: the value; DeleteValue: its name
};

/// The file text of `node` and its sub-tree, `path` being its stored path below `root`: UTF-16LE with a
/// byte-order mark and CR LF line ends. Throws ERegistryException for a key or value name that holds a
/// line break, which the format cannot carry.
QByteArray FormatRegFile(TRegRoot root, const QStringList &path, const TRegNode &node);

/// The changes a registry file asks for, in file order. Accepts UTF-16 with a byte-order mark and UTF-8.
/// Values: strings, dword:, hex: (binary), hex(1): (string), hex(3): (binary), hex(4): (integer), and
/// the deletions "[-key]" and "name"=-. Throws ERegistryException naming `fileName` and the line of the
/// first defect.
std::vector<TRegFileChange> ParseRegFile(const QByteArray &bytes, const QString &fileName);

/// Applies one change to the tree of its root.
void ApplyRegFileChange(TRegNode &tree, const TRegFileChange &change);

} // namespace bcv
