// Payments (GL_PAYMENTS): the uncached controller with its column description, and the payment row with its
// accessors, texts and audit records. The invoices a payment pays live in its P_INVOICES blob.
#pragma once

#include "datacache/ClassGlPaymentStatus.h"
#include "foundation/core/Currency.h"
#include "records/billing/BillingTransaction.h"
#include "records/billing/GlColumns.h"
#include "sql/session/SessionServices.h"

#include <functional>
#include <memory>

namespace bcv {

class TDBC_UserActionRecord;
class TStdPooledThread;

/// How a payment was made, stored as its ordinal.
enum TGlPaymentType : qint8 { ptUNKNOWN, ptCASH, ptCHECK, ptCARD, ptECHECK, ptWIRE, ptGATEWAY, ptDEPOSIT };

/// One payment row. Not cached: whoever creates it owns it. One thread at a time.
class TDBC_GlPaymentRecord : public TDBC_GlRecord
{
public:
    enum TColumn : int {
        P_ID,
        P_DELETED,
        P_DATE,
        CUSTOMER_ID,
        CO_ID,
        P_CURRENCY_ID,
        P_TYPE_ID,
        P_NET_PAYMENT,
        P_SERVICE_CHARGES,
        P_GROSS_PAYMENT,
        P_REFERENCE,
        P_STATUS,
        P_DEPOSIT,
        P_REFUND,
        P_UNDER_PAYMENT,
        P_WRITE_OFF,
        P_COMMENTS,
        P_COMMENTS_RTF,
        P_INVOICES,
        P_CREATED_TIMESTAMP_UTC,
        P_UPDATED_TIMESTAMP_UTC,
        P_QUICKBOOKS_LIST_ID,
        P_QUICKBOOKS_SYNC_STATUS,
        P_QUICKBOOKS_SYNC_DIRECTION,
        P_QUICKBOOKS_SYNC_TIMESTAMP_UTC,
        P_APPLIED_DEPOSIT_ID,
        P_APPLIED_DEPOSIT_AMOUNT,
        P_DBCMT_ID,
        P_PUBLISHED,
    };
    using TUpdateHandler = std::function<void(TDBC_GlPaymentRecord &ARecord)>;

    using TDBC_GlRecord::TDBC_GlRecord;
    std::unique_ptr<TSQL_Record> GetCopy() const override;

    qint64 GetPaymentID() const { return GetIdentityValue(); }
    bool IsDeleted() const;
    TDateTime GetPaymentDate() const;
    /// Stored as the whole day.
    void SetPaymentDate(TDateTime ADate);
    qint64 GetCustomerID() const;
    void SetCustomerID(qint64 AValue);
    qint64 GetOfficeID() const;
    void SetOfficeID(qint64 AValue);
    qint32 GetCurrencyID() const;
    void SetCurrencyID(qint32 AValue);
    TGlPaymentType GetPaymentType() const;
    void SetPaymentType(TGlPaymentType AValue);
    /// A Null status reads 0 (paid in full); raises "Invalid payment status entity type value: N" outside
    /// -1..5.
    TGlPaymentStatus GetPaymentStatus() const;
    void SetPaymentStatusValue(TGlPaymentStatus AValue);
    /// The status with its amount column: AAmount is what was paid minus what the invoices owed (deposit
    /// and refund take it, part payment and write-off its negation); the other amount columns and the
    /// applied deposit amount become 0. Raises "Invalid payment status in
    /// TDBC_PaymentRecord.SetPaymentStatus: N" for unknown and void, after the status is stored.
    void SetPaymentStatus(TGlPaymentStatus AStatus, Currency AAmount);
    /// Money columns by the money rule; absent columns read 0 and are not written.
    Currency GetMoney(TColumn AColumn) const;
    void SetMoney(TColumn AColumn, Currency AValue);
    /// Any column by ordinal; absent columns read Null and are not written.
    Variant GetValue(TColumn AColumn) const;
    void SetValue(TColumn AColumn, const Variant &AValue);
    Variant GetPaymentInvoiceTableVariant() const;
    void SetPaymentInvoiceTableVariant(const Variant &AValue);
    /// From schema 188: the deposit a payment of the kind "from deposit" draws on; 0 below.
    qint64 GetAppliedDepositID() const;
    void SetAppliedDeposit(qint64 ADepositID, Currency AAmount);
    bool IsDepositApplied() const
    {
        return GetAppliedDepositID() != 0 && GetMoney(P_APPLIED_DEPOSIT_AMOUNT) > Currency();
    }
    void ClearQuickBooksSyncInfo();

    // ---- Compound writes: each in one transaction that locks the rows it changes; announcements and audit
    // records follow the commit, so a failure at any step leaves the database as it was.

    /// Inserts the payment the handler fills, withdraws from its applied deposit (refunding or writing off
    /// the rest when its status says so), creates the deposit of an overpayment and pays its invoices.
    /// Calling thread; answers the new id.
    static qint64 CreatePayment(TDBC_Factory *ADBC_Factory, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex,
        void *ABroadcaster, const TUpdateHandler &AUpdateHandler);
    /// Unpays its invoices and deletes the deposit it created (when asked), gives back its withdrawal from
    /// an applied deposit, then marks it deleted. Forks onto the payments pool without a thread.
    static void DeletePayment(TDBC_Factory *ADBC_Factory, qint64 APaymentID, bool AUnpayInvoices,
        bool AUpdateDepositPaidAmount, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster,
        TStdPooledThread *AThread);
    /// Unpays every invoice with its amount, zeroes the amounts and sets the status void. Nothing for id 0.
    static void VoidPayment(TDBC_Factory *ADBC_Factory, qint64 APaymentID,
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);

    /// A payment that withdrew from a deposit now gone: part paid, the underpayment grown by the amount
    /// (audit 102 after the commit). One transaction; forks onto the payments pool without a thread.
    static void UnpayDepositPayment(TDBC_Factory *ADBC_Factory, qint64 APaymentID, Currency AUnderPaidAmount,
        const QString &AReason, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster,
        TStdPooledThread *AThread);
    /// The payment that created a deposit now gone: refunded, its deposit amount as the refund (audit 224).
    /// One transaction; forks onto the payments pool without a thread.
    static void RefundDepositPayment(TDBC_Factory *ADBC_Factory, qint64 APaymentID,
        const QString &AWhatHappenedToDeposit, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster,
        TStdPooledThread *AThread);

    QString GetPaymentDescription(bool APartOfSentence, bool AShowDeleted) const;
    /// Reads the row; the descriptor of etPayment. Raises "Query returned no rows" for an unknown id.
    static QString GetPaymentDescription(
        TDBC_Factory *ADBC_Factory, qint64 APaymentID, bool APartOfSentence, bool AShowDeleted);
    std::unique_ptr<TDBC_UserActionRecord> PrepareUserAction(
        int AActionCode, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex) const;

private:
    const TDBC_GlColumnController &Columns() const;
    int Index(TColumn AColumn) const;
};

/// The payments controller (entity etPayment). One per factory; keeps no rows. Follows the change log
/// above schema 199.
class TDBC_GlPayments : public TDBC_GlColumnController
{
public:
    explicit TDBC_GlPayments(TDBC_Factory *ADBC_Factory);
    void Load() override;
    std::unique_ptr<TDBC_Record> CreateDatabaseRecord() override;
    std::unique_ptr<TDBC_GlPaymentRecord> NewPayment();
    /// Raises "Query returned no rows" for an unknown id.
    std::unique_ptr<TDBC_GlPaymentRecord> ReadPayment(TSQL_Query &AQuery, qint64 APaymentID);
};

} // namespace bcv
