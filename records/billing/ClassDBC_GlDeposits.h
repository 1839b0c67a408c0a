// Deposits (GL_DEPOSITS): money paid in advance or overpaid, with the withdrawals payments made from it
// kept in the DEPOSIT_PAYMENTS blob. The uncached controller with its column description and the row.
#pragma once

#include "datacache/ClassGlDepositStatus.h"
#include "foundation/core/Currency.h"
#include "records/billing/BillingTransaction.h"
#include "records/billing/GlColumns.h"
#include "sql/session/SessionServices.h"

#include <functional>
#include <memory>

namespace bcv {

class TDBC_UserActionRecord;

/// One deposit row. Not cached: whoever creates it owns it. One thread at a time.
class TDBC_GlDepositRecord : public TDBC_GlRecord
{
public:
    enum TColumn : int {
        DEPOSIT_ID,
        DEPOSIT_DELETED,
        DEPOSIT_AMOUNT,
        DEPOSIT_PAID,
        DEPOSIT_STATUS,
        DEPOSIT_CURRENCY_ID,
        DEPOSIT_DATE,
        PAYMENT_ID,
        CUSTOMER_ID,
        CO_ID,
        DEPOSIT_CREATED_TIMESTAMP_UTC,
        DEPOSIT_UPDATED_TIMESTAMP_UTC,
        DEPOSIT_PAYMENTS,
        INVOICE_ID,
        DEPOSIT_REFUND_AMOUNT,
        DEPOSIT_MERGED_AMOUNT,
        DEPOSIT_WRITE_OFF_AMOUNT,
        DEPOSIT_MERGED_DEPOSIT_ID,
        DEPOSIT_COMMENTS,
        DEPOSIT_COMMENTS_RTF,
        DEPOSIT_QUICKBOOKS_LIST_ID,
        DEPOSIT_QUICKBOOKS_SYNC_STATUS,
        DEPOSIT_QUICKBOOKS_SYNC_DIRECTION,
        DEPOSIT_QUICKBOOKS_SYNC_TIMESTAMP_UTC,
        DEPOSIT_DBCMT_ID,
    };

    using TDBC_GlRecord::TDBC_GlRecord;
    std::unique_ptr<TSQL_Record> GetCopy() const override;

    qint64 GetDepositID() const { return GetIdentityValue(); }
    bool IsDeleted() const;
    /// A Null status reads 0; raises "Invalid deposit status entity type value: N" outside 0..5.
    TGlDepositStatus GetDepositStatus() const;
    void SetDepositStatus(TGlDepositStatus AValue);
    /// Money columns by the money rule; absent columns read 0 and are not written.
    Currency GetMoney(TColumn AColumn) const;
    void SetMoney(TColumn AColumn, Currency AValue);
    /// Id columns (Null reads 0); absent columns read 0 and are not written. The setter stores Null for 0.
    qint64 GetId(TColumn AColumn) const;
    void SetId(TColumn AColumn, qint64 AValue);
    void SetValue(TColumn AColumn, const Variant &AValue);
    Variant GetValue(TColumn AColumn) const;
    /// Amount less paid, written off, refunded and merged.
    Currency GetRemainingBalanceAmount() const;
    void ClearQuickBooksSyncInfo();

    /// Fills a new or fresh deposit before it is written.
    using TUpdateHandler = std::function<void(TDBC_GlDepositRecord &ADeposit)>;
    /// Inserts a withdrawable, never-synced deposit the handler fills and answers its id (audit 101, with
    /// the invoice or payment it came from). Calling thread; a failing handler writes nothing.
    static qint64 CreateDeposit(TDBC_Factory *ADBC_Factory, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex,
        void *ABroadcaster, TStdPooledThread *AThread, const TUpdateHandler &AUpdateHandler);
    /// Writes the fields the handler sets on a fresh record (it sets the identity too); audit 102. Calling
    /// thread.
    static void UpdateDeposit(TDBC_Factory *ADBC_Factory, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex,
        void *ABroadcaster, TStdPooledThread *AThread, const TUpdateHandler &AUpdateHandler);

    // ---- Writes by id: each in one transaction that locks the rows it changes, audit records after the
    // commit; forked onto the deposits pool without a thread.

    /// Marks the deposit deleted with its paid amount 0; its withdrawals are deleted (ADeletePayments) or
    /// become underpayments, and the payment that created it refunds what it kept (audit 103).
    static void DeleteDeposit(TDBC_Factory *ADBC_Factory, qint64 ADepositID, bool ADeletePayments,
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);
    /// As DeleteDeposit, but the deposit stays, refunded in full: its refund becomes the amount less what
    /// was written off and merged (audit 224).
    static void RefundEntireDeposit(TDBC_Factory *ADBC_Factory, qint64 ADepositID, bool ADeletePayments,
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);
    /// Adds the amount to the refunded (written-off) amount; refunded (written off) in full when it
    /// reaches the deposit's total (audit 224 / 225).
    static void RefundRemainingBalance(TDBC_Factory *ADBC_Factory, qint64 ADepositID, qint64 APaymentID,
        Currency ARefundAmount, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster,
        TStdPooledThread *AThread);
    static void WriteOffRemainingBalance(TDBC_Factory *ADBC_Factory, qint64 ADepositID, qint64 APaymentID,
        Currency AWriteOffAmount, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster,
        TStdPooledThread *AThread);

    QString GetDepositDescription(bool APartOfSentence, bool AShowDeleted) const;
    /// Reads the row; the descriptor of etDeposit. Raises "Query returned no rows" for an unknown id.
    static QString GetDepositDescription(
        TDBC_Factory *ADBC_Factory, qint64 ADepositID, bool APartOfSentence, bool AShowDeleted);
    std::unique_ptr<TDBC_UserActionRecord> PrepareUserAction(
        int AActionCode, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex) const;

private:
    int Index(TColumn AColumn) const;
};

/// The deposits controller (entity etDeposit). One per factory; keeps no rows. Follows the change log
/// above schema 199.
class TDBC_GlDeposits : public TDBC_GlColumnController
{
public:
    explicit TDBC_GlDeposits(TDBC_Factory *ADBC_Factory);
    void Load() override;
    std::unique_ptr<TDBC_Record> CreateDatabaseRecord() override;
    std::unique_ptr<TDBC_GlDepositRecord> NewDeposit();
    /// Raises "Query returned no rows" for an unknown id.
    std::unique_ptr<TDBC_GlDepositRecord> ReadDeposit(TSQL_Query &AQuery, qint64 ADepositID);
    /// The live deposit the payment created, 0 for none.
    qint64 GetDepositIDByPayment(TSQL_Query &AQuery, qint64 APaymentID) const;
};

} // namespace bcv
