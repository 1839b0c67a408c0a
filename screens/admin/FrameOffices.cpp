/*
 * Lists the offices in a checked grid and attaches the create, edit, delete and duplicate commands
 * to it. The constructor works in a fixed order: columns, hidden deleted-status filter, actions,
 * and last the cache connector that receives the rows. A reload sends the cached office records
 * through the status filter to that connector's listener. The row commands go the other way: they
 * read the office ID from the grid row and hand it to a form or wizard. The current filter is held
 * both by the frame and by the connector, so the two have to be switched together.
 */
#include "screens/admin/FrameOffices.h"

#include "datacache/DBC_Factory.h"
#include "gui/ClassGridViewColumnBehaviorManager.h"
#include "gui/InfoPanel.h"
#include "gui/grids/BarMenuReportManager.h"
#include "gui/grids/ClassGridViewColumnGroupManager.h"
#include "gui/grids/ClassGridViewFrameDBCMT.h"
#include "gui/grids/GridViewFrameActionView.h"
#include "platform/widgets/Action.h"
#include "platform/widgets/GridColumn.h"
#include "platform/widgets/GridDataController.h"
#include "records/offices/ClassDBC_Offices.h"
#include "screens/admin/AdminScreensContext.h"
#include "screens/admin/FormEditOffice.h"
#include "screens/admin/FormWizardDeleteOffice.h"
#include "security/UnitPermissions.h"

namespace bcv {

namespace {

TAction *NewAction(QObject *AOwner, const char *AName, const QString &ACaption)
{
    auto *action = new TAction(AOwner);
    action->setObjectName(QLatin1String(AName));
    action->SetCaption(ACaption);
    return action;
}

// Permission callbacks answer with a text: empty permits the action, anything else is the reason
// for refusing it. Create, edit and duplicate share this one, while delete asks for its own right.
QString EditRefusal()
{
    return CanEditOffices() ? QString() : CanEditOfficesReason();
}

// Names the columns handed to the cache connector. The list is built on first use and returned by
// reference, so it can be passed on without copying. CO_ID and CO_DELETED matter beyond display,
// because RowOfficeID and RowIsDeleted read those cells.
const QStringList &OfficesFrameColumns()
{
    static const QStringList names {QStringLiteral("CO_ID"), QStringLiteral("CO_NAME"), QStringLiteral("OfficeAddress"),
        QStringLiteral("CO_ADDRESS_LINE1"), QStringLiteral("CO_ADDRESS_LINE2"), QStringLiteral("CO_ADDRESS_LINE3"),
        QStringLiteral("CO_ADDRESS_CITY"), QStringLiteral("CO_ADDRESS_STATE"), QStringLiteral("CO_ADDRESS_ZIP"),
        QStringLiteral("CO_ADDRESS_COUNTRY"), QStringLiteral("CO_PHONE1"), QStringLiteral("CO_PHONE2"),
        QStringLiteral("CO_FAX"), QStringLiteral("CO_EMAIL"), QStringLiteral("CO_WEBSITE"),
        QStringLiteral("CO_LOCATION_TYPE"), QStringLiteral("CO_LOCATION_CODE"), QStringLiteral("CO_LATITUDE"),
        QStringLiteral("CO_LONGITUDE"), QStringLiteral("CO_CONTACT_PERSON_PREFIX"),
        QStringLiteral("CO_CONTACT_PERSON_FIRST_NAME"), QStringLiteral("CO_CONTACT_PERSON_MIDDLE_NAME"),
        QStringLiteral("CO_CONTACT_PERSON_LAST_NAME"), QStringLiteral("CO_CONTACT_PERSON_SUFFIX"),
        QStringLiteral("CO_CONTACT_PERSON_POSITION"), QStringLiteral("CO_ACCESS_DETAIL"), QStringLiteral("CO_DELETED")};
    return names;
}

} // namespace

TfraOffices::TfraOffices(QWidget *AOwner) : TfraCheckedGridViewFrame(AOwner), FDBC_Factory(AdminScreensFactory())
{
    setObjectName(QStringLiteral("fraOffices"));
    CreateColumnManager(GetGridViewColumnBehaviorManager(), GetGridViewColumnGroupManager(), 23);
    CreateColumns(kColumnGroup);
    // The lookups rely on the columns that CreateColumns has just made, and the ID column is
    // dereferenced on the very next line.
    FColumnOfficeID = GetColumnBehavior(QStringLiteral("CO_ID"));
    SetColumnID(FColumnOfficeID->GridColumn);
    FColumnOfficeName = GetColumnBehavior(QStringLiteral("CO_NAME"));
    FColumnOfficeDeleted = GetColumnBehavior(QStringLiteral("CO_DELETED"));

    SetStandardGridViewBehavior(QStringLiteral("offices"));
    SetCheckedMode(false, false);
    SetPopupMenuItemCaptionCheckedMode(QStringLiteral("Select multiple offices"));
    SetPopupMenuItemVisibleExport(true, QStringLiteral("Offices"));
    SetPopupMenuItemVisiblePrint(true);
    f_DeletedStatus = TBarMenuFilterView_DeletedNonDeletedStatus::AddHidden(GetBarReportManager());
    // Set without firing a change event, since the connector that works with this filter is
    // created only at the end of the constructor.
    f_DeletedStatus->SetFilterValue(dnfNonDeleted, TBarMenuFilterView::fceNo);

    FActionManager = std::make_unique<TGridViewFrameActionManager>(this, this);
    TGridViewFrameActionManager *actions = FActionManager.get();
    a_GridViewCreate = NewAction(this, "a_GridViewCreate", QStringLiteral("Create New Office"));
    TVdcActionView::Link(actions, a_GridViewCreate, {})
        .SetActionInfo(
            QStringLiteral("create"), QStringLiteral("created"), QStringLiteral("offices"), QStringLiteral("office"))
        .SetActionSmallImageIndex(150)
        .SetActionLargeImageIndex(159)
        .AddOnPermit([] { return EditRefusal(); })
        .SetOnExecute([] { ShowFormEditOffice(0); });

    a_GridViewEdit = NewAction(this, "a_GridViewEdit", QStringLiteral("Edit Selected Office"));
    TGridViewFrameActionView &edit = TGridViewFrameActionView::Link(actions, a_GridViewEdit, {});
    edit.SetActionInfo(
            QStringLiteral("edit"), QStringLiteral("edited"), QStringLiteral("offices"), QStringLiteral("office"))
        .SetActionSmallImageIndex(152);
    edit.SetActionLargeImageIndex(161);
    edit.AddOnEnableSingleRecord();
    edit.AddOnPermit([](int) { return EditRefusal(); });
    edit.SetOnExecute([this](int ARecordIndex, TStdPooledThread *) {
        // The create action opens this same form with ID 0, so a row without an ID must stop here
        // or it would start a new office.
        if (const qint64 id = RowOfficeID(ARecordIndex))
            ShowFormEditOffice(id);
        return QString();
    });
    SetEditActionForDoubleClick(a_GridViewEdit);

    a_GridViewDelete = NewAction(this, "a_GridViewDelete", QStringLiteral("Delete Office"));
    TGridViewFrameActionView &remove = TGridViewFrameActionView::Link(actions, a_GridViewDelete, {});
    remove
        .SetActionInfo(
            QStringLiteral("delete"), QStringLiteral("deleted"), QStringLiteral("offices"), QStringLiteral("office"))
        .SetActionSmallImageIndex(151);
    remove.SetActionLargeImageIndex(160);
    remove.AddOnEnableSingleRecord();
    remove.AddOnPermit([](int) { return CanDeleteOffices() ? QString() : CanDeleteOfficesReason(); });
    // Looks at the row rather than at the user's rights, again with an empty text meaning no
    // objection. It matters once the status filter lets deleted offices into the grid.
    remove.AddOnValidate([this](int ARecordIndex) {
        return RowIsDeleted(ARecordIndex) ? QStringLiteral("The office has already been deleted") : QString();
    });
    remove.SetOnBatchConfirm(true);
    remove.SetOnExecute([this](int ARecordIndex, TStdPooledThread *) {
        const qint64 id = RowOfficeID(ARecordIndex);
        // A false answer from the wizard becomes the message for this row. With ID 0 the wizard is
        // not opened and the result is an empty text.
        if (id != 0 && !ShowWizardDeleteOffice(id))
            return QStringLiteral("You skipped the deletion of this office");
        return QString();
    });

    a_DuplicateOffice = NewAction(this, "a_DuplicateOffice", QStringLiteral("Duplicate Office"));
    TGridViewFrameActionView &duplicate = TGridViewFrameActionView::Link(actions, a_DuplicateOffice, {});
    duplicate
        .SetActionInfo(QStringLiteral("duplicate"), QStringLiteral("duplicated"), QStringLiteral("offices"),
            QStringLiteral("office"))
        .SetActionSmallImageIndex(190);
    duplicate.SetActionLargeImageIndex(98);
    duplicate.AddOnEnableSingleRecord();
    duplicate.AddOnPermit([](int) { return EditRefusal(); });
    duplicate.AddOnValidate([this](int ARecordIndex) {
        return RowIsDeleted(ARecordIndex) ? QStringLiteral("The office has already been deleted") : QString();
    });
    duplicate.SetOnExecute([this](int ARecordIndex, TStdPooledThread *) {
        if (const qint64 id = RowOfficeID(ARecordIndex))
            ShowFormDuplicateOffice(id);
        return QString();
    });

    SetOnReload([this](QObject *) { LoadOffices(); });
    // The connector gets only a raw pointer to this dictionary, so the frame must keep it alive
    // for as long as FDBCMT. The member order ensures that: FDBCMT is declared last and therefore
    // destroyed first.
    FDependencies = GetGridViewColumnBehaviorManager()->CreateColumnDependencyDictionary(&FDBC_Factory);
    FDBCMT = std::make_unique<TGridViewFrameDBCMT>(
        this, FDBC_Factory.GetDBC<TDBC_Offices>(), f_DeletedStatus, OfficesFrameColumns(), FDependencies.get());
    FDBCMT->AddDependentSystemColumns();
}

// Takes the helpers down while the grid they were given still exists. Report work is aborted and
// waited for first, then the panel and the connector go before the base class destructor runs.
TfraOffices::~TfraOffices()
{
    if (GetBarReportManager())
        GetBarReportManager()->AbortAndWaitForControls();
    FInfoPanel.reset();
    FDBCMT.reset();
}

// LoadOffices filters with f_DeletedStatus and the connector keeps its own filter, so changing one
// alone would make them disagree. No reload is started here; the caller has to see to that.
void TfraOffices::SetFilter_DeletedStatus(TBarMenuFilterView_DeletedNonDeletedStatus *AFilter)
{
    f_DeletedStatus = AFilter;
    FDBCMT->SetFilter_DeletedStatus(AFilter);
}

void TfraOffices::SetFilterValue_DeletedStatus(
    TDeletedNonDeletedStatusFilter AValue, TBarMenuFilterView::TFireChangedEvent AFire)
{
    // The new filter is put in place before its value is set, so a change event fired through
    // AFire finds the frame and the connector already using it.
    SetFilter_DeletedStatus(TBarMenuFilterView_DeletedNonDeletedStatus::AddHidden(GetBarReportManager()));
    f_DeletedStatus->SetFilterValue(AValue, AFire);
}

TDeletedNonDeletedStatusFilter TfraOffices::GetFilterValue_DeletedStatus() const
{
    // A missing filter means that nothing is filtered out, which agrees with the null test in
    // LoadOffices.
    return f_DeletedStatus ? f_DeletedStatus->GetFilterValue() : dnfAll;
}

void TfraOffices::CreateInfoPanel(QWidget *AForm, QFrame *AGroup)
{
    // Freed beforehand because the assignment below would build the new panel in the group while
    // the old one still existed.
    FInfoPanel.reset();
    FInfoPanel = std::make_unique<TInfoPanel>(AForm, AGroup);
    // The callback reads FDescription each time it runs, so a text given later through
    // SetDescription is used from the next call on.
    SetInfoPanel(FInfoPanel.get(), [this](QString &ADescription, QString &AEntityNameTemplate) {
        ADescription = FDescription.isEmpty() ? QStringLiteral("You are viewing all offices") : FDescription;
        AEntityNameTemplate = QStringLiteral("{offices|office|offices}");
    });
}

// Answers 0 for "no office", which covers both a negative index and an empty ID cell. The row
// commands test for 0 before they open anything.
qint64 TfraOffices::RowOfficeID(int ARecordIndex) const
{
    if (ARecordIndex < 0)
        return 0;
    const Variant value = GetDataController()->GetValue(ARecordIndex, FColumnOfficeID->GridColumn->ItemIndex);
    return value.IsEmptyOrNull() ? 0 : value.ToInt64();
}

// An empty cell counts as not deleted, so such a row is not refused by the delete and duplicate
// checks.
bool TfraOffices::RowIsDeleted(int ARecordIndex) const
{
    const Variant value = GetDataController()->GetValue(ARecordIndex, FColumnOfficeDeleted->GridColumn->ItemIndex);
    return !value.IsEmptyOrNull() && value.ToBool();
}

bool TfraOffices::UpdateAllControls()
{
    // When the base class answers false the actions keep their present state, and the false is
    // passed on to the caller.
    if (!TfraCheckedGridViewFrame::UpdateAllControls())
        return false;
    FActionManager->UpdateAllControls(true, true);
    return true;
}

void TfraOffices::LoadOffices()
{
    // The callback gets a copy of the pointer and so does not depend on the member, which
    // SetFilter_DeletedStatus can replace.
    TBarMenuFilterView_DeletedNonDeletedStatus *filter = f_DeletedStatus;
    FDBC_Factory.GetDBC<TDBC_Offices>()->SendToListener(FDBCMT->Listener(),
        [filter](TSQL_Record *ARecord) { return !filter || filter->EvaluateFilter(ARecord->GetDeletedValue()); }, {});
}

} // namespace bcv
