/*
 * Turns an assignment mode into the words that follow the assignee's name in an audit sentence.
 */
#include "security/ClassWF_OwnerAssignmentMode.h"

#include <iterator>

namespace bcv {

namespace {

// Indexed by the enumeration's ordinal: a new mode needs its text at the same position.
const char *const OwnerAssignmentModeTexts[] = {
    "manually",
    "as the default owner from the previous project",
    "as the default owner from the project template",
    "as the default owner from the task template",
    "as the current owner of the project",
    "as the current owner of the task",
    "as the previous owner of the project",
    "as the previous owner of the task",
    "as the previous owner of the problem",
    "manually in the past as an advanced assignment",
};

} // namespace

QString TWF_OwnerAssignmentModeHelper::AsString(TWF_OwnerAssignmentMode AValue)
{
    // Ten texts exist, so 10 and above fall back to index 0.
    const int index = int(AValue) < int(std::size(OwnerAssignmentModeTexts)) ? int(AValue) : 0;
    return QString::fromLatin1(OwnerAssignmentModeTexts[index]);
}

} // namespace bcv
