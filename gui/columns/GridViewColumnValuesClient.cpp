// Client columns: the consolidated name and grouping of clients, statuses, salutations, addresses and
// the e-mail recipients.
#include "datacache/ClassCustomerStatus.h"
#include "datacache/ClassPeriodMonth.h"
#include "datacache/ClassPersonSalutation.h"
#include "datacache/DBC_Factory.h"
#include "foundation/text/CommonRoutines.h"
#include "foundation/text/TextRoutines.h"
#include "gui/columns/GridViewColumnValueContext.h"
#include "gui/columns/GridViewColumnValueRoutines.h"
#include "records/clients/ClassDBC_CustomerRecord.h"
#include "records/clients/ClassDBC_Customers.h"
#include "records/clients/ClassDBC_ServicesProvided.h"
#include "records/clients/ClassEmailRecipients.h"
#include "records/offices/ClassDBC_Offices.h"
#include "security/ClassDBC_Users.h"
#include "sql/driver/ValueTexts.h"

#include <cstdlib>

namespace bcv {

namespace {

using namespace ColumnValues;
using TRow = IGridViewColumnRow;

// The field names are kept as char arrays because they also serve as template arguments, which a
// QString cannot.
QString Field(const char *AName)
{
    return QString::fromLatin1(AName);
}

/// The consolidated name of a client by id from the clients cache; "Client #N" when it is not cached.
QString CachedClientName(qint64 ACustomerID)
{
    return Factory().GetDBC<TDBC_Customers>()->GetConsolidatedName(ACustomerID);
}

/// Whether mail may go to the address: not blank and a send setting below 2 either way.
bool AddressCounts(const TRow &ARow, const char *AEmail, const char *AList)
{
    if (TrimmedText(ARow, Field(AEmail)).isEmpty())
        return false;
    // Settings -1, 0 and 1 count, 2 and -2 do not; a null setting reads as 0 and so counts. The
    // value is widened to qint64 first because the lowest qint32 has no positive counterpart in 32
    // bits.
    return std::abs(qint64(Integer(ARow, Field(AList)))) < 2;
}

// APerson is the infix of the field names: "TP" with the suffix "FIRST_NAME" reads
// CUSTOMER_TP_FIRST_NAME. A new person code works only if the row has the whole set of fields
// under that infix.
Variant Salutation(const TRow &ARow, const char *APerson)
{
    const auto part = [&](const char *ASuffix) {
        return TrimmedText(ARow, QStringLiteral("CUSTOMER_%1_%2").arg(QLatin1String(APerson), QLatin1String(ASuffix)));
    };
    // Read whatever the salutation type is; BuildSalutationText gets the type and all the parts
    // and makes the choice.
    const QString custom = part("SALUTATION");
    const TPersonSalutation kind = TPersonSalutationHelper::FromInt(
        Integer(ARow, QStringLiteral("CUSTOMER_%1_SALUTATION_TYPE").arg(QLatin1String(APerson))));
    return TPersonSalutationHelper::BuildSalutationText(
        kind, psakCustomer, custom, part("PREFIX"), part("FIRST_NAME"), part("LAST_NAME"), part("SUFFIX"));
}

// The stored day is written without zone conversion, since shifting a birth date between zones
// could move it to the neighbouring day.
template<const char *AField> Variant DateText(const TRow &ARow)
{
    return DateToYmdText(true, Float(ARow, Field(AField)));
}

// Unlike DateText this converts to local time, so a stamp late in the UTC evening can show the
// next day. The cell is empty, and counted as pending, while the server clock's offsets are
// unknown.
template<const char *AField> Variant UtcDate(const TRow &ARow)
{
    return UtcToLocalDateText(Float(ARow, Field(AField)));
}

// The text is used as stored: case is kept, and a leading blank would be the symbol shown.
template<const char *AField> Variant FirstLetterOf(const TRow &ARow)
{
    return FirstLetter(ARow, Field(AField));
}

// Each pair of field names makes its own plain function, which can stand in the table without a
// lambda. The names are joined untrimmed, first name first.
template<const char *AFirst, const char *ALast> Variant PersonName(const TRow &ARow)
{
    return JoinWithSeparator(Text(ARow, Field(AFirst)), Text(ARow, Field(ALast)), QStringLiteral(" "));
}

/// The e-mail campaign list writes these cells itself; everywhere else they start eligible.
Variant Eligible(const TRow &)
{
    return Variant::FromInteger(varByte, 0);
}

// Named arrays with static storage, because a string literal cannot be a template argument.
constexpr char kCreated[] = "CUSTOMER_CREATED_TIMESTAMP_UTC", kUpdated[] = "CUSTOMER_UPDATED_TIMESTAMP_UTC",
               kTpBirth[] = "CUSTOMER_TP_BIRTH_DATE", kSpBirth[] = "CUSTOMER_SP_BIRTH_DATE",
               kCompany[] = "CUSTOMER_NAME", kTpFirst[] = "CUSTOMER_TP_FIRST_NAME", kTpLast[] = "CUSTOMER_TP_LAST_NAME",
               kSpFirst[] = "CUSTOMER_SP_FIRST_NAME", kSpLast[] = "CUSTOMER_SP_LAST_NAME";

// The first member is the column's name, the last an empty SQL builder, as no column here is read
// back through SQL. Where the name equals a field's name, as with CUSTOMER_NOTES, the convertor
// still reads the raw field from the row and only the cell shows the converted text.
const TGridViewColumnValueRoutine kRoutines[] = {
    {"ConsolidatedClientName",
        [](const TRow &r) -> Variant {
            // A null or missing id reads as 0, which gives an empty cell instead of "Client #0".
            const qint64 id = Id(r, QStringLiteral("CUSTOMER_ID"));
            if (id == 0)
                return QString();
            // Built from the row's own fields, not from the clients cache, so the query must
            // supply the name, position and company fields.
            QString name = TDBC_CustomerRecord::GetTaxpayerName(Text(r, Field(kTpFirst)), Text(r, Field(kTpLast)),
                Text(r, QStringLiteral("CUSTOMER_POSITION")), Text(r, Field(kCompany)));
            const QString partner
                = JoinWithSeparator(Text(r, Field(kSpFirst)), Text(r, Field(kSpLast)), QStringLiteral(" "));
            // A spouse named Ann Lee adds " (Partner: Ann Lee)" after the taxpayer's name.
            if (!partner.isEmpty())
                name += QStringLiteral(" (Partner: ") + partner + u')';
            // Still empty only when neither the taxpayer nor the partner gave any text; client 42
            // then shows "Client #42".
            return name.isEmpty() ? QStringLiteral("Client #") + QString::number(id) : name;
        },
        {}},
    {"Manager",
        [](const TRow &r) -> Variant {
            return Factory().GetDBC<TDBC_Users>()->GetNameOrEmptyByID(
                Id(r, QStringLiteral("CUSTOMER_SERVICED_BY_USER_ID")));
        },
        {}},
    {"CustomerServicedByOffice",
        [](const TRow &r) -> Variant {
            return Factory().GetDBC<TDBC_Offices>()->GetOfficeNameOrEmpty(
                Id(r, QStringLiteral("CUSTOMER_SERVICED_BY_OFFICE_ID")));
        },
        {}},
    {"Master",
        [](const TRow &r) -> Variant {
            // 0 marks a client that has no primary client above it, so the cell stays empty.
            const qint64 primary = Id(r, QStringLiteral("PRIMARY_CUSTOMER_ID"));
            return primary == 0 ? QString() : CachedClientName(primary);
        },
        {}},
    {"MasterGroup",
        [](const TRow &r) -> Variant {
            // A client without a primary falls back to its own id, so it groups with its
            // secondaries. Client 7 with primary 0 and client 9 with primary 7 both give the
            // cached name of client 7. Taking both from the cache keeps the group text identical.
            qint64 id = Id(r, QStringLiteral("PRIMARY_CUSTOMER_ID"));
            if (id == 0)
                id = Id(r, QStringLiteral("CUSTOMER_ID"));
            return id == 0 ? QString() : CachedClientName(id);
        },
        {}},
    {"SecondaryOrPrimary",
        [](const TRow &r) -> Variant {
            const bool secondary = Id(r, QStringLiteral("PRIMARY_CUSTOMER_ID")) != 0;
            // A client can be both. Primary id 0 gives "Primary" without a cache lookup; primary
            // id 7 gives "Secondary", or "Secondary and Primary" when the client has secondaries
            // of its own.
            const bool primary = !secondary
                || Factory().GetDBC<TDBC_Customers>()->HasSecondaryCustomers(Id(r, QStringLiteral("CUSTOMER_ID")));
            return JoinWithSeparator(secondary ? QStringLiteral("Secondary") : QString(),
                primary ? QStringLiteral("Primary") : QString(), QStringLiteral(" and "));
        },
        {}},
    {"ClientStatus",
        [](const TRow &r) -> Variant {
            // Null flags read as false, so FromFlags gets a definite answer for both; which flag
            // takes precedence is settled there.
            const bool deleted = Flag(r, QStringLiteral("CUSTOMER_DELETED"));
            return qint32(TCustomerStatusHelper::ToInt(
                TCustomerStatusHelper::FromFlags(deleted, Flag(r, QStringLiteral("CUSTOMER_ACTIVE")))));
        },
        {}},
    {"CUSTOMER_TAX_YEAR_END",
        [](const TRow &r) -> Variant {
            // The field holds a month number and the cell shows its text; a null field passes 0 to
            // FromInt.
            return TPeriodMonthHelper::AsString(
                TPeriodMonthHelper::FromInt(Integer(r, QStringLiteral("CUSTOMER_TAX_YEAR_END"))));
        },
        {}},
    {"CUSTOMER_NOTES", [](const TRow &r) -> Variant { return CompactText(r, QStringLiteral("CUSTOMER_NOTES")); }, {}},
    {"CUSTOMER_NEIGHBORHOOD", [](const TRow &r) -> Variant { return Text(r, QStringLiteral("CUSTOMER_NEIGHBORHOOD")); },
        {}},
    {"CustomerServicesProvidedIDs",
        [](const TRow &r) -> Variant { return Text(r, QStringLiteral("CUSTOMER_SERVICES_PROVIDED")); }, {}},
    {"ServicesProvided",
        [](const TRow &r) -> Variant {
            // The field is a list of ids kept as text. CustomerServicesProvidedIDs shows that list
            // as it is, while this column turns it into names.
            return Factory().GetDBC<TDBC_ServicesProvided>()->GetServicesProvidedNames(
                Text(r, QStringLiteral("CUSTOMER_SERVICES_PROVIDED")), QStringLiteral(", "));
        },
        {}},
    {"CustomerEmailRecipients",
        [](const TRow &r) -> Variant {
            // Each address is judged separately: a blank taxpayer address and a filled spouse
            // address with setting 1 give rcpSpouse, and two addresses set to 2 give rcpNone.
            const bool taxpayer = AddressCounts(r, "CUSTOMER_TP_EMAIL", "CUSTOMER_TP_EMAIL_LIST");
            const bool spouse = AddressCounts(r, "CUSTOMER_SP_EMAIL", "CUSTOMER_SP_EMAIL_LIST");
            const TEmailRecipients recipients
                = taxpayer ? (spouse ? rcpBoth : rcpTaxpayer) : (spouse ? rcpSpouse : rcpNone);
            return Variant::FromInteger(varByte, EmailRecipientsToInt(recipients));
        },
        {}},
    {"CUSTOMER_CREATED_TIMESTAMP_UTC", UtcDate<kCreated>, {}},
    {"CUSTOMER_UPDATED_TIMESTAMP_UTC", UtcDate<kUpdated>, {}},
    {"CustomerProspect",
        [](const TRow &r) -> Variant {
            return qint32(TProspectStatusHelper::ToInt(
                TProspectStatusHelper::FromBoolean(Flag(r, QStringLiteral("CUSTOMER_PROSPECT")))));
        },
        {}},
    {"Taxpayer", PersonName<kTpFirst, kTpLast>, {}},
    {"CUSTOMER_TP_BIRTH_DATE", DateText<kTpBirth>, {}},
    {"TaxpayerSalutation", [](const TRow &r) { return Salutation(r, "TP"); }, {}},
    {"Spouse", PersonName<kSpFirst, kSpLast>, {}},
    {"CUSTOMER_SP_BIRTH_DATE", DateText<kSpBirth>, {}},
    {"SpouseSalutation", [](const TRow &r) { return Salutation(r, "SP"); }, {}},
    {"ClientFullAddress",
        [](const TRow &r) -> Variant {
            // Adds the common prefix, so "CITY" reads CUSTOMER_ADDRESS_CITY. It holds r by
            // reference and must not outlive this call.
            const auto line = [&r](const char *AName) {
                return Text(r, QStringLiteral("CUSTOMER_ADDRESS_") + QLatin1String(AName));
            };
            return FormatPostalAddress(line("LINE1"), line("LINE2"), line("LINE3"), QStringLiteral(", "), line("CITY"),
                line("STATE"), line("ZIP"), line("COUNTRY"));
        },
        {}},
    {"ClientAddress",
        [](const TRow &r) -> Variant {
            // Only the three street lines; city, state, zip and country appear in
            // ClientFullAddress alone.
            return JoinWithSeparator3(Text(r, QStringLiteral("CUSTOMER_ADDRESS_LINE1")),
                Text(r, QStringLiteral("CUSTOMER_ADDRESS_LINE2")), Text(r, QStringLiteral("CUSTOMER_ADDRESS_LINE3")),
                QStringLiteral(", "));
        },
        {}},
    {"CompanyFirstSymbol", FirstLetterOf<kCompany>, {}},
    {"TaxpayerLastNameFirstSymbol", FirstLetterOf<kTpLast>, {}},
    {"SpouseLastNameFirstSymbol", FirstLetterOf<kSpLast>, {}},
    {"EmailCampaignTaxpayerEligibility", Eligible, {}},
    {"EmailCampaignSpouseEligibility", Eligible, {}},
    {"EmailCampaignAssociatesEligibility", Eligible, {}},
    {"EmailCampaignCustomerEligibility", Eligible, {}},
};

} // namespace

std::span<const TGridViewColumnValueRoutine> ClientColumnValueRoutines()
{
    // The span refers to the static table, so it stays valid for as long as the program runs.
    return kRoutines;
}

} // namespace bcv
