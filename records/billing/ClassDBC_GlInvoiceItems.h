// The items of an invoice: the item row, the in-memory item table kept in the invoice's INVOICE_ITEMS
// blob (label 0xFAFBFC07, version 1, then the identity-table stream), and the amount and total rules.
#pragma once

#include "foundation/containers/StdRecordDictionary.h"
#include "foundation/core/Currency.h"
#include "platform/richtext/ExtRichText.h"
#include "sql/rows/ClassSQL_Table.h"
#include "sql/session/SessionServices.h"

#include <QString>
#include <functional>
#include <memory>

namespace bcv {

class TDBC_Factory;
class TDBC_GlInvoiceRecord;
class TStdPooledThread;

inline constexpr quint32 kGlInvoiceItemTableLabel = 0xFAFBFC07;
/// The schema version above which items carry REFERRAL_CREDIT_ID.
inline constexpr int kGlReferralCreditItemVersion = 178;

/// An item's amount: rate times quantity kept exactly to four decimals (ties to even), then rounded to two
/// decimals half away from zero. Raises "Currency product out of range" when the product does not fit.
Currency GlInvoiceItemAmount(Currency ARate, Currency AQuantity);
/// The hours of a duration in minutes, to the nearest ten-thousandth (90 give 1.5, 1 gives 0.0167).
Currency GlWorkTimeDurationToQuantity(qint64 ADurationInMinutes);
/// "Income invoice item" (sentence case; lower-case start as part of a sentence) for an account whose
/// type has a text, else "Invoice item". Reads the account row on the calling thread.
QString GlAccountTypeItemCaption(TDBC_Factory *ADBC_Factory, qint64 AAccountID, bool APartOfSentence);

/// One invoice item. Its columns sit at fixed positions (the order of declaration is the order of the
/// stored fields), so an item in a table and a free-standing one read alike. One thread at a time; an
/// item in a table is owned by it, any other by whoever made it.
class TDBC_GlInvoiceItemRecord : public TSQL_Record
{
public:
    enum TColumn : int {
        II_ID,
        II_DELETED,
        ACCOUNT_ID,
        II_RATE,
        II_QTY,
        II_WEEK,
        II_MONTH,
        II_QUARTER,
        II_YEAR,
        II_BILLING_DESCRIPTION,
        II_COMMENTS,
        II_COMMENTS_RTF,
        II_SERVICED,
        II_CREATED_TIMESTAMP_UTC,
        II_UPDATED_TIMESTAMP_UTC,
        WT_ID,
        REFERRAL_CREDIT_ID,
    };

    /// Declares the columns; REFERRAL_CREDIT_ID only above schema 178.
    TDBC_GlInvoiceItemRecord(TSQL_Core *ASQL_Core, int ATablesVersion);
    /// A new free-standing item of the factory's schema: id 0, not deleted, the rest Null. Caller owns it.
    static std::unique_ptr<TDBC_GlInvoiceItemRecord> Create(TDBC_Factory *ADBC_Factory);

    std::unique_ptr<TSQL_Record> GetCopy() const override;
    /// Every column Null and modified, then II_DELETED False.
    void SetAllValuesToDefault() override;

    bool HasReferralCreditColumn() const { return FHasReferralCredit; }

    qint64 GetInvoiceItemID() const { return GetIdOrZeroByIndex(II_ID); }
    bool IsDeleted() const { return GetBoolOrFalseByIndex(II_DELETED); }
    /// Money columns by the money rule (Null 0; other kinds than money or float must be 0).
    Currency GetRate() const { return GetMoneyByIndex(II_RATE); }
    Currency GetQty() const { return GetMoneyByIndex(II_QTY); }
    void SetRate(Currency AValue) { SetValueByIndex(II_RATE, Variant(AValue)); }
    void SetQty(Currency AValue) { SetValueByIndex(II_QTY, Variant(AValue)); }
    qint32 GetWeek() const { return GetIntegerOrZeroByIndex(II_WEEK); }
    qint32 GetMonth() const { return GetIntegerOrZeroByIndex(II_MONTH); }
    qint32 GetQuarter() const { return GetIntegerOrZeroByIndex(II_QUARTER); }
    qint32 GetYear() const { return GetIntegerOrZeroByIndex(II_YEAR); }
    /// Stored as 32-bit integers.
    void SetWeek(qint32 AValue) { SetValueByIndex(II_WEEK, Variant(AValue)); }
    void SetMonth(qint32 AValue) { SetValueByIndex(II_MONTH, Variant(AValue)); }
    void SetQuarter(qint32 AValue) { SetValueByIndex(II_QUARTER, Variant(AValue)); }
    void SetYear(qint32 AValue) { SetValueByIndex(II_YEAR, Variant(AValue)); }
    void SetPeriod(qint32 AYear, qint32 AQuarter, qint32 AMonth, qint32 AWeek);
    /// The whole day (rounded down); 0 for Null.
    TDateTime GetServicedDate() const;
    /// Stores the whole day as a 32-bit day number.
    void SetServicedDate(TDateTime AServicedDate);
    QString GetBillingDescription() const { return GetStringByIndex(II_BILLING_DESCRIPTION); }
    /// Trimmed; Null when nothing remains.
    void SetBillingDescription(const QString &AValue);
    TExtRichText GetComments() const;
    void SetComments(const TExtRichText &AComments);
    /// The plain text only; the rich text becomes Null.
    void SetComments(const QString &AComments);
    qint64 GetWorkTimeID() const { return GetIdOrZeroByIndex(WT_ID); }
    qint64 GetAccountID() const { return GetIdOrZeroByIndex(ACCOUNT_ID); }
    /// 0 is stored as 0, not Null.
    void SetWorkTimeID(qint64 AValue) { SetValueByIndex(WT_ID, Variant(AValue)); }
    void SetAccountID(qint64 AValue) { SetValueByIndex(ACCOUNT_ID, Variant(AValue)); }
    /// 0 on databases at schema 178 or lower; the setter does nothing there.
    qint64 GetReferralCreditID() const;
    void SetReferralCreditID(qint64 AValue);
    void SetUpdatedTimeStampUTC(TDateTime AUpdatedDateTimeUTC);
    /// Stamps the server's UTC time: created when the id or the created stamp is 0, updated always.
    void UpdateTimestampFields(TDBC_Factory *ADBC_Factory);

    /// Rate times quantity kept exactly to four decimals (ties to even), then rounded to two decimals
    /// half away from zero.
    Currency GetAmount() const;
    bool LinkedToWorkTime() const { return GetWorkTimeID() != 0; }
    bool LinkedToReferralCredit() const { return GetReferralCreditID() != 0; }
    bool CanBeDuplicated() const { return !LinkedToWorkTime() && !LinkedToReferralCredit(); }

    /// "Invoice item #3: \"Tax return\" serviced on 2024-03-01 in the amount of $100.00" (the account
    /// type's text in front of "invoice item" when the account is known), "New Invoice Item" for id 0.
    QString GetInvoiceItemDescription(TDBC_Factory *ADBC_Factory, bool APartOfSentence, bool AShowDeleted) const;

    // ---- Audit records: pushed onto the invoice record, written with its next own audit record.
    void CreateNewInvoiceItem(TDBC_Factory *ADBC_Factory, TDBC_GlInvoiceRecord &AInvoice,
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);
    void UpdateInvoiceItem(TDBC_Factory *ADBC_Factory, TDBC_GlInvoiceRecord &AInvoice, const QString &AExtraAction,
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);
    /// Marks the item deleted and audits it (229); an item already deleted is left alone.
    void DeleteInvoiceItem(TDBC_Factory *ADBC_Factory, TDBC_GlInvoiceRecord &AInvoice,
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);
    /// With work time: audits the unlinking (230, "from " and AWorkTimeDescription), then WT_ID := 0.
    void UnlinkInvoiceItemFromWorkTimeItem(TDBC_Factory *ADBC_Factory, TDBC_GlInvoiceRecord &AInvoice,
        const QString &AWorkTimeDescription, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster,
        TStdPooledThread *AThread);

private:
    void PostUserAction(TDBC_Factory *ADBC_Factory, TDBC_GlInvoiceRecord &AInvoice, int AActionCode,
        const QString &AExtraAction, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster,
        TStdPooledThread *AThread);

    bool FHasReferralCredit;
};

/// The items of one invoice in memory. Lives for one operation; one thread at a time (the table's lock
/// guards walks, which run their handler under it). Owns its items.
class TDBC_GlInvoiceItemTable : public TSQL_IdentityTable
{
public:
    using TIterateHandler1 = std::function<void(TDBC_GlInvoiceItemRecord *ARecord, bool &AStop)>;
    using TIterateHandler2 = std::function<void(TDBC_GlInvoiceItemRecord *ARecord)>;

    /// An empty table for the factory's schema version (may be null: the newest layout).
    explicit TDBC_GlInvoiceItemTable(TDBC_Factory *ADBC_Factory);
    TDBC_GlInvoiceItemTable(TSQL_Core *ASQL_Core, int ATablesVersion);

    int TablesVersion() const { return FTablesVersion; }
    /// A new item of this table's layout, not yet in the table. The caller owns it.
    std::unique_ptr<TDBC_GlInvoiceItemRecord> CreateDatabaseRecord() const;

    /// Null changes nothing; otherwise the blob replaces the content. Raises "Failed to read table from
    /// stream: invalid table label" / "… invalid table version" for a wrong header, the inner layers'
    /// messages, and "Variant is not a byte array in CopyFromBlobVariantToStream" for another value.
    void LoadFromVariant(const Variant &AValue);
    /// The whole table, deleted items included, as a byte-array variant.
    Variant SaveToVariant();

    Currency GetTotalAmount();
    bool Iterate(TRecordFilter ARecordFilter, const TIterateHandler1 &AIterateHandler);
    void Iterate(TRecordFilter ARecordFilter, const TIterateHandler2 &AIterateHandler);
    /// The distinct accounts of the live items (0 included). The caller owns the list.
    std::unique_ptr<TStdUniqueIdList> GetAccountIDs();

    /// Builds a new item, adds it (next id) and posts its creation audit record. The table owns the item.
    TDBC_GlInvoiceItemRecord *AddInvoiceItem(TDBC_GlInvoiceRecord &AInvoice, qint64 AAccountID, Currency ARate,
        Currency AQuantity, TDateTime AServicedDate, qint32 AYear, qint32 AQuarter, qint32 AMonth, qint32 AWeek,
        const QString &ABillingDescription, const QString &AComments, const Variant &ACommentsRtf,
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);
    /// As AddInvoiceItem for work time: the quantity is the duration in hours, WT_ID the work time.
    TDBC_GlInvoiceItemRecord *AddWorkTimeInvoiceItem(TDBC_GlInvoiceRecord &AInvoice, qint64 AWorkTimeID,
        qint64 AWorkTimeAccountID, Currency ABudgetedRate, qint64 ADurationInMinutes, TDateTime AServicedDate,
        qint32 AYear, qint32 AQuarter, qint32 AMonth, qint32 AWeek, const QString &AWorkTimeBillingDescription,
        const QString &AWorkTimeComments, const Variant &AWorkTimeCommentsRtf,
        const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread);
    /// Stores a free-standing item into the table (id 0: added under the next id), writes the id back
    /// into it and audits (102 for a known id, 101 for a new one); answers the id. Raises "Record not
    /// found in the SQL Table with RecordID=N" for an unknown id.
    qint64 UpdateInvoiceItem(TDBC_GlInvoiceRecord &AInvoice, TDBC_GlInvoiceItemRecord &AItem,
        const QString &AExtraAction, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster,
        TStdPooledThread *AThread);

    // ---- Class forms on a blob; each loads a temporary table.
    static Currency GetTotalAmount(TDBC_Factory *ADBC_Factory, const Variant &AInvoiceItemTableVariant);
    static int GetNonDeletedCount(TDBC_Factory *ADBC_Factory, const Variant &AInvoiceItemTableVariant);
    /// The handler's items die with the temporary table.
    static void Iterate(TDBC_Factory *ADBC_Factory, const Variant &AInvoiceItemTableVariant,
        TRecordFilter ARecordFilter, const TIterateHandler2 &AIterateHandler);
    /// Sets (never clears) the flags from the live items, only those of the list when one is given.
    static void UpdateLinkFlags(TDBC_Factory *ADBC_Factory, const Variant &AInvoiceItemTableVariant,
        bool &ALinkedToWorkTime, bool &ALinkedToReferralCredit, const TStdUniqueIdList *AInvoiceItemIdList);
    /// A free-standing copy of the live item, or nullptr. The caller owns it.
    static std::unique_ptr<TDBC_GlInvoiceItemRecord> GetInvoiceItemRecord(
        TDBC_Factory *ADBC_Factory, const Variant &AInvoiceItemTableVariant, qint64 AInvoiceItemID);
    /// A new blob holding copies (renumbered 1, 2, …) of the live items that may be duplicated.
    static Variant DuplicateInvoiceItems(TDBC_Factory *ADBC_Factory, const Variant &AInvoiceItemTableVariant);

private:
    TDBC_GlInvoiceItemRecord *AppendInvoiceItem(qint64 AAccountID, Currency ARate, Currency AQuantity,
        TDateTime AServicedDate, qint32 AYear, qint32 AQuarter, qint32 AMonth, qint32 AWeek,
        const QString &ABillingDescription, const QString &AComments, const Variant &ACommentsRtf);

    TDBC_Factory *FDBC_Factory;
    int FTablesVersion;
};

} // namespace bcv
