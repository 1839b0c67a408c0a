/*
 * Keeps the main record of an input form, and the child records linked to it, in step with the
 * data cache. LoadEntityData requests a row, and the answer arrives in HandleTransaction like any
 * insert, update or delete announced by others; child links are served first, then the main
 * record. Load start and finish bracket the form's loading state and the wait cursor. A change
 * from outside is copied in at once when the form has no unsaved edits, and otherwise waits for
 * the user's answer. SetRecord and Link must come before Subscribe, which hands over the entity
 * types they collect.
 */
#include "gui/grids/ClassBarManagerInputFormDBCMT.h"

#include "datacache/DBC_Factory.h"
#include "foundation/text/StdStringCutter.h"
#include "foundation/text/TextRoutines.h"
#include "gui/InfoPanel.h"
#include "gui/InputControlManager.h"
#include "gui/UnitDataModule.h"
#include "gui/VdcDlgAlertWindow.h"
#include "gui/VdcDlgMessageBox.h"
#include "gui/grids/FormBarManagerInputBase.h"
#include "gui/inputs/ClassBarMenuFilterView_ID.h"
#include "platform/widgets/ComponentState.h"

#include <QGuiApplication>
#include <QTimer>

namespace bcv {

namespace {

qint64 RowID(const TSQL_Record *ARecord)
{
    // 0 stands for no record as well as for a record not yet stored; the rest of the code treats
    // both as new.
    return ARecord ? ARecord->GetIdentityValue() : 0;
}

TDBC_EntityType EntityTypeOf(const TDBC_Record *ARecord)
{
    // A record without a parent cache has no known type, and HandleTransaction ignores all
    // deliveries when the main record is of that kind.
    return ARecord && ARecord->ParentDBC() ? ARecord->ParentDBC()->EntityType() : etUnknown;
}

const TImageList *LargeToolbarImages()
{
    TDM *dm = DM();
    return dm ? &dm->ilToolbarsLarge : nullptr;
}

void ResetRecord(TDBC_Record *ARecord, qint64 AID)
{
    // Defaults first, id second, so that the defaults cannot overwrite the id.
    ARecord->SetAllValuesToDefault();
    ARecord->SetIdentityValue(AID);
}

} // namespace

TBarManagerInputFormDBCMT::TChildRecordInfo TBarManagerInputFormDBCMT::TChildRecordInfo::Create(
    TDBC_Record *AParentRecord, TDBC_Record *AChildRecord, const QString &AParentFieldName)
{
    // The entity types are read once, at linking, so both records should already belong to their
    // caches. The records are borrowed and must outlive the link.
    return {EntityTypeOf(AParentRecord), EntityTypeOf(AChildRecord), AParentRecord, AChildRecord, AParentFieldName};
}

TBarManagerInputFormDBCMT::TBarManagerInputFormDBCMT(TfrmBarManagerInputBase *AForm) : FForm(AForm) { }

TBarManagerInputFormDBCMT::~TBarManagerInputFormDBCMT()
{
    // Unsubscribed first, so that no delivery reaches a half-destroyed object; the main record
    // must still exist for this. The loop then takes back the wait cursors of loads that did not
    // finish, since the override cursor belongs to the whole application.
    Unsubscribe();
    while (FCursorCount > 0)
        EndLoadingCursor();
}

TBarManagerInputFormDBCMT &TBarManagerInputFormDBCMT::SetCreateAlertIconIndex(int AIconIndex)
{
    FCreateAlertIconIndex = AIconIndex;
    return *this;
}

TBarManagerInputFormDBCMT &TBarManagerInputFormDBCMT::SetRecord(TDBC_Record *ADBC_Record,
    TDBC_RecordDescriptionGetter ADBC_RecordDescriptionGetter, TBarMenuFilterView_ID *ADBC_RecordFilterID)
{
    FDBC_Record = ADBC_Record;
    FDBC_RecordDescriptionGetter = std::move(ADBC_RecordDescriptionGetter);
    FDBC_RecordFilterID = ADBC_RecordFilterID;
    FDBC_RecordEntityType = EntityTypeOf(ADBC_Record);
    // The mask only grows: a second call with a record of another type keeps the first type in it.
    FDBC_EntityTypeMask.Include(FDBC_RecordEntityType);
    return *this;
}

TBarManagerInputFormDBCMT &TBarManagerInputFormDBCMT::Link(
    TDBC_Record *AParentRecord, TDBC_Record *AChildRecord, const QString &AParentFieldName)
{
    // A parent may itself be a child of another link, which gives chains: when the middle record
    // is loaded, its own children are requested in turn. Neither record may be null, since
    // deliveries use them without a test.
    const TChildRecordInfo info = TChildRecordInfo::Create(AParentRecord, AChildRecord, AParentFieldName);
    FDBC_EntityTypeMask.Include(info.ChildEntityType);
    FDBC_ChildRecords.push_back(info);
    return *this;
}

TDBC_MonitorListener TBarManagerInputFormDBCMT::Listener()
{
    return TDBC_MonitorListener(this, &TBarManagerInputFormDBCMT::HandleTransaction);
}

void TBarManagerInputFormDBCMT::Subscribe()
{
    if (!FDBC_Record || !FDBC_Record->ParentDBC())
        return;
    FDBC_Record->ParentDBC()->DBC_Factory()->Subscribe(Listener(), FDBC_EntityTypeMask);
    FSubscribed = true;
}

void TBarManagerInputFormDBCMT::Unsubscribe()
{
    // Does nothing unless subscribed, so a second call, such as the one in the destructor, does no
    // harm.
    if (!FSubscribed || !FDBC_Record || !FDBC_Record->ParentDBC())
        return;
    FDBC_Record->ParentDBC()->DBC_Factory()->Unsubscribe(this);
    FSubscribed = false;
}

bool TBarManagerInputFormDBCMT::IsNewEntity() const
{
    // When there is a filter it decides alone, whatever id the record holds.
    if (FDBC_RecordFilterID)
        return FDBC_RecordFilterID->GetFilterValue() == 0;
    return !FDBC_Record || RowID(FDBC_Record) == 0;
}

void TBarManagerInputFormDBCMT::SendRecord(TDBC_Record *ARecord, qint64 AID)
{
    // The row is not returned here; it comes back through HandleTransaction as load start, load
    // item and load finish.
    ARecord->ParentDBC()->SendToListener(Listener(), AID, {}, {}, false);
}

bool TBarManagerInputFormDBCMT::LoadEntityData()
{
    // The answer tells whether the form can go on at once. Filter value 42 requests row 42 and
    // gives false, because the data is still to be delivered. With no positive filter value the
    // record's own id is tried, and when that is 0 too the entity is new and the answer is true.
    if (FDBC_RecordFilterID && FDBC_RecordFilterID->GetFilterValue() > 0) {
        SendRecord(FDBC_Record, FDBC_RecordFilterID->GetFilterValue());
        return false;
    }
    if (FDBC_Record && RowID(FDBC_Record) != 0) {
        SendRecord(FDBC_Record, RowID(FDBC_Record));
        return false;
    }
    return true;
}

void TBarManagerInputFormDBCMT::ClearEntityData()
{
    if (FDBC_Record)
        ResetRecord(FDBC_Record, 0);
    for (const TChildRecordInfo &info : FDBC_ChildRecords)
        ResetRecord(info.ChildRecord, 0);
    // The filter comes last because it fires its change event, and handlers should find the
    // records already empty.
    if (FDBC_RecordFilterID)
        FDBC_RecordFilterID->SetFilterValue(0, TBarMenuFilterView::fceYes);
}

void TBarManagerInputFormDBCMT::SetFilterValue(TBarMenuFilterView::TFireChangedEvent AFireChangedEvent)
{
    // Carries the record's id into the filter, the opposite direction to LoadEntityData; without a
    // record the filter gets 0.
    if (FDBC_RecordFilterID)
        FDBC_RecordFilterID->SetFilterValue(RowID(FDBC_Record), AFireChangedEvent);
}

QString TBarManagerInputFormDBCMT::Description(bool APartOfSentence, bool AShowDeleted) const
{
    return FDBC_RecordDescriptionGetter ? FDBC_RecordDescriptionGetter(APartOfSentence, AShowDeleted) : QString();
}

bool TBarManagerInputFormDBCMT::IsFormDestroying() const
{
    return IsComponentDestroying(FForm);
}

void TBarManagerInputFormDBCMT::BeginLoadingCursor()
{
    // Qt stacks override cursors, so loads of parent and children may overlap as long as each
    // start meets one finish.
    ++FCursorCount;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

void TBarManagerInputFormDBCMT::EndLoadingCursor()
{
    // A finish without a start must not take away a cursor that other code has set.
    if (FCursorCount == 0)
        return;
    --FCursorCount;
    QGuiApplication::restoreOverrideCursor();
}

// ---- Deliveries -----------------------------------------------------------------------------------

void TBarManagerInputFormDBCMT::HandleTransaction(const TDBC_MonitorTransaction &AMt)
{
    // Nothing may touch the form once its destruction has begun.
    if (FDBC_RecordEntityType == etUnknown || IsFormDestroying())
        return;
    // A copy: loading a child may append nothing, but the form's handlers may re-enter.
    const std::vector<TChildRecordInfo> children = FDBC_ChildRecords;
    // Children look at every delivery before the type test below, because they react to their
    // parent's type as well as their own.
    for (const TChildRecordInfo &info : children)
        HandleChildRecordTransaction(AMt, info);
    if (AMt.EntityType != FDBC_RecordEntityType)
        return;
    // Read once, before the insert case assigns an id, so the later test for 0 still means that
    // the record was new on arrival.
    const qint64 recordID = RowID(FDBC_Record);
    switch (AMt.TransactionType) {
    case ttInsert:
        // The held row announced by another writer is a change of it, not a creation.
        if (AMt.DatabaseRecord && recordID != 0 && RowID(AMt.DatabaseRecord) == recordID && IsOutside(AMt)) {
            ApplyOutsideChange(AMt, QStringLiteral("External Update"), QStringLiteral(" was updated"));
            break;
        }
        // The usual creation: the form saves a record with id 0 and the row comes back with id 42.
        // The record takes over the timestamps and the id, and keeps its other values.
        if (AMt.DatabaseRecord
            && (RowID(AMt.DatabaseRecord) == recordID || (AMt.Broadcaster == FForm && recordID == 0))) {
            // The delivered row is of a more general type; timestamps can be taken only from a
            // cache record.
            if (auto *row = dynamic_cast<const TDBC_Record *>(AMt.DatabaseRecord))
                FDBC_Record->CopyTimestampsFrom(*row);
            if (recordID == 0)
                FDBC_Record->SetIdentityValue(RowID(AMt.DatabaseRecord));
            // The id is already set here, so handlers of the form and the description in the alert
            // see a stored record.
            FForm->FormLoaded(false);
            // The record is no longer new: the commands and the panel follow.
            FForm->FireUpdateAllControls();
            ShowDesktopAlert(QStringLiteral("Create ")
                    + TStdStringCutter::ToCaptionCase(FForm->ObjectName(QStringLiteral("record"))),
                QStringLiteral("Created ") + Description(true, false), LargeToolbarImages(), FCreateAlertIconIndex);
        }
        break;
    case ttUpdate:
        // Updates by the form itself come this way too; ApplyOutsideChange tells them apart.
        if (AMt.DatabaseRecord && RowID(AMt.DatabaseRecord) == recordID)
            ApplyOutsideChange(AMt, QStringLiteral("External Update"), QStringLiteral(" was updated"));
        break;
    case ttDelete:
        // A deletion is applied like a change: the delivered row replaces the record, and the
        // information panel then reads its deleted mark.
        if (AMt.DatabaseRecord && RowID(AMt.DatabaseRecord) == recordID)
            ApplyOutsideChange(AMt, QStringLiteral("External Delete"), QStringLiteral(" was deleted"));
        break;
    case ttLoadStart:
        // An error of the previous load must not be taken for one of this load.
        FLastLoadError.clear();
        FForm->BeginLoading();
        BeginLoadingCursor();
        break;
    case ttLoadItem:
        // Only a row this object asked for may replace the record. The children are requested
        // after the copy, with the link values of the delivered row.
        if (AMt.Broadcaster == this && AMt.DatabaseRecord) {
            FDBC_Record->CopyFrom(*AMt.DatabaseRecord);
            LoadChildRecords(AMt);
        }
        break;
    case ttLoadFinish:
        // Stored before the form leaves its loading state, so that code run by that step can
        // already read the error.
        FLastLoadError = AMt.LoadError;
        EndLoadingCursor();
        FForm->EndLoadingForm();
        break;
    default:
        break;
    }
}

bool TBarManagerInputFormDBCMT::IsOutside(const TDBC_MonitorTransaction &AMt) const
{
    // Writes by this object or by its form count as the form's own; any other broadcaster is
    // outside.
    return AMt.Broadcaster != this && AMt.Broadcaster != FForm;
}

void TBarManagerInputFormDBCMT::ApplyOutsideChange(
    const TDBC_MonitorTransaction &AMt, const QString &AAlertCaption, const QString &AAlertVerb)
{
    // There are three outcomes. With unsaved edits, the form's own write refreshes the timestamps
    // alone, and an outside change queues a question. Without unsaved edits, the row is copied
    // whole, whoever wrote it.
    if (FForm->HasUnsavedEdits() && !IsOutside(AMt)) {
        // The form's own write coming back: the record holds it already, and what the user typed since
        // stays.
        if (auto *row = dynamic_cast<const TDBC_Record *>(AMt.DatabaseRecord))
            FDBC_Record->CopyTimestampsFrom(*row);
        return;
    }
    if (FForm->HasUnsavedEdits()) {
        // The user's edits stay until the user chooses; the question waits for the delivery to end, and
        // further changes before it is answered join it.
        FOutsideChangeCaption = AAlertCaption;
        FOutsideChangeVerb = AAlertVerb;
        // One question covers several changes, and the texts of the latest one win: an update
        // followed by a delete asks once, saying the record was deleted.
        if (!FOutsideChangeQueued) {
            FOutsideChangeQueued = true;
            QTimer::singleShot(0, FForm, [this] { AskAboutOutsideChange(); });
        }
        return;
    }
    FDBC_Record->CopyFrom(*AMt.DatabaseRecord);
    // An empty loading bracket makes the form take over the copied values as it does after a real
    // load.
    FForm->BeginLoading();
    FForm->EndLoadingForm();
    FDBC_ModifiedOutsideEditor = false;
    FForm->FireUpdateAllControls();
}

void TBarManagerInputFormDBCMT::AskAboutOutsideChange()
{
    // Cleared before anything else, so that a change arriving while the question is open can queue
    // a new one.
    FOutsideChangeQueued = false;
    if (IsFormDestroying() || FForm->IsClosing())
        return;
    // Asked again here because the edits may have been saved or undone since the change arrived;
    // without edits the form reloads with no question.
    const bool edits = FForm->HasUnsavedEdits();
    if (edits) {
        const TModalResult answer = ShowTwoButtonQuestion(FOutsideChangeCaption,
            Description(false, false) + FOutsideChangeVerb
                + QStringLiteral(" outside of the editor form. Do you want to reload it and lose your unsaved changes, "
                                 "or keep your changes? Saving them replaces the outside change."),
            QStringLiteral("Reload"), QStringLiteral("Reload without saving changes"),
            QStringLiteral("Keep my changes"), QStringLiteral("Go back to editing"), kReloadImageIndex,
            kCancelImageIndex);
        // The dialog runs an event loop in which the form can start to go away, hence the second
        // test. Any answer but Yes keeps the edits.
        if (answer != mrYes || IsFormDestroying())
            return;
    }
    // The controller sends the row as it is now, which holds every change that arrived meanwhile.
    FForm->ReloadDiscardingChanges();
    // True only when the user gave up edits for the reload; the panel then shows its warning glyph
    // and says that the form was refreshed.
    FDBC_ModifiedOutsideEditor = edits;
    FForm->FireUpdateAllControls();
}

void TBarManagerInputFormDBCMT::HandleChildRecordTransaction(
    const TDBC_MonitorTransaction &AMt, const TChildRecordInfo &AInfo)
{
    // A lambda and not a stored value, because the link is read from the parent record at the
    // moment of each comparison.
    const auto linkValue = [&AInfo] { return AInfo.ParentRecord->GetIdOrZeroByName(AInfo.ParentFieldName); };
    if (AMt.EntityType == AInfo.ParentEntityType && AMt.TransactionType == ttUpdate && AMt.DatabaseRecord) {
        const qint64 childID = RowID(AInfo.ChildRecord);
        // If the held parent links to 7 while the child still holds row 5, the child is requested
        // anew with the link of the delivered row. A child with id 0 is left alone.
        if (linkValue() != childID && childID != 0)
            LoadChildRecord(AMt, AInfo);
    }
    if (AMt.EntityType != AInfo.ChildEntityType)
        return;
    const qint64 childID = RowID(AInfo.ChildRecord);
    const qint64 rowID = RowID(AMt.DatabaseRecord);
    const auto copyRow = [this, &AMt, &AInfo] {
        AInfo.ChildRecord->CopyFrom(*AMt.DatabaseRecord);
        FForm->FireUpdateAllControls();
    };
    switch (AMt.TransactionType) {
    case ttInsert:
        // A new row is taken when it is the one held, when the parent links to it, or when the
        // form itself created it while the child was still empty. With link 7 and an empty child,
        // row 7 is copied and row 8 from another writer is not.
        if (AMt.DatabaseRecord
            && (rowID == childID || linkValue() == rowID || (AMt.Broadcaster == FForm && childID == 0)))
            copyRow();
        break;
    case ttUpdate:
        if (AMt.DatabaseRecord && (rowID == childID || linkValue() == rowID))
            copyRow();
        break;
    case ttDelete:
        // A deletion may come with its row or with the id alone. With the row, the child takes it
        // over; with the id alone, there is nothing to copy, so the child goes back to defaults
        // but keeps the id its parent still links to.
        if (AMt.DatabaseRecord) {
            if (rowID == childID)
                copyRow();
        } else if (AMt.EntityID == linkValue()) {
            ResetRecord(AInfo.ChildRecord, AMt.EntityID);
            FForm->FireUpdateAllControls();
        }
        break;
    case ttLoadStart:
        // Children hold the form in loading as well, so it stays there until parent and child
        // loads have both finished.
        BeginLoadingCursor();
        FForm->BeginLoading();
        break;
    case ttLoadItem:
        if (AMt.Broadcaster == this && AMt.DatabaseRecord) {
            AInfo.ChildRecord->CopyFrom(*AMt.DatabaseRecord);
            // Goes one level down: the delivered child row is now the parent row for links of its
            // type.
            LoadChildRecords(AMt);
        }
        break;
    case ttLoadFinish:
        FForm->EndLoadingForm();
        EndLoadingCursor();
        break;
    default:
        break;
    }
}

void TBarManagerInputFormDBCMT::LoadChildRecord(const TDBC_MonitorTransaction &AMt, const TChildRecordInfo &AInfo)
{
    // This test picks the matching links, which is why LoadChildRecords can offer a row to all of
    // them.
    if (!AMt.DatabaseRecord || AMt.EntityType != AInfo.ParentEntityType)
        return;
    // The id comes from the delivered row and not from the held parent, and is set before the
    // request because the request reads it back from the child.
    AInfo.ChildRecord->SetIdentityValue(AMt.DatabaseRecord->GetIdOrZeroByName(AInfo.ParentFieldName));
    SendRecord(AInfo.ChildRecord, RowID(AInfo.ChildRecord));
}

void TBarManagerInputFormDBCMT::LoadChildRecords(const TDBC_MonitorTransaction &AMt)
{
    // Iterates over a copy, since a request can lead back into this object before the loop ends.
    const std::vector<TChildRecordInfo> children = FDBC_ChildRecords;
    for (const TChildRecordInfo &info : children)
        LoadChildRecord(AMt, info);
}

// ---- Information panel ----------------------------------------------------------------------------

void TBarManagerInputFormDBCMT::UpdateInfoPanel(TInfoPanel *AInfoPanel)
{
    if (!AInfoPanel || IsFormDestroying())
        return;
    TfrmBarManagerInputBase::TFocusHandler focusHandler;
    QString validationError;
    // Run for its error text; the focus handler it also fills is not used, so updating the panel
    // does not move the focus.
    FForm->Validate(focusHandler, validationError);
    const QString description = Description(true, false);
    const QString entityName = FForm->ObjectName(QStringLiteral("data"));
    const bool deleted = FDBC_Record && FDBC_Record->GetDeletedValue();
    const qint64 id = RowID(FDBC_Record);
    TInfoPanelBuilderList *builders = FForm->InfoPanelBuilders();
    TInfoPanelState state = TInfoPanelState::Create(FForm->IsFormLoaded(), FForm->IsFormReadOnly(), id, deleted,
        FDBC_ModifiedOutsideEditor, description, validationError, FForm->IsNewEntity(),
        FForm->InputControlManager().IsLoadingControls());
    if (builders) {
        // Builders add their own state, so that what their texts depend on becomes part of the
        // state given to BuildText.
        const TInfoPanelState extra = builders->GetInfoPanelState();
        if (!extra.IsClear())
            state.Add(extra.FStateString);
    }
    // The texts and the id are captured by value, as the callback works on the panel apart from
    // these locals. Loaded and read-only are asked of the form again when it runs.
    AInfoPanel->BuildText(state, [=, this](TInfoPanel *APanel) {
        const bool loaded = FForm->IsFormLoaded();
        const bool readOnly = FForm->IsFormReadOnly();
        APanel->BeginUpdate();
        // An unloaded form shows the hourglass. A loaded form whose controls are still being
        // filled keeps the text it has. Each early return ends the update it began.
        if (!loaded || FForm->InputControlManager().IsLoadingControls()) {
            if (!loaded) {
                APanel->Clear(false);
                APanel->SetGlyphType(TInfoPanel::gtHourglass);
                APanel->AddText(
                    QStringLiteral("Please wait while the ") + entityName + QStringLiteral(" is loading..."));
            }
            APanel->EndUpdate();
            return;
        }
        APanel->Clear(false);
        const bool greeting = builders && builders->HasGreetingText();
        // A validation error replaces the rest of the text; only the greeting may stand before it.
        if (!validationError.isEmpty()) {
            APanel->SetGlyphType(TInfoPanel::gtError);
            if (greeting)
                APanel->AddText(EnsureSentenceEnd(builders->GetGreetingText()));
            APanel->AddText(validationError);
            APanel->EndUpdate();
            return;
        }
        // The outside change outranks the deleted mark: a record that is both shows the warning
        // glyph, while the sentences below mention both.
        APanel->SetGlyphType(FDBC_ModifiedOutsideEditor ? TInfoPanel::gtWarning
                : deleted                               ? TInfoPanel::gtDeleted
                                                        : TInfoPanel::gtInfo);
        // One opening sentence is chosen, and a builder's greeting wins. Otherwise a read-only or
        // deleted record is viewed, id 42 is edited and id 0 is created.
        if (greeting)
            APanel->AddText(EnsureSentenceEnd(builders->GetGreetingText()));
        else if (readOnly || deleted)
            APanel->AddText(EnsureSentenceEnd(QStringLiteral("You are viewing the ") + description));
        else if (id != 0)
            APanel->AddText(EnsureSentenceEnd(QStringLiteral("You are editing the ") + description));
        else
            APanel->AddText(EnsureSentenceEnd(QStringLiteral("You are creating a ") + description));
        // The builders' text stands between the opening sentence and the notes on deletion and
        // outside changes.
        if (builders)
            builders->BuildInfoPanel(APanel);
        if (deleted)
            APanel->AddText(readOnly ? QStringLiteral("This ") + entityName
                        + QStringLiteral(" is marked as deleted and you cannot change its properties.")
                                     : QStringLiteral("This ") + entityName + QStringLiteral(" is marked as deleted."));
        if (FDBC_ModifiedOutsideEditor)
            APanel->AddText(QStringLiteral("Your editor form was refreshed because the ") + entityName
                + QStringLiteral(" was modified from outside."));
        APanel->EndUpdate();
    });
}

} // namespace bcv
