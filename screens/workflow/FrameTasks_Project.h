// The tasks of one project, and the jump of the project's workflow to one of them: a closed task or a
// future or skipped step gets a new task, and the project's open tasks are closed as jumped.
#pragma once

#include "datacache/ClassWF_TaskOwner.h"
#include "platform/richtext/ExtRichText.h"
#include "records/WorkflowWriteOperation.h"
#include "screens/workflow/FrameTasks.h"

#include <functional>

namespace bcv {

class TDelayedEvent;

/// The values of a jump, read from the jumped-to row. A value record.
struct TProjectTaskJump {
    qint64 ProjectID = 0, ProjectTemplateID = 0, ProjectOwnerID = 0, ProjectOfficeID = 0, CustomerID = 0;
    qint64 TaskID = 0, TaskTemplateID = 0;
    TWF_TaskOwner TaskOwner;
    TExtRichText Instructions;
    TDateTime TaskDeadline = 0, ProjectDeadline = 0;
};

/// The new task's deadline: the project's for a future or skipped step (task id 0 or less); for a
/// stored task its own, the project's when it has none, the earlier of the two when both are set.
TDateTime ProjectTaskJumpDeadline(qint64 ATaskID, TDateTime ATaskDeadline, TDateTime AProjectDeadline);

/// Closes the project's open tasks as jumped (audit 326) and creates the task of the jumped-to step
/// with the row's owner and instructions, priority 0, in one write under the frame's workflow lock.
void JumpToProjectTask(TDBC_Factory *AFactory, const TProjectTaskJump &AJump, const TWF_WriteFrame &AFrame);

/// Main thread. The host hands the project filter (SetFilter_ProjectID or SetFilterValue_ProjectID)
/// before the frame loads; without a project the frame stays empty.
class TfraTasks_Project : public TfraTasks
{
    Q_OBJECT

public:
    /// Delivers the project's rows to the listener (the frame's reload controller). By default the
    /// project tasks loader, which adds the future and skipped steps; an empty one lists the stored tasks.
    using TProjectTasksSender
        = std::function<void(TDBC_Factory *AFactory, qint64 AProjectID, const TDBC_MonitorListener &AListener)>;

    explicit TfraTasks_Project(const TWorkflowScreensContext &AContext, QWidget *AOwner = nullptr);
    ~TfraTasks_Project() override;

    TGridViewFrameActionView *a_JumpToAnotherTask() const { return FJumpToAnotherTask; }
    /// The record's value in the named column (Null for a missing column or record).
    Variant RecordValue(int ARecordIndex, const char *AColumn) const { return RowValue(ARecordIndex, AColumn); }
    /// "You cancelled the jumping to another task" after a refused confirmation, else empty.
    const QString &JumpResultText() const { return FJumpResultText; }
    void SetProjectTasksSender(TProjectTasksSender ASender) { FProjectTasksSender = std::move(ASender); }
    /// Answers the number of problems of a project before a jump (none: no question).
    void SetProjectProblemCounter(std::function<qint64(qint64 AProjectID)> ACounter)
    {
        FProjectProblemCounter = std::move(ACounter);
    }

protected:
    void LoadTasks() override;

private:
    void HandleDBCMT(const TDBC_MonitorTransaction &AMt);
    QString JumpRow(int ARecordIndex, TStdPooledThread *AThread);

    std::unique_ptr<TDelayedEvent> FDelayedEvent;
    TGridViewFrameActionView *FJumpToAnotherTask = nullptr;
    std::function<qint64(qint64)> FProjectProblemCounter;
    TProjectTasksSender FProjectTasksSender;
    QString FJumpResultText;
};

} // namespace bcv
