// Facts about the local machine that windows and sessions show or store.
#pragma once

#include "foundation/text/CommonRoutines.h" // GetLocalComputerName

#include <QString>
#include <type_traits>

namespace bcv {

/// The bit of a file-association kind in a user's association mask: its ordinal − 1 (kinds 1 to 13
/// own bits 0 to 12; kind 0, unknown, owns none).
template<typename TFileAssociation>
requires std::is_enum_v<TFileAssociation>
constexpr int FileAssociationToBitIndex(TFileAssociation AKind)
{
    return static_cast<int>(AKind) - 1;
}

/// The 64-bit mask with only the kind's bit set.
template<typename TFileAssociation>
requires std::is_enum_v<TFileAssociation>
constexpr qint64 FileAssociationToBitMask(TFileAssociation AKind)
{
    return qint64(1) << FileAssociationToBitIndex(AKind);
}

} // namespace bcv
