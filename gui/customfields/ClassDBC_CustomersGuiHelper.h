// The shared queries and row shapes of the client lists and the referral list over TT_CUSTOMERS:
// the client-list and referral selects and rows, copying a changed client into a referral row, the
// count of a client's associates and feeding cached clients to a client grid through its filters.
#pragma once

#include "datacache/ClassDBC_Base.h"
#include "datacache/DBC_MonitorTypes.h"
#include "gui/inputs/ClassVDC_DeletedNonDeletedStatus.h"
#include "gui/inputs/ClassVDC_ReferralStatus.h"

namespace bcv {

class TDBC_Customers;
class TBarMenuFilterView_ID;
class TBarMenuFilterView_CustomDateRange;
class TStdUniqueIdList;

/// Stateless; the query and row routines run on any thread, the listener routine where the cache's
/// requests may start.
struct TDBC_CustomersGuiHelper {
    /// The schema versions the shapes change at.
    static constexpr int kQuickBooksListIdVersion = 59;
    static constexpr int kReferralInvoicesVersion = 179;
    static constexpr int kServicedByOfficeVersion = 192;

    /// A new client-list row on the controller's connection (the caller owns it).
    static std::unique_ptr<TSQL_Record> CreateCustomerRecordTemplate(TDBC_Customers *ACustomers);
    /// A new referral row; from schema 179 with the referral invoices and the invoice's read-only fields.
    static std::unique_ptr<TSQL_Record> CreateReferralRecordTemplate(TDBC_Customers *ACustomers);
    /// The client-list select list (SelectSQL) and FROM of the schema version.
    static void BuildCustomersSelect(int ATablesVersion, TSQL_SelectQueryBuilder &ABuilder);
    static void BuildReferralsSelect(int ATablesVersion, TSQL_SelectQueryBuilder &ABuilder);

    /// Resets the builder to the client-list select, limited to the ids when the list is given and not
    /// empty.
    static void InitCustomersQuery(
        TDBC_Customers *ACustomers, TSQL_SelectQueryBuilder &ABuilder, const TStdUniqueIdList *AIDs);
    /// Resets the builder to the live clients with that QuickBooks list id (a parameter; from schema 59).
    static void InitCustomersQueryByQuickBooksListId(
        TDBC_Customers *ACustomers, TSQL_SelectQueryBuilder &ABuilder, const QString &AListId);
    /// Resets the builder to the referrals of live clients with the filters' conditions; null filters
    /// add nothing.
    static void InitReferralsQuery(TDBC_Customers *ACustomers, TSQL_SelectQueryBuilder &ABuilder,
        const TBarMenuFilterView_ID *AReferredByFilter, const TBarMenuFilterView_CustomDateRange *AAppliedDateFilter,
        const TBarMenuFilterView_CustomDateRange *AReferralDateFilter,
        const TBarMenuFilterView_ReferralStatus *AReferralStatusFilter);

    /// Copies a changed client's referral fields into a referral row; nothing unless both are given.
    /// A credit that is no amount raises "Variant is not of type currency in GetVarNullOrZeroCurrency:
    /// VarType=" and the type number, and the copy stops there.
    static void CopyReferralFields(TDBC_Customers *ACustomers, TSQL_Fields *AReferral, const TSQL_Fields *ACustomer);
    /// Copies the referral invoice's fields (schema 179 on); nothing unless both are given.
    static void CopyReferralInvoiceFields(
        TDBC_Customers *ACustomers, TSQL_Fields *AReferral, const TSQL_Fields *AInvoice);

    /// The number of the client's deleted (ADeleted) or live associates, to the consumer.
    static void SendCustomerAssociatesCount(TDBC_Customers *ACustomers, const TBarMenuFilterView_ID *AFilter_CustomerID,
        bool ADeleted, const TDBC_ValueConsumer &AConsumer);
    /// The filter of SendToListener_CustomersFrame: client status, then prospect status, then the master
    /// client (the row's PRIMARY_CUSTOMER_ID, or else its own id). Null filters pass every row.
    static bool PassesCustomersFrameFilters(const TSQL_Fields &ARecord,
        const TBarMenuFilterView_CustomerStatus *AFilter_CustomerStatus,
        const TBarMenuFilterView_ProspectStatus *AFilter_ProspectStatus,
        const TBarMenuFilterView_ID *AFilter_MasterCustomerID);
    /// Feeds the cached clients that pass the filters to the listener.
    static void SendToListener_CustomersFrame(TDBC_Customers *ACustomers,
        const TBarMenuFilterView_CustomerStatus *AFilter_CustomerStatus,
        const TBarMenuFilterView_ProspectStatus *AFilter_ProspectStatus, const TDBC_OnFinishHandler &AOnFinishHandler,
        const TBarMenuFilterView_ID *AFilter_MasterCustomerID, const TDBC_MonitorListener &AListener);
};

} // namespace bcv
