// The texts by which a client is named: names, descriptions, salutations, address, folder and QuickBooks
// names, e-mail recipients and corporate name endings.
#include "records/clients/ClassDBC_CustomerRecord.h"

#include "datacache/ClassPersonSalutation.h"
#include "foundation/text/CommonRoutines.h"
#include "foundation/text/TextRoutines.h"
#include "sql/driver/SQL_Driver.h"
#include "sql/rows/ClassSQL_Fields.h"

namespace bcv {

namespace {

// Builds the texts that name a client from the CUSTOMER_ columns of a row, a query or loose
// values. Most static forms read columns by name through Text, join them with Join and leave the
// wording of salutations, postal addresses and recipients to shared helpers; the const methods
// near the end mostly pass the row itself to the static form of the same name. Consolidated names
// come from GetTaxpayerName plus PartnerPart, except in the overload taking a client id, which
// compares the company differently. Nothing here writes to the row or runs a query.
const QString kBlank = QStringLiteral(" ");

// The empty fallback lets the callers treat an absent value as an empty text. The value is not
// trimmed here; callers that need that do it themselves.
QString Text(const TSQL_Fields &AFields, const char *AName)
{
    return AFields.TryStringByName(QLatin1String(AName), QString());
}

// PartnerPart and the consolidated names test the joined text for emptiness, so two empty parts
// have to give an empty text.
QString Join(const QString &a, const QString &b, const QString &ASeparator)
{
    return JoinWithSeparator(a, b, ASeparator);
}

// Used to avoid naming a client twice when the company field merely repeats the person's name.
bool DiffersIgnoringCase(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) != 0;
}

// Starts with a blank because it is appended directly to the taxpayer's name: "Bob" and "Lee" give
// " (Partner: Bob Lee)". Without a partner it adds nothing, not even the brackets.
QString PartnerPart(const QString &ASPFirstName, const QString &ASPLastName)
{
    const QString partner = Join(ASPFirstName, ASPLastName, kBlank);
    return partner.isEmpty() ? QString() : QStringLiteral(" (Partner: ") + partner + QLatin1Char(')');
}

// GetCustomerIDAndNameFromQuery recognizes this fallback by its "Client #" beginning, so the two
// texts must change together.
QString ClientNumber(qint64 AID)
{
    return QStringLiteral("Client #") + QString::number(AID);
}

// The char arguments are column names, ordered prefix, first, last, suffix, custom text, type; a
// swap would compile. An absent type counts as 0, the same number DB_GetSalutationFromFields uses
// for Null.
QString SalutationOf(const TSQL_Fields &AFields, const char *APrefix, const char *AFirst, const char *ALast,
    const char *ASuffix, const char *ACustom, const char *AType)
{
    return TPersonSalutationHelper::BuildSalutationText(
        TPersonSalutationHelper::FromInt(AFields.TryIntegerByName(QLatin1String(AType), 0)), psakCustomer,
        Text(AFields, ACustom), Text(AFields, APrefix), Text(AFields, AFirst), Text(AFields, ALast),
        Text(AFields, ASuffix));
}

// "Dr.", "Ann", "Lee" and "PhD" give "Dr. Ann Lee, PhD".
QString NameWithPrefixAndSuffix(
    const TSQL_Fields &AFields, const char *APrefix, const char *AFirst, const char *ALast, const char *ASuffix)
{
    const QString first = Text(AFields, AFirst);
    const QString last = Text(AFields, ALast);
    // A prefix or suffix alone names nobody, so it is dropped when both names are empty.
    if (first.isEmpty() && last.isEmpty())
        return QString();
    return Join(
        Join(Join(Text(AFields, APrefix), first, kBlank), last, kBlank), Text(AFields, ASuffix), QStringLiteral(", "));
}

QString AddressOf(const TSQL_Fields &AFields, const char *AFirst, const char *ALast, const char *AEmail)
{
    return EmailRecipientAddress(Text(AFields, AFirst), Text(AFields, ALast), Text(AFields, AEmail));
}

/// The consolidated name of the six name values (the company compared with the taxpayer's first and last
/// name before the position is added).
QString ConsolidatedOf(const QString &ACompany, const QString &APosition, const QString &ATPFirst,
    const QString &ATPLast, const QString &ASPFirst, const QString &ASPLast)
{
    // GetTaxpayerName wants the position and company last, whereas this function takes them first.
    QString result = TDBC_CustomerRecord::GetTaxpayerName(ATPFirst, ATPLast, APosition, ACompany);
    if (!ASPFirst.isEmpty() || !ASPLast.isEmpty())
        result += PartnerPart(ASPFirst, ASPLast);
    return result;
}

} // namespace

// ---- Field-set forms

QString TDBC_CustomerRecord::GetTaxpayerName(const QString &fn, const QString &ln, const QString &po, const QString &cn)
{
    // The name without the position is kept apart because the company is compared with it, not
    // with the finished text.
    const QString base = Join(fn, ln, kBlank);
    QString result = Join(base, po, QStringLiteral(", "));
    // Company "ann lee" with Ann Lee, CEO gives "Ann Lee, CEO"; company "Acme" gives "Acme: Ann
    // Lee, CEO".
    if (!cn.isEmpty() && DiffersIgnoringCase(cn, base))
        result = Join(cn, result, QStringLiteral(": "));
    return result;
}

QString TDBC_CustomerRecord::GetTaxpayerName(const TSQL_Fields &AFields)
{
    return GetTaxpayerName(Text(AFields, "CUSTOMER_TP_FIRST_NAME"), Text(AFields, "CUSTOMER_TP_LAST_NAME"),
        Text(AFields, "CUSTOMER_POSITION"), Text(AFields, "CUSTOMER_NAME"));
}

// Follows the taxpayer's rule for the company but takes no position, since CUSTOMER_POSITION goes
// with the taxpayer's name only.
QString TDBC_CustomerRecord::GetSpouseName(const QString &fn, const QString &ln, const QString &cn)
{
    const QString base = Join(fn, ln, kBlank);
    if (!cn.isEmpty() && DiffersIgnoringCase(cn, base))
        return Join(cn, base, QStringLiteral(": "));
    return base;
}

QString TDBC_CustomerRecord::GetSpouseName(const TSQL_Fields &AFields)
{
    return GetSpouseName(Text(AFields, "CUSTOMER_SP_FIRST_NAME"), Text(AFields, "CUSTOMER_SP_LAST_NAME"),
        Text(AFields, "CUSTOMER_NAME"));
}

// First and last name only, for places where company and position are not wanted.
QString TDBC_CustomerRecord::GetShortTPName(const TSQL_Fields &AFields)
{
    return Join(Text(AFields, "CUSTOMER_TP_FIRST_NAME"), Text(AFields, "CUSTOMER_TP_LAST_NAME"), kBlank);
}

QString TDBC_CustomerRecord::GetShortSPName(const TSQL_Fields &AFields)
{
    return Join(Text(AFields, "CUSTOMER_SP_FIRST_NAME"), Text(AFields, "CUSTOMER_SP_LAST_NAME"), kBlank);
}

// Empty when the taxpayer has neither first nor last name, even if a prefix or suffix is stored.
QString TDBC_CustomerRecord::GetTPNameWithPrefixAndSuffix(const TSQL_Fields &AFields)
{
    return NameWithPrefixAndSuffix(
        AFields, "CUSTOMER_TP_PREFIX", "CUSTOMER_TP_FIRST_NAME", "CUSTOMER_TP_LAST_NAME", "CUSTOMER_TP_SUFFIX");
}

QString TDBC_CustomerRecord::GetSPNameWithPrefixAndSuffix(const TSQL_Fields &AFields)
{
    return NameWithPrefixAndSuffix(
        AFields, "CUSTOMER_SP_PREFIX", "CUSTOMER_SP_FIRST_NAME", "CUSTOMER_SP_LAST_NAME", "CUSTOMER_SP_SUFFIX");
}

QString TDBC_CustomerRecord::GetTPSalutation(const TSQL_Fields &AFields)
{
    return SalutationOf(AFields, "CUSTOMER_TP_PREFIX", "CUSTOMER_TP_FIRST_NAME", "CUSTOMER_TP_LAST_NAME",
        "CUSTOMER_TP_SUFFIX", "CUSTOMER_TP_SALUTATION", "CUSTOMER_TP_SALUTATION_TYPE");
}

QString TDBC_CustomerRecord::GetSPSalutation(const TSQL_Fields &AFields)
{
    return SalutationOf(AFields, "CUSTOMER_SP_PREFIX", "CUSTOMER_SP_FIRST_NAME", "CUSTOMER_SP_LAST_NAME",
        "CUSTOMER_SP_SUFFIX", "CUSTOMER_SP_SALUTATION", "CUSTOMER_SP_SALUTATION_TYPE");
}

// The arguments are the values themselves, not column names, so this serves callers that hold
// loose values instead of a field set.
QString TDBC_CustomerRecord::DB_GetSalutationFromFields(const QString &AFieldPrefix, const QString &AFieldFirstName,
    const QString &AFieldLastName, const QString &AFieldSuffix, const Variant &AFieldSalutationType,
    const QString &AFieldSalutation)
{
    // Null is tested before ToInt64 and becomes 0, matching the fallback in SalutationOf.
    return TPersonSalutationHelper::BuildSalutationText(
        TPersonSalutationHelper::FromInt(AFieldSalutationType.IsNull() ? 0 : AFieldSalutationType.ToInt64()),
        psakCustomer, AFieldSalutation, AFieldPrefix, AFieldFirstName, AFieldLastName, AFieldSuffix);
}

// Company Acme, Ann Lee, CEO and spouse Bob Lee give "Acme: Ann Lee, CEO (Partner: Bob Lee)". A
// spouse alone also makes the result non-empty, so the number is used only when no name part is
// present.
QString TDBC_CustomerRecord::GetConsolidatedName(const TSQL_Fields &AFields, bool AIncludeIdIfEmpty)
{
    QString result = GetTaxpayerName(AFields);
    const QString spFirst = Text(AFields, "CUSTOMER_SP_FIRST_NAME");
    const QString spLast = Text(AFields, "CUSTOMER_SP_LAST_NAME");
    if (!spFirst.isEmpty() || !spLast.isEmpty())
        result += PartnerPart(spFirst, spLast);
    // HasField keeps a field set without the id column from being named by a number it does not
    // have; the result then stays empty.
    if (result.isEmpty() && AIncludeIdIfEmpty && AFields.HasField(QStringLiteral("CUSTOMER_ID")))
        result = ClientNumber(AFields.GetIdOrZeroByName(QStringLiteral("CUSTOMER_ID")));
    return result;
}

QString TDBC_CustomerRecord::GetConsolidatedName(qint64 ACustomerID, const QString &ACustomerName,
    const QString &APosition, const QString &ATPFirstName, const QString &ATPLastName, const QString &ASPFirstName,
    const QString &ASPLastName)
{
    // Here the company is compared with the name that already carries the position.
    QString result = Join(Join(ATPFirstName, ATPLastName, kBlank), APosition, QStringLiteral(", "));
    // With Ann Lee, CEO and the company "ann lee" the texts differ, giving "ann lee: Ann Lee,
    // CEO", where the field-set overload gives "Ann Lee, CEO".
    if (DiffersIgnoringCase(result, ACustomerName))
        result = Join(ACustomerName, result, QStringLiteral(": "));
    result += PartnerPart(ASPFirstName, ASPLastName);
    // There is no switch for the fallback here: a client without any name is always given by its
    // number.
    return result.isEmpty() ? ClientNumber(ACustomerID) : result;
}

// Client 7 named Ann Lee reads 'Client #7: "Ann Lee"', or 'client #7: "Ann Lee"' within a
// sentence; without a name only the number part remains.
QString TDBC_CustomerRecord::GetCustomerDescription(const TSQL_Fields &AFields, bool APartOfSentence, bool ADeleted)
{
    Q_UNUSED(ADeleted);
    // Asks for no id fallback, because the number is already in the prefix and would otherwise
    // appear again in the quotes.
    const QString name = GetConsolidatedName(AFields, false);
    const QString prefix = (APartOfSentence ? QStringLiteral("client #") : QStringLiteral("Client #"))
        + QString::number(AFields.TryIdByName(QStringLiteral("CUSTOMER_ID"), 0));
    return name.isEmpty() ? prefix : prefix + QStringLiteral(": \"") + name + QLatin1Char('"');
}

QString TDBC_CustomerRecord::GetCustomerAddress(const TSQL_Fields &AFields, const QString &ADelimiter)
{
    return FormatPostalAddress(Text(AFields, "CUSTOMER_ADDRESS_LINE1"), Text(AFields, "CUSTOMER_ADDRESS_LINE2"),
        Text(AFields, "CUSTOMER_ADDRESS_LINE3"), ADelimiter, Text(AFields, "CUSTOMER_ADDRESS_CITY"),
        Text(AFields, "CUSTOMER_ADDRESS_STATE"), Text(AFields, "CUSTOMER_ADDRESS_ZIP"),
        Text(AFields, "CUSTOMER_ADDRESS_COUNTRY"));
}

// The taxpayer's address comes first when both are wanted. The e-mail list permissions are not
// looked at here; GetCustomerEmailRecipients is the form that passes them on.
QString TDBC_CustomerRecord::GetCustomerEmailText(const TSQL_Fields &ACustomerRecord, TEmailRecipients AEmailRecipients)
{
    // An id of 0 means no client is loaded, so no recipient is offered whatever the other columns
    // hold.
    if (AEmailRecipients == rcpNone || ACustomerRecord.TryIdByName(QStringLiteral("CUSTOMER_ID"), 0) == 0)
        return QString();
    const QString taxpayer
        = AddressOf(ACustomerRecord, "CUSTOMER_TP_FIRST_NAME", "CUSTOMER_TP_LAST_NAME", "CUSTOMER_TP_EMAIL");
    const QString spouse
        = AddressOf(ACustomerRecord, "CUSTOMER_SP_FIRST_NAME", "CUSTOMER_SP_LAST_NAME", "CUSTOMER_SP_EMAIL");
    switch (AEmailRecipients) {
    case rcpTaxpayer:
        return taxpayer;
    case rcpSpouse:
        return spouse;
    // rcpNone has returned above, so the values other than rcpTaxpayer and rcpSpouse ask for both
    // addresses.
    default:
        return Join(taxpayer, spouse, QStringLiteral(", "));
    }
}

// Client 7 of company Acme with Ann and Bob Lee gives "Client #7 - Acme - Lee, Ann & Bob". Names
// are trimmed first, so a field of blanks counts as empty when the form is chosen.
QString TDBC_CustomerRecord::GetCustomerFolderName(const TSQL_Fields &AFields)
{
    const QString company = Trim(Text(AFields, "CUSTOMER_NAME"));
    const QString tpFirst = Trim(Text(AFields, "CUSTOMER_TP_FIRST_NAME"));
    const QString tpLast = Trim(Text(AFields, "CUSTOMER_TP_LAST_NAME"));
    const QString spFirst = Trim(Text(AFields, "CUSTOMER_SP_FIRST_NAME"));
    const QString spLast = Trim(Text(AFields, "CUSTOMER_SP_LAST_NAME"));
    QString result;
    // One shared last name, ignoring case, is written once. A spouse without a last name is taken
    // to share the taxpayer's.
    if (!tpLast.isEmpty() && (spLast.isEmpty() || !DiffersIgnoringCase(spLast, tpLast))) {
        result = tpLast;
        if (!tpFirst.isEmpty() && !spFirst.isEmpty())
            result += QStringLiteral(", ") + tpFirst + QStringLiteral(" & ") + spFirst;
        else if (!tpFirst.isEmpty())
            result += QStringLiteral(", ") + tpFirst;
    } else if (!tpLast.isEmpty() && !spLast.isEmpty()) {
        // The last names differ here, so each person is written in full: "Lee, Ann & Ray, Bob".
        result = tpLast;
        if (!tpFirst.isEmpty())
            result += QStringLiteral(", ") + tpFirst;
        result += QStringLiteral(" & ") + spLast;
        if (!spFirst.isEmpty())
            result += QStringLiteral(", ") + spFirst;
    } else if (!tpFirst.isEmpty() && !spFirst.isEmpty()) {
        result = tpFirst + QStringLiteral(" & ") + spFirst;
    } else {
        result = tpFirst;
    }
    if (!company.isEmpty())
        result = company + QStringLiteral(" - ") + result;
    // The number leads the text, so clients with equal names still get different folder names as
    // long as their ids differ.
    return ClientNumber(AFields.TryIdByName(QStringLiteral("CUSTOMER_ID"), 0)) + QStringLiteral(" - ") + result;
}

// A company name replaces the persons entirely. Otherwise last names lead: Ann Lee and Bob Ray
// give "Lee, Ann & Ray, Bob". The parameters run first name, last name, company, then the spouse's
// first and last name.
QString TDBC_CustomerRecord::GetQuickBooksCustomerNameFromValues(
    const QString &fn, const QString &ln, const QString &cn, const QString &sfn, const QString &sln)
{
    QString result = !cn.isEmpty()
        ? cn
        : Join(Join(ln, fn, QStringLiteral(", ")), Join(sln, sfn, QStringLiteral(", ")), QStringLiteral(" & "));
    // QuickBooks uses the colon to separate a customer from its sub-entries, so one inside the
    // name would be read as a level of its own.
    return result.replace(QLatin1Char(':'), QLatin1Char('-'));
}

QString TDBC_CustomerRecord::GetQuickBooksCustomerNameFromRecord(const TSQL_Fields &ACustomerRecord)
{
    return GetQuickBooksCustomerNameFromValues(Text(ACustomerRecord, "CUSTOMER_TP_FIRST_NAME"),
        Text(ACustomerRecord, "CUSTOMER_TP_LAST_NAME"), Text(ACustomerRecord, "CUSTOMER_NAME"),
        Text(ACustomerRecord, "CUSTOMER_SP_FIRST_NAME"), Text(ACustomerRecord, "CUSTOMER_SP_LAST_NAME"));
}

// Reads the query's current row and does not move it. The result matches GetConsolidatedName for a
// field set, except that the values are trimmed here first.
QString TDBC_CustomerRecord::GetCustomerNameFromQuery(TSQL_Query &AQuery)
{
    // Null is turned into an empty text before ToString is reached, so the emptiness tests further
    // on cover it.
    const auto field = [&AQuery](const char *AName) {
        const Variant value = AQuery.FieldByName(QLatin1String(AName)).Value();
        return value.IsNull() ? QString() : Trim(value.ToString());
    };
    const QString name
        = ConsolidatedOf(field("CUSTOMER_NAME"), field("CUSTOMER_POSITION"), field("CUSTOMER_TP_FIRST_NAME"),
            field("CUSTOMER_TP_LAST_NAME"), field("CUSTOMER_SP_FIRST_NAME"), field("CUSTOMER_SP_LAST_NAME"));
    // CUSTOMER_ID is optional in the select, hence FindField before FieldByName. Without that
    // column a nameless client gives an empty text.
    if (name.isEmpty() && AQuery.FindField(QStringLiteral("CUSTOMER_ID"))) {
        const Variant id = AQuery.FieldByName(QStringLiteral("CUSTOMER_ID")).Value();
        return ClientNumber(id.IsNull() ? 0 : id.ToInt64());
    }
    return name;
}

// Unlike GetCustomerNameFromQuery, this counts on the select carrying CUSTOMER_ID: client 7 gives
// "Client #7: Ann Lee".
QString TDBC_CustomerRecord::GetCustomerIDAndNameFromQuery(TSQL_Query &AQuery)
{
    const QString name = GetCustomerNameFromQuery(AQuery);
    // A nameless client has already been given by number; adding it again would read "Client #7:
    // Client #7".
    if (name.startsWith(QLatin1String("Client #")))
        return name;
    const Variant id = AQuery.FieldByName(QStringLiteral("CUSTOMER_ID")).Value();
    return ClientNumber(id.IsNull() ? 0 : id.ToInt64()) + QStringLiteral(": ") + name;
}

// Removes at most one ending, so "Acme Co., Inc." becomes "Acme Co.". The letter case of what
// remains is kept, and a name without a listed ending comes back trimmed.
QString TDBC_CustomerRecord::RemoveCorporateNameSuffix(const QString &s)
{
    // The comma forms must stay ahead of the blank forms: "ACME, LLC" also ends with " LLC", and
    // matching that first would leave "Acme,". Each entry begins with its separator, so "Zinc"
    // does not lose its last letters. Entries are in capitals because they are compared with the
    // upper-case copy.
    static const char *const kSuffixes[] = {", L.L.C.", ", L.L.P.", ", L.P.", ", P.C.", ", LLC.", ", LLP.", ", LP.",
        ", PC.", ", INC.", ", CORP.", ", CO.", ", LTD.", ", TRUST", ", LLC", ", LLP", ", LP", ", PC", ", INC", ", CORP",
        ", CO", ", LTD", " L.L.C.", " L.L.P", " L.P.", " P.C.", " LLC.", " LLP.", " LP.", " PC.", " INC.", " CORP.",
        " CO.", " LTD.", " LLC", " LLP", " LP", " PC", " INC", " CORP", " CO", " LTD", " TRUST"};
    static_assert(std::size(kSuffixes) == 42);
    const QString result = Trim(s);
    // The copy serves for comparing only. Its length must equal that of the result, since the cut
    // below is measured on it; a full Unicode conversion can lengthen a text, as when a German
    // sharp s becomes SS.
    const QString upper = AsciiUpperCase(result);
    for (const char *suffix : kSuffixes) {
        const QLatin1String ending(suffix);
        // "Acme, Inc." has 10 characters and ", INC." has 6, so the first 4 remain: "Acme".
        if (upper.endsWith(ending))
            return result.left(upper.size() - ending.size());
    }
    return result;
}

// ---- The row's own forms

QString TDBC_CustomerRecord::GetConsolidatedName() const
{
    // Asks for the id fallback, so a row without names reads "Client #7" rather than empty.
    return GetConsolidatedName(*this, true);
}

QString TDBC_CustomerRecord::GetCustomerDescription(bool APartOfSentence, bool ADeleted) const
{
    return GetCustomerDescription(*this, APartOfSentence, ADeleted);
}

QString TDBC_CustomerRecord::GetTaxpayerName() const
{
    return GetTaxpayerName(*this);
}

QString TDBC_CustomerRecord::GetSpouseName() const
{
    return GetSpouseName(*this);
}

QString TDBC_CustomerRecord::GetShortTPName() const
{
    return GetShortTPName(*this);
}

QString TDBC_CustomerRecord::GetShortSPName() const
{
    return GetShortSPName(*this);
}

// Takes column names, not values; an empty column name leaves that part out, which is how the
// macros get a first or last name alone.
QString TDBC_CustomerRecord::GetCustomerFirstAndLastName(
    const QString &AFirstNameField, const QString &ALastNameField) const
{
    const QString first = AFirstNameField.isEmpty() ? QString() : Trim(TryStringByName(AFirstNameField, QString()));
    const QString last = ALastNameField.isEmpty() ? QString() : Trim(TryStringByName(ALastNameField, QString()));
    if (!first.isEmpty() && !last.isEmpty())
        return first + kBlank + last;
    if (!first.isEmpty())
        return first;
    // Reached only without a first name. The result is thus never empty, so callers cannot use
    // emptiness to detect a missing person.
    return last.isEmpty() ? QStringLiteral("Client") : last;
}

QString TDBC_CustomerRecord::GetCustomerAddress(const QString &ADelimiter) const
{
    return GetCustomerAddress(*this, ADelimiter);
}

QString TDBC_CustomerRecord::GetCustomerEmailText(TEmailRecipients AEmailRecipients) const
{
    return GetCustomerEmailText(*this, AEmailRecipients);
}

// Both output arguments are overwritten on each call, whatever they held before.
void TDBC_CustomerRecord::GetCustomerEmailRecipients(
    TEmailRecipients &AEmailRecipients, QString &AEmailText, bool AIgnoreEmailListType) const
{
    // Ignoring the list type passes 0 for both persons, the same number an absent list column
    // gives, so stored permissions no longer affect the choice.
    const auto listType = [this, AIgnoreEmailListType](const char *AName) -> qint64 {
        return AIgnoreEmailListType ? 0 : TryIntegerByName(QLatin1String(AName), 0);
    };
    const TEmailRecipientsText recipients = BuildEmailRecipientsTextByListType(Text(*this, "CUSTOMER_TP_FIRST_NAME"),
        Text(*this, "CUSTOMER_TP_LAST_NAME"), Text(*this, "CUSTOMER_TP_EMAIL"), Text(*this, "CUSTOMER_SP_FIRST_NAME"),
        Text(*this, "CUSTOMER_SP_LAST_NAME"), Text(*this, "CUSTOMER_SP_EMAIL"), listType("CUSTOMER_TP_EMAIL_LIST"),
        listType("CUSTOMER_SP_EMAIL_LIST"));
    AEmailRecipients = recipients.Recipients;
    AEmailText = recipients.Text;
}

} // namespace bcv
