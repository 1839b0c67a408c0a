/*
 * Gives access to the associates of clients, both as cached records and as texts read straight
 * from SQL rows. The controller builds each record field by field and fills its column indexes on
 * the way; the record's accessors then find their values through those indexes, so Clear and
 * record creation share one lock. The static readers and the record methods build names and
 * salutations with the same helpers. The table class groups records by client and judges from them
 * whether a client can get campaign mail.
 */
#include "records/clients/ClassDBC_CustomerAssociates.h"

#include "datacache/DBC_Factory.h"
#include "foundation/text/CommonRoutines.h"
#include "foundation/text/EmailAddress.h"
#include "foundation/text/TextRoutines.h"
#include "records/clients/ClassDBC_CustomerRecord.h"
#include "sql/driver/SQL_Driver.h"
#include "sql/rows/ClassSQL_Table.h"

#include <QScopeGuard>

namespace bcv {

namespace {

// Records and the table class take the name from here, but the SQL texts below spell it out and
// have to be changed along with it.
const QString kTable = QStringLiteral("TT_CUSTOMER_ASSOCIATES");

// Null and blank-only columns both come back as empty text, so callers need a single isEmpty
// check.
QString QueryText(const TSQL_Query &AQuery, const char *AName)
{
    const Variant value = AQuery.FieldByName(QLatin1String(AName)).Value();
    return value.IsNull() ? QString() : Trim(value.ToString());
}

// Counterpart of QueryText for a set of fields, with empty text as the fallback value.
QString FieldText(const TSQL_Fields &AFields, const char *AName)
{
    return Trim(AFields.TryStringByName(QLatin1String(AName), QString()));
}

/// The associate columns of the campaign query, after the client id.
const char *const kCampaignColumns[] = {"ASSOC_ID", "ASSOC_NAME", "ASSOC_EMAIL_LIST", "ASSOC_EMAIL", "ASSOC_PREFIX",
    "ASSOC_FIRST_NAME", "ASSOC_MIDDLE_NAME", "ASSOC_LAST_NAME", "ASSOC_SUFFIX", "ASSOC_ADDRESS_LINE1",
    "ASSOC_ADDRESS_LINE2", "ASSOC_ADDRESS_LINE3", "ASSOC_ADDRESS_CITY", "ASSOC_ADDRESS_STATE", "ASSOC_ADDRESS_ZIP",
    "ASSOC_ADDRESS_COUNTRY", "ASSOC_SALUTATION", "ASSOC_SALUTATION_TYPE"};

} // namespace

// ---- Controller

TDBC_CustomerAssociates::TDBC_CustomerAssociates(TDBC_Factory *ADBC_Factory) : TDBC_Base(ADBC_Factory, etAssociate) { }

// Forgets where the columns are. The indexes stay at -1 until CreateDatabaseRecord adds the fields
// again.
void TDBC_CustomerAssociates::Clear()
{
    TDBC_Base::Clear();
    // The lock is taken after the base class has cleared, and covers only the indexes.
    // CreateDatabaseRecord holds the same lock, so no record is built while they are half reset.
    std::lock_guard guard(FColumnsLock);
    // A field added in CreateDatabaseRecord has to be listed here too, or its index would survive
    // a Clear.
    for (int *index :
        {&IDX_ASSOC_ID, &IDX_ASSOC_DELETED, &IDX_CUSTOMER_ID, &IDX_ASSOC_EMAIL, &IDX_ASSOC_NAME, &IDX_ASSOC_ENTITY_TYPE,
            &IDX_ASSOC_LAST_NAME, &IDX_ASSOC_FIRST_NAME, &IDX_ASSOC_WORK_PHONE, &IDX_ASSOC_HOME_PHONE,
            &IDX_ASSOC_CELL_PHONE, &IDX_ASSOC_OTHER_PHONE, &IDX_ASSOC_FAX, &IDX_ASSOC_BIRTH_DATE, &IDX_ASSOC_SSN4,
            &IDX_ASSOC_MAIL_LIST, &IDX_ASSOC_EMAIL_LIST, &IDX_ASSOC_MIDDLE_NAME, &IDX_ASSOC_PREFIX, &IDX_ASSOC_SUFFIX,
            &IDX_ASSOC_POSITION, &IDX_ASSOC_ADDRESS_LINE1, &IDX_ASSOC_ADDRESS_LINE2, &IDX_ASSOC_ADDRESS_LINE3,
            &IDX_ASSOC_ADDRESS_CITY, &IDX_ASSOC_ADDRESS_STATE, &IDX_ASSOC_ADDRESS_ZIP, &IDX_ASSOC_ADDRESS_COUNTRY,
            &IDX_ASSOC_LANGUAGE, &IDX_ASSOC_NOTES, &IDX_ASSOC_NOTES_RTF, &IDX_ASSOC_URL, &IDX_ASSOC_SALUTATION,
            &IDX_ASSOC_SALUTATION_TYPE, &IDX_ASSOC_CREATED_TIMESTAMP_UTC, &IDX_ASSOC_UPDATED_TIMESTAMP_UTC})
        *index = -1;
}

// Defines the layout of an associate record. The id and the deleted flag come from the
// constructor, the other columns from the calls to add.
std::unique_ptr<TDBC_Record> TDBC_CustomerAssociates::CreateDatabaseRecord()
{
    // Held for the whole build, because adding the fields goes through the controller's shared
    // index members.
    std::lock_guard guard(FColumnsLock);
    // The final 36 equals the number of columns: the id, the deleted flag and the 34 fields added
    // below. It has to follow when a column is added or removed.
    auto record = std::make_unique<TDBC_CustomerAssociateRecord>(this, kTable, QStringLiteral("ASSOC_ID"), 0,
        IDX_ASSOC_ID, QStringLiteral("ASSOC_DELETED"), false, IDX_ASSOC_DELETED, 36);
    // The deleted flag starts Null like every other field.
    record->SetValueByIndex(IDX_ASSOC_DELETED, Variant::Null());
    // The index is passed by reference, so that the member the accessors use later is the one that
    // goes with this field.
    const auto add = [&](const char *AName, TFieldType AType, int &AIndex) {
        record->AddField(QString::fromLatin1(AName), AType, Variant::Null(), AIndex);
    };
    add("ASSOC_EMAIL", ftWideString, IDX_ASSOC_EMAIL);
    add("CUSTOMER_ID", ftLargeint, IDX_CUSTOMER_ID);
    add("ASSOC_NAME", ftWideString, IDX_ASSOC_NAME);
    add("ASSOC_ENTITY_TYPE", ftWideString, IDX_ASSOC_ENTITY_TYPE);
    add("ASSOC_LAST_NAME", ftWideString, IDX_ASSOC_LAST_NAME);
    add("ASSOC_FIRST_NAME", ftWideString, IDX_ASSOC_FIRST_NAME);
    add("ASSOC_WORK_PHONE", ftWideString, IDX_ASSOC_WORK_PHONE);
    add("ASSOC_HOME_PHONE", ftWideString, IDX_ASSOC_HOME_PHONE);
    add("ASSOC_CELL_PHONE", ftWideString, IDX_ASSOC_CELL_PHONE);
    add("ASSOC_OTHER_PHONE", ftWideString, IDX_ASSOC_OTHER_PHONE);
    add("ASSOC_FAX", ftWideString, IDX_ASSOC_FAX);
    add("ASSOC_BIRTH_DATE", ftDate, IDX_ASSOC_BIRTH_DATE);
    add("ASSOC_SSN4", ftWideString, IDX_ASSOC_SSN4);
    add("ASSOC_MAIL_LIST", ftBoolean, IDX_ASSOC_MAIL_LIST);
    add("ASSOC_EMAIL_LIST", ftInteger, IDX_ASSOC_EMAIL_LIST);
    add("ASSOC_MIDDLE_NAME", ftWideString, IDX_ASSOC_MIDDLE_NAME);
    add("ASSOC_PREFIX", ftWideString, IDX_ASSOC_PREFIX);
    add("ASSOC_SUFFIX", ftWideString, IDX_ASSOC_SUFFIX);
    add("ASSOC_POSITION", ftWideString, IDX_ASSOC_POSITION);
    add("ASSOC_ADDRESS_LINE1", ftWideString, IDX_ASSOC_ADDRESS_LINE1);
    add("ASSOC_ADDRESS_LINE2", ftWideString, IDX_ASSOC_ADDRESS_LINE2);
    add("ASSOC_ADDRESS_LINE3", ftWideString, IDX_ASSOC_ADDRESS_LINE3);
    add("ASSOC_ADDRESS_CITY", ftWideString, IDX_ASSOC_ADDRESS_CITY);
    add("ASSOC_ADDRESS_STATE", ftWideString, IDX_ASSOC_ADDRESS_STATE);
    add("ASSOC_ADDRESS_ZIP", ftWideString, IDX_ASSOC_ADDRESS_ZIP);
    add("ASSOC_ADDRESS_COUNTRY", ftWideString, IDX_ASSOC_ADDRESS_COUNTRY);
    add("ASSOC_LANGUAGE", ftWideString, IDX_ASSOC_LANGUAGE);
    add("ASSOC_NOTES", ftWideString, IDX_ASSOC_NOTES);
    add("ASSOC_NOTES_RTF", ftBlob, IDX_ASSOC_NOTES_RTF);
    add("ASSOC_URL", ftWideString, IDX_ASSOC_URL);
    add("ASSOC_SALUTATION", ftWideString, IDX_ASSOC_SALUTATION);
    add("ASSOC_SALUTATION_TYPE", ftInteger, IDX_ASSOC_SALUTATION_TYPE);
    add("ASSOC_CREATED_TIMESTAMP_UTC", ftDateTime, IDX_ASSOC_CREATED_TIMESTAMP_UTC);
    add("ASSOC_UPDATED_TIMESTAMP_UTC", ftDateTime, IDX_ASSOC_UPDATED_TIMESTAMP_UTC);
    // Has to follow the two timestamp fields, since it takes their indexes by value and they are
    // set only by then.
    record->SetTimestampFields(
        IDX_ASSOC_CREATED_TIMESTAMP_UTC, IDX_ASSOC_UPDATED_TIMESTAMP_UTC, TServerTimeManager::dtvServerUTC);
    // Setting the deleted flag and adding fields is only preparation, so the new record must not
    // count as edited.
    record->ResetModified();
    return record;
}

// The query must stand on a row and its SELECT must contain these four columns; both callers in
// this file see to that.
QString TDBC_CustomerAssociates::DB_GetAssociateNameFromQuery(const TSQL_Query &AQuery)
{
    return TDBC_CustomerRecord::GetTaxpayerName(QueryText(AQuery, "ASSOC_FIRST_NAME"),
        QueryText(AQuery, "ASSOC_LAST_NAME"), QueryText(AQuery, "ASSOC_POSITION"), QueryText(AQuery, "ASSOC_NAME"));
}

// An unknown id gives an empty name. The deleted flag is not part of the condition, so deleted
// associates are still named.
QString TDBC_CustomerAssociates::DB_GetAssociateName(TSQL_Query &AQuery, qint64 AAssociateID)
{
    QString name;
    DBC_Factory()->sqlIterate(AQuery,
        QStringLiteral("SELECT [ASSOC_NAME], [ASSOC_POSITION], [ASSOC_PREFIX], [ASSOC_FIRST_NAME], [ASSOC_LAST_NAME] "
                       "FROM [TT_CUSTOMER_ASSOCIATES] WHERE [ASSOC_ID]=")
            + QString::number(AAssociateID),
        [&](TSQL_Query &ARow) { name = DB_GetAssociateNameFromQuery(ARow); });
    return name;
}

// Builds the same text as GetSalutationText, but from plain fields. The name parts are trimmed
// while the custom salutation is passed as stored, and a missing type falls back to 0.
QString TDBC_CustomerAssociates::DB_GetAssociateSalutationFromRecord(const TSQL_Fields &AAssociateRecord)
{
    return TPersonSalutationHelper::BuildSalutationText(
        TPersonSalutationHelper::FromInt(AAssociateRecord.TryIntegerByName(QStringLiteral("ASSOC_SALUTATION_TYPE"), 0)),
        psakAssociate, AAssociateRecord.TryStringByName(QStringLiteral("ASSOC_SALUTATION"), QString()),
        FieldText(AAssociateRecord, "ASSOC_PREFIX"), FieldText(AAssociateRecord, "ASSOC_FIRST_NAME"),
        FieldText(AAssociateRecord, "ASSOC_LAST_NAME"), FieldText(AAssociateRecord, "ASSOC_SUFFIX"));
}

// Collects the addresses of a client's associates that are not deleted as one comma-separated
// text. A campaign accepts only permission 1, other mail also 0. A Null permission matches neither
// comparison, so such a row is left out.
QString TDBC_CustomerAssociates::DB_GetAssociateEmailRecipientsList(
    TSQL_Query &AQuery, qint64 ACustomerID, bool AEmailCampaign)
{
    // The query belongs to the caller and is closed on every way out, including an exception from
    // the iteration.
    const auto close = qScopeGuard([&AQuery] { AQuery.Close(); });
    TSQL_Parameter customer;
    customer.Name = QStringLiteral("c");
    customer.Value = Variant(ACustomerID);
    customer.DataType = ftLargeint;
    QString permission = QStringLiteral("([ASSOC_EMAIL_LIST]=1)");
    // The outer parentheses are needed because AND binds tighter than OR in SQL. Without them the
    // second half would stand alone and bring in associates of every client, deleted ones
    // included.
    if (!AEmailCampaign)
        permission = QLatin1Char('(') + permission + QStringLiteral(" OR ([ASSOC_EMAIL_LIST]=0))");
    QString result;
    DBC_Factory()->sqlIterate(AQuery,
        {QStringLiteral("SELECT [ASSOC_FIRST_NAME], [ASSOC_LAST_NAME], [ASSOC_EMAIL] FROM [TT_CUSTOMER_ASSOCIATES] "
                        "WHERE ([ASSOC_DELETED]=0) AND ([CUSTOMER_ID]=:c) AND ")
                + permission,
            {customer}},
        [&](TSQL_Query &ARow) {
            const QString address = QueryText(ARow, "ASSOC_EMAIL");
            if (address.isEmpty())
                return; // "Name <>" would be no recipient at all
            const QString name = JoinWithSeparator(
                QueryText(ARow, "ASSOC_FIRST_NAME"), QueryText(ARow, "ASSOC_LAST_NAME"), QStringLiteral(" "));
            // The query has no ORDER BY, so the order of the recipients is whatever the server
            // returns.
            result = JoinWithSeparator(result, FormatEmailAddress(name, address), QStringLiteral(", "));
        });
    return result;
}

// For callers without a query of their own; the answer is plain text, so the query may go when the
// method returns.
QString TDBC_CustomerAssociates::DB_GetAssociateEmailRecipientsList(qint64 ACustomerID, bool AEmailCampaign)
{
    TSQL_QueryPtr query = DBC_Factory()->CreateQuery();
    return DB_GetAssociateEmailRecipientsList(*query, ACustomerID, AEmailCampaign);
}

// Changes the flag in the database only. The statement does not set the update timestamp, and
// records already loaded are not touched here.
void TDBC_CustomerAssociates::DB_SetAssociateDeleted(TSQL_Query &AQuery, qint64 AAssociateID, bool ADeleted)
{
    DBC_Factory()->sqlExec(AQuery,
        QStringLiteral("UPDATE TT_CUSTOMER_ASSOCIATES SET ASSOC_DELETED=")
            + (ADeleted ? QLatin1Char('1') : QLatin1Char('0')) + QStringLiteral(" WHERE (ASSOC_ID=")
            + QString::number(AAssociateID) + QLatin1Char(')'));
}

// Hands over the parts as stored, untrimmed, with empty text for a missing column. It covers the
// whole address including city and country, whereas GetAddressLines stops after the three lines.
QString TDBC_CustomerAssociates::DB_GetAssociateAddressFromAssociateRecordDelimited(
    const TSQL_Fields &AAssociateRecord, const QString &ADelimiter)
{
    const auto text
        = [&](const char *AName) { return AAssociateRecord.TryStringByName(QLatin1String(AName), QString()); };
    return FormatPostalAddress(text("ASSOC_ADDRESS_LINE1"), text("ASSOC_ADDRESS_LINE2"), text("ASSOC_ADDRESS_LINE3"),
        ADelimiter, text("ASSOC_ADDRESS_CITY"), text("ASSOC_ADDRESS_STATE"), text("ASSOC_ADDRESS_ZIP"),
        text("ASSOC_ADDRESS_COUNTRY"));
}

// Fills the SELECT and FROM parts and leaves the conditions to the two callbacks. No WHERE
// condition is set here.
void BuildAssociatesEmailCampaignQuery(TDBC_CustomerAssociates *AAssociates,
    const TAddWhereConditions &AAddCustomerStatusConditions, const TAddWhereConditions &AAddProspectStatusConditions,
    TSQL_SelectQueryBuilder &ASelectQueryBuilder)
{
    Q_UNUSED(AAssociates);
    QStringList columns;
    // Columns are qualified with their table because the query joins two; CUSTOMER_ID, for one,
    // exists in both. They follow the client id in the order of kCampaignColumns, so reordering
    // that array reorders the result.
    for (const char *column : kCampaignColumns)
        columns << QStringLiteral("[TT_CUSTOMER_ASSOCIATES].[") + QLatin1String(column) + QLatin1Char(']');
    ASelectQueryBuilder.SelectSQL
        = QStringLiteral("SELECT [TT_CUSTOMERS].[CUSTOMER_ID], ") + columns.join(QStringLiteral(", "));
    // The inner join gives one row per associate: a client with three associates appears three
    // times, and one without any does not appear.
    ASelectQueryBuilder.FromSQL
        = QStringLiteral("FROM [TT_CUSTOMERS]\r\nINNER JOIN [TT_CUSTOMER_ASSOCIATES] ON "
                         "([TT_CUSTOMER_ASSOCIATES].[CUSTOMER_ID] = [TT_CUSTOMERS].[CUSTOMER_ID])");
    // Either callback may be empty. They run after the SELECT and FROM parts are set, customers
    // before prospects, and both work on the same builder.
    if (AAddCustomerStatusConditions)
        AAddCustomerStatusConditions(ASelectQueryBuilder);
    if (AAddProspectStatusConditions)
        AAddProspectStatusConditions(ASelectQueryBuilder);
}

// ---- Row

const TDBC_CustomerAssociates &TDBC_CustomerAssociateRecord::Associates() const
{
    // The cast relies on the record having been created by CreateDatabaseRecord, which passes its
    // own controller as the parent. Every accessor goes through here, so the controller has to
    // outlive its records.
    return *static_cast<const TDBC_CustomerAssociates *>(FParentDBC);
}

// Trims on reading only; the stored value keeps its blanks.
QString TDBC_CustomerAssociateRecord::Trimmed(int AIndex) const
{
    return Trim(GetStringByIndex(AIndex));
}

void TDBC_CustomerAssociateRecord::CopyFrom(const TSQL_Record &ADatabaseRecord)
{
    TDBC_Record::CopyFrom(ADatabaseRecord);
}

std::unique_ptr<TSQL_Record> TDBC_CustomerAssociateRecord::GetCopy() const
{
    return std::make_unique<TDBC_CustomerAssociateRecord>(*this);
}

qint64 TDBC_CustomerAssociateRecord::GetCustomerID() const
{
    return GetIdOrZeroByIndex(Associates().IDX_CUSTOMER_ID);
}

void TDBC_CustomerAssociateRecord::SetCustomerID(qint64 AValue)
{
    SetIdOrZeroByIndex(Associates().IDX_CUSTOMER_ID, AValue);
}

TPersonSalutation TDBC_CustomerAssociateRecord::GetSalutation() const
{
    const Variant value = GetValueByIndex(Associates().IDX_ASSOC_SALUTATION_TYPE);
    // A Null type counts as custom, so the salutation is then built with the custom type and the
    // associate's own text.
    return value.IsNull() ? psaCustom : TPersonSalutationHelper::FromInt(value.ToInt64());
}

void TDBC_CustomerAssociateRecord::SetSalutation(TPersonSalutation AValue)
{
    SetValueByIndex(Associates().IDX_ASSOC_SALUTATION_TYPE, Variant(qint32(AValue)));
}

// Returned as stored, without the trimming that the generated text getters below apply.
QString TDBC_CustomerAssociateRecord::GetEmail() const
{
    return GetStringByIndex(Associates().IDX_ASSOC_EMAIL);
}

void TDBC_CustomerAssociateRecord::SetEmail(const QString &AValue)
{
    SetStringByIndex(Associates().IDX_ASSOC_EMAIL, AValue);
}

TEmailAddressSendPermissions TDBC_CustomerAssociateRecord::GetEmailList() const
{
    const Variant value = GetValueByIndex(Associates().IDX_ASSOC_EMAIL_LIST);
    // Null is handled before the conversion, and an associate without a stored permission counts
    // as excluded from campaigns only.
    return value.IsNull() ? pesSendExceptEmailCampaign : TEmailAddressSendPermissionsHelper::FromInt(value.ToInt64());
}

void TDBC_CustomerAssociateRecord::SetEmailList(TEmailAddressSendPermissions AValue)
{
    SetValueByIndex(Associates().IDX_ASSOC_EMAIL_LIST, Variant(qint32(AValue)));
}

QString TDBC_CustomerAssociateRecord::GetCustomSalutationText() const
{
    return GetStringByIndex(Associates().IDX_ASSOC_SALUTATION);
}

void TDBC_CustomerAssociateRecord::SetCustomSalutationText(const QString &AValue)
{
    SetStringByIndex(Associates().IDX_ASSOC_SALUTATION, AValue);
}

// Generates one getter and setter per text column. The setter stores the text as given and the
// getter trims it, so " Ann " reads back as "Ann". The method names are pasted together from NAME,
// so a text search for GetFirstName finds its callers but no definition.
#define BCV_ASSOCIATE_TEXT(NAME, INDEX)                                                                                \
    QString TDBC_CustomerAssociateRecord::Get##NAME() const                                                            \
    {                                                                                                                  \
        return Trimmed(Associates().INDEX);                                                                            \
    }                                                                                                                  \
    void TDBC_CustomerAssociateRecord::Set##NAME(const QString &AValue)                                                \
    {                                                                                                                  \
        SetStringByIndex(Associates().INDEX, AValue);                                                                  \
    }

// CompanyName is the pair whose name differs from its column: it reads and writes ASSOC_NAME.
// Email and custom salutation are not in this list because their getters do not trim.
BCV_ASSOCIATE_TEXT(Prefix, IDX_ASSOC_PREFIX)
BCV_ASSOCIATE_TEXT(FirstName, IDX_ASSOC_FIRST_NAME)
BCV_ASSOCIATE_TEXT(MiddleName, IDX_ASSOC_MIDDLE_NAME)
BCV_ASSOCIATE_TEXT(LastName, IDX_ASSOC_LAST_NAME)
BCV_ASSOCIATE_TEXT(Suffix, IDX_ASSOC_SUFFIX)
BCV_ASSOCIATE_TEXT(CompanyName, IDX_ASSOC_NAME)
BCV_ASSOCIATE_TEXT(AddressLine1, IDX_ASSOC_ADDRESS_LINE1)
BCV_ASSOCIATE_TEXT(AddressLine2, IDX_ASSOC_ADDRESS_LINE2)
BCV_ASSOCIATE_TEXT(AddressLine3, IDX_ASSOC_ADDRESS_LINE3)
BCV_ASSOCIATE_TEXT(AddressCity, IDX_ASSOC_ADDRESS_CITY)
BCV_ASSOCIATE_TEXT(AddressState, IDX_ASSOC_ADDRESS_STATE)
BCV_ASSOCIATE_TEXT(AddressZIP, IDX_ASSOC_ADDRESS_ZIP)
BCV_ASSOCIATE_TEXT(AddressCountry, IDX_ASSOC_ADDRESS_COUNTRY)

#undef BCV_ASSOCIATE_TEXT

bool TDBC_CustomerAssociateRecord::IsEligibleForEmailCampaign() const
{
    // Address and permission are judged together; any answer other than ecpEligible counts as no.
    return EmailCampaignEligibility(GetEmail(), GetEmailList()) == ecpEligible;
}

QString TDBC_CustomerAssociateRecord::GetSalutationText() const
{
    // The arguments match those in DB_GetAssociateSalutationFromRecord; a change to one has to be
    // made in the other, or the same associate would be greeted in two ways.
    return TPersonSalutationHelper::BuildSalutationText(GetSalutation(), psakAssociate, GetCustomSalutationText(),
        GetPrefix(), GetFirstName(), GetLastName(), GetSuffix());
}

// Empty lines are skipped so that no delimiter is doubled: "Suite 4", "" and "Floor 2" with ", "
// give "Suite 4, Floor 2". With all three empty there is nothing to join.
QString TDBC_CustomerAssociateRecord::GetAddressLines(const QString &ADelimiter) const
{
    QStringList lines;
    for (const QString &line : {GetAddressLine1(), GetAddressLine2(), GetAddressLine3()})
        if (!line.isEmpty())
            lines << line;
    return JoinArrayWithSeparator(lines, ADelimiter);
}

// Answers texts such as: client associate #7: "name". An unknown id and a failed query both leave
// just the number, so the description can be used in messages without handling database errors.
QString TDBC_CustomerAssociateRecord::GetCustomerAssociateDescription(
    TDBC_Factory *ADBC_Factory, qint64 AAssociateID, bool APartOfSentence, bool AShowDeleted)
{
    Q_UNUSED(AShowDeleted);
    QString name;
    try {
        TSQL_QueryPtr query = ADBC_Factory->CreateQuery();
        // Selects all columns that DB_GetAssociateNameFromQuery reads; dropping one here would
        // break the name.
        ADBC_Factory->sqlIterate(*query,
            QStringLiteral("SELECT [CUSTOMER_ID], [ASSOC_NAME], [ASSOC_POSITION], [ASSOC_PREFIX], [ASSOC_FIRST_NAME], "
                           "[ASSOC_LAST_NAME] FROM [TT_CUSTOMER_ASSOCIATES] WHERE [ASSOC_ID]=")
                + QString::number(AAssociateID),
            [&](TSQL_Query &ARow) { name = TDBC_CustomerAssociates::DB_GetAssociateNameFromQuery(ARow); });
    } catch (const std::exception &) {
        // The exception is swallowed on purpose, since the name is only an addition to the text.
        name.clear(); // described without a name
    }
    // APartOfSentence changes nothing but the case of the first letter.
    QString result = (APartOfSentence ? QStringLiteral("client associate #") : QStringLiteral("Client associate #"))
        + QString::number(AAssociateID);
    if (!name.isEmpty())
        result += QStringLiteral(": \"") + name + QLatin1Char('"');
    return result;
}

// ---- Table

TDBC_CustomerAssociateRecordTable::TDBC_CustomerAssociateRecordTable(TDBC_Factory *ADBC_Factory)
    : TDBC_Table(ADBC_Factory->GetDBC<TDBC_CustomerAssociates>(), kTable, QStringLiteral("ASSOC_ID"),
        QStringLiteral("ASSOC_DELETED"), QStringLiteral("CUSTOMER_ID"), 0),
      FDBC_Factory(ADBC_Factory),
      FCustomerIdTableIndex(TableIndexes().CreateNonUniqueIdTableIndex(QStringLiteral("CUSTOMER_ID")))
{ }

std::unique_ptr<TSQL_Table> TDBC_CustomerAssociateRecordTable::GetCopy(bool ACopyRecords)
{
    // The new table creates its own client index in the constructor, so the copy never refers to
    // the index of this one. Without ACopyRecords the result is an empty table of the same layout.
    auto copy = std::make_unique<TDBC_CustomerAssociateRecordTable>(FDBC_Factory);
    if (ACopyRecords)
        copy->AddRecordsFromSqlTable(*this);
    return copy;
}

// Sums up a client from its associates: one eligible associate is enough to make the client
// eligible.
TEmailCampaignEligibility TDBC_CustomerAssociateRecordTable::GetEmailCampaignEligibility(qint64 ACustomerID) const
{
    int eligible = 0;
    int ineligible = 0;
    // Held until the method returns, so that the index is not changed while it is being walked.
    TSQL_TableLock lock(*this);
    FCustomerIdTableIndex->Iterate(ACustomerID, [&](TSQL_Record *ARecord) {
        // A record that is not an associate record fails the cast and counts as ineligible, so it
        // still keeps the total above zero.
        const auto *associate = dynamic_cast<const TDBC_CustomerAssociateRecord *>(ARecord);
        if (associate && associate->IsEligibleForEmailCampaign())
            ++eligible;
        else
            ++ineligible;
    });
    // No associates at all is reported as having no address, which keeps it apart from a client
    // whose associates were all turned down.
    if (eligible + ineligible == 0)
        return ecpNoEmailAddress;
    // One eligible and three ineligible give ecpEligible; none and two give ecpUnsubscribed,
    // whatever the reason each was turned down.
    return eligible > 0 ? ecpEligible : ecpUnsubscribed;
}

} // namespace bcv
