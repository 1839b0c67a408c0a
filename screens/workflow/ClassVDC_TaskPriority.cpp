/*
 * Offers the places a task can take among the open tasks of one user. The view passes the user and
 * the task to leave out to its data object, LaunchBuildThread fetches the database factory, and
 * AddListItems then queries the tasks and gives each item the priority that follows it. When the
 * items reach the control, PostDataToControl turns the wanted priority into an item through
 * TaskPriorityItemIndex. The user, the task to ignore and the wanted priority therefore have to be
 * set before the build they are meant for.
 */
#include "screens/workflow/ClassVDC_TaskPriority.h"

#include "foundation/text/TextRoutines.h"
#include "gui/ValueDescriptorCaches.h"
#include "records/clients/ClassDBC_CustomerRecord.h"
#include "records/workflow/WorkflowQueryValues.h"

namespace bcv {

TInputControlData_TaskPriority::TInputControlData_TaskPriority() : TInputControlData(ctSelectControl)
{
    // The items must stay in TASK_SEQ order under the "highest" line, which sorting by text would
    // break.
    FSortItemList = false;
}

TComboBoxView_TaskPriority *TInputControlData_TaskPriority::Link(
    QWidget *AForm, TInputControlManager *AInputControlManager, TComboBoxEdit *AComboBox)
{
    return AInputControlManager->Add(std::make_unique<TComboBoxView_TaskPriority>(
        AForm, AInputControlManager, AComboBox, std::make_unique<TInputControlData_TaskPriority>()));
}

bool TInputControlData_TaskPriority::LaunchBuildThread(TControlView *AControlView)
{
    if (FUserID == 0)
        return false;
    // Set before StartBuild, because AddListItems adds nothing while the factory is null.
    FFactory = ValueDescriptorFactory();
    if (!FFactory)
        throw Exception(QStringLiteral("The lists cannot be loaded: no database is connected."));
    return StartBuild(AControlView, false, nullptr, nullptr);
}

void TInputControlData_TaskPriority::AddListItems()
{
    if (FUserID == 0 || !FFactory)
        return;
    FItemList.Add(QStringLiteral("-- HIGHEST PRIORITY --"), 1);
    TSQL_QueryPtr query = FFactory->CreateQuery();
    FFactory->sqlIterate(*query,
        QStringLiteral("SELECT [TT_TASKS].TASK_ID, [TT_TASKS].TASK_SEQ, [TT_TASKS].TASK_INFO, [TT_TASKS].CUSTOMER_ID, "
                       "[TT_CUSTOMERS].CUSTOMER_TP_FIRST_NAME, [TT_CUSTOMERS].CUSTOMER_TP_LAST_NAME, "
                       "[TT_CUSTOMERS].CUSTOMER_POSITION, [TT_CUSTOMERS].CUSTOMER_NAME, "
                       "[TT_CUSTOMERS].CUSTOMER_SP_FIRST_NAME, [TT_CUSTOMERS].CUSTOMER_SP_LAST_NAME FROM [TT_TASKS] "
                       "LEFT JOIN [TT_CUSTOMERS] ON [TT_TASKS].[CUSTOMER_ID] = [TT_CUSTOMERS].[CUSTOMER_ID] WHERE "
                       "([TASK_OWNER]=%1) AND ([TASK_COMPLETED]=0) ORDER BY [TASK_SEQ] ASC")
            .arg(FUserID),
        [this](TSQL_Query &ARow) {
            // An ignored id of 0 means that no task is left out.
            if (FToBeIgnoredTaskID != 0 && FieldID(ARow, "TASK_ID") == FToBeIgnoredTaskID)
                return;
            const qint64 seq = FieldID(ARow, "TASK_SEQ");
            QString text = QStringLiteral("Priority %1: TaskID #%2").arg(seq).arg(FieldID(ARow, "TASK_ID"));
            // Task information may span several lines; it is reduced to fit one list line and
            // dropped when blank.
            const QString info = CompactWhiteSpace(FieldText(ARow, "TASK_INFO").trimmed());
            if (!info.isEmpty())
                text += QStringLiteral(": ") + info;
            if (FieldID(ARow, "CUSTOMER_ID") != 0)
                text += QStringLiteral(" for ") + TDBC_CustomerRecord::GetCustomerNameFromQuery(ARow);
            // Choosing the task with sequence 4 means going right after it, so its item has id 5.
            FItemList.Add(text, seq + 1);
        });
}

int TaskPriorityItemIndex(const TControlItemList &AList, qint64 AToSelect)
{
    // For an empty list this gives -1, the same answer as "no item qualifies".
    if (AToSelect == 0)
        return AList.Count() - 1;
    for (int i = 0; i < AList.Count(); ++i) {
        if (AList.ID(i) < AToSelect)
            continue;
        // With ids 1, 4 and 6, a wanted 4 gives index 1 and 5 gives index 2. A wanted 3 stops at
        // id 4, but it lies before the first task, so index 0 is taken. A wanted 7 finds nothing.
        return i == 1 && AList.ID(i) > AToSelect ? 0 : i;
    }
    return -1;
}

qint64 TComboBoxView_TaskPriority::UserID() const
{
    auto *data = dynamic_cast<TInputControlData_TaskPriority *>(ControlData());
    return data ? data->UserID() : 0;
}

void TComboBoxView_TaskPriority::SetUserID(qint64 AUserID)
{
    if (auto *data = dynamic_cast<TInputControlData_TaskPriority *>(ControlData()))
        data->SetUserID(AUserID);
}

qint64 TComboBoxView_TaskPriority::ToBeIgnoredTaskID() const
{
    auto *data = dynamic_cast<TInputControlData_TaskPriority *>(ControlData());
    return data ? data->ToBeIgnoredTaskID() : 0;
}

void TComboBoxView_TaskPriority::SetToBeIgnoredTaskID(qint64 ATaskID)
{
    if (auto *data = dynamic_cast<TInputControlData_TaskPriority *>(ControlData()))
        data->SetToBeIgnoredTaskID(ATaskID);
}

void TComboBoxView_TaskPriority::PostDataToControl()
{
    if (TControlData *data = ControlData()) {
        FItemCount = data->ItemList().Count();
        // The selection must be chosen before the base method posts the items. If nothing
        // qualifies in a filled list, the earlier choice stays; an empty list clears it.
        const int index = TaskPriorityItemIndex(data->ItemList(), FPriorityToSelect);
        if (index >= 0)
            data->SetToBeSelectedID(data->ItemList().ID(index));
        else if (FItemCount == 0)
            data->SetToBeSelectedID(UnselectedID());
    }
    TComboBoxView::PostDataToControl();
}

} // namespace bcv
