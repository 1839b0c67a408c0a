/*
 * Keeps the rows of a grid in step with database records that are loaded, inserted, updated or
 * deleted. Each controller covers one entity type and receives its events in HandleDBCMT; a
 * controller without a parent owns the grid's rows, while linked children write their fields into
 * rows that point at their record. During a load the root inserts rows and collects the pointers
 * to child records, and at the end it requests those children, whose results arrive through their
 * own HandleDBCMT. Later changes follow the same links, with filters deciding at each level
 * whether a row stays. Each begin call on the frame needs its matching end call, also on failure.
 */
#include "gui/grids/ClassGridViewFrameDBCMT.h"

#include "datacache/ClassDBC_Base.h"
#include "datacache/DBC_Factory.h"
#include "foundation/core/Exception.h"
#include "gui/ClassGridViewColumnBehaviorManager.h"
#include "gui/grids/ClassGridViewColumnManager.h"
#include "gui/grids/FrameGridView.h"
#include "gui/grids/GridViewColumnIdentityRow.h"
#include "platform/widgets/ComponentState.h"
#include "platform/widgets/GridDataController.h"
#include "sql/driver/SQL_Parameters.h"
#include "sql/rows/ClassSQL_Record.h"

#include <QHash>
#include <QRegularExpression>

namespace bcv {

namespace {

/// A child record as the parent rows read it: the parent's pointer field answers the child's key, so
/// writing the child into a parent row leaves the row's pointer as it is. The record is not touched (it
/// belongs to the sender of the transaction).
class TChildRow : public TGridViewColumnIdentityRow
{
public:
    // Keeps a reference to AFields, not a copy, so the row is meant as a short-lived wrapper
    // around a record that outlives it.
    TChildRow(const TSQL_Fields &AFields, const QString &APointerName, qint64 AKey)
        : TGridViewColumnIdentityRow(AFields), FFields(AFields), FPointerName(APointerName), FKey(AKey)
    { }
    // With the pointer name CUSTOMER_ID and the key 42, asking for CUSTOMER_ID gives 42 even
    // though the child record has no such field. Other names go to the record.
    qint64 TryIdByName(const QString &AName, qint64 ADefault) const override
    {
        return Aliased(AName) ? FKey : TGridViewColumnSqlRow::TryIdByName(AName, ADefault);
    }
    qint32 TryIntegerByName(const QString &AName, qint32 ADefault) const override
    {
        return Aliased(AName) ? qint32(FKey) : TGridViewColumnSqlRow::TryIntegerByName(AName, ADefault);
    }
    QString TryStringByName(const QString &AName, const QString &ADefault) const override
    {
        return Aliased(AName) ? QString::number(FKey) : TGridViewColumnSqlRow::TryStringByName(AName, ADefault);
    }
    Variant TryValueByName(const QString &AName, const Variant &ADefault) const override
    {
        return Aliased(AName) ? Variant(FKey) : TGridViewColumnSqlRow::TryValueByName(AName, ADefault);
    }

private:
    bool Aliased(const QString &AName) const
    {
        // A field the child record really has wins over the alias, so the key stands in only where
        // the record could not answer.
        return !FPointerName.isEmpty() && AName == FPointerName && !FFields.HasField(AName);
    }
    const TSQL_Fields &FFields;
    QString FPointerName;
    qint64 FKey;
};

/// A row with values of its own for some names; every other name reads the wrapped row.
class TExtendedRow : public IGridViewColumnRow
{
public:
    // Holds a reference to the wrapped row, which must live as long as this one.
    explicit TExtendedRow(const IGridViewColumnRow &ARow) : FRow(ARow) { }
    void Set(const QString &AName, const Variant &AValue) { FValues.insert(AName, AValue); }

    QString TryStringByName(const QString &AName, const QString &ADefault) const override
    {
        return Read(AName, ADefault, &IGridViewColumnRow::TryStringByName, &Variant::ToString);
    }
    qint64 TryIdByName(const QString &AName, qint64 ADefault) const override
    {
        return Read(AName, ADefault, &IGridViewColumnRow::TryIdByName, &Variant::ToInt64);
    }
    qint32 TryIntegerByName(const QString &AName, qint32 ADefault) const override
    {
        return Read(AName, ADefault, &IGridViewColumnRow::TryIntegerByName, &Variant::ToInt32);
    }
    bool TryBoolByName(const QString &AName, bool ADefault) const override
    {
        return Read(AName, ADefault, &IGridViewColumnRow::TryBoolByName, &Variant::ToBool);
    }
    Currency TryMoneyByName(const QString &AName, Currency ADefault) const override
    {
        return Read(AName, ADefault, &IGridViewColumnRow::TryMoneyByName, &Variant::ToCurrency);
    }
    double TryDoubleByName(const QString &AName, double ADefault) const override
    {
        return Read(AName, ADefault, &IGridViewColumnRow::TryDoubleByName, &Variant::ToDouble);
    }
    TDateTime TryDateTimeByName(const QString &AName, TDateTime ADefault) const override
    {
        return Read(AName, ADefault, &IGridViewColumnRow::TryDateTimeByName, &Variant::ToDateTime);
    }
    Variant TryValueByName(const QString &AName, const Variant &ADefault) const override
    {
        // Unlike the typed readers, this one hands back an own Null as it is and does not replace
        // it with the default.
        const auto it = FValues.constFind(AName);
        return it == FValues.constEnd() ? FRow.TryValueByName(AName, ADefault) : *it;
    }
    // The identity cannot be overridden through Set; it stays that of the wrapped row.
    qint64 GetIdentityValue() const override { return FRow.GetIdentityValue(); }

private:
    /// An own value (Null gives the default), else the wrapped row's answer.
    template<class T, class TRead, class TConvert>
    T Read(const QString &AName, T ADefault, TRead ARead, TConvert AConvert) const
    {
        // The member pointer names the interface method, so the call is still virtual and a
        // wrapped TChildRow goes on answering for its pointer name.
        const auto it = FValues.constFind(AName);
        if (it == FValues.constEnd())
            return (FRow.*ARead)(AName, ADefault);
        return it->IsEmptyOrNull() ? ADefault : T((*it.*AConvert)());
    }

    const IGridViewColumnRow &FRow;
    QHash<QString, Variant> FValues;
};

/// Identifiers formatted into SQL are the program's own; anything else is refused.
const QString &CheckedIdentifier(const QString &AName)
{
    // Table and column names cannot be bound as parameters, so they are checked before they are
    // placed in the SQL text. An empty name is refused too. The argument itself is returned, so
    // the result lives only as long as AName.
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z0-9_]+$"));
    if (!valid.match(AName).hasMatch())
        throw Exception(QStringLiteral("Invalid SQL identifier: ") + AName);
    return AName;
}

qint64 IdOrZero(const TSQL_Fields &ARecord, const QString &AName)
{
    // A missing field gives 0, just like a Null one, so callers can treat both as "points at
    // nothing".
    return ARecord.HasField(AName) ? ARecord.GetIdOrZeroByName(AName) : 0;
}

qint64 IdOrZero(const Variant &AValue)
{
    return AValue.IsNull() ? 0 : AValue.ToInt64();
}

qint64 RecordID(const TSQL_Fields &ARecord)
{
    // A record with neither an identity index nor an identity name gives 0, and GetIdentityValue
    // is not called on it.
    if (ARecord.IdentityIndex() < 0 && ARecord.IdentityName().isEmpty())
        return 0;
    return ARecord.GetIdentityValue();
}

} // namespace

// ADBC_Base must not be null, as its entity type is read at once, but its factory may be. The
// field names have to be settled before Initialize runs, because it sorts them into internal and
// external ones.
TGridViewFrameDBCMT::TGridViewFrameDBCMT(TfraGridViewFrame *AFrame, TDBC_Base *ADBC_Base,
    TBarMenuFilterView_DeletedNonDeletedStatus *ADeletedStatusFilter, const QStringList &AFilteredColumnNames,
    const TGridViewColumnDependencyDictionary *ADependencies)
    : FDBC_Base(ADBC_Base),
      FGridViewFrame(AFrame),
      FEntityTypeFilter(ADBC_Base->EntityType()),
      FFilteredColumnNames(AFilteredColumnNames),
      FFilters(ADBC_Base->DBC_Factory() ? ADBC_Base->DBC_Factory()->ServerTimeManager() : nullptr),
      f_DeletedStatus(ADeletedStatusFilter)
{
    FName = QStringLiteral("DBCMT helper for et") + DbcEntityTypeToText(FEntityTypeFilter);
    // With a dependency dictionary the columns are replaced by the fields they depend on; without
    // one the column names themselves serve as field names.
    FFilteredFieldNames
        = ADependencies ? ADependencies->GetColumnDependencyArray(AFilteredColumnNames) : AFilteredColumnNames;
    // Two columns may depend on the same field, which should be requested once.
    FFilteredFieldNames.removeDuplicates();
    if (ADBC_Base->DBC_Factory())
        FFilters.SetTablesVersionDB(ADBC_Base->DBC_Factory()->TablesVersionDB());
    Initialize();
}

TGridViewFrameDBCMT::TGridViewFrameDBCMT(TfraGridViewFrame *AFrame, TDBC_EntityType AEntityTypeFilter,
    TBarMenuFilterView_DeletedNonDeletedStatus *ADeletedStatusFilter)
    : FGridViewFrame(AFrame), FEntityTypeFilter(AEntityTypeFilter), f_DeletedStatus(ADeletedStatusFilter)
{
    FName = QStringLiteral("DBCMT Loader");
    Initialize();
}

// Run by both constructors. It resets the parent link, so linking is possible only afterwards.
void TGridViewFrameDBCMT::Initialize()
{
    FParentLink.Clear();
    FTransaction.Init(FEntityTypeFilter, 0, this, FDBC_Base, 0, false);
    if (FDBC_Base && FDBC_Base->DBC_Factory()) {
        // The mask holds just this controller's entity type, so the subscription is limited to
        // that type.
        T128BitMask mask;
        mask.Include(int(FEntityTypeFilter));
        FDBC_Base->DBC_Factory()->Subscribe(Listener(), mask);
    }
    // Without a TDBC_Base there is no table to compare names with, so the split into internal and
    // external names ends here.
    if (!FDBC_Base) {
        FInternalFieldNames.clear();
        return;
    }
    // Names that are not fields of the entity's table are external: the written row carries them
    // beside the record's fields. Column names that are not fields join them without being external.
    FSelectRecord = FDBC_Base->CreateDatabaseRecord();
    for (const QString &name : std::as_const(FFilteredFieldNames))
        (FSelectRecord->HasField(name) ? FInternalFieldNames : FExternalFieldNames).append(name);
    // The extended list is filled only when some field is external. Otherwise it stays empty, and
    // WithWrittenRow passes records on unchanged.
    if (!FExternalFieldNames.isEmpty()) {
        FExtendedFieldNames = FExternalFieldNames;
        for (const QString &name : std::as_const(FFilteredColumnNames))
            if (!FSelectRecord->HasField(name) && !FExtendedFieldNames.contains(name))
                FExtendedFieldNames.append(name);
    }
    // The SELECT list in LoadMissingRootRecords is later taken from this record.
    FSelectRecord->SetOtherFieldsNonSelectable(FInternalFieldNames);
}

TGridViewFrameDBCMT::~TGridViewFrameDBCMT()
{
    // The subscription refers to this object, so it has to end before the object is gone.
    if (FDBC_Base && FDBC_Base->DBC_Factory())
        FDBC_Base->DBC_Factory()->Unsubscribe(this);
}

// Links by the child's identity: the empty key name makes the parent field hold the child record's
// own ID.
void TGridViewFrameDBCMT::Link(
    TGridViewFrameDBCMT *AChildDBCMT, const QString &AParentFieldName, TGridColumn *AChildColumn)
{
    Link_(AChildDBCMT, AParentFieldName, AChildColumn, QString());
}

void TGridViewFrameDBCMT::Link_(TGridViewFrameDBCMT *AChildDBCMT, const QString &AParentFieldName,
    TGridColumn *AChildColumn, const QString &AChildKeyFieldName)
{
    // A child keeps a single parent link, so a second parent would silently replace the first. All
    // checks come before the link is stored, and a refused link leaves both controllers unchanged.
    if (AChildDBCMT->FParentLink.HasLink())
        throw Exception(QStringLiteral("The child DBCMT already has another parent"));
    // The field check applies only when the database and the program have the same tables version;
    // with differing versions a field may be absent for that reason. The column check below
    // applies regardless of version.
    const TSQL_Core *core = FDBC_Base ? FDBC_Base->DBC_Factory() : nullptr;
    if (core && core->TablesVersionDB() == core->TablesVersionApp() && !FFilteredFieldNames.isEmpty()
        && !FFilteredFieldNames.contains(AParentFieldName))
        throw Exception(
            QStringLiteral("The parent DBCMT column filters must contain this SQL field name: ") + AParentFieldName);
    if (!FFilteredColumnNames.isEmpty() && !FFilteredColumnNames.contains(AParentFieldName))
        throw Exception(
            QStringLiteral("The parent DBCMT column filters must contain this column name: ") + AParentFieldName);
    // Both directions are stored as plain pointers without ownership, so linked controllers must
    // stay alive while either of them still handles events.
    AChildDBCMT->FParentLink = TParentLink {this, AParentFieldName, AChildColumn, AChildKeyFieldName};
    FChildLinks.push_back(AChildDBCMT);
}

// Creates the columns that calculated columns read from but the grid does not have yet. It covers
// the whole tree of links, which is why it has to start at the top.
void TGridViewFrameDBCMT::AddDependentSystemColumns()
{
    if (HasParentLink())
        throw Exception(QStringLiteral("TGridViewFrameDBCMT.AddDependentSystemColumns must be called from a top DBCMT "
                                       "controller, this controller has a parent"));
    TGridViewColumnManager *columns = FGridViewFrame->ColumnManager();
    if (!columns)
        return;
    // The list also serves as the record of visited controllers, so one that is reached twice is
    // handled once and a circular link cannot recurse forever.
    std::vector<TGridViewFrameDBCMT *> tree;
    std::function<void(TGridViewFrameDBCMT *)> collect = [&](TGridViewFrameDBCMT *AController) {
        if (std::find(tree.begin(), tree.end(), AController) != tree.end())
            return;
        tree.push_back(AController);
        for (TGridViewFrameDBCMT *child : AController->FChildLinks)
            collect(child);
    };
    collect(this);
    for (TGridViewFrameDBCMT *controller : tree) {
        TSQL_Core *core = controller->FDBC_Base ? controller->FDBC_Base->DBC_Factory() : nullptr;
        for (const QString &name : std::as_const(controller->FFilteredColumnNames)) {
            const PGridViewColumnBehavior behavior = columns->ColumnBehaviorManager()
                ? columns->ColumnBehaviorManager()->GetColumnBehavior(name)
                : nullptr;
            // Each filtered column name needs a registered behaviour, even one without
            // dependencies.
            if (!behavior)
                throw Exception(QStringLiteral("Column behavior not found: ") + name);
            if (!behavior->ValueDependency)
                continue;
            // HasColumn is asked again for each dependency, so one that several columns share is
            // created just once.
            for (const QString &dependency : behavior->ValueDependency(core))
                if (!columns->HasColumn(dependency))
                    FGridViewFrame->CreateColumn(dependency, gvcvSystem);
        }
    }
}

TDeletedNonDeletedStatusFilter TGridViewFrameDBCMT::DeletedStatus() const
{
    // Without a filter control, deleted and non-deleted records are both shown.
    return f_DeletedStatus ? f_DeletedStatus->GetFilterValue() : dnfAll;
}

// Its result is passed on as the request for a begin and end update around a single change. Within
// a batch the frame is already bracketed, so the single change goes without.
bool TGridViewFrameDBCMT::NotBatch() const
{
    return !FGridViewFrame->IsBatchUpdating();
}

bool TGridViewFrameDBCMT::CanProcessTransaction(const TDBC_MonitorTransaction &AMt) const
{
    // etUnknown as the filter accepts events of each entity type.
    if (FEntityTypeFilter != etUnknown && FEntityTypeFilter != AMt.EntityType)
        return false;
    if (IsComponentLoading(FGridViewFrame) || IsComponentDestroying(FGridViewFrame))
        return false;
    // The frame's owner is checked as well, because the frame can look ready while the form around
    // it is still loading or already being destroyed.
    if (QObject *owner = FGridViewFrame->parent())
        if (IsComponentLoading(owner) || IsComponentDestroying(owner))
            return false;
    // A controller without a TDBC_Base lets non-load events through without asking
    // OnTransactionFilter. Inserts, updates and deletes still have no effect there, since
    // HandleDBCMT requires FDBC_Base for them.
    if (!FDBC_Base && !IsLoadTransactionType(AMt.TransactionType))
        return true;
    return !OnTransactionFilter || OnTransactionFilter(AMt);
}

// Both the callback and the filter set must agree. The callback goes first, so a record it refuses
// is not evaluated further.
bool TGridViewFrameDBCMT::IsRecordAccepted(const TSQL_Record &ARecord) const
{
    if (OnRecordFilter && !OnRecordFilter(ARecord))
        return false;
    return FFilters.EvaluateFilters(ARecord);
}

void TGridViewFrameDBCMT::HandleDBCMT(const TDBC_MonitorTransaction &AMt)
{
    if (FGridViewFrame->IsFrameOwnerCreatingOrDestroying() || !CanProcessTransaction(AMt))
        return;
    // Load events count only if this controller started the load, because another listener's load
    // of the same entity type must not fill this grid. Batch and change events are handled whoever
    // sent them.
    const bool own = AMt.Broadcaster == this;
    const TSQL_Record *record = AMt.DatabaseRecord;
    switch (AMt.TransactionType) {
    case ttLoadStart:
        if (!own)
            return;
        // Only the outermost load stops the child requests still running, since those belong to
        // the rows of an earlier load. A nested start leaves them alone.
        if (FChildIdListLockCount == 0)
            AbortChildLoaders();
        ++FChildIdListLockCount;
        // A child only locks the frame, because it writes into existing rows; the root puts the
        // frame into its loading state. ttLoadFinish must mirror this choice.
        if (HasParentLink())
            FGridViewFrame->BeginLockingFrame();
        else
            FGridViewFrame->BeginLoadingFrame(false);
        return;
    case ttLoadItem:
        if (!own || !record)
            return;
        if (HasParentLink()) {
            // A refused child record removes the parent rows that point at it, so a filter on a
            // child also filters the grid.
            if (!IsRecordAccepted(*record)) {
                RejectChild(*record);
                return;
            }
            // No search for missing root rows takes place during a load, hence the last argument
            // is false.
            UpdateParentRows(*record, false, false);
        } else if (IsRecordAccepted(*record)) {
            InsertCurrentRecord(*record, false);
        }
        if (HasChildLinks())
            CollectChildIds(*record);
        return;
    case ttLoadFinish:
        if (!own)
            return;
        // Child requests go out only from the outermost finish, while the frame is still
        // bracketed. If one fails, the counter and the frame are restored before the exception
        // goes on; otherwise the frame would stay locked and the next load would count as nested.
        try {
            if (FChildIdListLockCount == 1)
                LoadChildIdLists();
        } catch (...) {
            --FChildIdListLockCount;
            HasParentLink() ? FGridViewFrame->EndLockingFrame() : FGridViewFrame->EndLoadingFrame(false);
            throw;
        }
        --FChildIdListLockCount;
        if (HasParentLink())
            FGridViewFrame->EndLockingFrame();
        else
            FGridViewFrame->EndLoadingFrame(false);
        return;
    case ttLoadBatchStart:
        FGridViewFrame->BeginBatchLoading();
        return;
    case ttLoadBatchFinish:
        FGridViewFrame->EndBatchLoading();
        return;
    case ttUpdateBatchStart:
        FGridViewFrame->BeginBatchUpdating();
        return;
    case ttUpdateBatchFinish:
        FGridViewFrame->EndBatchUpdating();
        return;
    case ttInsert:
        if (FGridViewFrame->IsFrameLoaded() && record && FDBC_Base)
            HandleInsert(*record);
        return;
    case ttUpdate:
        if (FGridViewFrame->IsFrameLoaded() && record && FDBC_Base && !FGridViewFrame->LoadingInProgress())
            HandleUpdate(*record);
        return;
    case ttDelete:
        if (FGridViewFrame->IsFrameLoaded() && FDBC_Base && !FGridViewFrame->LoadingInProgress())
            HandleDelete(AMt);
        return;
    default:
        return;
    }
}

void TGridViewFrameDBCMT::HandleInsert(const TSQL_Record &ARecord)
{
    // A new record is not a deleted one, so a root list that shows only deleted records has
    // nothing to add.
    if (!HasParentLink() && DeletedStatus() == dnfDeleted)
        return;
    if (FGridViewFrame->LoadingInProgress())
        return;
    AcceptOrReject(ARecord);
}

void TGridViewFrameDBCMT::AcceptOrReject(const TSQL_Record &ARecord)
{
    if (!IsRecordAccepted(ARecord)) {
        if (HasParentLink())
            RejectChild(ARecord);
        return;
    }
    // For a child the index is always -1, so AddRecord writes it into the parent rows. For a root,
    // a row that is already present is updated, so a repeated insert event creates no duplicate.
    const int index = HasParentLink() ? -1 : FGridViewFrame->GetRecordIndexByID(RecordID(ARecord));
    if (index >= 0)
        UpdateCurrentRecord(index, ARecord, NotBatch());
    else
        AddRecord(ARecord);
}

void TGridViewFrameDBCMT::RejectChild(const TSQL_Record &ARecord)
{
    // A keyed link has no child column to remove parent rows by; its rows are left as they are.
    if (FParentLink.ChildKeyFieldName.isEmpty())
        FParentLink.ParentDBCMT->DeleteRecordFromChildLink(FParentLink.ChildColumn, RecordID(ARecord));
}

void TGridViewFrameDBCMT::AddRecord(const TSQL_Record &ARecord)
{
    if (HasParentLink())
        UpdateParentRows(ARecord, NotBatch(), true);
    else
        InsertCurrentRecord(ARecord, NotBatch());
    // The children come after the row itself, since their values are written into rows found by
    // their pointer.
    if (HasChildLinks())
        LoadChildrenOfRecord(ARecord);
}

void TGridViewFrameDBCMT::HandleUpdate(const TSQL_Record &ARecord)
{
    // The deleted filter is checked only at the root, as a child has no rows of its own to show or
    // hide. With dnfNonDeleted, for example, an update that sets the deleted flag removes the row.
    if (!HasParentLink()) {
        switch (DeletedStatus()) {
        case dnfAll:
            break;
        case dnfNonDeleted:
            if (ARecord.GetDeletedValue()) {
                RemoveRow(RecordID(ARecord));
                return;
            }
            break;
        case dnfDeleted:
            if (!ARecord.GetDeletedValue()) {
                RemoveRow(RecordID(ARecord));
                return;
            }
            break;
        default:
            throw Exception(QStringLiteral("Invalid deleted record status filter in TGridViewFrameDBCMT.HandleDBCMT"));
        }
    }
    if (!IsRecordAccepted(ARecord)) {
        if (HasParentLink())
            RejectChild(ARecord);
        else
            RemoveRow(RecordID(ARecord));
        return;
    }
    if (HasParentLink()) {
        UpdateParentRows(ARecord, NotBatch(), true);
        return;
    }
    // A record without a row may have met the filters only through this update, so it is added
    // together with its children.
    const int index = FGridViewFrame->GetRecordIndexByID(RecordID(ARecord));
    if (index < 0) {
        AddRecord(ARecord);
        return;
    }
    UpdateCurrentRecord(index, ARecord, NotBatch());
    // The controls need a refresh only if the changed row is the focused one.
    if (FGridViewFrame->GetFocusedDataRowIndex() == index)
        FGridViewFrame->UpdateAllControls();
}

void TGridViewFrameDBCMT::HandleDelete(const TDBC_MonitorTransaction &AMt)
{
    const TSQL_Record *record = AMt.DatabaseRecord;
    // Deleting a child record does not remove the parent rows. Those already pointing at it are
    // rewritten from the record, and no missing rows are looked up.
    if (HasParentLink()) {
        if (record)
            UpdateParentRows(*record, NotBatch(), false);
        return;
    }
    switch (DeletedStatus()) {
    case dnfNonDeleted:
        // The event's entity ID is used when no record came with it, which suffices to find the
        // row.
        RemoveRow(record ? RecordID(*record) : AMt.EntityID);
        return;
    // In a list of deleted records a deletion is an arrival, so the record is inserted or updated
    // there.
    case dnfDeleted:
        if (record)
            AcceptOrReject(*record);
        return;
    // With both kinds shown the row stays and is rewritten with its new state, unless the filters
    // now refuse the record.
    case dnfAll: {
        if (!record)
            return;
        const int index = FGridViewFrame->GetRecordIndexByID(RecordID(*record));
        if (index < 0) {
            AcceptOrReject(*record);
        } else if (IsRecordAccepted(*record)) {
            UpdateCurrentRecord(index, *record, NotBatch());
            if (FGridViewFrame->GetFocusedDataRowIndex() == index)
                FGridViewFrame->UpdateAllControls();
        } else {
            FGridViewFrame->DeleteRecord(index, NotBatch());
        }
        return;
    }
    default:
        throw Exception(QStringLiteral("Invalid ShowingRecords type in TGridViewFrameDBCMT.HandleDBCMT."));
    }
}

void TGridViewFrameDBCMT::RemoveRow(qint64 AID)
{
    const int index = FGridViewFrame->GetRecordIndexByID(AID);
    if (index >= 0)
        FGridViewFrame->DeleteRecord(index, NotBatch());
}

void TGridViewFrameDBCMT::UpdateCurrentRecord(int ARecordIndex, const TSQL_Record &ARecord, bool AUseBeginEndUpdate)
{
    // Children whose pointer in this row changes get their new record loaded after the row is written.
    std::vector<std::pair<TGridViewFrameDBCMT *, qint64>> changed;
    TGridDataController *data = FGridViewFrame->GetDataController();
    // The pointers must be compared before the write, while the grid still holds the old ones. If
    // the cell shows 12 and the record says 15, child record 15 is requested afterwards. Links by
    // a key field and links without a column are skipped.
    for (TGridViewFrameDBCMT *child : FChildLinks) {
        if (!child->FDBC_Base || !child->FParentLink.ChildKeyFieldName.isEmpty() || !child->FParentLink.ChildColumn)
            continue;
        const qint64 newPointer = IdOrZero(ARecord, child->FParentLink.ParentFieldName);
        const qint64 oldPointer = IdOrZero(data->GetValue(ARecordIndex, child->FParentLink.ChildColumn->ItemIndex));
        if (newPointer != oldPointer)
            changed.emplace_back(child, newPointer);
    }
    const auto write = [&](const IGridViewColumnRow &ARow) {
        FGridViewFrame->UpdateRecord(ARecordIndex, ARow, FFilteredColumnNames, AUseBeginEndUpdate);
    };
    // A child record is wrapped so that the parent's pointer column reads the child's key. Written
    // directly, a record without that field could not supply it, and later lookups by the column
    // depend on it.
    if (HasParentLink()) {
        const qint64 key = FParentLink.ChildKeyFieldName.isEmpty() ? RecordID(ARecord)
                                                                   : IdOrZero(ARecord, FParentLink.ChildKeyFieldName);
        WithWrittenRow(TChildRow(ARecord, FParentLink.ParentFieldName, key), ARecordIndex, write);
    } else {
        WithWrittenRow(TGridViewColumnIdentityRow(ARecord), ARecordIndex, write);
    }
    // The requests follow the write because the result finds its rows by the pointer now stored in
    // them.
    for (const auto &[child, pointer] : changed)
        if (child->NeedsLoading())
            LoadChild(child, pointer);
}

void TGridViewFrameDBCMT::InsertCurrentRecord(const TSQL_Record &ARecord, bool AUseBeginEndUpdate)
{
    // Index -1 tells WithWrittenRow that there is no current row to take external values from.
    WithWrittenRow(TGridViewColumnIdentityRow(ARecord), -1, [&](const IGridViewColumnRow &ARow) {
        FGridViewFrame->InsertRecord(ARow, AUseBeginEndUpdate, FFilteredColumnNames, RecordID(ARecord));
    });
}

// Gives AWrite a row that answers for the external names too. The record alone has no values for
// them, so shown values are carried over first and calculated ones are then renewed.
template<class F> void TGridViewFrameDBCMT::WithWrittenRow(const IGridViewColumnRow &ARow, int ARecordIndex, F &&AWrite)
{
    if (FExtendedFieldNames.isEmpty()) {
        AWrite(ARow);
        return;
    }
    TGridViewColumnManager *columns = FGridViewFrame->ColumnManager();
    TGridViewColumnBehaviorManager *behaviors = columns ? columns->ColumnBehaviorManager() : nullptr;
    const auto behaviorOf
        = [&](const QString &AName) { return behaviors ? behaviors->GetColumnBehavior(AName) : nullptr; };
    TExtendedRow row(ARow);
    // Pass 1: what the row shows now (nothing yet for a new row). Values a column would fetch with its
    // own query stay as shown: no query runs on the main thread while changes arrive.
    for (const QString &name : std::as_const(FExtendedFieldNames)) {
        // The pointer name is left out of the extended row, so the question reaches the wrapped
        // row and its alias for the key.
        if (name == FParentLink.ParentFieldName)
            continue;
        Variant value = Variant::Null();
        if (ARecordIndex >= 0) {
            if (!columns)
                throw Exception(
                    QStringLiteral("Column manager has not been initialized in TfraGridViewFrame.GetColumn"));
            // A name without a column in the grid is still set, to Null, so readers get their
            // default for it.
            if (columns->HasColumn(name))
                value
                    = FGridViewFrame->GetDataController()->GetValue(ARecordIndex, columns->GetColumn(name)->ItemIndex);
        }
        row.Set(name, value);
    }
    // Pass 2: calculated values, on the extended row (a new row: only those that need no external
    // value, computed on the incoming row). A value that raises leaves the field as it was.
    for (const QString &name : std::as_const(FExtendedFieldNames)) {
        const PGridViewColumnBehavior behavior = behaviorOf(name);
        if (name == FParentLink.ParentFieldName || !behavior || behavior->ValueSqlBuilder)
            continue;
        if (ARecordIndex < 0 && DependsOnExternalFields(*behavior))
            continue;
        try {
            // Each result is stored at once, so for an existing row a later calculation can read
            // values worked out earlier in the loop.
            row.Set(name, behavior->ValueOf(ARecordIndex >= 0 ? static_cast<const IGridViewColumnRow &>(row) : ARow));
        } catch (const std::exception &) { }
    }
    AWrite(row);
}

bool TGridViewFrameDBCMT::DependsOnExternalFields(const TGridViewColumnBehavior &ABehavior) const
{
    if (!ABehavior.ValueDependency)
        return false;
    // Anything outside FInternalFieldNames counts as external, even a field of the table that was
    // not among the filtered ones, because the loaded record is not expected to supply it.
    const QStringList fields = ABehavior.ValueDependency(FDBC_Base ? FDBC_Base->DBC_Factory() : nullptr);
    return std::any_of(
        fields.begin(), fields.end(), [this](const QString &AName) { return !FInternalFieldNames.contains(AName); });
}

// Writes a child record into each grid row that points at it. AAdd allows a search for root
// records if no row did.
void TGridViewFrameDBCMT::UpdateParentRows(const TSQL_Record &ARecord, bool ALock, bool AAdd)
{
    if (!HasParentLink())
        throw Exception(QStringLiteral("TGridViewFrameDBCMT.GetParentRecordIndex cannot be used on main entities"));
    // Inside a batch update the frame is already held, so no lock of its own is taken and none is
    // released below.
    const bool lock = ALock && !FGridViewFrame->IsBatchUpdating();
    if (lock)
        FGridViewFrame->BeginLockingFrame();
    try {
        const qint64 key = FParentLink.ChildKeyFieldName.isEmpty() ? RecordID(ARecord)
                                                                   : IdOrZero(ARecord, FParentLink.ChildKeyFieldName);
        TGridColumn *column = FParentLink.ChildColumn;
        int written = 0;
        // If the link runs over the grid's own ID column, at most one row can match and it is
        // found by ID without a scan.
        if (column && column == FGridViewFrame->ColumnID()) {
            const int index = FGridViewFrame->GetRecordIndexByID(key);
            if (index >= 0) {
                UpdateCurrentRecord(index, ARecord, false);
                written = 1;
            }
        } else if (column) {
            TGridDataController *data = FGridViewFrame->GetDataController();
            // Several rows may share a child: if three tasks point at customer 42, all three are
            // updated. Null cells read as 0, so a record whose key is 0 goes to the rows that
            // point at nothing.
            for (int i = 0, n = data->RecordCount(); i < n; ++i)
                if (IdOrZero(data->GetValue(i, column->ItemIndex)) == key) {
                    UpdateCurrentRecord(i, ARecord, false);
                    ++written;
                }
        }
        // No row shows this child, perhaps because RejectChild removed the rows earlier, so the
        // database is asked for root records that now qualify.
        if (AAdd && written == 0 && FParentLink.ChildKeyFieldName.isEmpty())
            LoadMissingRootRecords(ARecord);
    } catch (...) {
        // The lock is released before the exception goes on, so a failed write does not leave the
        // frame locked.
        if (lock)
            FGridViewFrame->EndLockingFrame();
        throw;
    }
    if (lock)
        FGridViewFrame->EndLockingFrame();
}

// Called on the parent when a child record is refused; removes the grid rows whose child column
// holds that ID.
void TGridViewFrameDBCMT::DeleteRecordFromChildLink(TGridColumn *AChildColumn, qint64 AChildID)
{
    if (!AChildColumn || !FGridViewFrame->ColumnID())
        return;
    // Works in two steps because deleting a row shifts the indexes of those after it: the IDs are
    // collected first, then each row is looked up again just before it is deleted.
    QList<qint64> ids;
    const int idItem = FGridViewFrame->ColumnID()->ItemIndex;
    FGridViewFrame->IterateData(false, [&](TGridDataController *AData, int ARecordIndex, bool &) {
        if (IdOrZero(AData->GetValue(ARecordIndex, AChildColumn->ItemIndex)) == AChildID) {
            const qint64 id = IdOrZero(AData->GetValue(ARecordIndex, idItem));
            if (!ids.contains(id))
                ids << id;
        }
    });
    if (ids.isEmpty())
        return;
    FGridViewFrame->BeginLockingFrame();
    try {
        for (qint64 id : ids) {
            const int index = FGridViewFrame->GetRecordIndexByID(id);
            if (index >= 0)
                FGridViewFrame->DeleteRecord(index, false);
        }
    } catch (...) {
        FGridViewFrame->EndLockingFrame();
        throw;
    }
    FGridViewFrame->EndLockingFrame();
}

// A child whose only field is the pointer the parent row already holds has nothing to fetch, nor
// has one without any field of its own table.
bool TGridViewFrameDBCMT::NeedsLoading() const
{
    return !FInternalFieldNames.isEmpty()
        && !(FInternalFieldNames.size() == 1 && FInternalFieldNames.first() == FParentLink.ParentFieldName);
}

void TGridViewFrameDBCMT::LoadMissingRootRecords(const TSQL_Record &ARecord)
{
    // Without a filter at this level no row can have been kept out because of this child, so no
    // query is needed. Links by a key field are left out as well.
    if (!HasParentLink() || !FParentLink.ChildKeyFieldName.isEmpty() || !FSelectRecord
        || !(FFilters.HasSetFilters() || OnRecordFilter))
        return;
    // Walk up to the root: every level joins the table below it and adds its own filters.
    TSQL_SelectQueryBuilder builder;
    QString joins;
    const TGridViewFrameDBCMT *level = this;
    const TSQL_Record *previous = FSelectRecord.get();
    // Each pass joins the current level to its parent. For a child C under P under the root R, the
    // result reads FROM R, then JOIN P, then JOIN C. The loop ends with level and previous both at
    // the root.
    while (level->HasParentLink()) {
        const TGridViewFrameDBCMT *parent = level->FParentLink.ParentDBCMT;
        const TSQL_Record *parentRecord = parent->FSelectRecord.get();
        // A select record exists only where a TDBC_Base does, so this check also covers the use of
        // the root's FDBC_Base further down.
        if (!parentRecord)
            return;
        const QString &parentTable = CheckedIdentifier(parentRecord->TableName());
        const QString &pointer = CheckedIdentifier(level->FParentLink.ParentFieldName);
        // Only the starting level restricts the query to the changed record, through the parent's
        // pointer field. The table name is set for that one condition and cleared again before the
        // filters are added.
        if (level == this) {
            builder.SetTableName(parentTable);
            builder.AddCondition(
                pointer, Variant(RecordID(ARecord)), ftLargeint, QStringLiteral("="), QStringLiteral("AND"));
            builder.SetTableName(QString());
        }
        const QString &previousTable = CheckedIdentifier(previous->TableName());
        const QString join = QStringLiteral("INNER JOIN [%1] ON [%1].[%2] = [%3].[%4]")
                                 .arg(previousTable, CheckedIdentifier(previous->IdentityName()), parentTable, pointer);
        // The new join goes in front, because the one built before it refers to this level's
        // table, which must be named first.
        joins = joins.isEmpty() ? join : join + QStringLiteral("\r\n") + joins;
        // Covers the levels below the root. The root's own filters are applied to each arriving
        // record in HandleDBCMT_AddRootEntity.
        level->FFilters.AddWhereConditions(builder, previousTable);
        previous = parentRecord;
        level = parent;
    }
    builder.SelectSQL = QStringLiteral("SELECT ") + previous->GetSelectFields(true);
    builder.FromSQL
        = QStringLiteral("FROM [") + CheckedIdentifier(previous->TableName()) + QStringLiteral("]\r\n") + joins;
    // The request takes over a copy, so FSelectRecord stays with its controller.
    std::unique_ptr<TSQL_Record> rowTemplate = previous->GetCopy();
    // The answer goes to a separate handler of the root, because HandleDBCMT would treat it as an
    // ordinary load, abort the child loaders and put the frame into its loading state.
    level->FDBC_Base->SendToListener(
        TDBC_MonitorListener(const_cast<TGridViewFrameDBCMT *>(level), &TGridViewFrameDBCMT::HandleDBCMT_AddRootEntity),
        builder, std::move(rowTemplate), false, {});
}

void TGridViewFrameDBCMT::HandleDBCMT_AddRootEntity(const TDBC_MonitorTransaction &AMt)
{
    // Acts only on the root and only on requests sent in its own name.
    if (HasParentLink() || FGridViewFrame->IsFrameOwnerCreatingOrDestroying() || !CanProcessTransaction(AMt)
        || AMt.Broadcaster != this)
        return;
    switch (AMt.TransactionType) {
    case ttLoadStart:
        FGridViewFrame->BeginLockingFrame();
        return;
    case ttLoadItem: {
        const TSQL_Record *record = AMt.DatabaseRecord;
        if (!record || !IsRecordAccepted(*record))
            return;
        // The record may already have a row. That row is updated, and UpdateCurrentRecord itself
        // requests children whose pointers changed, so only new rows add to the collected IDs.
        const int index = FGridViewFrame->GetRecordIndexByID(RecordID(*record));
        if (index >= 0) {
            UpdateCurrentRecord(index, *record, false);
            return;
        }
        InsertCurrentRecord(*record, false);
        if (HasChildLinks())
            CollectChildIds(*record);
        return;
    }
    case ttLoadFinish:
        try {
            // A count above 0 means an ordinary load is in progress; its own finish will then
            // request the collected children. Otherwise the count is raised for the duration, so
            // that a load starting meanwhile does not abort the requests, and it is reset on
            // failure too.
            if (FChildIdListLockCount == 0) {
                FChildIdListLockCount = 1;
                try {
                    LoadChildIdLists();
                } catch (...) {
                    FChildIdListLockCount = 0;
                    throw;
                }
                FChildIdListLockCount = 0;
            }
        } catch (...) {
            FGridViewFrame->EndLockingFrame();
            throw;
        }
        FGridViewFrame->EndLockingFrame();
        return;
    default:
        return;
    }
}

// The answer goes to the child's listener and so reaches the parent rows through the child's
// HandleDBCMT. The caller must have checked that the child has an FDBC_Base.
void TGridViewFrameDBCMT::LoadChild(TGridViewFrameDBCMT *AChild, qint64 APointer)
{
    AChild->FDBC_Base->SendToListener(AChild->Listener(), APointer, AChild->FInternalFieldNames, {}, false);
}

void TGridViewFrameDBCMT::LoadChildrenOfRecord(const TSQL_Record &ARecord)
{
    for (TGridViewFrameDBCMT *child : FChildLinks) {
        if (!child->FParentLink.ChildKeyFieldName.isEmpty() || !child->FDBC_Base)
            continue;
        const qint64 pointer = IdOrZero(ARecord, child->FParentLink.ParentFieldName);
        // A pointer of 0 has no record to fetch, so an empty one is passed through the child
        // instead, even if the child would need no loading.
        if (pointer == 0)
            LoadEmptyChild(child);
        else if (child->NeedsLoading())
            LoadChild(child, pointer);
    }
}

// Plays a complete load of one blank record through the child, so its filters judge that record
// just like a loaded one.
void TGridViewFrameDBCMT::LoadEmptyChild(TGridViewFrameDBCMT *AChild)
{
    std::unique_ptr<TDBC_Record> record = AChild->FDBC_Base->CreateDatabaseRecord();
    AChild->FireOwnTransaction(ttLoadStart, nullptr, 0);
    try {
        AChild->FireOwnTransaction(ttLoadItem, record.get(), 0);
    } catch (...) {
        // The start has raised the child's counter and locked the frame, so the finish has to
        // follow even if the item failed.
        AChild->FireOwnTransaction(ttLoadFinish, nullptr, 0);
        throw;
    }
    AChild->FireOwnTransaction(ttLoadFinish, nullptr, 0);
}

// HandleDBCMT takes load events only from its own broadcaster, so this reuses the transaction that
// Initialize set up with this controller.
void TGridViewFrameDBCMT::FireOwnTransaction(TDBC_TransactionType AType, TSQL_Record *ARecord, qint64 AEntityID)
{
    FTransaction.TransactionType = AType;
    FTransaction.DatabaseRecord = ARecord;
    FTransaction.EntityID = AEntityID;
    FTransaction.EntityType = FEntityTypeFilter;
    HandleDBCMT(FTransaction);
    // The record belongs to the caller, so the pointer must not stay behind after the call.
    FTransaction.DatabaseRecord = nullptr;
}

void TGridViewFrameDBCMT::CollectChildIds(const TSQL_Record &ARecord)
{
    // The ID lists are created with the first record of a load, one per child, and
    // LoadChildIdLists takes them away again.
    if (FChildIdList.empty())
        for (TGridViewFrameDBCMT *child : FChildLinks)
            FChildIdList.emplace_back(child, std::make_unique<TStdUniqueIdList>(100, true));
    for (auto &[child, ids] : FChildIdList)
        if (ids)
            ids->TryAdd(IdOrZero(ARecord, child->FParentLink.ParentFieldName));
}

void TGridViewFrameDBCMT::LoadChildIdLists()
{
    // One request per child with the distinct pointers of all loaded rows; the collection is dropped
    // also when a request fails.
    auto entries = std::move(FChildIdList);
    // A moved-from container has no guaranteed content, so it is cleared explicitly before the
    // next load collects into it.
    FChildIdList.clear();
    for (auto &[child, ids] : entries) {
        // Children that have no pointers, no source or nothing to fetch are passed over, and their
        // collected IDs are dropped with the local list.
        if (!ids || ids->Count() == 0 || !child->FDBC_Base || !child->NeedsLoading())
            continue;
        // The ID list is handed over to the request, so the entry must not be used after this
        // call.
        child->FDBC_Base->SendToListener(
            child->Listener(), std::move(ids), false, child->FInternalFieldNames, QString(), {}, false);
    }
}

// Covers the direct children only; deeper levels are stopped when a child starts a load of its
// own.
void TGridViewFrameDBCMT::AbortChildLoaders()
{
    for (TGridViewFrameDBCMT *child : FChildLinks)
        if (child->FDBC_Base)
            child->FDBC_Base->AbortAndWaitForListener(child->Listener());
}

} // namespace bcv
