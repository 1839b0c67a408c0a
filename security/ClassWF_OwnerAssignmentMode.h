// How the owner of a task or project was chosen, as the audit sentence of an assignment tells it.
#pragma once

#include <QString>
#include <QtGlobal>

namespace bcv {

enum TWF_OwnerAssignmentMode : quint8 {
    oamManual,
    oamFromPreviousProject,
    oamFromProjectTemplate,
    oamFromTaskTemplate,
    oamFromCurrentProject,
    oamFromCurrentTask,
    oamPreviousProjectOwner,
    oamPreviousTaskOwner,
    oamPreviousProblemOwner,
    oamFutureAssignment,
};

/// Any thread; pure; throws nothing.
struct TWF_OwnerAssignmentModeHelper {
    /// "manually", "as the default owner from the previous project" …; "manually" for any other value.
    static QString AsString(TWF_OwnerAssignmentMode AValue);
};

} // namespace bcv
