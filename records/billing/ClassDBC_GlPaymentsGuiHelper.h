// The queries of the payments and deposits lists: the rows of GL_PAYMENTS and GL_DEPOSITS joined with their
// client's columns of TT_CUSTOMERS, the filter-bar conditions, and the row templates that carry the client
// columns without ever writing them back.
#pragma once

#include "datacache/ClassDBC_Base.h"
#include "foundation/containers/StdRecordDictionary.h"
#include "sql/driver/SQL_Parameters.h"

#include <functional>

namespace bcv {

class TDBC_GlPayments;
class TDBC_GlDeposits;

/// One filter of a list's filter bar as the queries use it: adds its condition on the column to the builder
/// with the given time-zone conversion (date filters). An empty filter adds nothing.
using TGlWhereFilter = std::function<void(
    TSQL_SelectQueryBuilder &ABuilder, const QString &AFieldName, TServerTimeManager::TTimeZoneConversion AConversion)>;

/// The 44 client columns the two grids join, in their order.
const QStringList &GlGridCustomerColumns();

/// Payment list queries on the payments controller. Build texts and records only; any thread.
struct TDBC_GlPaymentsGuiHelper {
    static QString GetPaymentGridSelectSQL(const TDBC_GlPayments &APayments);
    static void BuildPaymentGridSelect(const TDBC_GlPayments &APayments, TSQL_SelectQueryBuilder &ABuilder,
        const TGlWhereFilter &ACustomerFilter, const TGlWhereFilter &AOfficeFilter,
        const TGlWhereFilter &ACreatedDateFilter, const TGlWhereFilter &APaymentStatusFilter,
        const TGlWhereFilter &ADeletedFilter);
    /// A payment row with the client columns as non-updateable fields. The caller owns it.
    static std::unique_ptr<TDBC_Record> CreatePaymentGridRecord(TDBC_GlPayments &APayments);
    /// The count query of the client's live payments.
    static TSQL_SelectQueryBuilder BuildPaymentCount(const TGlWhereFilter &ACustomerFilter);
    static void SendPaymentCount(TDBC_GlPayments &APayments, const TGlWhereFilter &ACustomerFilter,
        const TDBC_ValueConsumer &AConsumer, const TDBC_OnFinishHandler &AOnFinishHandler);
};

/// Deposit list queries on the deposits controller. Build texts and records only; any thread.
struct TDBC_GlDepositsGuiHelper {
    static QString GetDepositGridSelectSQL(const TDBC_GlDeposits &ADeposits);
    static QString GetDepositSelectSQL(const TDBC_GlDeposits &ADeposits);
    static void BuildDepositGridSelect(const TDBC_GlDeposits &ADeposits, TSQL_SelectQueryBuilder &ABuilder,
        const TGlWhereFilter &ACustomerFilter, const TGlWhereFilter &AOfficeFilter, const TStdUniqueIdList *AStatusIDs,
        const TGlWhereFilter &ADeletedFilter, const TGlWhereFilter &ACreatedDateFilter,
        const TGlWhereFilter &AUpdatedDateFilter, const TGlWhereFilter &ADepositDateFilter);
    static void BuildDepositSelectByDepositIDs(
        const TDBC_GlDeposits &ADeposits, TSQL_SelectQueryBuilder &ABuilder, const TStdUniqueIdList *AIDs);
    static void BuildDepositSelectByPaymentIDs(
        const TDBC_GlDeposits &ADeposits, TSQL_SelectQueryBuilder &ABuilder, const TStdUniqueIdList *AIDs);
    static std::unique_ptr<TDBC_Record> CreateDepositGridRecord(TDBC_GlDeposits &ADeposits);
    static TSQL_SelectQueryBuilder BuildDepositCount(const TGlWhereFilter &ACustomerFilter);
    static void SendDepositCount(TDBC_GlDeposits &ADeposits, const TGlWhereFilter &ACustomerFilter,
        const TDBC_ValueConsumer &AConsumer, const TDBC_OnFinishHandler &AOnFinishHandler);
};

} // namespace bcv
