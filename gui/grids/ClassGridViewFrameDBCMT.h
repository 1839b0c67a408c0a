// Keeps a grid frame's rows in step with the change log: a root controller for the grid's entity, child
// controllers for the entities its rows point to (their columns written into every parent row), and a
// loader controller for the frame's own reload query. Each decides with its change-log filters and the
// frame's deleted-status view whether a row belongs in the grid; an arriving change touches only its
// row(s), found by ID.
#pragma once

#include "datacache/DBC_MonitorTypes.h"
#include "foundation/containers/StdRecordDictionary.h"
#include "gui/grids/ClassBarMenuFilterViewDBCMT.h"
#include "gui/inputs/ClassVDC_DeletedNonDeletedStatus.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace bcv {

class TDBC_Base;
class TfraGridViewFrame;
class TGridColumn;
class TGridViewColumnDependencyDictionary;
class TSQL_Record;
class IGridViewColumnRow;
struct TGridViewColumnBehavior;

/// One controller of a grid frame. Main thread; the frame owns and frees its controllers (the child list
/// does not own the children) and keeps the frame, the entity controllers and the deleted-status view
/// alive as long as them. Every failure is an exception with the message given at its operation.
class TGridViewFrameDBCMT
{
public:
    using TTransactionFilterHandler = std::function<bool(const TDBC_MonitorTransaction &AMt)>;
    using TRecordFilterHandler = std::function<bool(const TSQL_Record &ARecord)>;

    struct TParentLink {
        TGridViewFrameDBCMT *ParentDBCMT = nullptr;
        QString ParentFieldName; ///< the field of the parent rows that points to the child record
        TGridColumn *ChildColumn = nullptr; ///< the grid column showing that pointer
        QString ChildKeyFieldName; ///< set: the child record's field holding the parent row's id
        void Clear() { *this = TParentLink(); }
        bool HasLink() const { return ParentDBCMT != nullptr; }
    };

    /// A controller for ADBC_Base's entity, subscribed to its change log. AFilteredColumnNames are the
    /// grid columns it fills; their row fields come from ADependencies (the column names themselves
    /// without one). Raises "Value greater than 127 is not supported in T128BitMask.Include" for an
    /// entity type above 127.
    TGridViewFrameDBCMT(TfraGridViewFrame *AFrame, TDBC_Base *ADBC_Base,
        TBarMenuFilterView_DeletedNonDeletedStatus *ADeletedStatusFilter, const QStringList &AFilteredColumnNames,
        const TGridViewColumnDependencyDictionary *ADependencies = nullptr);
    /// A loader: no entity controller, never subscribed; sees only the loads that name it.
    TGridViewFrameDBCMT(TfraGridViewFrame *AFrame, TDBC_EntityType AEntityTypeFilter,
        TBarMenuFilterView_DeletedNonDeletedStatus *ADeletedStatusFilter);
    ~TGridViewFrameDBCMT();
    TGridViewFrameDBCMT(const TGridViewFrameDBCMT &) = delete;
    TGridViewFrameDBCMT &operator=(const TGridViewFrameDBCMT &) = delete;

    /// Joins the child below this controller. Raises "The child DBCMT already has another parent",
    /// "The parent DBCMT column filters must contain this SQL field name: NAME" (only while the database's
    /// schema is the program's) and "The parent DBCMT column filters must contain this column name: NAME".
    void Link(TGridViewFrameDBCMT *AChildDBCMT, const QString &AParentFieldName, TGridColumn *AChildColumn);
    void Link_(TGridViewFrameDBCMT *AChildDBCMT, const QString &AParentFieldName, TGridColumn *AChildColumn,
        const QString &AChildKeyFieldName);
    bool HasChildLinks() const { return !FChildLinks.empty(); }
    bool HasParentLink() const { return FParentLink.HasLink(); }

    /// Adds the hidden system columns the calculated columns of this tree need. Raises for a controller
    /// with a parent and "Column behavior not found: NAME"; nothing without a column manager.
    void AddDependentSystemColumns();

    bool CanProcessTransaction(const TDBC_MonitorTransaction &AMt) const;
    /// The listener subscribed to the change log and handed to the entity controllers' loads.
    void HandleDBCMT(const TDBC_MonitorTransaction &AMt);
    TDBC_MonitorListener Listener() { return TDBC_MonitorListener(this, &TGridViewFrameDBCMT::HandleDBCMT); }
    /// The listener of the loads of root rows that a child's filters had kept out.
    void HandleDBCMT_AddRootEntity(const TDBC_MonitorTransaction &AMt);

    TBarMenuFilterView_DeletedNonDeletedStatus *GetFilter_DeletedStatus() const { return f_DeletedStatus; }
    void SetFilter_DeletedStatus(TBarMenuFilterView_DeletedNonDeletedStatus *AValue) { f_DeletedStatus = AValue; }
    TBarMenuFilterManagerDBCMT &Filters() { return FFilters; }
    void SetOnTransactionFilter(TTransactionFilterHandler AHandler) { OnTransactionFilter = std::move(AHandler); }
    void SetOnRecordFilter(TRecordFilterHandler AHandler) { OnRecordFilter = std::move(AHandler); }

    const QString &Name() const { return FName; }
    TDBC_Base *DBC_Base() const { return FDBC_Base; }
    const QStringList &FilteredColumnNames() const { return FFilteredColumnNames; }
    const QStringList &FilteredFieldNames() const { return FFilteredFieldNames; }
    /// The field names of the entity's table, asked of the entity controller when children load.
    const QStringList &InternalFieldNames() const { return FInternalFieldNames; }
    /// The names whose values are not table fields: kept from the grid row or computed on the row.
    const QStringList &ExternalFieldNames() const { return FExternalFieldNames; }

private:
    void Initialize();
    TDeletedNonDeletedStatusFilter DeletedStatus() const;
    bool IsRecordAccepted(const TSQL_Record &ARecord) const;
    bool NotBatch() const;

    void HandleInsert(const TSQL_Record &ARecord);
    void HandleUpdate(const TSQL_Record &ARecord);
    void HandleDelete(const TDBC_MonitorTransaction &AMt);
    /// The acceptance step of an insert: rewrite, add or (child) remove the rows of the record.
    void AcceptOrReject(const TSQL_Record &ARecord);
    void RejectChild(const TSQL_Record &ARecord);
    void AddRecord(const TSQL_Record &ARecord);
    void RemoveRow(qint64 AID);

    void UpdateCurrentRecord(int ARecordIndex, const TSQL_Record &ARecord, bool AUseBeginEndUpdate);
    void InsertCurrentRecord(const TSQL_Record &ARecord, bool AUseBeginEndUpdate);
    void UpdateParentRows(const TSQL_Record &ARecord, bool ALock, bool AAdd);
    void DeleteRecordFromChildLink(TGridColumn *AChildColumn, qint64 AChildID);

    /// The row written for a record: with external names, the record extended by their values (from
    /// the row at ARecordIndex, or computed on the extended row); -1 for a new row.
    template<class F> void WithWrittenRow(const IGridViewColumnRow &ARow, int ARecordIndex, F &&AWrite);
    bool DependsOnExternalFields(const TGridViewColumnBehavior &ABehavior) const;
    void LoadMissingRootRecords(const TSQL_Record &ARecord);
    void LoadChildrenOfRecord(const TSQL_Record &ARecord);
    void LoadChild(TGridViewFrameDBCMT *AChild, qint64 APointer);
    void LoadEmptyChild(TGridViewFrameDBCMT *AChild);
    void FireOwnTransaction(TDBC_TransactionType AType, TSQL_Record *ARecord, qint64 AEntityID);
    void CollectChildIds(const TSQL_Record &ARecord);
    void LoadChildIdLists();
    void AbortChildLoaders();
    /// The child has more to show than its pointer field.
    bool NeedsLoading() const;

    TDBC_Base *FDBC_Base = nullptr;
    TDBC_MonitorTransaction FTransaction;
    TfraGridViewFrame *FGridViewFrame;
    TDBC_EntityType FEntityTypeFilter = etUnknown;
    TParentLink FParentLink;
    std::vector<TGridViewFrameDBCMT *> FChildLinks;
    QStringList FFilteredColumnNames;
    QStringList FFilteredFieldNames;
    QStringList FExternalFieldNames;
    QStringList FInternalFieldNames;
    /// The names the extended row adds to the record, in order (empty: rows are written as they come).
    QStringList FExtendedFieldNames;
    /// Selects only the internal fields; the template of the missing root rows' query.
    std::unique_ptr<TSQL_Record> FSelectRecord;
    QString FName;
    /// During a load: the distinct pointers of the loaded rows, per child in link order.
    std::vector<std::pair<TGridViewFrameDBCMT *, std::unique_ptr<TStdUniqueIdList>>> FChildIdList;
    int FChildIdListLockCount = 0;
    TBarMenuFilterManagerDBCMT FFilters;
    TBarMenuFilterView_DeletedNonDeletedStatus *f_DeletedStatus = nullptr;
    TTransactionFilterHandler OnTransactionFilter;
    TRecordFilterHandler OnRecordFilter;
};

} // namespace bcv
