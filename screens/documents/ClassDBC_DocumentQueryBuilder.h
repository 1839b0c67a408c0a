// Which documents a documents grid shows: one folder, one private client sub-folder, the root or every
// folder, narrowed by the filter bar. The loading SELECT, the counting SELECT and the in-memory test of
// a changed document come from one description and agree on every row.
#pragma once

#include "foundation/files/VariantArray.h"
#include "sql/driver/SQL_Parameters.h"

#include <QString>
#include <memory>
#include <vector>

namespace bcv {

class TBarMenuFilterView_DeletedNonDeletedStatus;
class TBarMenuFilterView_ID;
class TDBC_Factory;
class TDBC_Record;
class TDBC_DocumentRecord;

enum TPrimaryDocumentEntity {
    pdeUnknown,
    pdeUser,
    pdeCustomer,
    pdeTask,
    pdeProject,
    pdeInvoice,
    pdePayment,
    pdeDeposit
};

/// One per documents grid; main thread. The filter views belong to the grid's filter bar and may each be
/// absent (no condition, every value accepted).
class TDBC_DocumentQueryBuilder
{
public:
    explicit TDBC_DocumentQueryBuilder(TDBC_Factory *ADBC_Factory);

    void SetPrimaryDocumentEntity(TPrimaryDocumentEntity AEntity) { FPrimaryDocumentEntity = AEntity; }
    TPrimaryDocumentEntity GetPrimaryDocumentEntity() const { return FPrimaryDocumentEntity; }

    /// Nothing selected: every folder.
    void ClearFilterByCategoryID();
    /// Documents without folder.
    void SetFilterByRoot();
    /// The folder's documents; with AShowSubCategories only those outside every sub-folder, since the
    /// sub-folders are nodes of their own then.
    void SetFilterByCategoryID(qint64 ACategoryID, bool AShowSubCategories);
    /// The documents of one private client sub-folder of the folder (the name matched exactly).
    void SetFilterBySubCategory(qint64 ACategoryID, const QString &ASubCategory);
    void UnselectCategory() { FFilterByCategoryText.clear(); }

    qint64 FilterByCategoryID() const { return FFilterByCategoryID; }
    const QString &FilterBySubCategory() const { return FFilterBySubCategory; }
    const QString &FilterByExtraCategorySQL() const { return FFilterByExtraCategorySQL; }
    const QString &FilterByCategoryText() const { return FFilterByCategoryText; }

    /// A row of the documents controller plus the six client name columns of the join (Null by default).
    std::unique_ptr<TDBC_Record> CreateDatabaseRecord() const;
    void GetLoaderSqlQueryBuilder(TSQL_SelectQueryBuilder &ASelectQueryBuilder) const;
    void GetCounterSqlQueryBuilder(TSQL_SelectQueryBuilder &ASelectQueryBuilder) const;
    /// Whether the document belongs in the grid: the in-memory twin of the WHERE conditions.
    bool ApplyFilter(const TDBC_DocumentRecord &ARecord) const;
    /// TaskID, TaskTemplateID, ProjectID, ProjectTemplateID, UserID, CustomerID, InvoiceID, PaymentID,
    /// DepositID: each view's value, 0 for an absent view.
    std::vector<TNamedVariant> GetForeignKeys() const;

    TBarMenuFilterView_DeletedNonDeletedStatus *f_DeletedStatus = nullptr;
    TBarMenuFilterView_ID *f_CustomerID = nullptr;
    TBarMenuFilterView_ID *f_UserID = nullptr;
    TBarMenuFilterView_ID *f_ProjectID = nullptr;
    TBarMenuFilterView_ID *f_TaskID = nullptr;
    TBarMenuFilterView_ID *f_InvoiceID = nullptr;
    TBarMenuFilterView_ID *f_PaymentID = nullptr;
    TBarMenuFilterView_ID *f_DepositID = nullptr;
    TBarMenuFilterView_ID *f_OfficeID = nullptr;
    TBarMenuFilterView_ID *f_ProjectTemplateID = nullptr;
    TBarMenuFilterView_ID *f_TaskTemplateID = nullptr;

    static inline const QString kRootText = QStringLiteral("the root folder");
    static inline const QString kFolderText = QStringLiteral("the selected folder");
    static inline const QString kSubFolderText = QStringLiteral("the selected private client subfolder");

private:
    void AddWhereConditions(TSQL_SelectQueryBuilder &ABuilder) const;

    TDBC_Factory *FDBC_Factory;
    qint64 FFilterByCategoryID = 0;
    QString FFilterBySubCategory;
    QString FFilterByExtraCategorySQL;
    QString FFilterByCategoryText;
    bool FFilterByRoot = false;
    TPrimaryDocumentEntity FPrimaryDocumentEntity = pdeUnknown;
};

} // namespace bcv
