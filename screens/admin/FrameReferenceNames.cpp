/*
 * Maintains two simple name lists, return types and services provided, in one shared grid frame.
 * The base class holds the commands, the name checks and the grid wiring, and takes its texts,
 * columns and length limit from a kind record. The derived classes supply the cache table and the
 * calls that create, rename, delete and send rows. Each derived constructor must call Build before
 * it touches the delete action or the connector. A name travels from the input box through
 * CheckName to CreateRow or RenameRow. The return types frame also carries two options, which
 * reach the settings only through Save.
 */
#include "screens/admin/FrameReferenceNames.h"

#include "datacache/DBC_Factory.h"
#include "foundation/containers/StdRecordList.h"
#include "foundation/text/Format.h"
#include "gui/ClassGridViewColumnBehaviorManager.h"
#include "gui/VdcDlgMessageBox.h"
#include "gui/grids/BarMenuReportManager.h"
#include "gui/grids/ClassGridViewColumnGroupManager.h"
#include "gui/grids/ClassGridViewFrameDBCMT.h"
#include "gui/grids/GridViewFrameActionView.h"
#include "gui/grids/VdcDlgListBox.h"
#include "gui/inputs/FormInputBox.h"
#include "platform/widgets/Action.h"
#include "platform/widgets/GridColumn.h"
#include "platform/widgets/GridDataController.h"
#include "platform/widgets/Hourglass.h"
#include "records/clients/ClassDBC_Customers.h"
#include "records/clients/ClassDBC_ServicesProvided.h"
#include "records/offices/ClassDBC_ReturnTypes.h"
#include "screens/admin/AdminScreensContext.h"
#include "security/UnitPermissions.h"

namespace bcv {

namespace {

// An empty text permits the action; any other text is the reason shown for refusing it.
QString AdministratorRefusal()
{
    return HasAdministratorPrivileges() ? QString() : HasAdministratorPrivilegesReason();
}

TAction *NewAction(QObject *AOwner, const char *AName, const QString &ACaption)
{
    auto *action = new TAction(AOwner);
    action->setObjectName(QLatin1String(AName));
    action->SetCaption(ACaption);
    return action;
}

// The values are matched to the fields by position, so a new field must be added at the same place
// in both records. The limit appears twice, as the number at the end and inside the message, and
// the two must be changed together.
const TReferenceNamesKind kReturnTypes {45, QStringLiteral("RT_ID"), QStringLiteral("RT_NAME"),
    QStringLiteral("ReturnTypeDeletedStatus"), QStringLiteral("Return types"),
    QStringLiteral("Select multiple return types"), QStringLiteral("return types"), QStringLiteral("return type"),
    QStringLiteral("Enter New Return Type Name"), QStringLiteral("Return type name:"),
    QStringLiteral("Empty return type name is not allowed."),
    QStringLiteral("Return type name length must not be longer than 50 characters."),
    QStringLiteral("Return type with such name already exists. Please enter another name."), 50};

const TReferenceNamesKind kServices {46, QStringLiteral("SP_ID"), QStringLiteral("SP_NAME"),
    QStringLiteral("ServicesProvidedDeletedStatus"), QStringLiteral("Services provided"),
    QStringLiteral("Select multiple services provided"), QStringLiteral("services"), QStringLiteral("service"),
    QStringLiteral("Enter New Service Name"), QStringLiteral("Service name:"),
    QStringLiteral("Empty service name is not allowed."),
    QStringLiteral("Service name length must not be longer than 200 characters."),
    QStringLiteral("Service with such name already exists. Please enter another name."), 200};

} // namespace

TfraReferenceNames::TfraReferenceNames(const TReferenceNamesKind &AKind, QWidget *AOwner)
    : TfraCheckedGridViewFrame(AOwner), FDBC_Factory(AdminScreensFactory()), FKind(AKind)
{
    CreateColumnManager(GetGridViewColumnBehaviorManager(), GetGridViewColumnGroupManager(), 5);
    CreateColumns(FKind.ColumnGroup);
    SetColumnID(GetColumn(FKind.IDColumn));
    SetPopupMenuItemVisibleExport(true, FKind.ExportName);
    SetPopupMenuItemVisiblePrint(true);
    SetCheckedMode(false, false);
    SetPopupMenuItemCaptionCheckedMode(FKind.CheckedModeCaption);
    SetStandardGridViewBehavior(FKind.Plural);
    f_DeletedStatus = TBarMenuFilterView_DeletedNonDeletedStatus::AddHidden(GetBarReportManager());
    // No event is fired because the connector does not exist until Build runs.
    f_DeletedStatus->SetFilterValue(dnfNonDeleted, TBarMenuFilterView::fceNo);
}

// Report work has to end before the connector goes. FDBCMT is released here because it was given
// this frame and a raw pointer to the dictionary in FDependencies, and both must still be alive at
// that moment.
TfraReferenceNames::~TfraReferenceNames()
{
    if (GetBarReportManager())
        GetBarReportManager()->AbortAndWaitForControls();
    FDBCMT.reset();
}

// Kept apart from the base constructor because it calls Controller, which the derived classes
// implement. While the base constructor runs, a virtual call does not reach the derived override.
void TfraReferenceNames::Build()
{
    FActionManager = std::make_unique<TGridViewFrameActionManager>(this, this);
    TGridViewFrameActionManager *actions = FActionManager.get();
    a_GridViewCreate = NewAction(this, "a_GridViewCreate", QStringLiteral("Add New"));
    TVdcActionView::Link(actions, a_GridViewCreate, {})
        .SetActionInfo(QStringLiteral("create"), QStringLiteral("created"), FKind.Plural, FKind.Singular)
        .SetActionSmallImageIndex(150)
        .SetActionLargeImageIndex(159)
        .AddOnPermit([] { return AdministratorRefusal(); })
        .SetOnExecute([this] {
            // The box starts empty, and 0 as the ignored ID means that there is no existing row to
            // leave out of the duplicate check.
            QString name;
            if (QueryName(name, 0))
                CreateRow(name);
        });

    a_GridViewEdit = NewAction(this, "a_GridViewEdit", QStringLiteral("Edit..."));
    TGridViewFrameActionView &edit = TGridViewFrameActionView::Link(actions, a_GridViewEdit, {});
    edit.SetActionInfo(QStringLiteral("edit"), QStringLiteral("edited"), FKind.Plural, FKind.Singular)
        .SetActionSmallImageIndex(152);
    edit.SetActionLargeImageIndex(161);
    edit.AddOnEnableSingleRecord();
    edit.AddOnPermit([](int) { return AdministratorRefusal(); });
    edit.AddOnValidate([this](int ARecordIndex) {
        return RowIsDeleted(ARecordIndex) ? QStringLiteral("The %1 has been deleted").arg(FKind.Singular) : QString();
    });
    edit.SetOnExecute([this](int ARecordIndex, TStdPooledThread *) {
        const qint64 id = RowID(ARecordIndex);
        // The present name is offered for editing, and the row's own ID goes along so that the
        // duplicate check can leave this row out.
        QString name = RowName(ARecordIndex);
        if (id != 0 && QueryName(name, id))
            RenameRow(id, name);
        return QString();
    });
    SetEditActionForDoubleClick(a_GridViewEdit);

    a_GridViewDelete = NewAction(this, "a_GridViewDelete", QStringLiteral("Delete"));
    // Only the parts common to both lists are set here. The view is kept in FDeleteView so that
    // the derived constructors can add their own way of deleting.
    FDeleteView = &TGridViewFrameActionView::Link(actions, a_GridViewDelete, {});
    FDeleteView->SetActionInfo(QStringLiteral("delete"), QStringLiteral("deleted"), FKind.Plural, FKind.Singular)
        .SetActionSmallImageIndex(151);
    FDeleteView->SetActionLargeImageIndex(160);
    FDeleteView->AddOnPermit([](int) { return AdministratorRefusal(); });
    FDeleteView->AddOnValidate([this](int ARecordIndex) {
        return RowIsDeleted(ARecordIndex) ? QStringLiteral("The %1 has already been deleted").arg(FKind.Singular)
                                          : QString();
    });

    SetOnReload([this](QObject *) {
        // The pointer is read at each reload, so a filter replaced in the meantime is used. A null
        // filter lets all rows through.
        TBarMenuFilterView_DeletedNonDeletedStatus *filter = f_DeletedStatus;
        SendRows(
            [filter](TSQL_Record *ARecord) { return !filter || filter->EvaluateFilter(ARecord->GetDeletedValue()); });
    });
    FDependencies = GetGridViewColumnBehaviorManager()->CreateColumnDependencyDictionary(&FDBC_Factory);
    const QStringList columns {FKind.IDColumn, FKind.NameColumn, FKind.StatusColumn};
    // The dictionary is passed as a raw pointer and stays owned by FDependencies, which therefore
    // has to be created first.
    FDBCMT = std::make_unique<TGridViewFrameDBCMT>(this, Controller(), f_DeletedStatus, columns, FDependencies.get());
    FDBCMT->AddDependentSystemColumns();
}

void TfraReferenceNames::SetFilterValue_DeletedStatus(
    TDeletedNonDeletedStatusFilter AValue, TBarMenuFilterView::TFireChangedEvent AFire)
{
    // The replacement filter is given to the connector before its value is set, so an event fired
    // by the last call already meets the new filter.
    f_DeletedStatus = TBarMenuFilterView_DeletedNonDeletedStatus::AddHidden(GetBarReportManager());
    FDBCMT->SetFilter_DeletedStatus(f_DeletedStatus);
    f_DeletedStatus->SetFilterValue(AValue, AFire);
}

TDeletedNonDeletedStatusFilter TfraReferenceNames::GetFilterValue_DeletedStatus() const
{
    return f_DeletedStatus ? f_DeletedStatus->GetFilterValue() : dnfAll;
}

// Returns the message for the first rule broken, or an empty text for a usable name. The duplicate
// search comes last, so it runs only for names that pass the two simple tests.
QString TfraReferenceNames::CheckName(const QString &AName, qint64 AIgnoreID)
{
    const QString name = AName.trimmed();
    if (name.isEmpty())
        return FKind.EmptyMessage;
    // The limit itself is allowed: with a limit of 50, a name of 50 characters passes and one of
    // 51 is refused. Spaces at either end were removed before counting.
    if (name.size() > FKind.MaxLength)
        return FKind.TooLongMessage;
    if (HasDuplicate(name, AIgnoreID))
        return FKind.DuplicateMessage;
    return QString();
}

// Asks until the name is valid or the user cancels. On true, AName holds the trimmed and checked
// name. On false the caller must not use it, since it may hold the last rejected entry.
bool TfraReferenceNames::QueryName(QString &AName, qint64 AIgnoreID)
{
    for (;;) {
        // The dialog edits a copy, so cancelling leaves AName untouched by that round. After an
        // error the rejected text is offered again for correction.
        QString value = AName;
        if (!QueryInputText(FKind.InputCaption, FKind.InputPrompt, value))
            return false;
        AName = value.trimmed();
        const QString error = CheckName(AName, AIgnoreID);
        if (error.isEmpty())
            return true;
        ShowErrorMessage(error);
    }
}

// Answers 0 for a negative index or an empty cell, and the edit and delete commands of the return
// types do nothing with such a row.
qint64 TfraReferenceNames::RowID(int ARecordIndex) const
{
    if (ARecordIndex < 0)
        return 0;
    const Variant value = GetDataController()->GetValue(ARecordIndex, GetColumn(FKind.IDColumn)->ItemIndex);
    return value.IsEmptyOrNull() ? 0 : value.ToInt64();
}

QString TfraReferenceNames::RowName(int ARecordIndex) const
{
    if (ARecordIndex < 0)
        return QString();
    const Variant value = GetDataController()->GetValue(ARecordIndex, GetColumn(FKind.NameColumn)->ItemIndex);
    return value.IsEmptyOrNull() ? QString() : value.ToString();
}

// Takes the state from the cached record and not from a grid cell. It searches the table record by
// record and stops at the first match; an ID that is not found counts as not deleted.
bool TfraReferenceNames::RowIsDeleted(int ARecordIndex)
{
    const qint64 id = RowID(ARecordIndex);
    bool deleted = false;
    Controller()->Iterate(true, [&](TSQL_Record *ARecord, bool &AStop) {
        if (ARecord->GetIdentityValue() == id) {
            deleted = ARecord->GetDeletedValue();
            AStop = true;
        }
    });
    return deleted;
}

bool TfraReferenceNames::UpdateAllControls()
{
    // The actions are refreshed only if the base class went through with its own update.
    if (!TfraCheckedGridViewFrame::UpdateAllControls())
        return false;
    FActionManager->UpdateAllControls(true, true);
    return true;
}

// ---- Return types

TfraReturnTypes::TfraReturnTypes(QWidget *AOwner) : TfraReferenceNames(kReturnTypes, AOwner)
{
    setObjectName(QStringLiteral("fraReturnTypes"));
    // Has to come first: it creates FDeleteView, which the next lines dereference.
    Build();
    // Return types are deleted one at a time, because DeleteReturnType checks the use of a single
    // name and may refuse it.
    FDeleteView->AddOnEnableSingleRecord();
    FDeleteView->SetOnBatchConfirm(true);
    FDeleteView->SetOnExecute([this](int ARecordIndex, TStdPooledThread *) {
        const qint64 id = RowID(ARecordIndex);
        if (id != 0 && !DeleteReturnType(id))
            return QStringLiteral("This return type cannot be deleted");
        return QString();
    });
    a_AllowOnlyServicedReturnTypes
        = NewAction(this, "a_AllowOnlyServicedReturnTypes", QStringLiteral("Allow Only Listed Return Types"));
    a_AllowOnlyServicedReturnTypes->SetAutoCheck(true);
    a_AllowOptionalReturnTypes
        = NewAction(this, "a_AllowOptionalReturnTypes", QStringLiteral("Allow Also Blank Return Types"));
    a_AllowOptionalReturnTypes->SetAutoCheck(true);
    // Loads the stored options before the handlers are connected, so filling the boxes is not
    // taken for a change by the user.
    ReadOptions();
    connect(a_AllowOnlyServicedReturnTypes, &QAction::triggered, this, [this] { AllowOnlyServicedChanged(); });
    connect(a_AllowOptionalReturnTypes, &QAction::triggered, this, [this] {
        if (FOnModified)
            FOnModified();
    });
    // Asked once, at construction. Other users see the options but cannot switch them, and Save
    // makes the same test again.
    const bool administrator = HasAdministratorPrivileges();
    a_AllowOnlyServicedReturnTypes->setEnabled(administrator);
    a_AllowOptionalReturnTypes->setEnabled(administrator);
}

void TfraReturnTypes::ReadOptions()
{
    TDBC_ReturnTypes *types = FDBC_Factory.GetDBC<TDBC_ReturnTypes>();
    a_AllowOnlyServicedReturnTypes->setChecked(types->AllowOnlyServicedReturnTypes());
    a_AllowOptionalReturnTypes->setChecked(types->AllowOptionalReturnType());
}

// Collects the names that client records use but the list of return types lacks. Case is ignored
// and repeats are dropped: with "1040" listed and "1040", "Abc" and "ABC" in use, the result is
// just "Abc". Deleted types do not count as listed.
QStringList TfraReturnTypes::NonServicedReturnTypes()
{
    QStringList listed;
    FDBC_Factory.GetDBC<TDBC_ReturnTypes>()->Iterate(true, [&](TDBC_ReturnTypeRecord *ARecord, bool &) {
        if (!ARecord->GetDeletedValue())
            listed << ARecord->GetReturnTypeName();
    });
    QStringList result;
    // The list may come back null, which is treated as no names in use.
    std::unique_ptr<TStdUniqueStringList> used = FDBC_Factory.GetDBC<TDBC_Customers>()->GetReturnTypeList();
    for (const QString &name : used ? used->ToStringArray() : QStringList())
        if (!listed.contains(name, Qt::CaseInsensitive) && !result.contains(name, Qt::CaseInsensitive))
            result << name;
    return result;
}

// Runs after the box has been switched, so isChecked gives the new state. Switching on requires
// that every return type in use is listed; switching off needs no check.
void TfraReturnTypes::AllowOnlyServicedChanged()
{
    if (a_AllowOnlyServicedReturnTypes->isChecked()) {
        const QStringList missing = NonServicedReturnTypes();
        if (!missing.isEmpty()) {
            if (ShowListBoxDialog(missing, QStringLiteral("Additional action required"),
                    QStringLiteral("The following return types are used in the actual records:"),
                    QStringLiteral("You need to add them to the list of serviced types to enable this feature."))
                != 1) {
                // Declining takes the tick back and leaves without reporting a modification. In
                // Qt, setChecked does not emit triggered, so this handler is not entered again.
                a_AllowOnlyServicedReturnTypes->setChecked(false);
                return;
            }
            ShowHourglassCursor();
            try {
                // The types are created at once, while the option itself waits for Save. Leaving
                // the page without saving therefore does not undo the additions.
                for (const QString &name : missing)
                    TDBC_ReturnTypeRecord::CreateNewReturnType(&FDBC_Factory, name, AdminSessionMutex(), this, nullptr);
            } catch (...) {
                // The cursor must be restored on the failing path as well, before the exception
                // goes on to the caller.
                HideHourglassCursor();
                throw;
            }
            HideHourglassCursor();
        }
    }
    if (FOnModified)
        FOnModified();
}

// False means that nothing was deleted, either because the record is gone or because the name is
// still in use. The delete action turns it into the message for the row.
bool TfraReturnTypes::DeleteReturnType(qint64 AID)
{
    TDBC_ReturnTypes *types = FDBC_Factory.GetDBC<TDBC_ReturnTypes>();
    IDBC_CacheRecord<TDBC_ReturnTypeRecord> record = types->GetRecordIntf(AID);
    if (!record)
        return false;
    const QString name = record->GetReturnTypeName();
    // The name has been copied, so the cache record can be let go here and is not held during the
    // message or the deletion.
    record = {};
    // Goes by the stored setting, not by the box on the page. A tick that has not been saved does
    // not block a deletion yet.
    if (types->AllowOnlyServicedReturnTypes()) {
        std::unique_ptr<TStdUniqueStringList> used = FDBC_Factory.GetDBC<TDBC_Customers>()->GetReturnTypeList();
        if (used && used->ToStringArray().contains(name, Qt::CaseInsensitive)) {
            ShowErrorMessage(QStringLiteral("Cannot delete return type: \"") + name
                + QStringLiteral("\"\nThis return type is used in existing client records."));
            return false;
        }
    }
    TDBC_ReturnTypeRecord::DeleteReturnType(&FDBC_Factory, AID, AdminSessionMutex(), this, nullptr);
    return true;
}

// Without administrator rights it writes nothing and still answers true, so the caller does not
// take it for a failure. Both options are written in one call.
bool TfraReturnTypes::Save()
{
    if (!HasAdministratorPrivileges())
        return true;
    ShowHourglassCursor();
    try {
        FDBC_Factory.GetDBC<TDBC_ReturnTypes>()->SetReturnTypeSettings(
            a_AllowOnlyServicedReturnTypes->isChecked(), a_AllowOptionalReturnTypes->isChecked());
    } catch (...) {
        HideHourglassCursor();
        throw;
    }
    HideHourglassCursor();
    return true;
}

bool TfraReturnTypes::HasDuplicate(const QString &AName, qint64 AIgnoreID)
{
    bool deleted = false;
    // The call fills in the deleted flag, so it has to stand to the left of the test. A match that
    // is marked deleted does not block the name.
    return FDBC_Factory.GetDBC<TDBC_ReturnTypes>()->HasDuplicateReturnTypeName(AIgnoreID, AName, deleted) && !deleted;
}

void TfraReturnTypes::CreateRow(const QString &AName)
{
    // Adds no grid row itself; the grid gets its rows through the connector's listener.
    TDBC_ReturnTypeRecord::CreateNewReturnType(&FDBC_Factory, AName, AdminSessionMutex(), this, nullptr);
}

void TfraReturnTypes::RenameRow(qint64 AID, const QString &AName)
{
    TDBC_ReturnTypeRecord::ChangeReturnTypeName(&FDBC_Factory, AID, AName, AdminSessionMutex(), this, nullptr);
}

void TfraReturnTypes::SendRows(const std::function<bool(TSQL_Record *)> &AFilter)
{
    FDBC_Factory.GetDBC<TDBC_ReturnTypes>()->SendToListener(FDBCMT->Listener(), AFilter, {});
}

TDBC_CacheBase *TfraReturnTypes::Controller()
{
    return FDBC_Factory.GetDBC<TDBC_ReturnTypes>();
}

// ---- Services provided

TfraServicesProvided::TfraServicesProvided(QWidget *AOwner) : TfraReferenceNames(kServices, AOwner)
{
    setObjectName(QStringLiteral("fraServicesProvided"));
    // The base constructor has already passed the shorter plural "services", which the action
    // texts go on using; this call gives the grid the longer wording.
    SetStandardGridViewBehavior(QStringLiteral("services provided"));
    Build();
    FDeleteView->SetOnBatchConfirm(true);
    // Takes all selected services in one batch, so the user is asked once for the whole selection
    // and not once per service.
    FDeleteView->SetOnBatchExecute([this](const QList<qint64> &AIDs) {
        TStdUniqueIdList ids(AIDs.size(), true);
        for (qint64 id : AIDs)
            ids.Add(id);
        const int count = FDBC_Factory.GetDBC<TDBC_Customers>()->GetCustomerServicesProvidedCount(ids);
        bool remove = false;
        // With no clients affected the question is left out and the services are deleted with
        // remove still false.
        if (count > 0) {
            // Only the number decides the wording: 1 gives "There is 1 client that is using this
            // service", 3 gives "There are 3 clients that are using this service".
            const QString question = QStringLiteral("There ")
                + (count == 1 ? QStringLiteral("is 1 client that is")
                              : QStringLiteral("are %1 clients that are").arg(count))
                + QStringLiteral(" using this service. What do you want to do?");
            const TModalResult answer = ShowThreeButtonQuestion(QStringLiteral("Dependencies have been found"),
                question, QStringLiteral("Delete the service and remove this service from all client records"),
                QStringLiteral("Removes service from all client records and input controls"),
                QStringLiteral("Delete the service but keep it in client records"),
                QStringLiteral("Keep this service in client records, but remove it from input controls so you can't "
                               "enter it for new clients"),
                QStringLiteral("Cancel"), QStringLiteral("Do not make any changes"), 0, 1, 2);
            // Cancelling ends the whole batch before anything has been changed.
            if (answer == mrCancel)
                return;
            // Only mrYes also clears the services from the client records; the remaining answer
            // deletes them from the list and leaves those records alone.
            remove = answer == mrYes;
        }
        TDBC_ServicesProvidedRecordTable::DeleteServicesProvided(
            &FDBC_Factory, ids, remove, AdminSessionMutex(), this, nullptr);
    });
}

bool TfraServicesProvided::HasDuplicate(const QString &AName, qint64 AIgnoreID)
{
    bool deleted = false;
    // As with the return types, a deleted namesake does not count. This table takes the name first
    // and the ignored ID second, the reverse of the return types call.
    return FDBC_Factory.GetDBC<TDBC_ServicesProvided>()->HasDuplicateServicesProvidedName(AName, AIgnoreID, deleted)
        && !deleted;
}

void TfraServicesProvided::CreateRow(const QString &AName)
{
    TDBC_ServicesProvidedRecord::CreateNewServicesProvided(&FDBC_Factory, AName, AdminSessionMutex(), this, nullptr);
}

void TfraServicesProvided::RenameRow(qint64 AID, const QString &AName)
{
    TDBC_ServicesProvidedRecord::ChangeServicesProvidedName(
        &FDBC_Factory, AID, AName, AdminSessionMutex(), this, nullptr);
}

void TfraServicesProvided::SendRows(const std::function<bool(TSQL_Record *)> &AFilter)
{
    // Needs the connector, so it may run only after Build has created FDBCMT.
    FDBC_Factory.GetDBC<TDBC_ServicesProvided>()->SendToListener(FDBCMT->Listener(), AFilter, {});
}

TDBC_CacheBase *TfraServicesProvided::Controller()
{
    return FDBC_Factory.GetDBC<TDBC_ServicesProvided>();
}

} // namespace bcv
