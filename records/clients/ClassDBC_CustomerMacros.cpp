// The text macros by which e-mail and document templates show a client's data.
#include "foundation/text/CommonRoutines.h"
#include "records/clients/ClassDBC_CustomerRecord.h"

namespace bcv {

namespace {

// Hands a client's data to an IRichTextMacroManager as named text macros. AddEmptyCustomerMacros
// registers the names with a description in place of a value. The two AddCustomerMacros overloads
// register real values: one takes finished texts from its caller, the other reads them from the
// row and adds the personal macros twice, once under emmTaxpayer and once under emmSpouse. All
// three go through Add. The names in kEmptyMacros are exactly those the first overload fills, so a
// change to one list concerns the other too.
struct TMacroDescription {
    const char *Name;
    const char *Description;
};

// The order of the template editors' list.
constexpr TMacroDescription kEmptyMacros[] = {
    {"FIRST_NAME", "Client or user recipient first name"},
    {"CLIENT_FIRST_NAME", "Client first name"},
    {"LAST_NAME", "Client or user recipient last name"},
    {"CLIENT_LAST_NAME", "Client last name"},
    {"COMPANY_NAME", "Company name"},
    {"CLIENT_COMPANY_NAME", "Company name"},
    {"CLIENT_CODE", "Client code"},
    {"CLIENT_ID", "Client ID"},
    {"CLIENT_NAME", "Client"},
    {"CLIENT_FULL_NAME", "Client"},
    {"CLIENT_EMAIL", "Client email"},
    {"CLIENT_SALUTATION", "Client salutation"},
    {"CLIENT_ADDRESS", "Client address"},
};

// Names are read as Latin-1, and a caller that gives no modifier registers under emmDefault.
void Add(IRichTextMacroManager &AManager, const char *AName, const QString &AValue,
    TCustomerMacroModifier AModifier = emmDefault)
{
    AManager.AddMacro(QLatin1String(AName), AValue, AModifier);
}

} // namespace

void TDBC_CustomerRecord::AddEmptyCustomerMacros(IRichTextMacroManager &ARichTextMacroManager)
{
    for (const TMacroDescription &macro : kEmptyMacros)
        Add(ARichTextMacroManager, macro.Name, QLatin1String(macro.Description));
}

// CLIENT_NAME and CLIENT_FULL_NAME get the same text here, unlike in the row overload. All
// thirteen texts are plain QStrings, so swapped arguments still compile.
void TDBC_CustomerRecord::AddCustomerMacros(IRichTextMacroManager &ARichTextMacroManager, const QString &AClientName,
    const QString &AFirstName, const QString &ALastName, const QString &AEmail, const QString &ASalutation,
    const QString &ACompanyName, const QString &AAddressLines, const QString &AAddressCity,
    const QString &AAddressState, const QString &AAddressZIP, const QString &AAddressCountry,
    const QString &ACustomerCode, const QString &ACustomerId)
{
    IRichTextMacroManager &m = ARichTextMacroManager;
    Add(m, "FIRST_NAME", AFirstName);
    Add(m, "CLIENT_FIRST_NAME", AFirstName);
    Add(m, "LAST_NAME", ALastName);
    Add(m, "CLIENT_LAST_NAME", ALastName);
    Add(m, "COMPANY_NAME", ACompanyName);
    Add(m, "CLIENT_COMPANY_NAME", ACompanyName);
    Add(m, "CLIENT_NAME", AClientName);
    Add(m, "CLIENT_FULL_NAME", AClientName);
    Add(m, "CLIENT_EMAIL", AEmail);
    Add(m, "CLIENT_SALUTATION", ASalutation);
    // The street lines arrive already joined, so the caller has chosen their delimiter. The
    // separator sits between state and ZIP in this call, not at the end.
    Add(m, "CLIENT_ADDRESS",
        AppendCityStateZipCountry(
            AAddressLines, AAddressCity, AAddressState, QStringLiteral(", "), AAddressZIP, AAddressCountry));
    Add(m, "CLIENT_CODE", ACustomerCode);
    Add(m, "CLIENT_ID", ACustomerId);
}

void TDBC_CustomerRecord::AddCustomerMacros(IRichTextMacroManager &ARichTextMacroManager) const
{
    IRichTextMacroManager &m = ARichTextMacroManager;
    // First, Last and Email hold column names that are looked up in the loop; Salutation is
    // already the finished text.
    struct TPerson {
        TCustomerMacroModifier Modifier;
        const char *First, *Last, *Email;
        QString Salutation;
    };
    const TPerson persons[] = {
        {emmTaxpayer, "CUSTOMER_TP_FIRST_NAME", "CUSTOMER_TP_LAST_NAME", "CUSTOMER_TP_EMAIL", GetTPSalutation(*this)},
        {emmSpouse, "CUSTOMER_SP_FIRST_NAME", "CUSTOMER_SP_LAST_NAME", "CUSTOMER_SP_EMAIL", GetSPSalutation(*this)},
    };
    for (const TPerson &p : persons) {
        // The empty second argument leaves the last name out. A blank column gives "Client", so a
        // row without a spouse still gets that word as the spouse's first name.
        const QString first = GetCustomerFirstAndLastName(QLatin1String(p.First), QString());
        const QString last = GetCustomerFirstAndLastName(QString(), QLatin1String(p.Last));
        Add(m, "FIRST_NAME", first, p.Modifier);
        Add(m, "CLIENT_FIRST_NAME", first, p.Modifier);
        Add(m, "LAST_NAME", last, p.Modifier);
        Add(m, "CLIENT_LAST_NAME", last, p.Modifier);
        // One call with both columns yields the fallback once; joining first and last would give
        // "Client Client" for a nameless person.
        Add(m, "CLIENT_NAME", GetCustomerFirstAndLastName(QLatin1String(p.First), QLatin1String(p.Last)), p.Modifier);
        Add(m, "CLIENT_EMAIL", TryStringByName(QLatin1String(p.Email), QString()), p.Modifier);
        Add(m, "CLIENT_SALUTATION", p.Salutation, p.Modifier);
    }
    // From here on the values describe the client as a whole, so they are added once, under
    // emmDefault.
    Add(m, "COMPANY_NAME", GetCustomerCompany());
    Add(m, "CLIENT_COMPANY_NAME", GetCustomerCompany());
    Add(m, "CLIENT_ADDRESS", GetCustomerAddress(QStringLiteral("\r\n")));
    // Unlike CLIENT_NAME, this carries company, position and partner, and falls back to the client
    // number.
    Add(m, "CLIENT_FULL_NAME", GetConsolidatedName());
    Add(m, "WEB_PASSWORD", GetCustomerWebPassword());
    Add(m, "CLIENT_CODE", GetCustomerCode());
    Add(m, "CLIENT_ID", QString::number(GetCustomerID()));
}

} // namespace bcv
