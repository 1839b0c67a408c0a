// Associates of a legacy client (TT_CUSTOMER_ASSOCIATES): the uncached controller with the associates'
// name, salutation, address and recipient texts, the associate row with its typed accessors, and the
// in-memory associate table indexed by client.
#pragma once

#include "datacache/ClassDBC_Base.h"
#include "datacache/ClassEmailAddressSendPermissions.h"
#include "datacache/ClassPersonSalutation.h"
#include "datacache/EmailCampaignEligibility.h"
#include "sql/driver/SQL_Parameters.h"

#include <QString>
#include <functional>
#include <memory>
#include <mutex>

namespace bcv {

class TDBC_Factory;
class TSQL_NonUniqueIdTableIndex;
class TSQL_Query;

/// One per factory (TDBC_Factory::GetDBC<TDBC_CustomerAssociates>); keeps no rows and has no change-id
/// column, so every request queries the database. Load and Clear: the factory's thread; the rest any
/// thread. Query failures pass on as the database layer raises them.
class TDBC_CustomerAssociates : public TDBC_Base
{
public:
    explicit TDBC_CustomerAssociates(TDBC_Factory *ADBC_Factory);

    /// Sets every column index to -1.
    void Clear() override;
    /// A new row of the 36 columns, every field Null; the caller owns it.
    std::unique_ptr<TDBC_Record> CreateDatabaseRecord() override;

    /// The display name of the query's current row, which carries ASSOC_FIRST_NAME, ASSOC_LAST_NAME,
    /// ASSOC_POSITION and ASSOC_NAME: "Company: First Last, Position", the company left out when it equals
    /// the person's name ignoring case.
    static QString DB_GetAssociateNameFromQuery(const TSQL_Query &AQuery);
    /// The display name of the associate on the caller's query; empty when there is no such row. The
    /// query is closed afterwards.
    QString DB_GetAssociateName(TSQL_Query &AQuery, qint64 AAssociateID);
    /// The salutation of any row carrying the associate columns, read by name.
    static QString DB_GetAssociateSalutationFromRecord(const TSQL_Fields &AAssociateRecord);
    /// The live associates of a client that may be mailed, "First Last <address>" joined with ", " in
    /// the server's order: pesSend only for a campaign, pesSend and pesSendExceptEmailCampaign otherwise.
    /// Rows without an address are left out. The query is closed afterwards, also on failure.
    QString DB_GetAssociateEmailRecipientsList(TSQL_Query &AQuery, qint64 ACustomerID, bool AEmailCampaign);
    /// The same on a query of its own.
    QString DB_GetAssociateEmailRecipientsList(qint64 ACustomerID, bool AEmailCampaign);
    /// Writes the deleted flag alone: no time stamp, no announcement, no audit record.
    void DB_SetAssociateDeleted(TSQL_Query &AQuery, qint64 AAssociateID, bool ADeleted);
    /// The postal address of any row carrying the associate columns, ADelimiter between the street lines.
    static QString DB_GetAssociateAddressFromAssociateRecordDelimited(
        const TSQL_Fields &AAssociateRecord, const QString &ADelimiter);

    int IDX_ASSOC_ID = -1;
    int IDX_ASSOC_DELETED = -1;
    int IDX_CUSTOMER_ID = -1;
    int IDX_ASSOC_EMAIL = -1;
    int IDX_ASSOC_NAME = -1;
    int IDX_ASSOC_ENTITY_TYPE = -1;
    int IDX_ASSOC_LAST_NAME = -1;
    int IDX_ASSOC_FIRST_NAME = -1;
    int IDX_ASSOC_WORK_PHONE = -1;
    int IDX_ASSOC_HOME_PHONE = -1;
    int IDX_ASSOC_CELL_PHONE = -1;
    int IDX_ASSOC_OTHER_PHONE = -1;
    int IDX_ASSOC_FAX = -1;
    int IDX_ASSOC_BIRTH_DATE = -1;
    int IDX_ASSOC_SSN4 = -1;
    int IDX_ASSOC_MAIL_LIST = -1;
    int IDX_ASSOC_EMAIL_LIST = -1;
    int IDX_ASSOC_MIDDLE_NAME = -1;
    int IDX_ASSOC_PREFIX = -1;
    int IDX_ASSOC_SUFFIX = -1;
    int IDX_ASSOC_POSITION = -1;
    int IDX_ASSOC_ADDRESS_LINE1 = -1;
    int IDX_ASSOC_ADDRESS_LINE2 = -1;
    int IDX_ASSOC_ADDRESS_LINE3 = -1;
    int IDX_ASSOC_ADDRESS_CITY = -1;
    int IDX_ASSOC_ADDRESS_STATE = -1;
    int IDX_ASSOC_ADDRESS_ZIP = -1;
    int IDX_ASSOC_ADDRESS_COUNTRY = -1;
    int IDX_ASSOC_LANGUAGE = -1;
    int IDX_ASSOC_NOTES = -1;
    int IDX_ASSOC_NOTES_RTF = -1;
    int IDX_ASSOC_URL = -1;
    int IDX_ASSOC_SALUTATION = -1;
    int IDX_ASSOC_SALUTATION_TYPE = -1;
    int IDX_ASSOC_CREATED_TIMESTAMP_UTC = -1;
    int IDX_ASSOC_UPDATED_TIMESTAMP_UTC = -1;

private:
    std::mutex FColumnsLock;
};

/// Adds a filter's where-conditions to a select.
using TAddWhereConditions = std::function<void(TSQL_SelectQueryBuilder &ABuilder)>;

/// Fills the builder with the associates' e-mail campaign query: the client id and the associates' name,
/// permission, address and salutation columns of every client's associates (deleted flag and permission
/// not filtered), then the client-status and prospect-status conditions in that order (either may be
/// empty). AAssociates is not consulted.
void BuildAssociatesEmailCampaignQuery(TDBC_CustomerAssociates *AAssociates,
    const TAddWhereConditions &AAddCustomerStatusConditions, const TAddWhereConditions &AAddProspectStatusConditions,
    TSQL_SelectQueryBuilder &ASelectQueryBuilder);

/// One associate row. Not cached: whoever creates it owns it. One thread at a time. Text setters trim
/// (codes up to 32) and store Null for an empty text; every setter marks its field modified.
class TDBC_CustomerAssociateRecord : public TDBC_Record
{
public:
    using TDBC_Record::TDBC_Record;

    void CopyFrom(const TSQL_Record &ADatabaseRecord) override;
    /// A copy with the same parent controller; the caller owns it.
    std::unique_ptr<TSQL_Record> GetCopy() const override;

    qint64 GetAssociateID() const { return GetIdentityValue(); }
    qint64 GetCustomerID() const;
    void SetCustomerID(qint64 AValue);

    /// Null reads as psaCustom, a value outside 0 to 3 as psaFullName.
    TPersonSalutation GetSalutation() const;
    void SetSalutation(TPersonSalutation AValue);
    /// As stored, not trimmed.
    QString GetEmail() const;
    void SetEmail(const QString &AValue);
    /// 1 and -1 read as pesSend, 2 as pesDoNotSend, anything else (Null too) as pesSendExceptEmailCampaign.
    TEmailAddressSendPermissions GetEmailList() const;
    void SetEmailList(TEmailAddressSendPermissions AValue);
    /// As stored, not trimmed.
    QString GetCustomSalutationText() const;
    void SetCustomSalutationText(const QString &AValue);

    // Trimmed on reading too.
    QString GetPrefix() const;
    void SetPrefix(const QString &AValue);
    QString GetFirstName() const;
    void SetFirstName(const QString &AValue);
    QString GetMiddleName() const;
    void SetMiddleName(const QString &AValue);
    QString GetLastName() const;
    void SetLastName(const QString &AValue);
    QString GetSuffix() const;
    void SetSuffix(const QString &AValue);
    QString GetCompanyName() const;
    void SetCompanyName(const QString &AValue);
    QString GetAddressLine1() const;
    void SetAddressLine1(const QString &AValue);
    QString GetAddressLine2() const;
    void SetAddressLine2(const QString &AValue);
    QString GetAddressLine3() const;
    void SetAddressLine3(const QString &AValue);
    QString GetAddressCity() const;
    void SetAddressCity(const QString &AValue);
    QString GetAddressState() const;
    void SetAddressState(const QString &AValue);
    QString GetAddressZIP() const;
    void SetAddressZIP(const QString &AValue);
    QString GetAddressCountry() const;
    void SetAddressCountry(const QString &AValue);

    /// Eligible when the row's address and permission give ecpEligible.
    bool IsEligibleForEmailCampaign() const;
    QString GetSalutationText() const;
    /// The non-empty street lines joined with the delimiter.
    QString GetAddressLines(const QString &ADelimiter) const;

    /// "Client associate #7" ("client associate #7" within a sentence) followed by ': "name"' when the
    /// associate has a display name. Deleted and live associates read alike; a failing query describes the
    /// associate without a name. Any thread; runs a query of its own.
    static QString GetCustomerAssociateDescription(
        TDBC_Factory *ADBC_Factory, qint64 AAssociateID, bool APartOfSentence, bool AShowDeleted);

private:
    const TDBC_CustomerAssociates &Associates() const;
    QString Trimmed(int AIndex) const;
};

/// An in-memory set of associate rows of a factory, indexed by client. Its lock guards the rows and the
/// index (TSQL_Table); the rows themselves belong to the table.
class TDBC_CustomerAssociateRecordTable : public TDBC_Table
{
public:
    /// Raises "Failed to locate DBC controller: TDBC_CustomerAssociates" when the factory has none.
    explicit TDBC_CustomerAssociateRecordTable(TDBC_Factory *ADBC_Factory);

    /// A new table of the same factory, with copies of the rows when ACopyRecords; the caller owns it.
    std::unique_ptr<TSQL_Table> GetCopy(bool ACopyRecords) override;
    TSQL_NonUniqueIdTableIndex *CustomerIdTableIndex() const { return FCustomerIdTableIndex; }

    /// Over every row of the client, deleted ones included: none gives ecpNoEmailAddress, one eligible
    /// row ecpEligible, otherwise ecpUnsubscribed.
    TEmailCampaignEligibility GetEmailCampaignEligibility(qint64 ACustomerID) const;

private:
    TDBC_Factory *FDBC_Factory;
    TSQL_NonUniqueIdTableIndex *FCustomerIdTableIndex;
};

} // namespace bcv
