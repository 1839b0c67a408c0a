// Small routines the workflow template caches share: the key by which template names are compared, the
// client filter of a follow-up project, and the sort of a pick list.
#pragma once

#include "datacache/StatusEnumeration.h"

namespace bcv {

/// The name with the letters a to z upper-cased and the characters up to code 32 trimmed at both ends;
/// two names are the same template name when their keys are equal. Pure; any thread.
QString TemplateNameKey(const QString &AName);
/// True when the tag set ("<5><9>", trimmed) is empty or holds the client. A malformed tag set raises
/// the tag-set parser's error. Pure; any thread.
bool IsCustomerInTagSet(const QString &ATagSet, qint64 ACustomerID);
/// Sorts the items by text without regard to case, in the locale's order.
void SortPickList(TStringObjectList &AItems);

} // namespace bcv
