// The kind of entity an audit row concerns: its texts, pick-list order, legacy-code conversions, the
// id-column rule of action lists, and the sentence and link text of an action.
#pragma once

#include "datacache/StatusEnumeration.h"
#include "security/UserActionType.h"
#include "sql/session/SessionServices.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QtGlobal>
#include <array>
#include <functional>
#include <iterator>

namespace bcv {

// TUserActionEntityType (one byte, stored in ACTION_ENTITY_TYPE) is declared with the sessions in
// sql/session/SessionServices.h, which post audit records of their own.

/// What is known of one kind. The table is header data so that the screen tips of the GUI read it
/// without linking this library.
struct TUserActionEntityTypeInfo {
    TUserActionEntityType Kind;
    const char *Text; ///< display text, also the header of the kind's screen tip
    const char *ScreenTipName; ///< name of the kind's screen tip
    bool ShowsSecondaryActions; ///< whether an action list matches this kind through the id column alone
    const char *LinkKey; ///< prefix of the program's link to such an entity; nullptr when it has none
    int LegacyCode; ///< ACTION_TYPE below schema 196 for codes from 100 (tasks and projects refine it)
};

// clang-format off
inline constexpr TUserActionEntityTypeInfo UserActionEntityTypeInfos[] = {
    {taeUnknown, "Unknown", "stActionsUnknown", true, nullptr, 13},
    {taeUser, "User", "stActionsUser", true, "bcx:UserID=", 13},
    {taeCustomer, "Client", "stActionsCustomer", true, "bcx:CustomerID=", 9},
    {taeDocument, "Document", "stActionsDocument", true, "bcx:DocumentID=", 5},
    {taeTask, "Task", "stActionsTask", true, "bcx:TaskID=", 13},
    {taeProject, "Project", "stActionsProject", true, "bcx:ProjectID=", 13},
    {taePayment, "Payment", "stActionsPayment", true, "bcx:PaymentID=", 18},
    {taeDeposit, "Deposit", "stActionsDeposit", true, "bcx:DepositID=", 19},
    {taeInvoice, "Invoice", "stActionsInvoice", true, "bcx:InvoiceID=", 20},
    {taeNote, "Note", "stActionsNote", true, nullptr, 15},
    {taeTaskTemplate, "Task Template", "stActionsTaskTemplate", false, nullptr, 22},
    {taeProjectTemplate, "Project Template", "stActionsProjectTemplate", false, nullptr, 23},
    {taeWorkTime, "Work Time", "stActionsWorkTime", true, nullptr, 24},
    {taeDocuSignTemplate, "DocuSign Template", "stActionsDocuSignTemplate", false, nullptr, 13},
    {taeRightSignatureTemplate, "RightSignature Template", "stActionsRightSignatureTemplate", false, nullptr, 13},
    {taeProblem, "Problem", "stActionsProblem", true, nullptr, 12},
    {taeProblemTemplate, "Problem Template", "stActionsProblemTemplate", false, nullptr, 13},
    {taeProblemTrigger, "Problem Trigger", "stActionsProblemTrigger", false, nullptr, 13},
    {taeDocumentFolder, "Document Folder", "stActionsDocumentFolder", true, nullptr, 13},
    {taeBillingCategory, "Billing Category", "stActionsBillingCategory", false, nullptr, 13},
    {taeProblemCategory, "Problem Category", "stActionsProblemCategory", false, nullptr, 13},
    {taeGuiReport, "Report", "stActionsGuiReport", true, nullptr, 13},
    {taeOffice, "Office", "stActionsOffice", true, nullptr, 13},
    {taeInvoiceItem, "Invoice Item", "stActionsInvoiceItem", true, nullptr, 20},
    {taeGlAccount, "Billing Account", "stActionsGlAccount", false, nullptr, 13},
    {taeReturnType, "Return Type", "stActionsReturnType", false, nullptr, 13},
    {taeServicesProvided, "Services Provided", "stActionsServicesProvided", false, nullptr, 13},
    {taeSendEmailAccount, "Outgoing Email Account", "stActionsSendEmailAccount", false, nullptr, 13},
    {taeSyncedEmailAccount, "Synced Email Account", "stActionsSyncedEmailAccount", false, nullptr, 13},
    {taeInvoiceTemplate, "Invoice Template", "stActionsInvoiceTemplate", false, nullptr, 13},
    {taeEmailTemplate, "Email Template", "stActionsEmailTemplate", false, nullptr, 13},
    {taeOrgEntityLinkType, "Relationship Type", "stActionsOrgEntityLinkType", false, nullptr, 13},
};
// clang-format on

/// The number of kinds; the table holds them in value order.
inline constexpr int UserActionEntityTypeCount = int(std::size(UserActionEntityTypeInfos));
static_assert(
    [] {
        for (int i = 0; i < UserActionEntityTypeCount; ++i)
            if (int(UserActionEntityTypeInfos[i].Kind) != i)
                return false;
        return true;
    }(),
    "the kinds' table is indexed by value");

/// The screen tips of the kinds, index = kind: the unknown kind's has no header, every other kind's
/// header is its text. Lists show their descriptions.
inline constexpr std::array<TStatusScreenTipItem, UserActionEntityTypeCount> UserActionEntityTypeScreenTipItems = [] {
    std::array<TStatusScreenTipItem, UserActionEntityTypeCount> items {};
    for (int i = 0; i < UserActionEntityTypeCount; ++i) {
        const TUserActionEntityTypeInfo &info = UserActionEntityTypeInfos[i];
        items[i] = {info.ScreenTipName, info.Kind == taeUnknown ? "" : info.Text, ""};
    }
    return items;
}();
inline constexpr TStatusScreenTips UserActionEntityTypeScreenTips {UserActionEntityTypeScreenTipItems, true};

/// Turns a description into the form a sentence shows (bold, a heading …).
using TUserActionTextTransformation = std::function<QString(const QString &)>;

/// Conversions and rules of the kinds. Any thread; pure; throws nothing.
struct TUserActionEntityTypeHelper {
    /// The low byte of the value taken as the kind, without a range check.
    static TUserActionEntityType FromInt(qint64 AValue) { return TUserActionEntityType(quint8(AValue)); }
    static int ToInt(TUserActionEntityType AValue) { return int(AValue); }
    /// The kind's display text; empty for a value outside the table.
    static QString AsString(TUserActionEntityType AValue);
    /// The table row of a kind; nullptr for a value outside the table.
    static const TUserActionEntityTypeInfo *Info(TUserActionEntityType AValue);
    /// Clears the list and adds the kinds in pick-list order, without taeUnknown and the excluded kind.
    static void FillStrings(TStringObjectList &AStrings, TUserActionEntityType AExcluded);
    /// True when a list of one entity's actions matches every action whose id column holds the entity's
    /// id; false when it must also match ACTION_ENTITY_TYPE (schemas above 195).
    static bool ShowsSecondaryActions(TUserActionEntityType AValue);
    /// The kind of a row written before ACTION_ENTITY_TYPE existed, from its legacy code and ids.
    static TUserActionEntityType FromLegacyActionType(
        TUserActionType ALegacyActionType, qint64 ATaskID, qint64 AProjectID);
    /// The legacy code written into ACTION_TYPE below schema 196; codes below 100 are kept.
    static TUserActionType ToLegacyActionType(TUserActionEntityType AValue, TUserActionType AActionType);
};

/// The sentence of an action: its verb phrase with the entity part, which is the entity's link when
/// the id is not 0, else the (transformed) description. Any thread; pure.
QString FormatUserActionText(TUserActionEntityType AUserActionEntityType, const QString &ADescription,
    TUserActionType AUserActionType, const TUserActionTextTransformation &ATextTransformation,
    const QString &ALinkSuffix, qint64 AEntityID);

/// The (transformed) description, wrapped in an HTML anchor to the entity when the id is not 0 and the
/// kind has a link key: <a href="KEY<id><suffix>">description</a>. The description and suffix are
/// inserted as given: callers pass HTML. Any thread; pure.
QString FormatUserActionEntityLink(TUserActionEntityType AUserActionEntityType, const QString &ADescription,
    const QString &ALinkSuffix, const TUserActionTextTransformation &ATextTransformation, qint64 AEntityID);

} // namespace bcv
