/*
 * Shows background jobs in a grid that is filled by notifications instead of a returned list.
 * LoadInternal empties the grid and asks the jobs controller to load with this window as the
 * listener; the replies arrive in HandleBackgroundJobsNotification as a start, single rows and a
 * finish. InitializeForm also subscribes the window to the job entity type, and FSubscribed
 * records whether that subscription still has to be undone, by FinalizeForm or else by the
 * destructor.
 */
#include "app/FormBackgroundJobManagerGUI.h"

#include "app/ClassDBC_BackgroundJobs.h"
#include "foundation/core/DateTime.h"
#include "gui/GuiLayoutManager.h"
#include "gui/grids/FrameGridView.h"
#include "platform/widgets/GridColumn.h"
#include "platform/widgets/GridDataController.h"
#include "platform/widgets/Hourglass.h"
#include "security/ClassSQL_FrameWork.h"
#include "sql/driver/ValueTexts.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QVBoxLayout>

namespace bcv {

namespace {

// The entity type whose notifications carry background jobs.
constexpr int kBackgroundJobEntityType = 1;

} // namespace

TfrmBackgroundJobManagerGUI::TfrmBackgroundJobManagerGUI(TSQL_FrameWork &AFrameWork, QWidget *AParent)
    : TfrmBarManagerBase(AParent), FFrameWork(AFrameWork)
{
    FLayoutBarManagerPath = QStringLiteral("TfrmBackgroundJobManagerGUI.BarManager");
    setObjectName(QStringLiteral("frmBackgroundJobManagerGUI"));
    setWindowTitle(QStringLiteral("Background Job Manager"));
    // Closing frees the window, so it must be created with new, and a pointer to it must not be
    // used after the close.
    setAttribute(Qt::WA_DeleteOnClose);

    fraBackgroundJobManager = new TfraGridViewFrame(ContentPanel());
    fraBackgroundJobManager->setObjectName(QStringLiteral("fraBackgroundJobManager"));
    auto *layout = new QVBoxLayout(ContentPanel());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(fraBackgroundJobManager);

    FColumnBackgroundStatusID = fraBackgroundJobManager->AddColumn(QStringLiteral("Status"), 60, false, false);
    FColumnBackgroundCode = fraBackgroundJobManager->AddColumn(QStringLiteral("Code"), 120, true, true);
    FColumnBackgroundTimeStamp = fraBackgroundJobManager->AddColumn(QStringLiteral("Time Stamp"), 150, true, true);
    FColumnBackgroundJobName = fraBackgroundJobManager->AddColumn(QStringLiteral("JobName"), 240, true, true);
    FColumnBackgroundDescription = fraBackgroundJobManager->AddColumn(QStringLiteral("Description"), 400, true, true);
    // The id of a row is given to AppendRecord, so AddBackgroundJobRow writes the other four
    // columns and leaves this one out.
    fraBackgroundJobManager->SetColumnID(FColumnBackgroundStatusID);
    fraBackgroundJobManager->SetGridPath(QStringLiteral("TfrmBackgroundJobManagerGUI.gvBackgroundJobManager"));
    fraBackgroundJobManager->SetOnReload([this](QObject *) { Reload(); });
    // Offers all five columns to the filter, including the Status column that is hidden by
    // default.
    fraBackgroundJobManager->SetOnAddLikeFilterColumns([this](const std::function<void(TGridColumn *)> &AAdd) {
        for (TGridColumn *column : {FColumnBackgroundStatusID, FColumnBackgroundCode, FColumnBackgroundTimeStamp,
                 FColumnBackgroundJobName, FColumnBackgroundDescription})
            AAdd(column);
    });
    // The default view hides the id column and shows the four that carry readable text.
    fraBackgroundJobManager->SetOnSetDefaultGridColumns([this](TfraGridViewFrame *) {
        FColumnBackgroundStatusID->Visible = false;
        for (TGridColumn *column :
            {FColumnBackgroundCode, FColumnBackgroundTimeStamp, FColumnBackgroundJobName, FColumnBackgroundDescription})
            column->Visible = true;
    });
    fraBackgroundJobManager->SetStandardGridViewBehavior(QStringLiteral("background_tasks"));
    resize(950, 650);
}

TfrmBackgroundJobManagerGUI::~TfrmBackgroundJobManagerGUI()
{
    // Covers a window that is freed without FinalizeForm. The framework object outlives the window
    // and would otherwise keep a listener that points to a destroyed object.
    if (FSubscribed)
        FFrameWork.Unsubscribe(this);
}

void TfrmBackgroundJobManagerGUI::InitializeForm()
{
    T128BitMask mask;
    // The mask holds this one entity type, which limits the subscription to job notifications.
    mask.Include(kBackgroundJobEntityType);
    FFrameWork.Subscribe(
        TDBC_MonitorListener(this, &TfrmBackgroundJobManagerGUI::HandleBackgroundJobsNotification), mask);
    // Set only after Subscribe has returned, so if it raises, no later step tries to undo a
    // subscription that was not made.
    FSubscribed = true;
    TfrmBarManagerBase::InitializeForm();
}

void TfrmBackgroundJobManagerGUI::FinalizeForm()
{
    if (FSubscribed) {
        FFrameWork.Unsubscribe(this);
        // Cleared so that the destructor, which tests the same flag, does not unsubscribe a second
        // time.
        FSubscribed = false;
    }
    TfrmBarManagerBase::FinalizeForm();
}

void TfrmBackgroundJobManagerGUI::LoadInternal()
{
    // The rows have to go first: a load only appends, so a reload over the old rows would list a
    // job twice.
    fraBackgroundJobManager->DeleteAllRecords();
    FFrameWork.GetDBC<TDBC_BackgroundJobs>()->LoadBackgroundJobs(
        TDBC_MonitorListener(this, &TfrmBackgroundJobManagerGUI::HandleBackgroundJobsNotification));
}

void TfrmBackgroundJobManagerGUI::SetActiveControl()
{
    // The grid takes the focus only on the first call; later calls leave it where the user has put
    // it.
    if (FFocused)
        return;
    FFocused = true;
    fraBackgroundJobManager->setFocus();
}

void TfrmBackgroundJobManagerGUI::HandleBackgroundJobsNotification(const TDBC_MonitorTransaction &ATransaction)
{
    if (int(ATransaction.EntityType) != kBackgroundJobEntityType)
        return;
    FFrameWork.GetDBC<TDBC_BackgroundJobs>();
    // The subscription is by entity type and not by window, so this test keeps out notifications
    // that belong to another listener's load. Without it their rows would be added to this grid.
    if (ATransaction.Broadcaster != this)
        return;
    switch (ATransaction.TransactionType) {
    // A start must be followed by a finish, which undoes these two steps in reverse order: first
    // the loading frame, then the hourglass. Until then the grid stays in its loading state.
    case ttLoadStart:
        ShowHourglassCursor();
        fraBackgroundJobManager->BeginLoadingFrame();
        break;
    case ttLoadItem:
        AddBackgroundJobRow(ATransaction);
        break;
    case ttLoadFinish:
        fraBackgroundJobManager->EndLoadingFrame();
        HideHourglassCursor();
        break;
    // Other kinds of transaction leave the grid as it is; it changes only through a load.
    default:
        break;
    }
}

void TfrmBackgroundJobManagerGUI::AddBackgroundJobRow(const TDBC_MonitorTransaction &ATransaction)
{
    // The returned index addresses the new row in the calls below, together with the ItemIndex of
    // each column.
    const int row = fraBackgroundJobManager->AppendRecord(ATransaction.EntityID);
    TGridDataController *data = fraBackgroundJobManager->GetDataController();
    const QString now = DateTimeToYmdHmsText(false, QDateTimeToDateTime(QDateTime::currentDateTime()));
    data->SetValue(row, FColumnBackgroundCode->ItemIndex, Variant(QStringLiteral("-")));
    data->SetValue(row, FColumnBackgroundTimeStamp->ItemIndex, Variant(now));
    data->SetValue(row, FColumnBackgroundJobName->ItemIndex, Variant(QStringLiteral("-")));
    data->SetValue(row, FColumnBackgroundDescription->ItemIndex, Variant(QStringLiteral("-")));
}

void TfrmBackgroundJobManagerGUI::closeEvent(QCloseEvent *AEvent)
{
    // The base class decides first, since it may refuse the close; the grid layout is saved only
    // when the event is still accepted. The grid still exists here, because Qt deletes the window
    // only after this handler has returned.
    TfrmBarManagerBase::closeEvent(AEvent);
    if (AEvent->isAccepted() && GuiLayoutManager() && GuiLayoutManager()->CanAutoSaveLayout())
        fraBackgroundJobManager->SaveGridLayout(false);
}

} // namespace bcv
