/*
 * Holds the cached client controller: it declares the columns, answers questions from the cached
 * rows, matches portal log-ins and maintains folder names. Column indexes are filled while a row
 * is created, live in the controller and are read by the rows, so FColumnsLock guards their
 * creation and reset. Look-ups by id use the record holder, while counts and lists go through
 * Iterate, which first waits for the load. Log-in matching and folder mapping query the table
 * directly instead of the cache. Office-wide writes loop over cached rows and call their audited
 * instance methods.
 */
#include "records/clients/ClassDBC_Customers.h"

#include "datacache/DBC_Factory.h"
#include "foundation/containers/StdRecordDictionary.h"
#include "foundation/text/TextRoutines.h"
#include "records/clients/ClassDBC_CustomerRecord.h"
#include "sql/rows/ClassSQL_Fields.h"

namespace bcv {

namespace {

using TColumnOwner = TCustomerColumnIndexes;
// Built from the same macro list as the row accessors, so names, types and indexes cannot drift
// apart.
constexpr TRecordColumn<TColumnOwner> kCustomerColumns[] = {BCV_CUSTOMER_COLUMNS(BCV_COLUMN_ENTRY)};
// The 2 covers the identity and deleted columns, which CreateDatabaseRecord names itself, so the
// list must hold 92 entries. A changed list breaks the build here; the literal 94 in
// CreateDatabaseRecord must change with it.
static_assert(std::size(kCustomerColumns) + 2 == 94, "TT_CUSTOMERS has 94 columns");

// Must give the same form that TDBC_CustomerRecord::DeleteServicesProvided searches for. The
// brackets keep service 1 from matching inside "<12>".
QString Tag(qint64 AID)
{
    return QLatin1Char('<') + QString::number(AID) + QLatin1Char('>');
}

/// The last four characters of the lower-cased trimmed text (all of a shorter one).
QString LastFour(const QString &AText)
{
    // Trimming comes before the cut, so trailing blanks do not use up the four places: "12-3456789
    // " gives "6789", and "789" stays "789".
    const QString text = AsciiLowerCase(Trim(AText));
    return text.size() > 4 ? text.right(4) : text;
}

} // namespace

// The order matters: DeclareRecordColumns fills AIndexes, and the timestamp and GUID calls below
// read the indexes it has just set.
void DeclareCustomerColumns(TDBC_Record &ARecord, int ATablesVersion, TCustomerColumnIndexes &AIndexes)
{
    DeclareRecordColumns(ARecord, AIndexes, kCustomerColumns, ATablesVersion);
    // Older databases hold the office under CO_ID. Just the column name is swapped, so the index
    // and the accessors work the same for both schemas.
    if (ATablesVersion < TDBC_Customers::kOfficeColumnRenameVersion)
        ARecord.SetColumnName(QStringLiteral("CUSTOMER_SERVICED_BY_OFFICE_ID"), QStringLiteral("CO_ID"));
    ARecord.SetTimestampFields(AIndexes.IDX_CUSTOMER_CREATED_TIMESTAMP_UTC, AIndexes.IDX_CUSTOMER_UPDATED_TIMESTAMP_UTC,
        TServerTimeManager::dtvServerUTC);
    ARecord.SetDbcmtGuidField(AIndexes.IDX_CUSTOMER_DBCMT_ID);
}

TDBC_Customers::TDBC_Customers(TDBC_Factory *ADBC_Factory)
    : TDBC_CacheBase(ADBC_Factory, etCustomer, QStringLiteral("TT_CUSTOMERS"), QStringLiteral("CUSTOMER_ID"),
        QStringLiteral("CUSTOMER_DELETED"))
{ }

// Forgets the column positions along with the rows, so that the next row created declares them
// afresh; the schema may differ after a reload. The lock is taken after the base clear has
// returned, so that call never runs while holding it.
void TDBC_Customers::Clear()
{
    TDBC_CacheBase::Clear();
    std::lock_guard guard(FColumnsLock);
    ResetColumnIndexes();
    FIdentityIndex = FDeletedIndex = -1;
}

// Polling starts after the base load has returned and needs a tables version of at least
// kPollingTablesVersion; on an older database the cache does not poll.
void TDBC_Customers::Load()
{
    TDBC_CacheBase::Load();
    if (TablesVersionDB() >= kPollingTablesVersion)
        StartPolling();
}

// Declaring a row's columns also writes the shared indexes in this controller. Workers started by
// RunClassForm call this on their own threads, so the lock spans the whole construction and
// declaration.
std::unique_ptr<TDBC_Record> TDBC_Customers::CreateDatabaseRecord()
{
    std::lock_guard guard(FColumnsLock);
    auto record = std::make_unique<TDBC_CustomerRecord>(this, QStringLiteral("TT_CUSTOMERS"),
        QStringLiteral("CUSTOMER_ID"), 0, FIdentityIndex, QStringLiteral("CUSTOMER_DELETED"), false, FDeletedIndex, 94);
    DeclareCustomerColumns(*record, TablesVersionDB(), *this);
    return record;
}

// ---- Look-ups

IDBC_CacheRecord<TDBC_CustomerRecord> TDBC_Customers::GetRecordIntf(qint64 ACustomerID) const
{
    // The holder tests false when no record is found, so callers check it before using the arrow
    // operator.
    return GetRecordHolder<TDBC_CustomerRecord>(ACustomerID);
}

// Waiting first keeps a caller from seeing a half-filled cache, at the price that the call can
// block. The result is the stop flag, which HasSecondaryCustomers relies on.
bool TDBC_Customers::Iterate(bool AIsIteratorReadOnly, const TIterateHandler &AIterateHandler)
{
    WaitForLoadedRecords();
    return TDBC_CacheBase::Iterate(AIsIteratorReadOnly, [&AIterateHandler](TSQL_Record *ARecord, bool &AStop) {
        if (auto *customer = dynamic_cast<TDBC_CustomerRecord *>(ARecord))
            AIterateHandler(customer, AStop);
    });
}

// The deleted check comes before the predicate, so predicates need not repeat it and deleted
// clients never count.
int TDBC_Customers::CountLive(const std::function<bool(TDBC_CustomerRecord *ARecord)> &APredicate)
{
    int count = 0;
    Iterate(true, [&](TDBC_CustomerRecord *ARecord, bool &) {
        if (!ARecord->GetDeletedValue() && APredicate(ARecord))
            ++count;
    });
    return count;
}

int TDBC_Customers::GetCustomerCountByOffice(qint64 AOfficeID)
{
    // A client without an office reads as office 0, so without this test id 0 would count all of
    // those clients.
    if (AOfficeID <= 0)
        return 0;
    return CountLive([AOfficeID](TDBC_CustomerRecord *ARecord) { return ARecord->GetCustomerOfficeID() == AOfficeID; });
}

int TDBC_Customers::GetCustomerCountByUser(qint64 AUserID)
{
    // Same reason as for offices: 0 is what a client without a representative reads as.
    if (AUserID <= 0)
        return 0;
    return CountLive(
        [AUserID](TDBC_CustomerRecord *ARecord) { return ARecord->GetCustomerRepresentativeID() == AUserID; });
}

// Counts the clients this one has referred, not who referred it; referred clients that were
// deleted since are left out.
int TDBC_Customers::GetCustomerCountByReferral(qint64 ACustomerID)
{
    if (ACustomerID <= 0)
        return 0;
    return CountLive([ACustomerID](TDBC_CustomerRecord *ARecord) { return ARecord->GetReferralBy() == ACustomerID; });
}

// This and the next getters share one contract: an id of 0 or below, or one without a record,
// gives an empty text or 0, never an error. Callers cannot tell an unknown client from an empty
// field.
QString TDBC_Customers::GetCustomerReturnType(qint64 ACustomerID) const
{
    if (ACustomerID > 0)
        if (IDBC_CacheRecord<TDBC_CustomerRecord> customer = GetRecordIntf(ACustomerID))
            return customer->GetCustomerReturnType();
    return QString();
}

QString TDBC_Customers::GetCustomerWebPassword(qint64 ACustomerID) const
{
    if (ACustomerID > 0)
        if (IDBC_CacheRecord<TDBC_CustomerRecord> customer = GetRecordIntf(ACustomerID))
            return customer->GetCustomerWebPassword();
    return QString();
}

qint64 TDBC_Customers::GetCustomerOfficeID(qint64 ACustomerID) const
{
    if (ACustomerID > 0)
        if (IDBC_CacheRecord<TDBC_CustomerRecord> customer = GetRecordIntf(ACustomerID))
            return customer->GetCustomerOfficeID();
    return 0;
}

qint64 TDBC_Customers::GetCustomerRepresentativeID(qint64 ACustomerID) const
{
    if (ACustomerID > 0)
        if (IDBC_CacheRecord<TDBC_CustomerRecord> customer = GetRecordIntf(ACustomerID))
            return customer->GetCustomerRepresentativeID();
    return 0;
}

// A result of 0 means the client has no primary client or is itself unknown.
qint64 TDBC_Customers::GetPrimaryCustomerID(qint64 ACustomerID) const
{
    if (ACustomerID > 0)
        if (IDBC_CacheRecord<TDBC_CustomerRecord> customer = GetRecordIntf(ACustomerID))
            return customer->GetPrimaryCustomerID();
    return 0;
}

QStringList TDBC_Customers::GetSecondaryCustomerIDs(qint64 ACustomerID)
{
    // Id 0 would list every client without a primary client, which no caller means.
    QStringList ids;
    if (ACustomerID <= 0)
        return ids;
    // Deleted clients are listed too, unlike in HasSecondaryCustomers, so this list can have
    // entries while that method returns false.
    Iterate(true, [&](TDBC_CustomerRecord *ARecord, bool &) {
        if (ARecord->GetPrimaryCustomerID() == ACustomerID)
            ids << QString::number(ARecord->GetCustomerID());
    });
    return ids;
}

bool TDBC_Customers::HasSecondaryCustomers(qint64 ACustomerID)
{
    if (ACustomerID == 0)
        return false;
    // AStop doubles as the result: it is set anew for each row, the first live match ends the
    // loop, and Iterate returns it. Without a match the last value is false.
    return Iterate(true, [&](TDBC_CustomerRecord *ARecord, bool &AStop) {
        AStop = !ARecord->GetDeletedValue() && ARecord->GetPrimaryCustomerID() == ACustomerID;
    });
}

// Takes a pointer to an index member, so one loop serves all four lists below. The caller owns the
// list, whose values are trimmed, non-empty and free of repeats.
std::unique_ptr<TStdUniqueStringList> TDBC_Customers::GetValueList(int TCustomerColumnIndexes::*AColumn)
{
    auto list = std::make_unique<TStdUniqueStringList>(GetRecordCount(), false);
    Iterate(true, [&](TDBC_CustomerRecord *ARecord, bool &) {
        // The index is read for each row instead of before the loop, since Iterate may first wait
        // for a load that sets it. A negative value means the column is missing, and the list
        // stays empty.
        if (ARecord->GetDeletedValue() || this->*AColumn < 0)
            return;
        const QString value = Trim(ARecord->GetStringByIndex(this->*AColumn));
        if (!value.isEmpty())
            list->TryAdd(value);
    });
    return list;
}

std::unique_ptr<TStdUniqueStringList> TDBC_Customers::GetFilingStatusList()
{
    return GetValueList(&TColumnOwner::IDX_CUSTOMER_FILING_STATUS);
}

std::unique_ptr<TStdUniqueStringList> TDBC_Customers::GetEntityTypeList()
{
    return GetValueList(&TColumnOwner::IDX_CUSTOMER_ENTITY_TYPE);
}

std::unique_ptr<TStdUniqueStringList> TDBC_Customers::GetNeighborhoodList()
{
    return GetValueList(&TColumnOwner::IDX_CUSTOMER_NEIGHBORHOOD);
}

std::unique_ptr<TStdUniqueStringList> TDBC_Customers::GetReturnTypeList()
{
    return GetValueList(&TColumnOwner::IDX_CUSTOMER_RETURN_TYPE);
}

// Returns true when the client was found, even if it has no referral data, so test AReferralBy for
// that.
bool TDBC_Customers::GetReferralInfo(qint64 ACustomerID, qint64 &AReferralBy, Currency &AReferralCredit,
    TDateTime &AReferralDate, QString &AReferralComments) const
{
    // Cleared before any return, so a false result never leaves the caller's old values in place.
    AReferralBy = 0;
    AReferralCredit = Currency();
    AReferralDate = 0;
    AReferralComments.clear();
    if (ACustomerID == 0)
        return false;
    IDBC_CacheRecord<TDBC_CustomerRecord> customer = GetRecordIntf(ACustomerID);
    if (!customer)
        return false;
    AReferralBy = customer->GetReferralBy();
    AReferralCredit = customer->GetReferralCredit();
    AReferralDate = customer->GetReferralDate();
    AReferralComments = customer->GetReferralComments();
    return true;
}

// Adds up matches of client and service, not distinct clients: for services 3 and 5, a client
// tagged "<3><5>" counts twice. Deleted clients count as well. The cache is walked once per
// service, so long id lists cost accordingly.
int TDBC_Customers::GetCustomerServicesProvidedCount(const TStdUniqueIdList &AServicesProvidedIdList)
{
    int count = 0;
    AServicesProvidedIdList.ForEachKey([&](const qint64 &AID) {
        const QString tag = Tag(AID);
        Iterate(true, [&](TDBC_CustomerRecord *ARecord, bool &) {
            if (ARecord->GetCustomerServicesProvided().contains(tag))
                ++count;
        });
    });
    return count;
}

// ---- Names and e-mail

QString TDBC_Customers::GetConsolidatedName(qint64 ACustomerID) const
{
    // An unknown id still gives usable text, for example "Client #12", so callers can put the
    // result straight into a message.
    if (IDBC_CacheRecord<TDBC_CustomerRecord> customer = GetRecordIntf(ACustomerID))
        return customer->GetConsolidatedName();
    return QStringLiteral("Client #") + QString::number(ACustomerID);
}

QString TDBC_Customers::GetCustomerFolderName(qint64 ACustomerID) const
{
    // The static overload works on any field set, so the cached row is passed as plain fields.
    if (IDBC_CacheRecord<TDBC_CustomerRecord> customer = GetRecordIntf(ACustomerID))
        return TDBC_CustomerRecord::GetCustomerFolderName(*customer.GetRecord());
    return QStringLiteral("Client #") + QString::number(ACustomerID);
}

// Static, so code that has just a factory can name a client. The two flags apply to a found
// record; the fallback text ignores them.
QString TDBC_Customers::GetCustomerDescription(
    TDBC_Factory *ADBC_Factory, qint64 ACustomerID, bool APartOfSentence, bool AShowDeleted)
{
    if (IDBC_CacheRecord<TDBC_CustomerRecord> customer
        = ADBC_Factory->GetDBC<TDBC_Customers>()->GetRecordIntf(ACustomerID))
        return customer->GetCustomerDescription(APartOfSentence, AShowDeleted);
    return QStringLiteral("Client #") + QString::number(ACustomerID);
}

void TDBC_Customers::GetCustomerEmailRecipientsForCustomer(
    qint64 ACustomerID, TEmailRecipients &AEmailRecipients, QString &AEmailText) const
{
    // Both outputs are reset first, so an unknown client reads as having no recipients. The false
    // passed below keeps the send permissions in force, leaving out addresses the client does not
    // want used.
    AEmailRecipients = rcpNone;
    AEmailText.clear();
    if (ACustomerID == 0)
        return;
    if (IDBC_CacheRecord<TDBC_CustomerRecord> customer = GetRecordIntf(ACustomerID))
        customer->GetCustomerEmailRecipients(AEmailRecipients, AEmailText, false);
}

// Resolves the document to its client, then uses the client's own rules. ACustomerID stays set
// even when that client has no usable address, so a caller can tell this case from a document
// without a client.
void TDBC_Customers::GetCustomerEmailRecipientsForDocument(
    qint64 ADocID, qint64 &ACustomerID, TEmailRecipients &AEmailRecipients, QString &AEmailText) const
{
    ACustomerID = 0;
    AEmailRecipients = rcpNone;
    AEmailText.clear();
    if (ADocID == 0)
        return;
    try {
        // The id is a number turned into digits, so it can be joined into the statement without a
        // parameter.
        const Variant value = DBC_Factory()->sqlGetValue(
            QStringLiteral("SELECT [CUSTOMER_ID] AS [RESULT] FROM [TT_DOCS] WHERE [DOC_ID]=")
            + QString::number(ADocID));
        ACustomerID = value.IsNull() ? 0 : value.ToInt64();
    } catch (const Exception &) {
        ACustomerID = 0; // a document that cannot be read has no client to mail
    }
    if (ACustomerID != 0)
        GetCustomerEmailRecipientsForCustomer(ACustomerID, AEmailRecipients, AEmailText);
}

// Both parts are needed: a recipient kind without an address text, or the reverse, is not enough
// to send.
bool TDBC_Customers::CanEmailToCustomer(qint64 ACustomerID) const
{
    TEmailRecipients recipients = rcpNone;
    QString text;
    GetCustomerEmailRecipientsForCustomer(ACustomerID, recipients, text);
    return recipients != rcpNone && !text.isEmpty();
}

bool TDBC_Customers::CanEmailToCustomer(qint64 ACustomerID, TEmailRecipients AEmailRecipients) const
{
    TEmailRecipients recipients = rcpNone;
    QString text;
    GetCustomerEmailRecipientsForCustomer(ACustomerID, recipients, text);
    // Stricter than the overload above: the recipients found must cover the ones asked for, not
    // just be something other than rcpNone.
    return EmailRecipientsCover(recipients, AEmailRecipients) && !text.isEmpty();
}

// ---- Client-portal log-in match

qint64 TDBC_Customers::SOA_MatchCustomer(TSQL_Query *AQueryOrNil, const QString &ALogin, const QString &ASecurityCode,
    QString &APassword, TCustomerPersonType &ACustomerPersonType, const TPasswordCheckProc &APasswordCheckProc)
{
    APassword.clear();
    ACustomerPersonType = cptUnknown;
    const QString login = AsciiLowerCase(Trim(ALogin));
    const QString code = AsciiLowerCase(Trim(ASecurityCode));
    // An empty code must stop here; otherwise it would equal the empty last four of a client that
    // lacks one of the numbers.
    if (login.isEmpty() || code.isEmpty())
        return 0;

    // Declared outside the block so that a query created here lives until the iteration has ended;
    // a query passed in stays the caller's.
    TSQL_QueryPtr ownQuery;
    if (!AQueryOrNil) {
        ownQuery = DBC_Factory()->CreateQuery();
        AQueryOrNil = ownQuery.get();
    }
    qint64 match = 0;
    bool ambiguous = false;
    const auto text = [](TSQL_Query &ARow, const char *AName) {
        const Variant value = ARow.FieldByName(QLatin1String(AName)).Value();
        return value.IsNull() ? QString() : value.ToString();
    };
    DBC_Factory()->sqlIterate(*AQueryOrNil,
        QStringLiteral(
            "SELECT [CUSTOMER_ID], [CUSTOMER_TP_EMAIL], [CUSTOMER_TP_SSN4], [CUSTOMER_SP_EMAIL], "
            "[CUSTOMER_SP_SSN4], [CUSTOMER_EIN], [WEB_PASSWORD] FROM [TT_CUSTOMERS] WHERE [CUSTOMER_DELETED]=0"),
        [&](TSQL_Query &ARow) {
            // Further rows are skipped cheaply once two clients have matched, because no later row
            // can make the result unique again.
            if (ambiguous)
                return;
            const QString password = Trim(text(ARow, "WEB_PASSWORD"));
            // With a check in place, a client without a stored password can never match, whatever
            // the check function would say to an empty text.
            if (APasswordCheckProc && password.isEmpty())
                return;
            const Variant idValue = ARow.FieldByName(QStringLiteral("CUSTOMER_ID")).Value();
            const qint64 id = idValue.IsNull() ? 0 : idValue.ToInt64();
            const QString ein = LastFour(text(ARow, "CUSTOMER_EIN"));
            // Shared by taxpayer and spouse, each with their own e-mail and number, while the EIN
            // fits either. The code is compared whole with the last four: for EIN "12-3456789" the
            // code "6789" matches and the full number does not. The password check runs last, on
            // rows that already fit.
            const auto matches = [&](const char *AEmailColumn, const char *ASsnColumn) {
                const QString email = AsciiLowerCase(Trim(text(ARow, AEmailColumn)));
                const QString ssn = LastFour(text(ARow, ASsnColumn));
                if (email.isEmpty() || (ssn.isEmpty() && ein.isEmpty()) || email != login)
                    return false;
                if (code != ssn && code != ein)
                    return false;
                return !APasswordCheckProc || APasswordCheckProc(password);
            };
            // Records a match or marks the result ambiguous if another client matched before. When
            // both spouses of one client fit, for example through a shared e-mail and the EIN, the
            // taxpayer is kept and the result stays unique.
            const auto take = [&](TCustomerPersonType AType) {
                if (match != 0 && match != id) {
                    ambiguous = true;
                    return;
                }
                if (match == id && AType == cptSpouse)
                    return; // the taxpayer of the same client matched first
                match = id;
                ACustomerPersonType = AType;
                APassword = password;
            };
            if (matches("CUSTOMER_TP_EMAIL", "CUSTOMER_TP_SSN4")) {
                // The taxpayer is tested first in each row, so an earlier match here can only come
                // from another row.
                if (match != 0) {
                    ambiguous = true;
                    return;
                }
                take(cptTaxpayer);
            }
            if (!ambiguous && matches("CUSTOMER_SP_EMAIL", "CUSTOMER_SP_SSN4"))
                take(cptSpouse);
        });
    // The outputs may hold the first match by now, so they are cleared to agree with the returned
    // 0.
    if (ambiguous) {
        APassword.clear();
        ACustomerPersonType = cptUnknown;
        return 0;
    }
    return match;
}

// Same match for callers that do not need to know which spouse logged in; APassword is likewise
// empty when 0 is returned.
qint64 TDBC_Customers::SOA_GetCustomerPassword(TSQL_Query *AQueryOrNil, const QString &ALogin,
    const QString &ASecurityCode, QString &APassword, const TPasswordCheckProc &APasswordCheckProc)
{
    TCustomerPersonType personType = cptUnknown;
    return SOA_MatchCustomer(AQueryOrNil, ALogin, ASecurityCode, APassword, personType, APasswordCheckProc);
}

// ---- Folder mapping

void TDBC_Customers::CreateFolderMapping(qint64 ACustomerID, const QString &ATargetFolderName)
{
    TSQL_Parameter folder;
    folder.Name = QStringLiteral("p");
    folder.Value = Variant(ATargetFolderName);
    folder.DataType = ftWideString;
    DBC_Factory()->sqlExec(
        QStringLiteral("UPDATE [TT_CUSTOMERS] SET [CUSTOMER_SYNC_FOLDER_NAME]=:p WHERE [CUSTOMER_ID]=")
            + QString::number(ACustomerID),
        {folder});
}

// Stores NULL rather than an empty text, which ClearFolderMappingForFolder skips as unmapped.
void TDBC_Customers::ClearFolderMappingForCustomer(qint64 ACustomerID)
{
    DBC_Factory()->sqlExec(
        QStringLiteral("UPDATE [TT_CUSTOMERS] SET [CUSTOMER_SYNC_FOLDER_NAME]=NULL WHERE [CUSTOMER_ID]=")
        + QString::number(ACustomerID));
}

// Compares names trimmed and without regard to ASCII case, so " Acme" also clears a client mapped
// to "ACME". Deleted clients are included, because the query does not filter them.
void TDBC_Customers::ClearFolderMappingForFolder(const QString &ATargetFolderName)
{
    const QString target = AsciiUpperCase(Trim(ATargetFolderName));
    // A blank target would otherwise match clients whose stored folder name is blank.
    if (target.isEmpty())
        return;
    TStdUniqueIdList ids(10, true);
    TSQL_QueryPtr query = DBC_Factory()->CreateQuery();
    DBC_Factory()->sqlIterate(*query,
        QStringLiteral("SELECT [CUSTOMER_ID], [CUSTOMER_SYNC_FOLDER_NAME] FROM [TT_CUSTOMERS]"), [&](TSQL_Query &ARow) {
            const Variant folder = ARow.FieldByName(QStringLiteral("CUSTOMER_SYNC_FOLDER_NAME")).Value();
            if (!folder.IsNull() && AsciiUpperCase(Trim(folder.ToString())) == target)
                ids.TryAdd(ARow.FieldByName(QStringLiteral("CUSTOMER_ID")).Value().ToInt64());
        });
    // The updates reuse the query object, so the ids are collected first and written after the
    // iteration has ended. Batches of 50 keep the IN list short: 120 ids take three statements.
    ids.Batch(50, [&](const TStdUniqueIdList &ABatch) {
        DBC_Factory()->sqlExec(*query,
            QStringLiteral("UPDATE [TT_CUSTOMERS] SET [CUSTOMER_SYNC_FOLDER_NAME]=NULL WHERE [CUSTOMER_ID] IN (")
                + ABatch.GetListOfIDs(QStringLiteral(",")) + QLatin1Char(')'));
    });
}

// For SQL written by hand, which does not pass through the column renaming in
// DeclareCustomerColumns; both must test the same version.
QString TDBC_Customers::FN_CUSTOMER_SERVICED_BY_OFFICE_ID() const
{
    return TablesVersionDB() < kOfficeColumnRenameVersion ? QStringLiteral("CO_ID")
                                                          : QStringLiteral("CUSTOMER_SERVICED_BY_OFFICE_ID");
}

// ---- Office-wide writes

void TDBC_Customers::DeleteQuickBooksSyncInfoForOffice(
    qint64 AOfficeID, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    // Iterates with the read-only flag off because the callback changes the rows. Clients without
    // sync data are skipped by the instance method and leave no audit record.
    Iterate(false, [&](TDBC_CustomerRecord *ARecord, bool &) {
        if (!ARecord->GetDeletedValue() && ARecord->GetCustomerOfficeID() == AOfficeID)
            ARecord->DeleteQuickBooksSyncInfo(ASessionMutex, ABroadcaster, AThread);
    });
}

void TDBC_Customers::DeleteServicedByOffice(
    qint64 AOfficeID, const ISQL_FrameWorkSessionMutexPtr &ASessionMutex, void *ABroadcaster, TStdPooledThread *AThread)
{
    Iterate(false, [&](TDBC_CustomerRecord *ARecord, bool &) {
        // Deleted clients are included here, unlike in the QuickBooks clear above, so no row keeps
        // pointing to the office and an undeleted client does not return with it.
        if (ARecord->GetCustomerOfficeID() == AOfficeID)
            ARecord->DeleteServicedByOffice(ASessionMutex, ABroadcaster, AThread);
    });
}

} // namespace bcv
