// Tag sets: a set of ids kept in one text column or setting as <12><7><3>, built from id lists or names
// and read back into id lists or sorted names.
#pragma once

#include "foundation/containers/StdRecordDictionary.h"

#include <QString>
#include <QStringList>
#include <functional>

// A tag is "<", one or more decimal digits and ">"; tags stand side by side with nothing between them and
// the empty text is the empty set. Writers keep the order of their source; readers accept any order and
// repeated ids. Pure routines; any thread.

namespace bcv {

/// Answers the text of an id, empty when the id is unknown.
using TTagResolver = std::function<QString(qint64 AID)>;

/// "<" + id + ">" for each id of the list in index order.
QString ResolveIdListIntoTagSet(const TStdUniqueIdList &AIdList);

/// The tags of the ids ANameToId holds for the names, in their order (exact, case-sensitive lookup).
/// Unknown names are skipped; repeated names give repeated tags.
QString TagSetFromNameArray(const QStringList &ANames, const TStdUniqueStringKeyValDictionary<qint64> &ANameToId);
/// As TagSetFromNameArray.
inline QString TagSetFromNameList(const QStringList &ANames, const TStdUniqueStringKeyValDictionary<qint64> &ANameToId)
{
    return TagSetFromNameArray(ANames, ANameToId);
}

/// Clears AIdList and adds the ids of ATagSet (a repeated id once, at its first place). Throws on a
/// malformed tag set with "Tag #<n>" and what is wrong, keeping the ids read before the bad tag.
void ParseTagSetToIdList(const QString &ATagSet, TStdUniqueIdList &AIdList);

/// The non-empty texts AResolver gives for the ids of ATagSet, in tag order (repeats kept). Throws on a
/// malformed tag set as ParseTagSetToIdList.
QStringList ResolveTagSetToStrings(const QString &ATagSet, const TTagResolver &AResolver);

/// The resolved texts sorted case-insensitively in the locale's order and joined with ASeparator.
QString ResolveTagSetToText(const QString &ATagSet, const QString &ASeparator, const TTagResolver &AResolver);

/// The resolved texts sorted case-insensitively in the locale's order.
QStringList TagSetToSortedNameArray(const QString &ATagSet, const TTagResolver &AResolver);

/// AText + ASeparator + AAppendix, or the one that is not empty.
QString AppendWithSeparator(const QString &AText, const QString &AAppendix, const QString &ASeparator);

} // namespace bcv
