/*
 * Pins down how the status helpers turn stored integers, enum values, display texts, flags and
 * pick lists into one another. Filter helpers share one shape and go through ExpectFilter, while
 * the rules that differ between helpers are listed value by value. Many checks pass numbers
 * outside an enumeration, because the helpers answer these differently: some raise, some fall back
 * to a default and some return an empty text. RaisedMessage and Items turn exceptions and lists
 * into strings, so that a failure shows the whole difference.
 */
#include "datacache/ClassCustomerStatus.h"
#include "datacache/ClassDBC_OrgEntityKind.h"
#include "datacache/ClassDBC_OrgEntityLinkKind.h"
#include "datacache/ClassDefaultStatus.h"
#include "datacache/ClassDeletedNonDeletedStatus.h"
#include "datacache/ClassEmailAddressSendPermissions.h"
#include "datacache/ClassEnabledOrDeletedStatus.h"
#include "datacache/ClassGlAccountType.h"
#include "datacache/ClassGlBillingStatus.h"
#include "datacache/ClassGlDepositStatus.h"
#include "datacache/ClassGlInvoiceStatus.h"
#include "datacache/ClassGlInvoiceType.h"
#include "datacache/ClassGlPaymentStatus.h"
#include "datacache/ClassProblemStatus.h"
#include "datacache/ClassReferralStatus.h"
#include "datacache/ClassUserInputOrigin.h"
#include "datacache/ClassUserStatus.h"
#include "datacache/ClassWF_ProjectOwner.h"
#include "datacache/ClassWF_TaskOwner.h"
#include "datacache/ClassYesNoStatus.h"
#include "datacache/UserRoleMask.h"
#include "foundation/core/Exception.h"

#include <gtest/gtest.h>

#include <functional>

using namespace bcv;

namespace {

// Joins a list into one string in list order, for example "Yes=2|No=1", so a single comparison
// covers texts, values and order. An empty list gives an empty string.
QString Items(const TStringObjectList &AList)
{
    QStringList parts;
    for (const auto &[text, value] : AList)
        parts.append(text + QLatin1Char('=') + QString::number(value));
    return parts.join(QLatin1Char('|'));
}

// Returns the message of the Exception that the call raises. A call that raises nothing gives a
// placeholder text, which matches no expected message and so fails the comparison. Exceptions of
// other types pass through to the test framework.
QString RaisedMessage(const std::function<void()> &ACall)
{
    try {
        ACall();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QStringLiteral("(nothing raised)");
}

// Every filter: the texts by value, out-of-range values reading as "all", and the pick list.
template<typename THelper> void ExpectFilter(qint64 AFirst, const QStringList &ATexts, const QString &APickList)
{
    using TFilter = typename THelper::TFilter;
    // Every filter runs through the same lines below, so the trace with its texts tells which one
    // failed.
    SCOPED_TRACE(ATexts.join(QLatin1Char(',')).toStdString());
    // The position in ATexts plus AFirst is the stored value. With AFirst -1, the third text
    // "Pending" of the referral filter belongs to 1.
    for (qsizetype i = 0; i < ATexts.size(); ++i) {
        const TFilter filter = THelper::FromInt(AFirst + i);
        EXPECT_EQ(THelper::ToInt(filter), AFirst + i);
        EXPECT_EQ(THelper::AsString(filter), ATexts.at(i));
    }
    // The values tried are one below the range, one above it and one too wide for 32 bits. The low
    // 32 bits of 1 << 40 are zero, so a helper that narrowed the number before checking it would
    // read 0. For a filter that starts at -1 that is a real choice, not "All".
    for (qint64 outside : {AFirst - 1, AFirst + ATexts.size(), qint64(1) << 40}) {
        EXPECT_EQ(THelper::ToInt(THelper::FromInt(outside)), AFirst) << outside;
        // The cast bypasses FromInt, so this shows that AsString has its own fallback to the first
        // text.
        EXPECT_EQ(THelper::AsString(TFilter(AFirst + ATexts.size())), ATexts.first());
    }
    // The entry already in the list must survive, because filter helpers append to what the caller
    // has put there.
    TStringObjectList list {{QStringLiteral("kept"), 99}};
    THelper::FillStrings(list);
    EXPECT_EQ(Items(list), QStringLiteral("kept=99|") + APickList);
}

} // namespace

// Each call gives the first stored value, the texts by value and the expected pick list. The pick
// lists leave out "All", and their order is a display order that need not follow the values.
TEST(StatusEnumerationsTest, FiltersConvertTheirTablesAndFillPickListsInOrder)
{
    // Non-Deleted=4 stands before Deleted=3 here, so sorting this pick list by value would break
    // the expected order.
    ExpectFilter<TCustomerStatusFilterHelper>(
        0, {"All", "Active", "Inactive", "Deleted", "Non-Deleted"}, "Active=1|Inactive=2|Non-Deleted=4|Deleted=3");
    ExpectFilter<TProspectStatusFilterHelper>(0, {"All", "Not a prospect", "Prospect"}, "Prospect=2|Not a prospect=1");
    // This filter starts at -1 because 0 is already a real state, "Not referred".
    ExpectFilter<TReferralStatusFilterHelper>(-1, {"All", "Not referred", "Pending", "Cancelled", "Applied"},
        "Not referred=0|Applied=3|Pending=1|Cancelled=2");
    ExpectFilter<TProblemStatusFilterHelper>(-1, {"All", "Solved", "Pending"}, "Solved=0|Pending=1");
    ExpectFilter<TYesNoStatusFilterHelper>(0, {"All", "No", "Yes"}, "Yes=2|No=1");
    ExpectFilter<TDeletedNonDeletedStatusFilterHelper>(0, {"All", "Non-Deleted", "Deleted"}, "Non-Deleted=1|Deleted=2");
    ExpectFilter<TEnabledOrDeletedStatusFilterHelper>(
        0, {"All", "Enabled", "Disabled", "Deleted", "Non-Deleted"}, "Enabled=1|Disabled=2|Non-Deleted=4|Deleted=3");
    ExpectFilter<TDefaultStatusFilterHelper>(-1, {"All", "Non-Default", "Default"}, "Non-Default=0|Default=1");
    ExpectFilter<TUserInputOriginFilterHelper>(
        0, {"All", "GUI", "Service", "API", "PDF Printer"}, "GUI=1|PDF Printer=4|API=3|Service=2");
    ExpectFilter<TGlInvoiceStatusFilterHelper>(0,
        {"All", "Draft", "Issued", "Paid in part", "Paid in full", "Cancelled"},
        "Draft=1|Issued=2|Paid in part=3|Paid in full=4|Cancelled=5");
    ExpectFilter<TGlPaymentStatusFilterHelper>(-1,
        {"All", "Paid in Full", "Paid in Full (Deposited Overpayment)", "Paid in Full (Refunded Overpayment)",
            "Paid in Part (Underpayment Still Due)", "Paid in Part (Underpayment Written Off)", "Voided"},
        "Paid in Full=0|Paid in Full (Deposited Overpayment)=1|Paid in Full (Refunded Overpayment)=2|"
        "Paid in Part (Underpayment Still Due)=3|Paid in Part (Underpayment Written Off)=4|Voided=5");
    ExpectFilter<TGlDepositStatusFilterHelper>(0,
        {"All", "Withdrawable", "Withdrawn in part", "Withdrawn in full", "Refunded in full", "Written off in full"},
        "Withdrawable=1|Withdrawn in part=2|Withdrawn in full=3|Refunded in full=4|Written off in full=5");
    ExpectFilter<TGlBillingStatusFilterHelper>(
        -1, {"All", "Billable", "Non-billable", "Billed"}, "Billable=0|Non-billable=1|Billed=2");
    // All ten link kinds have a text, but only the last two are offered for picking.
    ExpectFilter<TDBC_OrgEntityLinkKindFilterHelper>(0,
        {"All", "Company/Person", "Person/Person", "Company/Company", "Client/Person", "Client/Company", "User/Company",
            "User/Client", "User/Person", "User/User", "Client/User"},
        "User/User=9|Client/User=10");
}

// Covers reading a stored number with FromInt as well as passing a cast enum value to ToInt,
// AsString or a filter. The wording of the messages differs between helpers, and even between two
// methods of the payment helper, so each text is spelled out in full.
TEST(StatusEnumerationsTest, InvalidStoredValuesRaiseAMessageNamingTheValue)
{
    // The calls are wrapped in lambdas so that they run one by one inside RaisedMessage, not while
    // the table is being built.
    const struct {
        std::function<void()> Call;
        const char *Message;
    } cases[] = {
        {[] { TReferralStatusHelper::FromInt(4); }, "Invalid referral status value: 4"},
        {[] { TReferralStatusHelper::ToInt(TReferralStatus(9)); }, "Invalid referral status value: 9"},
        {[] { TProblemStatusHelper::AsString(TProblemStatus(2)); }, "Invalid problem status value: 2"},
        {[] { TEnabledOrDeletedStatusHelper::FromInt(3); }, "Invalid TEnabledOrDeletedStatus code: 3"},
        {[] {
             // 5 is one past the last filter value, Non-Deleted=4. This helper raises for it,
             // while the customer filter lets every row pass for an unknown value.
             TEnabledOrDeletedStatusFilterHelper::ApplyFilterToValues(TEnabledOrDeletedStatusFilter(5), false, true);
         },
            "Invalid filter entity status type in TEnabledOrDeletedStatusFilterHelper.ApplyFilterToValues"},
        {[] { TGlInvoiceStatusHelper::FromInt(6); }, "Invalid invoice status entity type value: 6"},
        {[] { TGlInvoiceStatusHelper::AsString(TGlInvoiceStatus(7)); }, "Invalid invoice status entity type value: 7"},
        {[] { TGlPaymentStatusHelper::FromInt(-2); }, "Invalid payment status entity type value: -2"},
        {[] { TGlPaymentStatusHelper::AsString(TGlPaymentStatus(6)); }, "Invalid payment status value: 6"},
        {[] { TGlDepositStatusHelper::AsString(TGlDepositStatus(9)); }, "Invalid deposit status entity type value: 9"},
        {[] { TGlBillingStatusHelper::FromInt(3); }, "Invalid work time billing status value: 3"},
        {[] { TWF_ProjectOwnerTypeHelper::FromInt(2); }, "Invalid project owner type value: 2"},
        {[] { TWF_ProjectOwnerTypeHelper::ToInt(TWF_ProjectOwnerType(2)); }, "Invalid project owner type value: 2"},
        {[] { TWF_TaskOwnerTypeHelper::FromInt(-1); }, "Invalid task owner type value: -1"},
        {[] { TWF_TaskOwnerTypeHelper::FromInt(6); }, "Invalid task owner type value: 6"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RaisedMessage(c.Call), QString::fromUtf8(c.Message));
}

// Collects the helpers that do not raise for an odd value, together with status texts that differ
// from the filter texts.
TEST(StatusEnumerationsTest, StatusTextsAndLenientConversions)
{
    // An unknown customer status counts as active, both when it is read and when it is shown.
    EXPECT_EQ(TCustomerStatusHelper::FromInt(7), csActive);
    EXPECT_EQ(TCustomerStatusHelper::AsString(TCustomerStatus(7)), "Active");
    EXPECT_EQ(TCustomerStatusHelper::AsString(csDeleted), "Deleted");
    EXPECT_EQ(TReferralStatusHelper::AsString(rsApplied), "Applied");
    // Only the text is lenient here: FromInt raises for the same number 4.
    EXPECT_EQ(TReferralStatusHelper::AsString(TReferralStatus(4)), "");
    EXPECT_EQ(TDeletedNonDeletedStatusHelper::AsString(TDeletedNonDeletedStatus(5)), "Non-Deleted");
    // The two out-of-range values do not share a default: -1 reads as pesSend and 7 as
    // pesSendExceptEmailCampaign.
    EXPECT_EQ(TEmailAddressSendPermissionsHelper::FromInt(-1), pesSend);
    EXPECT_EQ(TEmailAddressSendPermissionsHelper::FromInt(7), pesSendExceptEmailCampaign);
    EXPECT_EQ(TEmailAddressSendPermissionsHelper::FromInt(2), pesDoNotSend);
    TStringObjectList permissions;
    TEmailAddressSendPermissionsHelper::FillStrings(permissions);
    EXPECT_EQ(Items(permissions),
        "Send all emails to this address except email campaign=0|"
        "Send all emails to this address=1|Do not send any emails to this address=2");
    EXPECT_EQ(TGlPaymentStatusHelper::AsString(psPaidInPart), "Pain In Part");
    // -1 is a legal stored value for the payment status, which is why the test for invalid values
    // uses -2.
    EXPECT_EQ(TGlPaymentStatusHelper::ToInt(psUnknown), -1);
    // Status and filter texts come out differently: the filter writes "Written off in full" for
    // the same state, and "Issued" where the invoice status says "Issued invoice".
    EXPECT_EQ(TGlDepositStatusHelper::AsString(dsWrittenOffInFull), "Written Off In Full");
    EXPECT_EQ(TGlInvoiceStatusHelper::AsString(isIssued), "Issued invoice");
    EXPECT_EQ(TGlInvoiceTypeHelper::FromInt(11), itServices);
    // 11 is still a known invoice type, and the next number falls back to the regular one.
    EXPECT_EQ(TGlInvoiceTypeHelper::FromInt(12), itRegular);
    EXPECT_EQ(TGlBillingStatusHelper::ToFilterValue(bsBilled), bsfBilled);
    // An unknown billing status widens the filter to all rows, although FromInt raises for the
    // same 3.
    EXPECT_EQ(TGlBillingStatusHelper::ToFilterValue(TGlBillingStatus(3)), bsfAll);
    // The second flag is false in both calls, so the first one alone makes the difference.
    EXPECT_EQ(TUserStatusHelper::FromFlags(true, false), usCurrent);
    EXPECT_EQ(TUserStatusHelper::FromFlags(false, false), usInactive);
    EXPECT_FALSE(TUserInputOriginHelper::IsInteractive(uioAPI));
    EXPECT_TRUE(TUserInputOriginHelper::IsInteractive(uioPDF));
}

// Checks the conversion between a customer status and its two flags, then which rows each filter
// lets through.
TEST(StatusEnumerationsTest, FlagsAndFiltersDecideWhichRowsPass)
{
    EXPECT_EQ(TCustomerStatusHelper::FromFlags(true, false), csDeleted);
    EXPECT_EQ(TCustomerStatusHelper::FromFlags(false, false), csInactive);
    const struct {
        TCustomerStatus Status;
        bool Deleted, Active;
    } flags[] = {{csDeleted, true, false}, {csInactive, false, false}, {csActive, false, true}};
    for (const auto &f : flags) {
        // Both outputs start as the opposite of the expected value, so a ToFlags that leaves one
        // of them untouched fails.
        bool deleted = !f.Deleted, active = !f.Active;
        TCustomerStatusHelper::ToFlags(f.Status, deleted, active);
        EXPECT_EQ(deleted, f.Deleted) << f.Status;
        EXPECT_EQ(active, f.Active) << f.Status;
    }

    // Rows: deleted, non-deleted active or enabled, non-deleted inactive or disabled.
    const struct {
        // A plain number, because the same row is cast to the customer filter and to the enabled
        // filter, which use the same values from 0 to 4.
        int Filter;
        bool Customer[3];
        bool Enabled[3];
    } rows[] = {
        {0, {true, true, true}, {true, true, true}},
        {1, {false, true, false}, {false, true, false}},
        {2, {false, false, true}, {false, false, true}},
        {3, {true, false, false}, {true, false, false}},
        {4, {false, true, true}, {false, true, true}},
        {9, {true, true, true}, {}},
    };
    // The two arrays are read in parallel and describe the three rows named above. Filter 2 at i =
    // 2 gets deleted false and active false, so the inactive row passes.
    const bool deletedFlags[] = {true, false, false}, activeFlags[] = {false, true, false};
    for (const auto &r : rows)
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(TCustomerStatusFilterHelper::ApplyFilterToValues(
                          TCustomerStatusFilter(r.Filter), deletedFlags[i], activeFlags[i]),
                r.Customer[i])
                << r.Filter << " " << i;
            // Filter 9 is tried on the customer helper only, since the enabled helper raises for
            // an unknown filter. That is why its Enabled column is left empty.
            if (r.Filter <= 4) {
                EXPECT_EQ(TEnabledOrDeletedStatusFilterHelper::ApplyFilterToValues(
                              TEnabledOrDeletedStatusFilter(r.Filter), deletedFlags[i], activeFlags[i]),
                    r.Enabled[i])
                    << r.Filter << " " << i;
            }
        }

    EXPECT_TRUE(TReferralStatusFilterHelper::ApplyFilterToValues(rsfAll, rsApplied));
    EXPECT_TRUE(TReferralStatusFilterHelper::ApplyFilterToValues(rsfPending, rsPending));
    EXPECT_FALSE(TReferralStatusFilterHelper::ApplyFilterToValues(rsfPending, rsApplied));
    // Filter and status carry the same number here and still do not match, so the helper does more
    // than compare the two values.
    EXPECT_FALSE(TReferralStatusFilterHelper::ApplyFilterToValues(TReferralStatusFilter(4), TReferralStatus(4)));
    EXPECT_TRUE(TUserInputOriginFilterHelper::ApplyFilterToValues(uiofPDF, uioPDF));
    EXPECT_FALSE(TUserInputOriginFilterHelper::ApplyFilterToValues(uiofGUI, uioService));
    EXPECT_FALSE(TUserInputOriginFilterHelper::ApplyFilterToValues(TUserInputOriginFilter(5), TUserInputOrigin(5)));
    // Unknown filters have no common rule. The prospect filter lets the row pass, like the
    // customer filter, while the yes/no and deleted filters below reject it. Moving these helpers
    // to shared code must keep the difference.
    EXPECT_TRUE(TProspectStatusFilterHelper::ApplyFilterToValues(TProspectStatusFilter(7), false));
    EXPECT_FALSE(TProspectStatusFilterHelper::ApplyFilterToValues(psfIsProspect, false));
    EXPECT_FALSE(TYesNoStatusFilterHelper::ApplyFilterToValues(TYesNoStatusFilter(3), true));
    EXPECT_TRUE(TYesNoStatusFilterHelper::ApplyFilterToValues(ynfNo, false));
    EXPECT_FALSE(TDeletedNonDeletedStatusFilterHelper::ApplyFilterToValues(TDeletedNonDeletedStatusFilter(3), false));
    EXPECT_TRUE(TGlBillingStatusFilterHelper::ApplyFilterToValues(bsfBilled, bsBilled));
    EXPECT_FALSE(TGlBillingStatusFilterHelper::ApplyFilterToValues(bsfBillable, bsBilled));
}

TEST(StatusEnumerationsTest, AccountTypesAndInvoiceCommandRules)
{
    // 5 is no known account type and becomes atUnknown, whose text is empty. A cast value such as
    // 7 never went through FromInt and shows "Unknown" instead.
    EXPECT_EQ(TGlAccountTypeHelper::FromInt(5), atUnknown);
    EXPECT_EQ(TGlAccountTypeHelper::AsString(TGlAccountTypeHelper::FromInt(5)), "");
    EXPECT_EQ(TGlAccountTypeHelper::AsString(TGlAccountType(7)), "Unknown");
    EXPECT_EQ(TGlAccountTypeHelper::AsString(atQuickBooks), "QuickBooks");
    EXPECT_EQ(TGlAccountTypeHelper::ToInt(TGlAccountType(7)), -1);
    // For the same account type the answer depends on the second argument: 3 allows the deletion
    // and 0 forbids it.
    EXPECT_TRUE(TGlAccountTypeHelper::CanDelete(atQuickBooks, 3));
    EXPECT_FALSE(TGlAccountTypeHelper::CanDelete(atQuickBooks, 0));
    EXPECT_TRUE(TGlAccountTypeHelper::CanRename(atUnknown));
    EXPECT_FALSE(TGlAccountTypeHelper::CanChangeInvoiceable(atInvoiceWizard));
    EXPECT_FALSE(TGlAccountTypeHelper::CanChangeCost(atNegativeIncome));
    EXPECT_TRUE(TGlAccountTypeHelper::CanChangeCost(atQuickBooks));
    // Unlike the filter helpers, this FillStrings replaces the contents, so "old" must be gone
    // afterwards.
    TStringObjectList types {{QStringLiteral("old"), 1}};
    TGlAccountTypeHelper::FillStrings(types, true);
    EXPECT_EQ(Items(types), "Expense=0|Income=1|Work time=3");
    // The list still holds the three entries of the first call, and none of them may appear twice.
    // False adds three more types behind the basic ones.
    TGlAccountTypeHelper::FillStrings(types, false);
    EXPECT_EQ(Items(types), "Expense=0|Income=1|Work time=3|Negative income=2|Invoice wizard=11|QuickBooks=16");

    // Which statuses block each command: unknown, draft, issued, in part, in full, cancelled.
    const struct {
        TGlInvoiceStatuses Set;
        // The position is the numeric value of the status, from 0 for unknown to 5 for cancelled.
        // In the row for NotIssuableStatuses only position 1 is false, so only a draft can be
        // issued.
        bool Blocked[6];
    } sets[] = {
        {TGlInvoiceStatusHelper::NotPayableStatuses, {true, false, false, false, true, true}},
        {TGlInvoiceStatusHelper::NotCancellableStatuses, {true, false, false, false, false, true}},
        {TGlInvoiceStatusHelper::NotIssuableStatuses, {true, false, true, true, true, true}},
        {TGlInvoiceStatusHelper::NotReversibleStatuses, {true, true, false, true, true, true}},
        {TGlInvoiceStatusHelper::NotPublishableStatuses, {true, true, false, false, false, true}},
    };
    // The pointer difference prints the row number of the set, so a failure names both the set and
    // the status.
    for (const auto &s : sets)
        for (int status = 0; status < 6; ++status)
            EXPECT_EQ(s.Set.Contains(TGlInvoiceStatus(status)), s.Blocked[status]) << (&s - sets) << " " << status;
    // A partial payment already counts as paid.
    EXPECT_TRUE(TGlInvoiceStatusHelper::IsPaid(isPaidInPart));
    EXPECT_FALSE(TGlInvoiceStatusHelper::IsPaid(isIssued));

    // Bit n of the mask stands for billing status n. 5 is 1 + 4, which gives Billable (0) and
    // Billed (2), while 8 is bit 3, has no status and adds no text.
    EXPECT_EQ(TGlBillingStatusHelper::MaskToString(5), "Billable, Billed");
    EXPECT_EQ(TGlBillingStatusHelper::MaskToString(8), "");
    EXPECT_EQ(TGlBillingStatusHelper::MaskToString(7), "Billable, Non-billable, Billed");
}

TEST(StatusEnumerationsTest, OwnersRoleMasksAndOrganisationLinks)
{
    EXPECT_EQ(TWF_TaskOwnerTypeHelper::FromInt(5), totRelationshipUser);
    EXPECT_EQ(TWF_ProjectOwnerTypeHelper::FromInt(1), potClientRepresentative);
    // The extra parentheses are needed because the preprocessor would otherwise split the macro
    // argument at the commas inside the braces.
    EXPECT_TRUE((TWF_ProjectOwner {potUser, 4} == TWF_ProjectOwner {potUser, 4}));
    // Owners differ when only the type differs, and the next check shows the same for the id
    // alone.
    EXPECT_TRUE((TWF_ProjectOwner {potUser, 4} != TWF_ProjectOwner {potClientRepresentative, 4}));
    EXPECT_TRUE((TWF_TaskOwner {totUser, 4} != TWF_TaskOwner {totUser, 5}));
    EXPECT_TRUE(TDBC_OrgEntityInfo::Create(3, ekClient).Equals(TDBC_OrgEntityInfo::Create(3, ekClient)));
    EXPECT_FALSE(TDBC_OrgEntityInfo::Create(3, ekClient).Equals(TDBC_OrgEntityInfo::Create(3, ekUser)));

    // Letters follow a fixed order, not the bit values. 63 adds W to the letters of 31, so 32 is
    // W, and 48 = 16 + 32 leaves B for 16. B still comes fourth in "UMABO", although 16 is the
    // fifth bit. Bits from 64 up give no letter.
    const struct {
        qint64 Mask;
        const char *Letters;
    } masks[] = {{31, "UMABO"}, {48, "BW"}, {0, ""}, {64, ""}, {63, "UMABOW"}};
    for (const auto &m : masks)
        EXPECT_EQ(UserRoleMaskToString(m.Mask), m.Letters) << m.Mask;
    EXPECT_TRUE(RoleMaskHasAdministratorOrManager(2));
    // Bit 2 satisfies the combined check above but not the administrator check, so it is the
    // manager bit.
    EXPECT_FALSE(RoleMaskHasAdministrator(2));
    EXPECT_FALSE(RoleMaskHasAdministratorOrManager(1 | 8 | 16 | 32));

    // Kinds end at 10, so 11 is the first number past them. None of these values raises.
    for (qint64 value : {qint64(11), qint64(-1), qint64(1) << 33})
        EXPECT_EQ(TDBC_OrgEntityLinkKindHelper::FromInt(value), elkUnknown) << value;
    EXPECT_EQ(TDBC_OrgEntityLinkKindHelper::AsString(elkUnknown), "");
    EXPECT_EQ(TDBC_OrgEntityLinkKindHelper::AsString(TDBC_OrgEntityLinkKind(12)), "");
    EXPECT_EQ(TDBC_OrgEntityLinkKindHelper::AsString(elkClientCompany), "Client/Company");
    EXPECT_EQ(TDBC_OrgEntityLinkKindHelper::GetLinkEntityType(elkUserPerson), etOrgLinkUserPerson);
    // First and second follow the order in the name of the kind: client before user, company
    // before person.
    EXPECT_EQ(TDBC_OrgEntityLinkKindHelper::GetFirstEntityType(elkClientUser), etOrgClient);
    EXPECT_EQ(TDBC_OrgEntityLinkKindHelper::GetSecondEntityType(elkCompanyPerson), etOrgPerson);
    EXPECT_EQ(TDBC_OrgEntityLinkKindHelper::GetSecondEntityType(TDBC_OrgEntityLinkKind(11)), etUnknown);
    TStringObjectList kinds;
    TDBC_OrgEntityLinkKindHelper::FillStrings(kinds);
    // The pick list offers the same two kinds as the filter, and a kind outside it, such as
    // elkPersons, is reported as not supported below.
    EXPECT_EQ(Items(kinds), "User/User=9|Client/User=10");
    EXPECT_TRUE(TDBC_OrgEntityLinkKindFilterHelper::ApplyFilterToValues(elkfUsers, elkUsers));
    EXPECT_FALSE(TDBC_OrgEntityLinkKindFilterHelper::ApplyFilterToValues(elkfUsers, elkClientUser));
    // The "all" filter does not look at the kind, so even an unknown link passes.
    EXPECT_TRUE(TDBC_OrgEntityLinkKindFilterHelper::ApplyFilterToValues(elkfAll, elkUnknown));
    EXPECT_TRUE(TDBC_OrgEntityLinkKindFilterHelper::IsSupported(elkfClientUser));
    EXPECT_FALSE(TDBC_OrgEntityLinkKindHelper::IsSupported(elkPersons));
}
