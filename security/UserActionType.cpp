/*
 * Maps action codes to English verb phrases and builds the sentence of an audit row from them. A
 * stored number passes through FromInt, which limits it to the valid range; Pattern then finds the
 * phrase by binary search in a constant sorted table, and FormatSentence puts the description into
 * it. Legacy codes have no phrase, so an old row yields an empty sentence until it has been
 * converted to a current code.
 */
#include "security/UserActionType.h"

#include "foundation/text/Format.h"

#include <algorithm>
#include <iterator>

namespace bcv {

namespace {

struct TUserActionPattern {
    int Code;
    // Holds at most one %s for the description; the phrases of codes 215 to 217 have none, so
    // their sentences name no item.
    const char *Pattern;
};

// Sorted by code. Codes from 100 that are missing read "updated %s".
const TUserActionPattern Patterns[] = {
    {101, "created %s"},
    {102, "updated %s"},
    {103, "deleted %s"},
    {104, "enabled %s"},
    {105, "disabled %s"},
    {106, "undeleted %s"},
    {107, "completed %s"},
    {108, "cancelled %s"},
    {109, "removed %s"},
    {110, "removed %s"},
    {111, "renamed %s"},
    {201, "published %s for signing at DocuSign"},
    {202, "published %s for signing at RightSignature"},
    {203, "added %s"},
    {204, "added %s"},
    {205, "added %s"},
    {206, "solved %s"},
    {207, "created %s"},
    {208, "recreated %s"},
    {209, "updated %s"},
    {210, "reassigned %s"},
    {211, "impersonated %s"},
    {212, "logged in from %s"},
    {213, "logged off from %s"},
    {214, "disabled and hid %s"},
    {215, "updated file association settings"},
    {216, "updated usability settings"},
    {217, "completed startup wizard"},
    {218, "billed %s"},
    {219, "changed the status of %s"},
    {220, "paid %s"},
    {221, "reverted the payment for %s"},
    {222, "withdrew from %s"},
    {223, "deposited to %s"},
    {224, "refunded %s"},
    {225, "wrote off %s"},
    {226, "voided %s"},
    {227, "created %s"},
    {228, "updated %s"},
    {229, "deleted %s"},
    {230, "unlinked %s"},
    {231, "failed to login from %s"},
    {232, "started the database upgrade from workstation %s"},
    {233, "finished the database upgrade from workstation %s"},
    {234, "failed the database upgrade from workstation %s"},
    {235, "produced the database upgrade log:\r\n%s"},
    {236, "reassigned the client for %s"},
    {237, "unpublished %s from signing at DocuSign"},
    {238, "unpublished %s from signing at RightSignature"},
    {239, "published %s to the client portal"},
    {240, "unpublished %s from the client portal"},
    {241, "failed to upload %s"},
    {242, "logged in via %s"},
    {243, "failed to login in via %s"},
    {244, "logged off from %s"},
    {245, "emailed %s"},
    {246, "failed to email %s"},
    {247, "changed the invoice template of %s"},
    {301, "cleared the office for %s"},
    {302, "changed the office for %s"},
    {303, "cleared the deadline for %s"},
    {304, "changed the deadline for %s"},
    {305, "changed the instructions for %s"},
    {306, "reopened %s"},
    {307, "began working on %s"},
    {308, "ended working on %s"},
    {309, "created %s"},
    {310, "stopped recurrent %s"},
    {311, "reassigned %s"},
    {312, "changed how the instructions and owners will be initialized for recurrent %s"},
    {313, "changed the automatic deadline for recurrent %s"},
    {314, "cleared period for %s"},
    {315, "changed period for %s"},
    {316, "reassigned %s"},
    {317, "set project and task owners and instructions for %s"},
    {318, "set task owners and instructions for %s"},
    {319, "set project and task owners and instructions for %s"},
    {320, "set task owners and instructions for %s"},
    {321, "failed to create %s"},
    {322, "failed to create %s"},
    {323, "failed to send client email notification for %s"},
    {324, "sent client email notification for %s"},
    {325, "failed %s"},
    {326, "jumped to another task from %s"},
    {327, "created %s"},
    {328, "made hidden %s"},
    {329, "made visible %s"},
    {330, "deleted %s"},
    {331, "undeleted %s"},
    {332, "deleted %s"},
    {333, "undeleted %s"},
    {334, "moved %s"},
    {335, "changed client representative for %s"},
    {336, "activated %s"},
    {337, "inactivated %s"},
    {338, "changed client portal password for %s"},
    {339, "generated a new client portal password for %s"},
    {340, "self-registered at the client portal as %s"},
    {341, "failed to complete %s"},
};

// Serves the gaps in the table, which are 100, 112 to 200 and 248 to 300.
const char *const DefaultPattern = "updated %s";

} // namespace

TUserActionType TUserActionTypeHelper::FromInt(qint64 AValue)
{
    // The range is tested on the 64-bit value before the cast, since narrowing to 16 bits first
    // would wrap 65637 to 101 and read it as uatCreate. Codes in range without a member, such as
    // 150, pass unchanged.
    return AValue >= 0 && AValue <= MaxCode ? TUserActionType(AValue) : uatUnknown;
}

QString TUserActionTypeHelper::Pattern(TUserActionType AValue)
{
    const int code = ToInt(AValue);
    // Checked here as well because the enum can hold any 16-bit value, including one that did not
    // come through FromInt.
    if (code < FirstPhraseCode || code > MaxCode)
        return {};
    // The binary search relies on ascending codes in the table; an entry added out of order could
    // make its own or other codes fall back to the default phrase.
    const auto found = std::lower_bound(std::begin(Patterns), std::end(Patterns), code,
        [](const TUserActionPattern &APattern, int ACode) { return APattern.Code < ACode; });
    // lower_bound returns the first entry whose code is not below the one sought, so the equality
    // test is needed: 150 lands on the entry for 201 and must get the default phrase instead. The
    // end test comes first because end must not be dereferenced, which matters if MaxCode is
    // raised without a new last entry.
    return QString::fromLatin1(found != std::end(Patterns) && found->Code == code ? found->Pattern : DefaultPattern);
}

QString TUserActionTypeHelper::FormatSentence(TUserActionType AValue, const QString &ADescription)
{
    const QString pattern = Pattern(AValue);
    // An empty pattern means a code outside 100 to 341, and the caller gets an empty string rather
    // than a sentence with a made-up verb.
    if (pattern.isEmpty())
        return {};
    // For uatCreate, the description "task 5" gives "created task 5" and an empty one gives
    // "created this item".
    return Format(pattern, {ADescription.isEmpty() ? QStringLiteral("this item") : ADescription});
}

} // namespace bcv
