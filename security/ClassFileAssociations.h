// The user's file-association settings: which bit of the association mask belongs to a kind of document
// file, the kind's file masks, and whether an extension is one of a list of masks.
#pragma once

#include "foundation/files/ShellRoutines.h"

#include <QString>

namespace bcv {

/// Pure; any thread; nothing throws.
/// The kind's bit in the user's mask: its ordinal - 1 (kind 1 is bit 0).
constexpr int FileAssociationToBitIndex(TFileAssociation AKind)
{
    return int(AKind) - 1;
}
/// The 64-bit value with only the kind's bit set.
constexpr qint64 FileAssociationToBitMask(TFileAssociation AKind)
{
    return qint64(1) << FileAssociationToBitIndex(AKind);
}
/// "*.xls; *.xlsx; *.xlt; *.xltx": the kind's extensions in table order; empty when it has none.
QString FileAssociationToFileMasks(TFileAssociation AKind);
/// Whether the extension ("pdf", ".pdf" or "*.pdf") is one of the ";"-separated masks, compared with
/// case; both are trimmed first, and an empty list or extension gives false.
bool IsExtensionInMaskList(const QString &AExtension, const QString &AMaskList);

} // namespace bcv
