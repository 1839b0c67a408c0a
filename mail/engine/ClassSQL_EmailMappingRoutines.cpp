/*
 * Links a stored e-mail to the users and clients whose addresses it carries, by inserting rows
 * into EE_USER_EMAILS and EE_CUSTOMER_EMAILS. Two address maps, one filled from the client and
 * associate tables and one from the user cache, are shared by successive mappings and rebuilt on
 * the way in once they are stale. Both maps are keyed by trimmed, lower-case addresses, so every
 * lookup has to normalise its address the same way. The private methods take no lock themselves
 * and rely on the one MapEmailMessage holds.
 */
#include "mail/engine/ClassSQL_EmailMappingRoutines.h"

#include "datacache/DBC_Factory.h"
#include "mail/engine/ExtEmailMessage.h"
#include "security/ClassDBC_Users.h"

namespace bcv {

namespace {

/// Ten minutes as a day fraction: the age at which the maps are rebuilt.
constexpr TDateTime MapLifetime = 1.0 / 144;

TDateTime NowUtc()
{
    return QDateTimeToDateTime(QDateTime::currentDateTimeUtc());
}

} // namespace

TEmailMappingRoutines::TEmailMappingRoutines(TSQL_FrameWork *AOwner, TDBC_Factory *ADBC_Factory)
    : TSQL_EmailMappingRoutines(AOwner), FDBC_Factory(ADBC_Factory)
{ }

void TEmailMappingRoutines::MapEmailMessage(const TExtEmailMessage *em)
{
    // Checked before the lock is taken, so a message that cannot be linked neither waits for
    // another mapping nor sets off a rebuild of the maps.
    if (!em || em->EmailMessageID() == 0 || em->EmailTableCode() != TEmailTableCode::etcSynced)
        return;
    std::lock_guard lock(FLock);
    RefreshMaps();
    const qint64 id = em->EmailMessageID();
    const TMimeMessage &message = em->GetIdMessage();
    MapEmailAddress(message.From.Address.trimmed().toLower(), id);
    for (const TMimeAddressList *list : {&message.To, &message.Cc, &message.Bcc})
        for (const TMimeAddress &entry : *list)
            MapEmailAddress(entry.Address.trimmed().toLower(), id);
}

void TEmailMappingRoutines::RefreshMaps()
{
    // The lifetime is 1/144 of a day: maps built at 12:00 still serve at 12:09 and are rebuilt by
    // a message mapped at 12:11.
    if (FHasMaps && FLastUpdateTimeStampUTC != 0 && NowUtc() - FLastUpdateTimeStampUTC <= MapLifetime)
        return;
    ClearMaps();
    CreateCustomerEmailMap();
    CreateUserEmailMap();
    // Set only after both maps are filled. If either query raises, the flag stays false from
    // ClearMaps and the next call starts over instead of using half-filled maps.
    FHasMaps = true;
    FLastUpdateTimeStampUTC = NowUtc();
}

void TEmailMappingRoutines::ClearMaps()
{
    FCustomerMap.clear();
    FUserMap.clear();
    FHasMaps = false;
    FLastUpdateTimeStampUTC = 0;
}

void TEmailMappingRoutines::CreateCustomerEmailMap()
{
    auto addField = [this](qint64 ACustomerID, const Variant &AField) {
        if (AField.IsEmptyOrNull())
            return;
        // One field may hold several addresses; each becomes a key of its own leading to the same
        // client.
        for (const TMimeAddress &address : ParseMimeAddressList(AField.ToString().trimmed().toLower())) {
            const QString key = address.Address.trimmed().toLower();
            if (key.isEmpty())
                continue;
            // The index operator creates an empty list for a new address. The check below keeps an
            // id single when the same address stands in both e-mail columns of a client or again
            // at one of its associates.
            QList<qint64> &ids = FCustomerMap[key];
            if (!ids.contains(ACustomerID))
                ids.append(ACustomerID);
        }
    };
    TSQL_QueryPtr query = FDBC_Factory->CreateQuery();
    FDBC_Factory->sqlIterate(*query,
        QStringLiteral(
            "SELECT CUSTOMER_ID, CUSTOMER_TP_EMAIL, CUSTOMER_SP_EMAIL FROM TT_CUSTOMERS WHERE (CUSTOMER_DELETED = 0)"),
        [&](TSQL_Query &ARow) {
            const qint64 id = ARow.FieldByName(QStringLiteral("CUSTOMER_ID")).Value().ToInt64();
            addField(id, ARow.FieldByName(QStringLiteral("CUSTOMER_TP_EMAIL")).Value());
            addField(id, ARow.FieldByName(QStringLiteral("CUSTOMER_SP_EMAIL")).Value());
        });
    // Associates' addresses go in under the client's id, so mail exchanged with an associate is
    // linked to the client.
    FDBC_Factory->sqlIterate(
        *query, QStringLiteral("SELECT CUSTOMER_ID, ASSOC_EMAIL FROM TT_CUSTOMER_ASSOCIATES"), [&](TSQL_Query &ARow) {
            addField(ARow.FieldByName(QStringLiteral("CUSTOMER_ID")).Value().ToInt64(),
                ARow.FieldByName(QStringLiteral("ASSOC_EMAIL")).Value());
        });
}

void TEmailMappingRoutines::CreateUserEmailMap()
{
    FDBC_Factory->GetDBC<TDBC_Users>()->Iterate([this](TDBC_UserRecord *ARecord) {
        const QString address = ARecord->GetEmail().trimmed().toLower();
        // QHash::insert would overwrite an existing entry, so the contains check is what lets the
        // first user with a shared address keep it.
        if (!address.isEmpty() && !FUserMap.contains(address))
            FUserMap.insert(address, ARecord->GetIdentityValue());
    });
}

void TEmailMappingRoutines::MapEmailAddress(const QString &AAddress, qint64 AEmailID)
{
    if (AAddress.isEmpty())
        return;
    // The two lookups are independent: an address known as both a user's and a client's gets links
    // in both tables.
    if (auto user = FUserMap.constFind(AAddress); user != FUserMap.constEnd())
        LinkEmail(QStringLiteral("EE_USER_EMAILS"), QStringLiteral("USER_ID"), *user, AEmailID);
    if (auto customers = FCustomerMap.constFind(AAddress); customers != FCustomerMap.constEnd())
        for (qint64 customerID : *customers)
            LinkEmail(QStringLiteral("EE_CUSTOMER_EMAILS"), QStringLiteral("CUSTOMER_ID"), customerID, AEmailID);
}

void TEmailMappingRoutines::LinkEmail(
    const QString &ATable, const QString &AOwnerColumn, qint64 AOwnerID, qint64 AEmailID)
{
    TSQL_QueryPtr query = FDBC_Factory->CreateQuery();
    // For user 7 and e-mail 42 the condition reads ([USER_ID]=7) AND ([EE_ID]=42). No other column
    // is tested, so a row in any state counts as present and stops the insert.
    const Variant count = FDBC_Factory->sqlGetValueOrNull(*query,
        QStringLiteral("SELECT Count(*) AS [RESULT] FROM [%1] WHERE ([%2]=%3) AND ([EE_ID]=%4)")
            .arg(ATable, AOwnerColumn)
            .arg(AOwnerID)
            .arg(AEmailID));
    if (!count.IsEmptyOrNull() && count.ToInt64() > 0)
        return;
    FDBC_Factory->sqlExec(*query,
        QStringLiteral("INSERT INTO [%1] ([%2], [EE_ID]) VALUES (%3, %4)")
            .arg(ATable, AOwnerColumn)
            .arg(AOwnerID)
            .arg(AEmailID));
}

} // namespace bcv
