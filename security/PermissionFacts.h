// What the permission rules read besides their arguments: the current user of the GUI session, the schema
// version of the open database, the users cache and the template flags of the workflow records.
#pragma once

#include <QString>
#include <QtGlobal>
#include <memory>
#include <optional>

namespace bcv {

/// One cached user as the rules see it: copied out of the users cache, so no cache lock outlives the call.
struct TPermissionUserFacts {
    QString Name; ///< the user record's display name
    bool IsPublic = false; ///< USER_PUBLIC
    bool IsDeleted = false; ///< inactive and hidden
    bool IsDisableProjectsTasksCompletion = false; ///< DISABLE_TICKETS_TASKS_COMPLETION
};

/// The session state the rules decide on. The GUI session installs the implementation with
/// SetPermissionFacts; each method answers the state at the moment of the call, never raises, and takes
/// and releases whatever lock its source needs on its own. The rules call it on the main thread.
class IPermissionFacts
{
public:
    virtual ~IPermissionFacts() = default;

    /// The current user's id (0 when nobody is logged in) and role mask.
    virtual qint64 GetCurrentUserID() const = 0;
    virtual qint32 GetCurrentUserRoles() const = 0;
    /// The schema version of the open database.
    virtual int GetTablesVersionDB() const = 0;

    /// The cached user of that id, or nothing when the users cache holds none (id 0 included).
    virtual std::optional<TPermissionUserFacts> FindUser(qint64 AUserID) const = 0;
    /// The users cache's name of the id: the display name of a cached user, "System User" for 0 and
    /// "Unknown User" for an id it does not hold.
    virtual QString GetUserNameByID(qint64 AUserID) const = 0;

    /// Whether the task template requires a manager to close its tasks; false for 0 and uncached ids.
    virtual bool GetTaskTemplateRequireManagerToClose(qint64 ATaskTemplateID) const = 0;
    /// Whether the workflow goes on when a task of that template fails; false for uncached ids.
    virtual bool CanContinueWorkflowOnFailure(qint64 ATaskTemplateID) const = 0;
    /// Whether the project template requires a manager to close its projects; false for 0 and uncached ids.
    virtual bool GetProjectTemplateRequireManagerToClose(qint64 AProjectTemplateID) const = 0;
};

/// Installs the process-wide facts the rules read (null uninstalls them). Any thread; a rule already
/// running keeps the facts it started with.
void SetPermissionFacts(std::shared_ptr<const IPermissionFacts> APermissionFacts);
/// The installed facts, or null. Any thread.
std::shared_ptr<const IPermissionFacts> GetPermissionFacts();

} // namespace bcv
