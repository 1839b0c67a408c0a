// The child window that lists background jobs. No job is stored anywhere yet, so the grid stays empty;
// the window follows the load notifications of its controller like every list window.
#pragma once

#include "gui/frmBarManagerBase.h"

namespace bcv {

class TSQL_FrameWork;
class TfraGridViewFrame;
struct TDBC_MonitorTransaction;
struct TGridColumn;

/// Main thread. The framework object is borrowed and outlives the window; the window is freed when
/// it closes. Loading raises "Failed to locate DBC controller: TDBC_BackgroundJobs" when the
/// controller is not registered.
class TfrmBackgroundJobManagerGUI : public TfrmBarManagerBase
{
    Q_OBJECT

public:
    explicit TfrmBackgroundJobManagerGUI(TSQL_FrameWork &AFrameWork, QWidget *AParent = nullptr);
    ~TfrmBackgroundJobManagerGUI() override;

    /// Subscribes to the job notifications, then the base's initialisation.
    void InitializeForm() override;
    void FinalizeForm() override;
    void LoadInternal() override;
    void SetActiveControl() override;

    TfraGridViewFrame *Frame() const { return fraBackgroundJobManager; }

    /// Notifications of entity type 1 addressed to this window: a load's start, rows and end.
    void HandleBackgroundJobsNotification(const TDBC_MonitorTransaction &ATransaction);

protected:
    void closeEvent(QCloseEvent *AEvent) override;

private:
    void AddBackgroundJobRow(const TDBC_MonitorTransaction &ATransaction);

    TSQL_FrameWork &FFrameWork;
    TfraGridViewFrame *fraBackgroundJobManager;
    TGridColumn *FColumnBackgroundStatusID;
    TGridColumn *FColumnBackgroundCode;
    TGridColumn *FColumnBackgroundTimeStamp;
    TGridColumn *FColumnBackgroundJobName;
    TGridColumn *FColumnBackgroundDescription;
    bool FFocused = false;
    bool FSubscribed = false;
};

} // namespace bcv
