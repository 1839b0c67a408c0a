// The entity controller of the audit table TT_ACTIONS: declares its row, knows which column holds the id
// of each kind of entity an action concerns, and starts the SELECT of the user-action lists.
#pragma once

#include "datacache/ClassDBC_Base.h"
#include "security/ClassUserActionEntityType.h"

namespace bcv {

/// Uncached (TDBC_Base): lists and counters query the table for each request; audit records are made by
/// CreateDatabaseRecord and written by TDBC_UserActionRecord's Post.
///
/// Created, cleared and loaded by the factory on the main thread. Load builds one row, which fixes every
/// IDX_ field (-1 for a column the open database's schema lacks); after that CreateDatabaseRecord,
/// GetEntityFieldName and InitUserActionsQueryBuilder may be called from any thread. Not copyable.
class TDBC_UserActions : public TDBC_Base
{
public:
    /// Where one kind of entity keeps its id in a row.
    struct TKindColumn {
        const char *Column; ///< the column GetEntityFieldValue reads (and the lists filter on)
        int TDBC_UserActions::*Index;
        bool WrittenByPrepare; ///< Prepare writes the entity id into it (not for users and invoice items)
    };

    explicit TDBC_UserActions(TDBC_Factory *ADBC_Factory);

    /// TDBC_Base::Clear, then every IDX_ field -1.
    void Clear() override;
    /// A new TDBC_UserActionRecord (owned by the caller) with every column the open database has, at its
    /// default (0 for the entity kind, input origin and error indicator, Null for the rest).
    std::unique_ptr<TDBC_Record> CreateDatabaseRecord() override;
    /// TDBC_Base::Load, then polling above schema version 195.
    void Load() override;

    /// The column an action list filters on for entities of the kind; empty when the kind has none on
    /// the open database. A user is the actor (ACTION_OWNER) when AForPrimaryEntity is set or below
    /// version 196, else the user the action was done to (USER_ID).
    QString GetEntityFieldName(TUserActionEntityType AActionEntityType, bool AForPrimaryEntity) const;
    /// Puts the SELECT and FROM of the user-action lists into the builder; the callers add their WHERE.
    /// The change-id column is not selected.
    void InitUserActionsQueryBuilder(TSQL_SelectQueryBuilder &ASelectQueryBuilder) const;

    /// The id column of the kind; nullptr for taeUnknown and values outside the enumeration.
    static const TKindColumn *KindColumn(TUserActionEntityType AActionEntityType);
    /// The lowest schema version that has the column; 0 for the columns of every version and for names
    /// that are not columns of the table.
    static int ColumnGate(const QString &AColumn);
    /// The schema version of the open database.
    int TablesVersion() const { return TablesVersionDB(); }

    int IDX_ACTION_ID = -1;
    int IDX_ACTION_TYPE = -1;
    int IDX_ACTION_TIMESTAMP = -1;
    int IDX_ACTION_OWNER = -1;
    int IDX_CUSTOMER_ID = -1;
    int IDX_TASK_ID = -1;
    int IDX_TASK_TEMPLATE_ID = -1;
    int IDX_PROJECT_ID = -1;
    int IDX_PROJECT_TEMPLATE_ID = -1;
    int IDX_ACTION_INFO = -1;
    int IDX_DOC_ID = -1;
    int IDX_PAYMENT_ID = -1;
    int IDX_DEPOSIT_ID = -1;
    int IDX_INVOICE_ID = -1;
    int IDX_NOTE_ID = -1;
    int IDX_WT_ID = -1;
    int IDX_ACTION_TIMESTAMP_UTC = -1;
    int IDX_ACTION_ENTITY_TYPE = -1;
    int IDX_ACTION_ENTITY_ID = -1;
    int IDX_DOCUSIGN_TEMPLATE_ID = -1;
    int IDX_RIGHTSIGNATURE_TEMPLATE_ID = -1;
    int IDX_USER_ID = -1;
    int IDX_DOCUMENT_FOLDER_ID = -1;
    int IDX_PROBLEM_ID = -1;
    int IDX_PROBLEM_TEMPLATE_ID = -1;
    int IDX_PROBLEM_TRIGGER_ID = -1;
    int IDX_BILLING_CATEGORY_ID = -1;
    int IDX_PROBLEM_CATEGORY_ID = -1;
    int IDX_GUI_REPORT_ID = -1;
    int IDX_OFFICE_ID = -1;
    int IDX_GL_ACCOUNT_ID = -1;
    int IDX_RETURN_TYPE_ID = -1;
    int IDX_SERVICES_PROVIDED_ID = -1;
    int IDX_SEND_EMAIL_ACCOUNT_ID = -1;
    int IDX_SYNC_EMAIL_ACCOUNT_ID = -1;
    int IDX_INVOICE_TEMPLATE_ID = -1;
    int IDX_EMAIL_TEMPLATE_ID = -1;
    int IDX_ORG_ENTITY_LINK_TYPE_ID = -1;
    int IDX_ACTION_INPUT_ORIGIN = -1;
    int IDX_CAPTURED_IN_WT_ID = -1;
    int IDX_ACTION_ERROR_INDICATOR = -1;
    int IDX_ACTION_DBCMT_ID = -1;

private:
    int FDeletedIndex = -1; // the table has no deleted flag
};

} // namespace bcv
