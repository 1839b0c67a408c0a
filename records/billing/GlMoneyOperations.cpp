// The operations that move money between invoices, payments and deposits. Each runs in one database
// transaction: the rows it changes are read with a lock (so two workstations paying one invoice queue
// on its row instead of overwriting each other's INVOICE_PAID), every write joins the transaction, and
// only after the commit are the changes announced and the audit records posted.
#include "datacache/DBC_Factory.h"
#include "foundation/core/Exception.h"
#include "foundation/threads/CurrencyRoutines.h"
#include "foundation/threads/ThreadErrorHook.h"
#include "records/billing/ClassDBC_GlDepositPayments.h"
#include "records/billing/ClassDBC_GlDeposits.h"
#include "records/billing/ClassDBC_GlInvoiceItems.h"
#include "records/billing/ClassDBC_GlInvoices.h"
#include "records/billing/ClassDBC_GlPaymentInvoices.h"
#include "records/billing/ClassDBC_GlPayments.h"
#include "security/DBC_UserActionRecord.h"
#include "sql/rows/SqlNames.h"

#include <QDate>
#include <map>
#include <set>

namespace bcv {

namespace {

using P = TDBC_GlPaymentRecord;
using D = TDBC_GlDepositRecord;

QString Money(Currency AValue)
{
    return CurrencyToText(AValue, 2, true);
}

/// The rows one compound operation reads and writes, the writes to announce and the audit records to post
/// once the transaction has committed. Records are read once, with a row lock, and then shared by every
/// step, so a later step sees what an earlier one changed.
class TGlWork
{
public:
    // One object serves one operation: Run leaves the record maps and the queued audits in place,
    // so a second Run on it would reuse rows whose locks are gone and post the first audits again.
    // The callers below build a new one for each transaction.
    TGlWork(TDBC_Factory *ADBC_Factory, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster)
        : FFactory(ADBC_Factory), FSession(ASessionMutex), FBroadcaster(ABroadcaster)
    { }

    /// Runs ASteps in one transaction, then announces and posts the audit records with AThread.
    void Run(const std::function<void()> &ASteps, TStdPooledThread *AThread)
    {
        // The query and the announcement list belong to the transaction helper, so their addresses
        // are kept for Invoice, Payment, Deposit and Write to use while ASteps runs. ASteps takes
        // no arguments and reaches the transaction through this object.
        GlWriteInOneTransaction(
            FFactory, FBroadcaster,
            [&](TSQL_Query &AQuery, std::vector<TGlAnnouncement> &AAnnounce) {
                FQuery = &AQuery;
                FAnnounce = &AAnnounce;
                ASteps();
            },
            [&] {
                // Clearing the pointer marks the end of the transaction: what runs from here on
                // may read the records already held, but must not lock or write rows through this
                // object.
                FQuery = nullptr;
                // The makers run in the order they were queued and build their records now. When
                // one invoice was changed twice, both audits see its final values, while each
                // extra text keeps the amount of its own step.
                for (const auto &audit : FAudits)
                    TDBC_UserActionRecord::Post(audit(), FBroadcaster, AThread);
            });
    }

    TDBC_Factory *Factory() const { return FFactory; }
    const ISQL_FrameWorkSessionMutexPtr &Session() const { return FSession; }
    // Valid just while ASteps runs; before and after that FQuery is null.
    TSQL_Query &Query() const { return *FQuery; }

    // The first call for an id reads and locks the row, and later calls return the same object,
    // including changes not yet written. The reference stays good for the life of this object.
    // Payment and Deposit work alike.
    TDBC_GlInvoiceRecord &Invoice(qint64 AID)
    {
        return Locked<TDBC_GlInvoiceRecord>(
            FInvoices, AID, [&] { return FFactory->GetDBC<TDBC_GlInvoices>()->NewInvoice(); });
    }
    TDBC_GlPaymentRecord &Payment(qint64 AID)
    {
        return Locked<TDBC_GlPaymentRecord>(
            FPayments, AID, [&] { return FFactory->GetDBC<TDBC_GlPayments>()->NewPayment(); });
    }
    TDBC_GlDepositRecord &Deposit(qint64 AID)
    {
        return Locked<TDBC_GlDepositRecord>(
            FDeposits, AID, [&] { return FFactory->GetDBC<TDBC_GlDeposits>()->NewDeposit(); });
    }
    /// Takes a new record over; it is inserted by Write.
    template<class TRecord> TRecord &Adopt(std::unique_ptr<TRecord> ARecord)
    {
        // The reference is taken before the pointer moves away. The record itself stays at its
        // address when FNew grows, since the vector moves pointers and not records.
        TRecord &record = *ARecord;
        FNew.push_back(std::move(ARecord));
        return record;
    }

    /// One write of the transaction; AStep names it for the failure-injection hook.
    void Write(TDBC_GlRecord &ARecord, TDBC_TransactionType AWrite, const QString &AStep,
        TDBC_TransactionType AAnnounceAs = ttUnknown)
    {
        // Runs ahead of the statement, so a failure raised for this step leaves the row untouched
        // by it.
        GlStep(AStep);
        ARecord.ExecInTransaction(*FQuery, AWrite);
        // Clears the change marks so the same record can be written again later in the transaction
        // with just its newer changes pending. CreatePayment does this when it withdraws from a
        // deposit and then settles it.
        ARecord.ResetModified();
        // Deletions here are updates that set a flag, so those callers pass ttUpdate as the write
        // and ttDelete as the announcement. With ttUnknown the write is announced as it was made.
        // The list keeps a bare pointer, so ARecord must outlive the announcing.
        FAnnounce->push_back({&ARecord, AAnnounceAs == ttUnknown ? AWrite : AAnnounceAs});
        // A new row has its id after the insert and not before, which is why it enters the maps
        // here. A later Payment(id) then returns this object instead of reading the row again.
        if (AWrite == ttInsert)
            Register(ARecord);
    }
    /// An audit record prepared and posted after the commit (so it describes the rows as written).
    void Audit(std::function<std::unique_ptr<TDBC_UserActionRecord>()> AMake) { FAudits.push_back(std::move(AMake)); }
    template<class TRecord> void Audit(TRecord &ARecord, int ACode, const QString &AExtra)
    {
        // The maker holds ARecord by reference and runs after the steps have returned, so the
        // record has to be one owned by FNew. The session and the extra text are copied because
        // the caller's variables may be gone by then.
        const ISQL_FrameWorkSessionMutexPtr session = FSession;
        Audit([&ARecord, ACode, AExtra, session] {
            std::unique_ptr<TDBC_UserActionRecord> action = ARecord.PrepareUserAction(ACode, session);
            if (!AExtra.isEmpty())
                action->ExtraAction(AExtra);
            return action;
        });
    }

    /// A locking read of one row into a fresh record of its controller.
    void LockedRead(TDBC_GlRecord &ARecord, qint64 AID)
    {
        ARecord.SetIdentityValue(AID);
        // SQL Server takes the lock as a table hint and the other drivers as a FOR UPDATE suffix.
        // UPDLOCK lasts until the transaction ends and makes a second locked read of the row wait,
        // so the amount read here is still current when it is written back.
        const bool sqlServer = FFactory->GetSqlDriverType() == sdtSqlServer;
        const QString table = BracketedSqlName(ARecord.TableName());
        const QString sql = QStringLiteral("SELECT ") + ARecord.GetSelectFields(true) + QStringLiteral("\r\nFROM ")
            + table + (sqlServer ? QStringLiteral(" WITH (UPDLOCK, ROWLOCK)") : QString())
            + QStringLiteral("\r\nWHERE ") + table + QLatin1Char('.') + BracketedSqlName(ARecord.IdentityName())
            + QLatin1Char('=') + QString::number(AID) + (sqlServer ? QString() : QStringLiteral(" FOR UPDATE"));
        ARecord.LoadSQL(*FQuery, sql);
        // The loaded values are the baseline; without this they could count as changes in the
        // following write.
        ARecord.ResetModified();
    }

private:
    template<class TRecord, class TMake>
    TRecord &Locked(std::map<qint64, TRecord *> &ACache, qint64 AID, const TMake &AMake)
    {
        // Reading a row twice would give two objects, and writing the second could undo what the
        // first had changed. A hit costs no statement, so a step can ask for a row again freely.
        if (auto found = ACache.find(AID); found != ACache.end())
            return *found->second;
        std::unique_ptr<TRecord> record = AMake();
        LockedRead(*record, AID);
        TRecord &kept = *record;
        // The map is filled after the locked read, so a read that throws leaves no half-loaded
        // record to be found later. FNew takes ownership and the map keeps a bare pointer.
        ACache[AID] = record.get();
        FNew.push_back(std::move(record));
        return kept;
    }
    void Register(TDBC_GlRecord &ARecord)
    {
        // The concrete type picks the map. A record of another type is left out; it is still
        // written and announced, but cannot be looked up by id.
        if (auto *invoice = dynamic_cast<TDBC_GlInvoiceRecord *>(&ARecord))
            FInvoices[invoice->GetInvoiceID()] = invoice;
        else if (auto *payment = dynamic_cast<TDBC_GlPaymentRecord *>(&ARecord))
            FPayments[payment->GetPaymentID()] = payment;
        else if (auto *deposit = dynamic_cast<TDBC_GlDepositRecord *>(&ARecord))
            FDeposits[deposit->GetDepositID()] = deposit;
    }

    TDBC_Factory *FFactory;
    ISQL_FrameWorkSessionMutexPtr FSession;
    void *FBroadcaster;
    // Borrowed from the transaction helper, and null outside the steps.
    TSQL_Query *FQuery = nullptr;
    std::vector<TGlAnnouncement> *FAnnounce = nullptr;
    // Owns the locked rows as well as the new records, in spite of its name. The maps, the
    // announcements and the audit makers point to its records, so entries must not be removed
    // while Run is under way.
    std::vector<std::unique_ptr<TDBC_GlRecord>> FNew;
    // Borrowed pointers by row id, owned by FNew; a row appears here once it is loaded or
    // inserted.
    std::map<qint64, TDBC_GlInvoiceRecord *> FInvoices;
    std::map<qint64, TDBC_GlPaymentRecord *> FPayments;
    std::map<qint64, TDBC_GlDepositRecord *> FDeposits;
    std::vector<std::function<std::unique_ptr<TDBC_UserActionRecord>()>> FAudits;
};

/// Runs AOperation with a worker of the controller's pool: at once with one, else forked (a failure then
/// goes to the thread error hook with AWhat).
void OnWorker(TDBC_Base &AController, TStdPooledThread *AThread, const QString &AWhat,
    std::function<void(TStdPooledThread *AThread)> AOperation)
{
    // With a worker the operation finishes before this returns, and its exceptions reach the
    // caller.
    if (AThread) {
        AOperation(AThread);
        return;
    }
    // Without one the call returns while the work may still be waiting, so AOperation is copied
    // into the task and must not refer to the caller's locals. The catch keeps an exception from
    // leaving the pool's task.
    AController.ThreadPool()->Fork([AWhat, AOperation](TStdPooledThread *AWorker) {
        try {
            AOperation(AWorker);
        } catch (...) {
            ReportThreadError(AWhat, std::current_exception());
        }
    });
}

void PayInWork(TGlWork &AWork, qint64 AInvoiceID, Currency AAmount, const QString &AStep)
{
    TDBC_GlInvoiceRecord &invoice = AWork.Invoice(AInvoiceID);
    // The phrase depends on what was paid before this payment, so ApplyPayment returns it while
    // changing the record. The row was locked by Invoice, so the sum is made on the current
    // amount, and a second payment of the same invoice in this work adds to the first.
    const QString extra = invoice.ApplyPayment(AAmount);
    AWork.Write(invoice, ttUpdate, AStep);
    AWork.Audit(invoice, 220, extra);
}

void UnpayInWork(TGlWork &AWork, qint64 AInvoiceID, Currency AAmount, const QString &AStep)
{
    // The mirror of PayInWork. The amount comes from the payment's own invoice row, so a caller
    // that also zeroes that row must call this first.
    TDBC_GlInvoiceRecord &invoice = AWork.Invoice(AInvoiceID);
    const QString extra = invoice.RevertPayment(AAmount);
    AWork.Write(invoice, ttUpdate, AStep);
    AWork.Audit(invoice, 221, extra);
}

/// The invoices of the payment, locked in id order before anything is written.
QList<qint64> LockInvoicesOf(TGlWork &AWork, const Variant &APaymentInvoices)
{
    // Sorting gives two workstations one locking order. If one payment lists invoices 9 and 4 and
    // another 4 and 9, both ask for 4 first, so one waits instead of each holding what the other
    // needs. An id listed twice is locked once, the second call being served from the map.
    QList<qint64> ids;
    TDBC_GlPaymentInvoiceTable::Iterate(AWork.Factory(), APaymentInvoices, TSQL_Table::fNonDeleted,
        [&](TDBC_GlPaymentInvoiceRecord *ARow) { ids << ARow->GetInvoiceID(); });
    std::sort(ids.begin(), ids.end());
    for (qint64 id : ids)
        AWork.Invoice(id);
    return ids;
}

// Declared early because deleting a payment can settle its deposit, and settling a deposit can
// delete payments. ADeleting carries the ids already begun through that recursion.
void DeletePaymentInWork(
    TGlWork &AWork, qint64 APaymentID, bool AUnpayInvoices, bool AUpdateDepositPaidAmount, std::set<qint64> &ADeleting);

/// A payment that withdrew from a deposit that is now gone becomes a part payment of that amount more.
void UnderpayWithdrawingInWork(TGlWork &AWork, qint64 APaymentID, Currency AAmount, const QString &AReason)
{
    // The withdrawn amount counts as missing again: an underpayment of 5 and a lost withdrawal of
    // 20 give 25. The invoices that the payment covers are not touched here.
    TDBC_GlPaymentRecord &payment = AWork.Payment(APaymentID);
    payment.SetPaymentStatusValue(psPaidInPart);
    if (!payment.GetValue(P::P_UNDER_PAYMENT).IsNull()) // a Null underpayment stays Null
        payment.SetMoney(P::P_UNDER_PAYMENT, payment.GetMoney(P::P_UNDER_PAYMENT) + AAmount);
    AWork.Write(payment, ttUpdate, QStringLiteral("underpay withdrawing payment"));
    AWork.Audit(payment, 102,
        QStringLiteral("for the underpaid amount of ") + Money(AAmount)
            + QStringLiteral(" originally allocated as a deposit that is now ") + AReason);
}

/// The payment that created a deposit that is now gone refunds what it kept.
void RefundSourceInWork(TGlWork &AWork, qint64 APaymentID, const QString &AWhatHappened)
{
    TDBC_GlPaymentRecord &source = AWork.Payment(APaymentID);
    // Read before the deposit field is cleared, since it becomes the refund. A payment that kept
    // 30 ends with refund 30 and deposit 0; an earlier refund value is replaced and not added to.
    const Currency kept = source.GetMoney(P::P_DEPOSIT);
    source.SetPaymentStatusValue(psRefunded);
    source.SetMoney(P::P_REFUND, kept);
    source.SetMoney(P::P_DEPOSIT, Currency());
    AWork.Write(source, ttUpdate, QStringLiteral("refund source payment"));
    AWork.Audit(source, 224,
        QStringLiteral("for the overpaid amount of ") + Money(kept)
            + QStringLiteral(" originally allocated as a deposit that is now ") + AWhatHappened);
}

/// Deletes a deposit (or, with ARefund, refunds all of it) with its withdrawals (ADeletePayments) or turns
/// them into underpayments.
void SettleDepositInWork(
    TGlWork &AWork, qint64 ADepositID, bool ADeletePayments, bool ARefund, std::set<qint64> &ADeleting)
{
    const QString reason = ARefund ? QStringLiteral("refunded") : QStringLiteral("deleted");
    // The deposit is locked first, and its final write comes last, after its withdrawals and its
    // source payment have been dealt with. DeletePaymentInWork may write the same shared object in
    // between.
    TDBC_GlDepositRecord &deposit = AWork.Deposit(ADepositID);
    const qint64 paymentID = deposit.GetId(D::PAYMENT_ID);
    const qint64 invoiceID = deposit.GetId(D::INVOICE_ID);
    // The withdrawals are copied out first because DeletePaymentInWork removes its own row from
    // this deposit's DEPOSIT_PAYMENTS, and that must not happen in the middle of iterating them.
    QList<std::pair<qint64, Currency>> withdrawals;
    TDBC_GlDepositPaymentTable::Iterate(AWork.Factory(), deposit.GetValue(D::DEPOSIT_PAYMENTS), TSQL_Table::fNonDeleted,
        [&](TDBC_GlDepositPaymentRecord *ARow) {
            withdrawals.append({ARow->GetPaymentID(), ARow->GetAmount()});
        });
    for (const auto &[withdrawing, amount] : withdrawals) {
        if (withdrawing == 0)
            continue;
        // The payments are deleted with their invoices unpaid (true) but without lowering
        // DEPOSIT_PAID (false), since that amount is set to zero below whatever the withdrawals
        // were. ADeleting is passed on so that a payment met twice is handled once.
        if (ADeletePayments)
            DeletePaymentInWork(AWork, withdrawing, true, false, ADeleting);
        else
            UnderpayWithdrawingInWork(AWork, withdrawing, amount, reason);
    }
    deposit.SetMoney(D::DEPOSIT_PAID, Currency());
    if (ARefund) {
        deposit.SetDepositStatus(dsRefundedInFull);
        // What was written off or merged is not refunded: 100 with 10 written off and 20 merged
        // gives 70. Withdrawals are not subtracted, because they have just been undone or turned
        // into underpayments.
        deposit.SetMoney(D::DEPOSIT_REFUND_AMOUNT,
            deposit.GetMoney(D::DEPOSIT_AMOUNT) - deposit.GetMoney(D::DEPOSIT_WRITE_OFF_AMOUNT)
                - deposit.GetMoney(D::DEPOSIT_MERGED_AMOUNT));
    }
    // A deposit made from a deleted invoice has PAYMENT_ID 0, so there is no source payment to
    // refund. The source can also be the payment that the caller is deleting; it is then first
    // marked refunded and afterwards deleted, on the same object.
    if (paymentID > 0)
        RefundSourceInWork(AWork, paymentID, reason);
    QString extra;
    if (paymentID > 0)
        extra = QStringLiteral("from overpaid amount of ")
            + TDBC_GlPaymentRecord::GetPaymentDescription(AWork.Factory(), paymentID, true, true);
    else if (invoiceID > 0)
        extra = QStringLiteral("from paid ")
            + TDBC_GlInvoiceRecord::GetInvoiceDescription(AWork.Factory(), invoiceID, true, true);
    // A refunded deposit stays as a live row with its new status; the deletion flag below is for
    // the other case.
    if (ARefund) {
        AWork.Write(deposit, ttUpdate, QStringLiteral("refund deposit"));
        AWork.Audit(deposit, 224, extra);
        return;
    }
    deposit.SetValue(D::DEPOSIT_DELETED, Variant(true));
    AWork.Write(deposit, ttUpdate, QStringLiteral("delete deposit"), ttDelete);
    AWork.Audit(deposit, 103, extra);
}

void DeletePaymentInWork(
    TGlWork &AWork, qint64 APaymentID, bool AUnpayInvoices, bool AUpdateDepositPaidAmount, std::set<qint64> &ADeleting)
{
    // The insert reports false for an id already in the set, which ends the recursion. If payment
    // 1 created deposit 5 and payment 2 withdrew from it, deleting 1 settles 5, which deletes 2,
    // and a way back to 1 or 2 returns here at once.
    if (!ADeleting.insert(APaymentID).second)
        return;
    TDBC_GlPaymentRecord &payment = AWork.Payment(APaymentID);
    // Taken now because settling the created deposit can change this same shared record to
    // psRefunded, while the tests below go by the status it started with.
    const TGlPaymentStatus status = payment.GetPaymentStatus();
    if (AUnpayInvoices) {
        const Variant invoices = payment.GetPaymentInvoiceTableVariant();
        // The locks are taken in id order here, while the unpaying below follows the order of the
        // payment's rows.
        LockInvoicesOf(AWork, invoices);
        TDBC_GlPaymentInvoiceTable::Iterate(
            AWork.Factory(), invoices, TSQL_Table::fNonDeleted, [&](TDBC_GlPaymentInvoiceRecord *ARow) {
                UnpayInWork(AWork, ARow->GetInvoiceID(), ARow->GetPaidAmount(), QStringLiteral("unpay invoice"));
            });
        if (status == psPaidAndCreatedDeposit) {
            // The lookup runs on the work's query, inside the transaction. A deposit made from the
            // overpayment is deleted with the payment, and so are the payments that withdrew from
            // it; when none is found, nothing more is done.
            const qint64 depositID
                = AWork.Factory()->GetDBC<TDBC_GlDeposits>()->GetDepositIDByPayment(AWork.Query(), APaymentID);
            if (depositID > 0)
                SettleDepositInWork(AWork, depositID, true, false, ADeleting);
        }
    }
    const qint64 applied = payment.GetAppliedDepositID();
    const Currency appliedAmount = payment.GetMoney(P::P_APPLIED_DEPOSIT_AMOUNT);
    // A payment gives its withdrawal back when it was paid in full and drew a positive amount.
    // Other statuses skip the block, even when a deposit id is stored.
    if (status == psPaidInFull && applied != 0 && appliedAmount > Currency()) {
        TDBC_GlDepositRecord &deposit = AWork.Deposit(applied);
        if (AUpdateDepositPaidAmount) {
            // For a deposit of 100 with 60 withdrawn, giving back 20 leaves 40 and
            // dsWithdrawnInPart, and giving back 60 leaves 0 and dsWithdrawable. The full status
            // applies when what is left still reaches the amount.
            const Currency paid = deposit.GetMoney(D::DEPOSIT_PAID) - appliedAmount;
            deposit.SetMoney(D::DEPOSIT_PAID, paid);
            const Currency amount = deposit.GetMoney(D::DEPOSIT_AMOUNT);
            deposit.SetDepositStatus(paid < amount && paid != Currency() ? dsWithdrawnInPart
                    : paid < amount                                      ? dsWithdrawable
                                                                         : dsWithdrawnInFull);
        }
        // The withdrawal row goes even when AUpdateDepositPaidAmount is false, so the deposit no
        // longer lists a deleted payment.
        deposit.SetValue(D::DEPOSIT_PAYMENTS,
            TDBC_GlDepositPaymentTable::DeleteDepositPaymentRecord(
                AWork.Factory(), deposit.GetValue(D::DEPOSIT_PAYMENTS), APaymentID));
        AWork.Write(deposit, ttUpdate, QStringLiteral("give back withdrawal"));
        AWork.Audit(
            deposit, 223, QStringLiteral("the amount of the deleted ") + payment.GetPaymentDescription(true, false));
    }
    // The row is kept and flagged; it is written as an update and announced as a deletion.
    payment.SetValue(P::P_DELETED, Variant(true));
    AWork.Write(payment, ttUpdate, QStringLiteral("delete payment"), ttDelete);
    AWork.Audit(payment, 103, QString());
}

/// Releases the work time billed by the live items of the invoice (billable again, no invoice) and puts
/// their referral credits back to pending, in the work's transaction; the items keep no link afterwards.
/// True when the invoice's items changed (the new blob is in the record).
bool RollBackWorkTimeAndReferrals(TGlWork &AWork, TDBC_GlInvoiceRecord &AInvoice)
{
    // An invoice without stored items has nothing to release, and no table is built for it.
    const Variant blob = AInvoice.GetInvoiceItemTableVariant();
    if (blob.IsEmptyOrNull())
        return false;
    TDBC_GlInvoiceItemTable table(AWork.Factory());
    table.LoadFromVariant(blob);
    bool changed = false;
    table.Iterate(TSQL_Table::fNonDeleted, [&](TDBC_GlInvoiceItemRecord *AItem) {
        if (const qint64 workTime = AItem->GetWorkTimeID(); workTime != 0) {
            GlStep(QStringLiteral("release work time"));
            // The statement runs on the work's query, so a rollback restores the links. The last
            // two conditions skip a row that is already released: comparing NULL with 0 is not
            // true in SQL, so such a row is not matched.
            AWork.Factory()->sqlExec(AWork.Query(),
                QStringLiteral("UPDATE [TT_WORK_TIME] SET [WT_BILLING_STATUS]=0, [I_ID]=NULL, [II_ID]=NULL "
                               "WHERE [WT_ID]=%1 AND [I_ID]<>0 AND [II_ID]<>0")
                    .arg(workTime));
            // Without this the saved item would still name work time that can now be billed by
            // another invoice.
            AItem->SetWorkTimeID(0);
            changed = true;
        }
        if (const qint64 referred = AItem->GetReferralCreditID(); referred != 0) {
            GlStep(QStringLiteral("roll back referral credit"));
            // The status and the three other fields change in one statement, so a credit is not
            // left pending with an invoice still attached.
            AWork.Factory()->sqlExec(AWork.Query(),
                QStringLiteral("UPDATE [TT_CUSTOMERS] SET [REFERRAL_STATUS]=1, [REFERRAL_APPLIED]=NULL, "
                               "[REFERRAL_I_ID]=NULL, [REFERRAL_II_ID]=NULL WHERE [CUSTOMER_ID]=%1")
                    .arg(referred));
            AItem->SetReferralCreditID(0);
            changed = true;
        }
    });
    // The edits were made in a table decoded from the blob, so they reach the invoice when saved
    // back here. Writing the row is left to the caller, which does so on true.
    if (changed)
        AInvoice.SetInvoiceItemTableVariant(table.SaveToVariant());
    return changed;
}

} // namespace

// ---- Invoices

QString TDBC_GlInvoiceRecord::ApplyPayment(Currency APaidAmount)
{
    const Currency paid = GetPaidAmount();
    // This is what the payment leaves over once the due amount is covered. With a total of 100 and
    // 40 paid, a payment of 60 gives 0 and isPaidInFull, while 50 gives -10 and isPaidInPart.
    const Currency rest = APaidAmount - (GetTotalAmount() - paid);
    SetInvoiceStatus(rest >= Currency() ? isPaidInFull : isPaidInPart);
    // The whole payment is added, without a cap at the total: paying 70 in that example stores
    // 110.
    SetValueByIndex(static_cast<const TDBC_GlInvoices *>(FParentDBC)->IDX_INVOICE_PAID, Variant(paid + APaidAmount));
    // A settling payment on an invoice nothing was paid on yet pays the total; otherwise what remained.
    const QString phrase = rest < Currency() ? QStringLiteral("in part the due amount")
        : paid == Currency()                 ? QStringLiteral("in full the total due amount")
                                             : QStringLiteral("in full the remaining due amount");
    return QStringLiteral("%1 of %2").arg(phrase, Money(APaidAmount));
}

QString TDBC_GlInvoiceRecord::RevertPayment(Currency APaidAmount)
{
    // 100 paid less 40 leaves 60 and isPaidInPart; 40 less 40 leaves 0 and isIssued. Taking back
    // more than was paid also ends at 0, so the stored amount does not go negative.
    Currency remaining = GetPaidAmount() - APaidAmount;
    TGlInvoiceStatus status = isPaidInPart;
    if (remaining <= Currency()) {
        remaining = Currency();
        status = isIssued;
    }
    // Drops earlier change marks, so the update that follows carries what is set here. Changes
    // made to the record before this call must already have been written, or that update may leave
    // them out.
    ResetModified();
    const TDBC_GlInvoices &c = *static_cast<const TDBC_GlInvoices *>(FParentDBC);
    SetValueByIndex(c.IDX_INVOICE_PAID, Variant(remaining));
    // A cancelled invoice keeps its status; its paid amount is still lowered.
    if (GetIntegerOrZeroByIndex(c.IDX_INVOICE_STATUS) != isCancelled)
        SetInvoiceStatus(status);
    return QStringLiteral("in the amount of %1, and set this this invoice status to \"%2\"")
        .arg(Money(APaidAmount), TGlInvoiceStatusHelper::AsString(status));
}

bool TDBC_GlInvoiceRecord::CanBeDuplicated() const
{
    // The answer is true for an invoice without live items. After the first item that refuses, the
    // rest are still visited, but && no longer asks them.
    bool result = true;
    TDBC_GlInvoiceItemTable::Iterate(FParentDBC->DBC_Factory(), GetInvoiceItemTableVariant(), TSQL_Table::fNonDeleted,
        [&](TDBC_GlInvoiceItemRecord *AItem) { result = result && AItem->CanBeDuplicated(); });
    return result;
}

void TDBC_GlInvoiceRecord::PayInvoice(TDBC_Factory *ADBC_Factory, qint64 AInvoiceID, Currency APaidAmount,
    qint64 APaymentID, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster,
    TStdPooledThread *AThread)
{
    Q_UNUSED(APaymentID);
    // The outer lambda copies its values because it may run after this call has returned; the raw
    // factory and broadcaster pointers must then still be valid. The inner one may use references,
    // as Run finishes before the worker's lambda does. The other operations that go through
    // OnWorker are built the same way.
    OnWorker(*ADBC_Factory->GetDBC<TDBC_GlInvoices>(), AThread, QStringLiteral("Paying an invoice"),
        [=](TStdPooledThread *AWorker) {
            TGlWork work(ADBC_Factory, ASessionMutex, ABroadcaster);
            work.Run([&] { PayInWork(work, AInvoiceID, APaidAmount, QStringLiteral("pay invoice")); }, AWorker);
        });
}

void TDBC_GlInvoiceRecord::UnpayInvoice(TDBC_Factory *ADBC_Factory, qint64 AInvoiceID, Currency APaidAmount,
    qint64 APaymentID, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster,
    TStdPooledThread *AThread)
{
    Q_UNUSED(APaymentID);
    // APaidAmount is taken as given: this changes the invoice alone and leaves the payment that
    // covered it as it was.
    OnWorker(*ADBC_Factory->GetDBC<TDBC_GlInvoices>(), AThread, QStringLiteral("Reverting an invoice payment"),
        [=](TStdPooledThread *AWorker) {
            TGlWork work(ADBC_Factory, ASessionMutex, ABroadcaster);
            work.Run([&] { UnpayInWork(work, AInvoiceID, APaidAmount, QStringLiteral("unpay invoice")); }, AWorker);
        });
}

void TDBC_GlInvoiceRecord::DeleteInvoice(TDBC_Factory *ADBC_Factory, qint64 AInvoiceID, bool ACreateDeposit,
    bool ARollBackWorkTimeAndReferrals, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster,
    TStdPooledThread *AThread)
{
    OnWorker(*ADBC_Factory->GetDBC<TDBC_GlInvoices>(), AThread, QStringLiteral("Deleting an invoice"),
        [=](TStdPooledThread *AWorker) {
            TGlWork work(ADBC_Factory, ASessionMutex, ABroadcaster);
            work.Run(
                [&] {
                    TDBC_GlInvoiceRecord &invoice = work.Invoice(AInvoiceID);
                    const TDBC_GlInvoices &c = *ADBC_Factory->GetDBC<TDBC_GlInvoices>();
                    const Currency paid = invoice.GetPaidAmount();
                    const qint64 customer = invoice.GetCustomerID();
                    const qint64 office = invoice.GetOfficeID();
                    // A deposit is made when money was paid and the caller asks for it; otherwise
                    // the customer's payments are neither read nor changed.
                    if (paid > Currency() && ACreateDeposit) {
                        TDBC_GlDepositRecord &deposit
                            = work.Adopt(ADBC_Factory->GetDBC<TDBC_GlDeposits>()->NewDeposit());
                        // PAYMENT_ID 0 with INVOICE_ID set records where the money came from.
                        // SettleDepositInWork tests these two: for this deposit it refunds no
                        // source payment and words its audit from the invoice.
                        deposit.SetValue(D::PAYMENT_ID, Variant(qint64(0)));
                        deposit.SetId(D::INVOICE_ID, AInvoiceID);
                        deposit.SetMoney(D::DEPOSIT_PAID, Currency());
                        deposit.SetDepositStatus(dsWithdrawable);
                        deposit.SetValue(D::DEPOSIT_DELETED, Variant(false));
                        deposit.SetMoney(D::DEPOSIT_AMOUNT, paid);
                        deposit.SetValue(D::DEPOSIT_CURRENCY_ID,
                            Variant(qint32(invoice.GetIntegerOrZeroByIndex(c.IDX_INVOICE_CURRENCY_ID))));
                        deposit.SetValue(D::DEPOSIT_DATE, Variant::FromDateTime(QDateToDateTime(QDate::currentDate())));
                        deposit.SetValue(D::CUSTOMER_ID, Variant(customer));
                        deposit.SetId(D::CO_ID, office);
                        deposit.ClearQuickBooksSyncInfo();
                        work.Write(deposit, ttInsert, QStringLiteral("create deposit"));
                        work.Audit(deposit, 101,
                            QStringLiteral(" from the paid amount of deleted ")
                                + invoice.GetInvoiceDescription(true, true));
                        // The payments of the invoice keep its paid amount as their deposit amount.
                        QList<qint64> payments;
                        // The ids are collected first because work.Payment runs its own statement
                        // on the same query, which must not happen while this result is being
                        // read. Ordering by id gives two workstations one order for the payment
                        // locks. An office of 0 matches rows with NULL or 0.
                        ADBC_Factory->sqlIterate(work.Query(),
                            QStringLiteral("SELECT [P_ID] FROM [GL_PAYMENTS] WHERE ([CUSTOMER_ID]=%1) AND (%2) AND "
                                           "([P_DELETED]=0) ORDER BY [P_ID]")
                                .arg(customer)
                                .arg(office == 0 ? QStringLiteral("[CO_ID] IS NULL OR [CO_ID]=0")
                                                 : QStringLiteral("[CO_ID]=%1").arg(office)),
                            [&](TSQL_Query &ARow) { payments << ARow.Field(0).Value().ToInt64(); });
                        for (qint64 paymentID : payments) {
                            // Each payment found is locked and its rows are searched, since the
                            // invoice ids sit in the payment's stored table and the statement
                            // above does not filter on them.
                            TDBC_GlPaymentRecord &payment = work.Payment(paymentID);
                            TDBC_GlPaymentInvoiceTable rows(ADBC_Factory);
                            rows.LoadFromVariant(payment.GetPaymentInvoiceTableVariant());
                            // One payment may list the invoice more than once, so the amounts add
                            // up: rows of 30 and 20 move 50. The rows stay with a paid amount of
                            // zero, so deleting the payment later takes nothing more from this
                            // invoice.
                            Currency moved;
                            rows.Iterate(TSQL_Table::fNonDeleted, [&](TDBC_GlPaymentInvoiceRecord *ARow) {
                                if (ARow->GetInvoiceID() != AInvoiceID)
                                    return;
                                moved += ARow->GetPaidAmount();
                                ARow->SetPaidAmount(Currency());
                            });
                            // Nothing was moved from this payment, so it stays locked until the
                            // transaction ends but is not written.
                            if (moved == Currency())
                                continue;
                            payment.SetPaymentInvoiceTableVariant(rows.SaveToVariant());
                            payment.SetPaymentStatusValue(psPaidAndCreatedDeposit);
                            if (!payment.GetValue(P::P_DEPOSIT).IsNull()) // a Null deposit stays Null
                                payment.SetMoney(P::P_DEPOSIT, payment.GetMoney(P::P_DEPOSIT) + moved);
                            work.Write(payment, ttUpdate, QStringLiteral("move paid invoice to deposit"));
                            work.Audit(payment, 223,
                                QStringLiteral("by allocating the amount of ") + Money(moved)
                                    + QStringLiteral(" into a deposit because the invoice that was paid with this "
                                                     "amount is now deleted or cancelled"));
                        }
                    }
                    // The items are released before the deletion flag is set, as an update with an
                    // audit of its own. Both writes are in one transaction, so the release and the
                    // deletion succeed or fail together.
                    if (ARollBackWorkTimeAndReferrals) {
                        const bool changed = RollBackWorkTimeAndReferrals(work, invoice);
                        if (changed) {
                            work.Write(invoice, ttUpdate, QStringLiteral("roll back work time"));
                            work.Audit(invoice, 102,
                                QStringLiteral("by deleting invoice items for reverted work time and referrals"));
                        }
                    }
                    invoice.SetValueByIndex(c.IDX_INVOICE_DELETED, Variant(true));
                    work.Write(invoice, ttUpdate, QStringLiteral("delete invoice"), ttDelete);
                    work.Audit(invoice, 103, QString());
                },
                AWorker);
        });
}

// ---- Payments

qint64 TDBC_GlPaymentRecord::CreatePayment(TDBC_Factory *ADBC_Factory,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, const TUpdateHandler &AUpdateHandler)
{
    // Runs on the calling thread and not through OnWorker, because the new id is the return value.
    TGlWork work(ADBC_Factory, ASessionMutex, ABroadcaster);
    qint64 id = 0;
    work.Run(
        [&] {
            TDBC_GlPaymentRecord &payment = work.Adopt(ADBC_Factory->GetDBC<TDBC_GlPayments>()->NewPayment());
            // The handler fills the record first, since the deposit and the invoices to lock are
            // read from it.
            if (AUpdateHandler)
                AUpdateHandler(payment);
            payment.ClearQuickBooksSyncInfo();
            // Lock what the payment changes before writing anything: its deposit, then its invoices.
            const bool applied = payment.IsDepositApplied();
            if (applied)
                work.Deposit(payment.GetAppliedDepositID());
            LockInvoicesOf(work, payment.GetPaymentInvoiceTableVariant());

            // The insert comes before the other writes because it yields the id that the
            // withdrawal row and a new deposit store.
            work.Write(payment, ttInsert, QStringLiteral("insert payment"));
            id = payment.GetPaymentID();
            work.Audit(payment, 101, QString());

            const TGlPaymentStatus status = payment.GetPaymentStatus();
            if (applied) {
                TDBC_GlDepositRecord &deposit = work.Deposit(payment.GetAppliedDepositID());
                const Currency amount = payment.GetMoney(P_APPLIED_DEPOSIT_AMOUNT);
                // With 100 deposited and 30 withdrawn, a payment applying 50 gives 80 and
                // dsWithdrawnInPart, and one applying 70 gives 100 and dsWithdrawnInFull.
                const Currency paid = deposit.GetMoney(D::DEPOSIT_PAID) + amount;
                deposit.SetMoney(D::DEPOSIT_PAID, paid);
                deposit.SetDepositStatus(
                    paid < deposit.GetMoney(D::DEPOSIT_AMOUNT) ? dsWithdrawnInPart : dsWithdrawnInFull);
                deposit.SetValue(D::DEPOSIT_PAYMENTS,
                    TDBC_GlDepositPaymentTable::AddDepositPaymentRecord(
                        ADBC_Factory, deposit.GetValue(D::DEPOSIT_PAYMENTS), id, amount));
                work.Write(deposit, ttUpdate, QStringLiteral("withdraw from deposit"));
                work.Audit(deposit, 222, QStringLiteral("to make ") + payment.GetPaymentDescription(true, true));
                // After the withdrawal, a refund or write-off also books its amount on the
                // deposit. The status is replaced when that amount alone reaches the deposit's
                // total: with 100 deposited, 100 does so, while 40 keeps the withdrawal status set
                // just above. The row is then written and announced a second time.
                if (status == psRefunded || status == psWrittenOff) {
                    const bool refund = status == psRefunded;
                    const Currency rest = payment.GetMoney(refund ? P_REFUND : P_WRITE_OFF);
                    if (rest >= deposit.GetMoney(D::DEPOSIT_AMOUNT))
                        deposit.SetDepositStatus(refund ? dsRefundedInFull : dsWrittenOffInFull);
                    const D::TColumn column = refund ? D::DEPOSIT_REFUND_AMOUNT : D::DEPOSIT_WRITE_OFF_AMOUNT;
                    deposit.SetMoney(column, deposit.GetMoney(column) + rest);
                    work.Write(deposit, ttUpdate, QStringLiteral("settle deposit balance"));
                    work.Audit(deposit, refund ? 224 : 225, QStringLiteral("in the entire remaining balance amount"));
                }
            }
            if (status == psPaidAndCreatedDeposit) {
                // PAYMENT_ID points back to this payment, which is how DeletePaymentInWork can
                // find the deposit again. Currency, date, customer and office are handed over as
                // variants, so a Null is passed on as it is and not turned into 0.
                TDBC_GlDepositRecord &deposit = work.Adopt(ADBC_Factory->GetDBC<TDBC_GlDeposits>()->NewDeposit());
                deposit.SetDepositStatus(dsWithdrawable);
                deposit.SetMoney(D::DEPOSIT_AMOUNT, payment.GetMoney(P_DEPOSIT));
                deposit.SetValue(D::DEPOSIT_CURRENCY_ID, payment.GetValue(P_CURRENCY_ID));
                deposit.SetValue(D::DEPOSIT_DATE, payment.GetValue(P_DATE));
                deposit.SetValue(D::PAYMENT_ID, Variant(id));
                deposit.SetValue(D::CUSTOMER_ID, payment.GetValue(CUSTOMER_ID));
                deposit.SetValue(D::CO_ID, payment.GetValue(CO_ID));
                deposit.ClearQuickBooksSyncInfo();
                work.Write(deposit, ttInsert, QStringLiteral("create deposit"));
                work.Audit(deposit, 101,
                    QStringLiteral(" from the unused balance amount of  ") + payment.GetPaymentDescription(true, true));
            }
            // The invoices were locked before the insert, so these calls find them already held.
            // An invoice listed in two rows gets both amounts, one after the other.
            TDBC_GlPaymentInvoiceTable::Iterate(ADBC_Factory, payment.GetPaymentInvoiceTableVariant(),
                TSQL_Table::fNonDeleted, [&](TDBC_GlPaymentInvoiceRecord *ARow) {
                    PayInWork(work, ARow->GetInvoiceID(), ARow->GetPaidAmount(), QStringLiteral("pay invoice"));
                });
        },
        nullptr);
    return id;
}

void TDBC_GlPaymentRecord::DeletePayment(TDBC_Factory *ADBC_Factory, qint64 APaymentID, bool AUnpayInvoices,
    bool AUpdateDepositPaidAmount, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster,
    TStdPooledThread *AThread)
{
    OnWorker(*ADBC_Factory->GetDBC<TDBC_GlPayments>(), AThread, QStringLiteral("Deleting a payment"),
        [=](TStdPooledThread *AWorker) {
            TGlWork work(ADBC_Factory, ASessionMutex, ABroadcaster);
            // A fresh set for each operation; an id left from an earlier one would make
            // DeletePaymentInWork skip that payment.
            std::set<qint64> deleting;
            work.Run([&] { DeletePaymentInWork(work, APaymentID, AUnpayInvoices, AUpdateDepositPaidAmount, deleting); },
                AWorker);
        });
}

void TDBC_GlPaymentRecord::VoidPayment(TDBC_Factory *ADBC_Factory, qint64 APaymentID,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    // Id 0 is ignored before a worker is engaged.
    if (APaymentID == 0)
        return;
    OnWorker(*ADBC_Factory->GetDBC<TDBC_GlPayments>(), AThread, QStringLiteral("Voiding a payment"),
        [=](TStdPooledThread *AWorker) {
            TGlWork work(ADBC_Factory, ASessionMutex, ABroadcaster);
            work.Run(
                [&] {
                    TDBC_GlPaymentRecord &payment = work.Payment(APaymentID);
                    TDBC_GlPaymentInvoiceTable rows(ADBC_Factory);
                    // The rows are a decoded copy: their amounts are used to unpay the invoices,
                    // then zeroed and saved back. Zeroing them first would take nothing off the
                    // invoices.
                    rows.LoadFromVariant(payment.GetPaymentInvoiceTableVariant());
                    LockInvoicesOf(work, payment.GetPaymentInvoiceTableVariant());
                    rows.Iterate(TSQL_Table::fNonDeleted, [&](TDBC_GlPaymentInvoiceRecord *ARow) {
                        UnpayInWork(work, ARow->GetInvoiceID(), ARow->GetPaidAmount(), QStringLiteral("unpay invoice"));
                        ARow->SetPaidAmount(Currency());
                    });
                    payment.SetPaymentInvoiceTableVariant(rows.SaveToVariant());
                    // The amounts go to zero but the row stays live with status psVoid; unlike
                    // DeletePaymentInWork, this sets no deletion flag.
                    for (TColumn column : {P_NET_PAYMENT, P_SERVICE_CHARGES, P_GROSS_PAYMENT, P_DEPOSIT, P_REFUND,
                             P_UNDER_PAYMENT, P_WRITE_OFF})
                        payment.SetMoney(column, Currency());
                    payment.SetPaymentStatusValue(psVoid);
                    work.Write(payment, ttUpdate, QStringLiteral("void payment"));
                    work.Audit(payment, 226, QString());
                },
                AWorker);
        });
}

void TDBC_GlPaymentRecord::UnpayDepositPayment(TDBC_Factory *ADBC_Factory, qint64 APaymentID, Currency AUnderPaidAmount,
    const QString &AReason, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster,
    TStdPooledThread *AThread)
{
    // AReason ends the audit sentence after "a deposit that is now", so it should be a word such
    // as "deleted" or "refunded".
    OnWorker(*ADBC_Factory->GetDBC<TDBC_GlPayments>(), AThread, QStringLiteral("Underpaying a payment"),
        [=](TStdPooledThread *AWorker) {
            TGlWork work(ADBC_Factory, ASessionMutex, ABroadcaster);
            work.Run([&] { UnderpayWithdrawingInWork(work, APaymentID, AUnderPaidAmount, AReason); }, AWorker);
        });
}

void TDBC_GlPaymentRecord::RefundDepositPayment(TDBC_Factory *ADBC_Factory, qint64 APaymentID,
    const QString &AWhatHappenedToDeposit, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster,
    TStdPooledThread *AThread)
{
    // The refunded amount is not passed in: RefundSourceInWork takes it from the payment's own
    // deposit field.
    OnWorker(*ADBC_Factory->GetDBC<TDBC_GlPayments>(), AThread, QStringLiteral("Refunding a payment"),
        [=](TStdPooledThread *AWorker) {
            TGlWork work(ADBC_Factory, ASessionMutex, ABroadcaster);
            work.Run([&] { RefundSourceInWork(work, APaymentID, AWhatHappenedToDeposit); }, AWorker);
        });
}

void TDBC_GlDepositRecord::DeleteDeposit(TDBC_Factory *ADBC_Factory, qint64 ADepositID, bool ADeletePayments,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    // ADeletePayments chooses what happens to the payments that withdrew: true deletes them and
    // unpays their invoices, false keeps them as part payments.
    OnWorker(*ADBC_Factory->GetDBC<TDBC_GlDeposits>(), AThread, QStringLiteral("Deleting a deposit"),
        [=](TStdPooledThread *AWorker) {
            TGlWork work(ADBC_Factory, ASessionMutex, ABroadcaster);
            std::set<qint64> deleting;
            work.Run([&] { SettleDepositInWork(work, ADepositID, ADeletePayments, false, deleting); }, AWorker);
        });
}

void TDBC_GlDepositRecord::RefundEntireDeposit(TDBC_Factory *ADBC_Factory, qint64 ADepositID, bool ADeletePayments,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    // Takes the same route as DeleteDeposit with the refund flag set, so the deposit row is kept
    // with dsRefundedInFull.
    OnWorker(*ADBC_Factory->GetDBC<TDBC_GlDeposits>(), AThread, QStringLiteral("Refunding a deposit"),
        [=](TStdPooledThread *AWorker) {
            TGlWork work(ADBC_Factory, ASessionMutex, ABroadcaster);
            std::set<qint64> deleting;
            work.Run([&] { SettleDepositInWork(work, ADepositID, ADeletePayments, true, deleting); }, AWorker);
        });
}

namespace {

/// Refunds (else writes off) an amount of the remaining balance; the status follows when the amount
/// reaches the deposit's total.
void CloseBalance(TDBC_Factory *ADBC_Factory, qint64 ADepositID, Currency AAmount, bool ARefund,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    OnWorker(*ADBC_Factory->GetDBC<TDBC_GlDeposits>(), AThread,
        ARefund ? QStringLiteral("Refunding a deposit balance") : QStringLiteral("Writing off a deposit balance"),
        [=](TStdPooledThread *AWorker) {
            TGlWork work(ADBC_Factory, ASessionMutex, ABroadcaster);
            work.Run(
                [&] {
                    TDBC_GlDepositRecord &deposit = work.Deposit(ADepositID);
                    const D::TColumn column = ARefund ? D::DEPOSIT_REFUND_AMOUNT : D::DEPOSIT_WRITE_OFF_AMOUNT;
                    // The amount is held against the whole deposit and not against the balance:
                    // with 100 deposited, 40 leaves the status as it was and 100 closes it.
                    if (AAmount >= deposit.GetMoney(D::DEPOSIT_AMOUNT))
                        deposit.SetDepositStatus(ARefund ? dsRefundedInFull : dsWrittenOffInFull);
                    // Added to what was refunded or written off before: 40 after an earlier 10
                    // gives 50.
                    deposit.SetMoney(column, deposit.GetMoney(column) + AAmount);
                    work.Write(deposit, ttUpdate,
                        ARefund ? QStringLiteral("refund balance") : QStringLiteral("write off balance"));
                    work.Audit(deposit, ARefund ? 224 : 225, QStringLiteral("in the entire remaining balance amount"));
                },
                AWorker);
        });
}

} // namespace

void TDBC_GlDepositRecord::RefundRemainingBalance(TDBC_Factory *ADBC_Factory, qint64 ADepositID, qint64 APaymentID,
    Currency ARefundAmount, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster,
    TStdPooledThread *AThread)
{
    Q_UNUSED(APaymentID); // the refund payment is not stored with the deposit
    CloseBalance(ADBC_Factory, ADepositID, ARefundAmount, true, ASessionMutex, ABroadcaster, AThread);
}

void TDBC_GlDepositRecord::WriteOffRemainingBalance(TDBC_Factory *ADBC_Factory, qint64 ADepositID, qint64 APaymentID,
    Currency AWriteOffAmount, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster,
    TStdPooledThread *AThread)
{
    Q_UNUSED(APaymentID);
    CloseBalance(ADBC_Factory, ADepositID, AWriteOffAmount, false, ASessionMutex, ABroadcaster, AThread);
}

qint64 TDBC_GlDepositRecord::CreateDeposit(TDBC_Factory *ADBC_Factory,
    const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread,
    const TUpdateHandler &AUpdateHandler)
{
    std::unique_ptr<TDBC_GlDepositRecord> deposit = ADBC_Factory->GetDBC<TDBC_GlDeposits>()->NewDeposit();
    // Set before the handler so that the handler can choose another status. The sync info and the
    // identity are reset after it, so whatever it put there is dropped before the insert.
    deposit->SetDepositStatus(dsWithdrawable);
    AUpdateHandler(*deposit);
    deposit->ClearQuickBooksSyncInfo();
    deposit->SetIdentityValue(0);
    // The insert is made by the record itself and not in a TGlWork transaction. It has to precede
    // the audit and the return value, which both rely on the new row.
    deposit->NotifyDBC_Insert(ABroadcaster);
    QString extra;
    // The invoice wins when both origins are set. A deposit with neither gets an audit record
    // without extra text.
    if (const qint64 invoice = deposit->GetId(INVOICE_ID); invoice != 0)
        extra = QStringLiteral(" from the paid amount of deleted ")
            + TDBC_GlInvoiceRecord::GetInvoiceDescription(ADBC_Factory, invoice, true, true);
    else if (const qint64 payment = deposit->GetId(PAYMENT_ID); payment != 0)
        extra = QStringLiteral(" from the unused balance amount of  ")
            + TDBC_GlPaymentRecord::GetPaymentDescription(ADBC_Factory, payment, true, true);
    std::unique_ptr<TDBC_UserActionRecord> action = deposit->PrepareUserAction(101, ASessionMutex);
    if (!extra.isEmpty())
        action->ExtraAction(extra);
    TDBC_UserActionRecord::Post(std::move(action), ABroadcaster, AThread);
    return deposit->GetDepositID();
}

void TDBC_GlDepositRecord::UpdateDeposit(TDBC_Factory *ADBC_Factory, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex,
    void *ABroadcaster, TStdPooledThread *AThread, const TUpdateHandler &AUpdateHandler)
{
    // The record is not loaded from the database here, so the handler has to supply the identity
    // along with the changed columns. ResetModified comes first to drop the marks of the initial
    // values, so that the handler's settings are what counts as changed.
    std::unique_ptr<TDBC_GlDepositRecord> deposit = ADBC_Factory->GetDBC<TDBC_GlDeposits>()->NewDeposit();
    deposit->ResetModified();
    AUpdateHandler(*deposit);
    deposit->NotifyDBC_Update(ABroadcaster);
    TDBC_UserActionRecord::Post(deposit->PrepareUserAction(102, ASessionMutex), ABroadcaster, AThread);
}

} // namespace bcv
