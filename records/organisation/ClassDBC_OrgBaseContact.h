// The contacts of organisation entities: web and messenger addresses (ORG_CONTACT_URLS), e-mail addresses
// (ORG_EMAILS), phone numbers (ORG_PHONES) and postal addresses (ORG_ADDRESSES), each row tied to its
// entity by (ORG_ENTITY_ID, ORG_ENTITY_KIND).
#pragma once

#include "datacache/ClassDBC_OrgEntityKind.h"
#include "records/organisation/ClassDBC_OrgCacheBase.h"

namespace bcv {

enum TContactUrlType : quint8 {
    cutUnknown = 0,
    cutSkype,
    cutICQ,
    cutQQ,
    cutJabber,
    cutGTalk,
    cutIRC,
    cutMSN,
    cutYahoo,
    cutTwitter,
    cutFacebook,
    cutLinkedIn,
    cutGPlus,
    cutOther,
    cutWebSite,
};
enum TEMailAddressType : quint8 { ematUnknown = 0, ematPersonal, ematWork, ematGroup, ematOther };
enum TPhoneType : quint8 { tptUnknown = 0, tptMobile, tptHome, tptWork, tptEvening, tptFax, tptOther };
enum TMailAddressType : quint8 {
    matUnknown = 0,
    matHome,
    matWork,
    matPOBox,
    matForeignWork,
    matForeignHome,
    matOther,
};

/// The cache shape of the four contact tables: the entity pair, the contact type and the primary mark.
class TDBC_OrgContactBase : public TDBC_OrgCacheBase
{
public:
    using TDBC_OrgCacheBase::TDBC_OrgCacheBase;

    int IDX_ORG_ENTITY_ID = -1;
    int IDX_ORG_ENTITY_KIND = -1;
    int IDX_CONTACT_TYPE = -1;
    int IDX_IS_PRIMARY = -1;
    /// -1 for addresses, which have no VALUE column.
    int IDX_VALUE = -1;
};

/// One contact row. One thread at a time.
class TDBC_OrgContactRecord : public TDBC_CacheRecord
{
public:
    using TDBC_CacheRecord::TDBC_CacheRecord;

    /// ID; Null reads 0.
    qint64 GetID() const { return GetIdentityValue(); }
    /// (ORG_ENTITY_ID, Null reading 0; ORG_ENTITY_KIND).
    TDBC_OrgEntityInfo GetEntityInfo() const;
    /// ORG_ENTITY_ID Null for 0; the kind always stored.
    void SetEntityInfo(const TDBC_OrgEntityInfo &AOrgEntityInfo);
    bool BelongsToEntity(const TDBC_OrgEntityInfo &AOrgEntityInfo) const;
    /// CONTACT_TYPE; Null reads 0.
    int GetContactType() const;
    /// IS_PRIMARY; Null reads False.
    bool GetIsPrimary() const;
    /// VALUE as text (none for addresses).
    QString GetValue() const;

protected:
    const TDBC_OrgContactBase &Contacts() const { return *static_cast<const TDBC_OrgContactBase *>(FParentDBC); }
    /// CONTACT_TYPE (0 too), VALUE trimmed (Null when empty) and IS_PRIMARY.
    void SetContactValues(int AContactType, const QString &AValue, bool AIsPrimary);
    /// ResetModified, the writer, then NotifyDBC_Update on the calling thread.
    template<class F> void UpdateContact(void *ABroadcaster, const F &AWrite)
    {
        ResetModified();
        AWrite();
        NotifyDBC_Update(ABroadcaster);
    }
};

class TDBC_OrgUrlRecord : public TDBC_OrgContactRecord
{
public:
    using TDBC_OrgContactRecord::TDBC_OrgContactRecord;
    std::unique_ptr<TSQL_Record> GetCopy() const override;
    /// Inserts the contact of the entity on the calling thread and answers its id.
    static qint64 CreateNewUrl(TDBC_Factory *ADBC_Factory, const TDBC_OrgEntityInfo &AEntityInfo,
        TContactUrlType ATypeUrl, const QString &AValue, bool AIsPrimary, void *ABroadcaster);
    /// Rewrites type, value and primary mark; never the entity.
    void Update(TContactUrlType ATypeUrl, const QString &AValue, bool AIsPrimary, void *ABroadcaster);
};

class TDBC_OrgEmailRecord : public TDBC_OrgContactRecord
{
public:
    using TDBC_OrgContactRecord::TDBC_OrgContactRecord;
    std::unique_ptr<TSQL_Record> GetCopy() const override;
    static qint64 CreateNewEmail(TDBC_Factory *ADBC_Factory, const TDBC_OrgEntityInfo &AEntityInfo,
        TEMailAddressType ATypeEmail, const QString &AValue, bool AIsPrimary, void *ABroadcaster);
    void Update(TEMailAddressType ATypeEmail, const QString &AValue, bool AIsPrimary, void *ABroadcaster);
};

class TDBC_OrgPhoneRecord : public TDBC_OrgContactRecord
{
public:
    using TDBC_OrgContactRecord::TDBC_OrgContactRecord;
    std::unique_ptr<TSQL_Record> GetCopy() const override;
    static qint64 CreateNewPhone(TDBC_Factory *ADBC_Factory, const TDBC_OrgEntityInfo &AEntityInfo,
        TPhoneType ATypePhone, const QString &AValue, bool AIsPrimary, void *ABroadcaster);
    void Update(TPhoneType ATypePhone, const QString &AValue, bool AIsPrimary, void *ABroadcaster);
};

class TDBC_OrgAddressRecord : public TDBC_OrgContactRecord
{
public:
    /// The values an address write stores.
    struct TAddressValues {
        TMailAddressType TypeAddress = matUnknown;
        QString Line1;
        QString Line2;
        QString Line3;
        QString City;
        QString State;
        QString ZIPCode;
        QString Country;
        /// The mailing preference's item index (0 to 2); always stored.
        qint32 MailPreferences = 0;
        bool IsPrimary = false;
    };

    using TDBC_OrgContactRecord::TDBC_OrgContactRecord;
    std::unique_ptr<TSQL_Record> GetCopy() const override;
    static qint64 CreateNewAddress(TDBC_Factory *ADBC_Factory, const TDBC_OrgEntityInfo &AEntityInfo,
        const TAddressValues &AValues, void *ABroadcaster);
    /// Rewrites the address columns, the type and the primary mark; COUNTY and the entity stay.
    void Update(const TAddressValues &AValues, void *ABroadcaster);

private:
    void SetAddressValues(const TAddressValues &AValues);
};

/// The four controllers, one per factory each (TDBC_Factory::GetDBC<T>). GetRecordIntf waits for the load
/// and gives an empty holder for an id not cached. Writes run on the calling thread and post no audit
/// record; a failed write passes on.
class TDBC_OrgUrls : public TDBC_OrgContactBase
{
public:
    explicit TDBC_OrgUrls(TDBC_Factory *ADBC_Factory);
    void Clear() override;
    std::unique_ptr<TDBC_Record> CreateDatabaseRecord() override;
    IDBC_CacheRecord<TDBC_OrgUrlRecord> GetRecordIntf(qint64 AOrgContactUrlID) const;
};

class TDBC_OrgEmails : public TDBC_OrgContactBase
{
public:
    explicit TDBC_OrgEmails(TDBC_Factory *ADBC_Factory);
    void Clear() override;
    std::unique_ptr<TDBC_Record> CreateDatabaseRecord() override;
    IDBC_CacheRecord<TDBC_OrgEmailRecord> GetRecordIntf(qint64 AOrgEmailID) const;

    int IDX_EMAIL_PREFERENCES = -1;
};

class TDBC_OrgPhones : public TDBC_OrgContactBase
{
public:
    explicit TDBC_OrgPhones(TDBC_Factory *ADBC_Factory);
    void Clear() override;
    std::unique_ptr<TDBC_Record> CreateDatabaseRecord() override;
    IDBC_CacheRecord<TDBC_OrgPhoneRecord> GetRecordIntf(qint64 AOrgPhoneID) const;
};

class TDBC_OrgAddresses : public TDBC_OrgContactBase
{
public:
    explicit TDBC_OrgAddresses(TDBC_Factory *ADBC_Factory);
    void Clear() override;
    std::unique_ptr<TDBC_Record> CreateDatabaseRecord() override;
    IDBC_CacheRecord<TDBC_OrgAddressRecord> GetRecordIntf(qint64 AOrgAddressID) const;

    int IDX_COUNTRY = -1;
    int IDX_CITY = -1;
    int IDX_STATE = -1;
    int IDX_ZIPCODE = -1;
    int IDX_LINE1 = -1;
    int IDX_LINE2 = -1;
    int IDX_LINE3 = -1;
    int IDX_COUNTY = -1;
    int IDX_MAIL_PREFERENCES = -1;
};

} // namespace bcv
