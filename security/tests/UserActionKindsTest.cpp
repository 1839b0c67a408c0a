/*
 * Pins down, without a database, how numbers for user actions, entity kinds, error filters and
 * owner assignment modes turn into enum values and texts. Most tests walk a table of input and
 * expected output, and several tables are indexed by the numeric value itself, so the order of
 * their rows is part of the check. The action code and the entity kind meet in the sentence with
 * its link, and in the two-way mapping between the older one-number codes and the newer pair of
 * kind and code. The last part feeds hand-made users to the builder of notification recipients and
 * hand-made id columns to the converter of legacy rows.
 */
#include "security/ClassErrorIndicator.h"
#include "security/ClassUserActionEntityType.h"
#include "security/ClassUserEmailNotificationReason.h"
#include "security/ClassWF_OwnerAssignmentMode.h"
#include "security/UserActionLegacyRow.h"
#include "security/UserActionType.h"

#include "foundation/core/Exception.h"

#include <QMap>
#include <gtest/gtest.h>

using namespace bcv;

namespace {

// Every code with a phrase of its own, as tabled; every other code from 100 to 341 reads "updated %s".
const QMap<int, const char *> OwnPatterns = {{101, "created %s"}, {102, "updated %s"}, {103, "deleted %s"},
    {104, "enabled %s"}, {105, "disabled %s"}, {106, "undeleted %s"}, {107, "completed %s"}, {108, "cancelled %s"},
    {109, "removed %s"}, {110, "removed %s"}, {111, "renamed %s"}, {201, "published %s for signing at DocuSign"},
    {202, "published %s for signing at RightSignature"}, {203, "added %s"}, {204, "added %s"}, {205, "added %s"},
    {206, "solved %s"}, {207, "created %s"}, {208, "recreated %s"}, {209, "updated %s"}, {210, "reassigned %s"},
    {211, "impersonated %s"}, {212, "logged in from %s"}, {213, "logged off from %s"}, {214, "disabled and hid %s"},
    {215, "updated file association settings"}, {216, "updated usability settings"}, {217, "completed startup wizard"},
    {218, "billed %s"}, {219, "changed the status of %s"}, {220, "paid %s"}, {221, "reverted the payment for %s"},
    {222, "withdrew from %s"}, {223, "deposited to %s"}, {224, "refunded %s"}, {225, "wrote off %s"},
    {226, "voided %s"}, {227, "created %s"}, {228, "updated %s"}, {229, "deleted %s"}, {230, "unlinked %s"},
    {231, "failed to login from %s"}, {232, "started the database upgrade from workstation %s"},
    {233, "finished the database upgrade from workstation %s"},
    {234, "failed the database upgrade from workstation %s"}, {235, "produced the database upgrade log:\r\n%s"},
    {236, "reassigned the client for %s"}, {237, "unpublished %s from signing at DocuSign"},
    {238, "unpublished %s from signing at RightSignature"}, {239, "published %s to the client portal"},
    {240, "unpublished %s from the client portal"}, {241, "failed to upload %s"}, {242, "logged in via %s"},
    {243, "failed to login in via %s"}, {244, "logged off from %s"}, {245, "emailed %s"}, {246, "failed to email %s"},
    {247, "changed the invoice template of %s"}, {301, "cleared the office for %s"}, {302, "changed the office for %s"},
    {303, "cleared the deadline for %s"}, {304, "changed the deadline for %s"},
    {305, "changed the instructions for %s"}, {306, "reopened %s"}, {307, "began working on %s"},
    {308, "ended working on %s"}, {309, "created %s"}, {310, "stopped recurrent %s"}, {311, "reassigned %s"},
    {312, "changed how the instructions and owners will be initialized for recurrent %s"},
    {313, "changed the automatic deadline for recurrent %s"}, {314, "cleared period for %s"},
    {315, "changed period for %s"}, {316, "reassigned %s"},
    {317, "set project and task owners and instructions for %s"}, {318, "set task owners and instructions for %s"},
    {319, "set project and task owners and instructions for %s"}, {320, "set task owners and instructions for %s"},
    {321, "failed to create %s"}, {322, "failed to create %s"},
    {323, "failed to send client email notification for %s"}, {324, "sent client email notification for %s"},
    {325, "failed %s"}, {326, "jumped to another task from %s"}, {327, "created %s"}, {328, "made hidden %s"},
    {329, "made visible %s"}, {330, "deleted %s"}, {331, "undeleted %s"}, {332, "deleted %s"}, {333, "undeleted %s"},
    {334, "moved %s"}, {335, "changed client representative for %s"}, {336, "activated %s"}, {337, "inactivated %s"},
    {338, "changed client portal password for %s"}, {339, "generated a new client portal password for %s"},
    {340, "self-registered at the client portal as %s"}, {341, "failed to complete %s"}};

} // namespace

// Builds the expected sentence from the table above and compares it with FormatSentence, once with
// a description and once without. Code 112 has no entry, so it falls back to "updated %s" and must
// read: updated Task "A". Code 216 has no placeholder, so its sentence stays the same whatever the
// description is.
TEST(UserActionTypeTest, EveryCodeFormatsItsPatternWithTheDescriptionOrThisItem)
{
    // The loop also runs through the gaps in the table, such as 112 to 200 and 248 to 300, so a
    // code that loses its fallback text is noticed as well as one that loses its own.
    for (int code = 0; code <= 341; ++code) {
        SCOPED_TRACE(code);
        const TUserActionType type = TUserActionTypeHelper::FromInt(code);
        EXPECT_EQ(TUserActionTypeHelper::ToInt(type), code);
        // The pattern stays empty for codes below 100, so the legacy codes are expected to survive
        // the round trip through the type and yet to give an empty sentence.
        QString pattern;
        if (code >= 100)
            pattern = QString::fromLatin1(OwnPatterns.value(code, "updated %s"));
        // QString::replace changes the string it is called on. The pattern is therefore copied
        // first, because the next check needs its placeholder again.
        EXPECT_EQ(TUserActionTypeHelper::FormatSentence(type, QStringLiteral("Task \"A\"")),
            QString(pattern).replace(QLatin1String("%s"), QStringLiteral("Task \"A\"")));
        // An empty description is replaced by the words "this item", so code 103 reads "deleted
        // this item" rather than ending after the verb.
        EXPECT_EQ(TUserActionTypeHelper::FormatSentence(type, QString()),
            QString(pattern).replace(QLatin1String("%s"), QStringLiteral("this item")));
    }
}

TEST(UserActionTypeTest, ValuesOutsideTheCodesReadAsUnknown)
{
    // The last value has 101 in its low 16 bits. If FromInt narrowed the number before checking
    // its range, 65637 would turn into the valid code 101; the check has to be made on the full
    // 64-bit value.
    for (qint64 value : {-1LL, 342LL, 65535LL, 65536LL + 101})
        EXPECT_EQ(TUserActionTypeHelper::FromInt(value), uatUnknown) << value;
    // A code outside the range that reached the type another way still has no sentence.
    EXPECT_EQ(TUserActionTypeHelper::FormatSentence(TUserActionType(342), QStringLiteral("x")), QString());
}

TEST(UserActionTypeTest, DescriptionIsInsertedLiterally)
{
    // The description itself holds a percent sign, %s and %d. They must come out unchanged, which
    // rules out using the finished text as a format string or replacing placeholders a second time
    // after the description is in.
    EXPECT_EQ(TUserActionTypeHelper::FormatSentence(uatCreate, QStringLiteral("100% %s %d")),
        QStringLiteral("created 100% %s %d"));
    EXPECT_EQ(TUserActionTypeHelper::FormatSentence(uatDatabaseUpgradeLog, QStringLiteral("step 1")),
        QStringLiteral("produced the database upgrade log:\r\nstep 1"));
}

// The position of a row is the numeric value of its kind, since the loop compares ToInt with the
// index. Inserting a row in the middle shifts all later ones and fails them. New kinds therefore
// belong at the end, together with a higher UserActionEntityTypeCount.
TEST(UserActionEntityTypeTest, KindTable)
{
    const struct {
        TUserActionEntityType Kind;
        const char *Text;
        bool ShowsSecondary;
        // The start of the link target for kinds that can be opened from a text. Null means that
        // the kind has no link and its description is returned as plain text even when an id is
        // given.
        const char *LinkKey;
    } cases[] = {
        {taeUnknown, "Unknown", true, nullptr},
        {taeUser, "User", true, "bcx:UserID="},
        {taeCustomer, "Client", true, "bcx:CustomerID="},
        {taeDocument, "Document", true, "bcx:DocumentID="},
        {taeTask, "Task", true, "bcx:TaskID="},
        {taeProject, "Project", true, "bcx:ProjectID="},
        {taePayment, "Payment", true, "bcx:PaymentID="},
        {taeDeposit, "Deposit", true, "bcx:DepositID="},
        {taeInvoice, "Invoice", true, "bcx:InvoiceID="},
        {taeNote, "Note", true, nullptr},
        {taeTaskTemplate, "Task Template", false, nullptr},
        {taeProjectTemplate, "Project Template", false, nullptr},
        {taeWorkTime, "Work Time", true, nullptr},
        {taeDocuSignTemplate, "DocuSign Template", false, nullptr},
        {taeRightSignatureTemplate, "RightSignature Template", false, nullptr},
        {taeProblem, "Problem", true, nullptr},
        {taeProblemTemplate, "Problem Template", false, nullptr},
        {taeProblemTrigger, "Problem Trigger", false, nullptr},
        {taeDocumentFolder, "Document Folder", true, nullptr},
        {taeBillingCategory, "Billing Category", false, nullptr},
        {taeProblemCategory, "Problem Category", false, nullptr},
        {taeGuiReport, "Report", true, nullptr},
        {taeOffice, "Office", true, nullptr},
        {taeInvoiceItem, "Invoice Item", true, nullptr},
        {taeGlAccount, "Billing Account", false, nullptr},
        {taeReturnType, "Return Type", false, nullptr},
        {taeServicesProvided, "Services Provided", false, nullptr},
        {taeSendEmailAccount, "Outgoing Email Account", false, nullptr},
        {taeSyncedEmailAccount, "Synced Email Account", false, nullptr},
        {taeInvoiceTemplate, "Invoice Template", false, nullptr},
        {taeEmailTemplate, "Email Template", false, nullptr},
        {taeOrgEntityLinkType, "Relationship Type", false, nullptr},
    };
    // Stops the test when a kind was added without a row here. Without this check the loop would
    // silently leave the new kind untested.
    ASSERT_EQ(int(std::size(cases)), UserActionEntityTypeCount);
    for (int value = 0; value < int(std::size(cases)); ++value) {
        const auto &c = cases[value];
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(TUserActionEntityTypeHelper::ToInt(c.Kind), value);
        EXPECT_EQ(TUserActionEntityTypeHelper::FromInt(value), c.Kind);
        EXPECT_EQ(TUserActionEntityTypeHelper::AsString(c.Kind), QString::fromLatin1(c.Text));
        EXPECT_EQ(TUserActionEntityTypeHelper::ShowsSecondaryActions(c.Kind), c.ShowsSecondary);
        // The link is put together from the key, the id and the suffix. For taeTask that is
        // bcx:TaskID= followed by 12 and &r=1, with the description D as the visible text. The
        // empty braces pass no text transformation.
        const QString link = FormatUserActionEntityLink(c.Kind, QStringLiteral("D"), QStringLiteral("&r=1"), {}, 12);
        EXPECT_EQ(link,
            c.LinkKey ? QStringLiteral("<a href=\"%1\">D</a>").arg(QString::fromLatin1(c.LinkKey) + "12&r=1")
                      : QStringLiteral("D"));
        // Id 0 never links.
        EXPECT_EQ(FormatUserActionEntityLink(c.Kind, QStringLiteral("D"), QString(), {}, 0), QStringLiteral("D"));
    }
    // FromInt takes the low byte without a range check.
    EXPECT_EQ(TUserActionEntityTypeHelper::FromInt(256 + 4), taeTask);
    // 200 fits in a byte, so it passes through FromInt as it is, but it lies beyond the 32 kinds
    // and has no text. Callers get an empty string for it, not "Unknown".
    EXPECT_EQ(TUserActionEntityTypeHelper::AsString(TUserActionEntityTypeHelper::FromInt(200)), QString());
}

TEST(UserActionEntityTypeTest, PickListOrderLeavesOutUnknownAndTheExcludedKind)
{
    // The order shown to the user differs from the numeric order: Task (4) comes before Document
    // (3), for example. Each entry therefore carries its own number, and a position in the list
    // must not be used as a kind.
    const QStringList order = {"User", "Client", "Task", "Project", "Problem", "Payment", "Deposit", "Invoice",
        "Invoice Item", "Invoice Template", "Work Time", "Note", "Document", "Document Folder", "Task Template",
        "Project Template", "DocuSign Template", "RightSignature Template", "Problem Category", "Problem Template",
        "Problem Trigger", "Billing Category", "Billing Account", "Report", "Office", "Return Type",
        "Services Provided", "Outgoing Email Account", "Synced Email Account", "Email Template", "Relationship Type"};
    // The list starts with an entry that does not belong there, to prove that FillStrings replaces
    // the content and does not append to it. With appending, the size below would be 32.
    TStringObjectList list = {{"stale", 99}};
    TUserActionEntityTypeHelper::FillStrings(list, taeUnknown);
    ASSERT_EQ(list.size(), 31);
    for (int i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].first, order[i]);
        EXPECT_EQ(
            TUserActionEntityTypeHelper::AsString(TUserActionEntityTypeHelper::FromInt(list[i].second)), order[i]);
    }

    // Passing a kind leaves that kind out in addition to Unknown, so 31 entries become 30. With
    // Client gone, Task moves up to second place right after User and still carries its number 4.
    TUserActionEntityTypeHelper::FillStrings(list, taeCustomer);
    ASSERT_EQ(list.size(), 30);
    EXPECT_EQ(list[0], (QPair<QString, qint64>("User", 1)));
    EXPECT_EQ(list[1], (QPair<QString, qint64>("Task", 4)));
}

// Many legacy codes name the kind by themselves, and the ids are then ignored: code 9 is a client
// even with both ids set. Codes 3 and 21 served tasks and projects alike, so there the ids decide,
// and a task id wins over a project id: code 3 with task 5 and project 7 is a task. Code 1 without
// ids stays unknown.
TEST(UserActionEntityTypeTest, LegacyCodeToKind)
{
    const struct {
        int Code;
        qint64 TaskID, ProjectID;
        TUserActionEntityType Kind;
    } cases[] = {
        {5, 1, 1, taeDocument},
        {6, 0, 0, taeTask},
        {7, 0, 0, taeTask},
        {9, 1, 1, taeCustomer},
        {12, 0, 0, taeProblem},
        {13, 1, 0, taeUser},
        {15, 0, 0, taeNote},
        {18, 0, 0, taePayment},
        {19, 0, 0, taeDeposit},
        {20, 0, 0, taeInvoice},
        {22, 0, 0, taeTaskTemplate},
        {23, 0, 0, taeProjectTemplate},
        {24, 0, 0, taeWorkTime},
        {3, 0, 7, taeProject},
        {3, 5, 7, taeTask},
        {21, 0, 7, taeProject},
        {1, 0, 0, taeUnknown},
        {102, 3, 0, taeTask},
    };
    for (const auto &c : cases)
        EXPECT_EQ(
            TUserActionEntityTypeHelper::FromLegacyActionType(TUserActionType(c.Code), c.TaskID, c.ProjectID), c.Kind)
            << c.Code << " " << c.TaskID << " " << c.ProjectID;
}

// The way back loses detail, because many pairs share one legacy code. Codes 101, 306 and 309 on a
// task all become 1, and a client gets 9 for a newer code. Values below 100 are legacy codes
// already and pass unchanged. The kind matters too: 304 becomes 8 on a task but 13 on a project.
// 13 is also what kinds without a legacy code of their own receive.
TEST(UserActionEntityTypeTest, KindAndCodeToLegacyCode)
{
    const struct {
        TUserActionEntityType Kind;
        int Code;
        int Legacy;
    } cases[] = {
        {taeCustomer, 50, 50},
        {taeTask, 99, 99},
        {taeCustomer, 101, 9},
        {taeDocument, 332, 5},
        {taeTask, 101, 1},
        {taeTask, 306, 1},
        {taeTask, 309, 1},
        {taeTask, 102, 21},
        {taeTask, 301, 21},
        {taeTask, 302, 21},
        {taeTask, 305, 21},
        {taeTask, 103, 16},
        {taeTask, 303, 8},
        {taeTask, 304, 8},
        {taeTask, 307, 6},
        {taeTask, 308, 7},
        {taeTask, 327, 13},
        {taeProject, 101, 1},
        {taeProject, 327, 1},
        {taeProject, 102, 21},
        {taeProject, 103, 16},
        {taeProject, 304, 13},
        {taeProject, 307, 13},
        {taePayment, 101, 18},
        {taeDeposit, 101, 19},
        {taeInvoice, 101, 20},
        {taeInvoiceItem, 103, 20},
        {taeNote, 101, 15},
        {taeTaskTemplate, 104, 22},
        {taeProjectTemplate, 105, 23},
        {taeWorkTime, 218, 24},
        {taeProblem, 206, 12},
        {taeUser, 212, 13},
        {taeUnknown, 101, 13},
        {taeDocumentFolder, 328, 13},
        {taeOrgEntityLinkType, 101, 13},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TUserActionTypeHelper::ToInt(
                      TUserActionEntityTypeHelper::ToLegacyActionType(c.Kind, TUserActionType(c.Code))),
            c.Legacy)
            << int(c.Kind) << " " << c.Code;
}

// The transformation is applied to the description before the link is wrapped around it, so the
// bold tags end up inside the anchor. A kind without a link, or id 0, keeps the bold text without
// an anchor. Code 216 has no place for a description, so neither text nor link appears, and legacy
// code 6 gives an empty result.
TEST(UserActionEntityTypeTest, ActionTextLinksTheEntityWhenItHasAnId)
{
    const TUserActionTextTransformation bold = [](const QString &AText) { return "<b>" + AText + "</b>"; };
    const struct {
        TUserActionEntityType Kind;
        const char *Description;
        int Code;
        bool Bold;
        qint64 ID;
        const char *Expected;
    } cases[] = {
        {taePayment, "payment 5", 101, false, 12, "created <a href=\"bcx:PaymentID=12#ref\">payment 5</a>"},
        {taeTask, "task A", 307, true, 3, "began working on <a href=\"bcx:TaskID=3#ref\"><b>task A</b></a>"},
        {taeNote, "note", 103, true, 12, "deleted <b>note</b>"},
        {taeTask, "task A", 102, true, 0, "updated <b>task A</b>"},
        {taeTask, "task A", 102, false, 0, "updated task A"},
        {taeTask, "", 102, false, 0, "updated this item"},
        {taeUser, "Ann", 216, false, 4, "updated usability settings"},
        {taeTask, "task A", 6, false, 3, ""},
    };
    // An empty function object stands for no transformation, so FormatUserActionText must test it
    // before calling it; calling an empty std::function throws std::bad_function_call.
    for (const auto &c : cases)
        EXPECT_EQ(FormatUserActionText(c.Kind, QString::fromLatin1(c.Description), TUserActionType(c.Code),
                      c.Bold ? bold : TUserActionTextTransformation(), QStringLiteral("#ref"), c.ID),
            QString::fromLatin1(c.Expected))
            << c.Expected;
}

TEST(ErrorIndicatorTest, FilterConversionsTextsAndMatches)
{
    EXPECT_EQ(TErrorIndicatorHelper::ToInt(eiError), 2);
    const struct {
        // The number as it was saved, which may lie outside the four filters. 7 and -1 must read
        // as eifAll, so a bad setting shows all rows instead of hiding some.
        qint64 Stored;
        TErrorIndicatorFilter Filter;
        const char *Text;
    } filters[] = {{0, eifAll, "All"}, {1, eifWarning, "Warning"}, {2, eifError, "Error"},
        {3, eifBoth, "Warning and error"}, {7, eifAll, "All"}, {-1, eifAll, "All"}};
    for (const auto &c : filters) {
        EXPECT_EQ(TErrorIndicatorFilterHelper::FromInt(c.Stored), c.Filter) << c.Stored;
        EXPECT_EQ(TErrorIndicatorFilterHelper::AsString(c.Filter), QString::fromLatin1(c.Text));
    }
    // The cast goes round FromInt, so AsString has to cope with an unknown value by itself. It
    // falls back to the same "All" as the conversion does.
    EXPECT_EQ(TErrorIndicatorFilterHelper::AsString(TErrorIndicatorFilter(9)), QStringLiteral("All"));

    TStringObjectList list;
    TErrorIndicatorFilterHelper::FillStrings(list);
    // The pick list leaves out "All", so a control that offers it has to express the unfiltered
    // state in some other way than by one of these entries.
    EXPECT_EQ(list, (TStringObjectList {{"Warning", 1}, {"Error", 2}, {"Warning and error", 3}}));

    // Rows: eiClear, eiWarning, eiError.
    const struct {
        TErrorIndicatorFilter Filter;
        // Indexed by the numeric value of the indicator: 0 clear, 1 warning, 2 error. eifWarning
        // passes warnings alone and not errors as well; both together need eifBoth.
        bool Passes[3];
    } matches[] = {{eifAll, {true, true, true}}, {eifWarning, {false, true, false}}, {eifError, {false, false, true}},
        {eifBoth, {false, true, true}}};
    for (const auto &c : matches)
        for (int indicator = 0; indicator < 3; ++indicator)
            EXPECT_EQ(TErrorIndicatorFilterHelper::ApplyFilterToValues(c.Filter, TErrorIndicator(indicator)),
                c.Passes[indicator])
                << int(c.Filter) << " " << indicator;
}

TEST(OwnerAssignmentModeTest, Texts)
{
    // The index is the numeric value of the mode, so the order must follow the enum. The texts are
    // written to continue a sentence after the assignee's name, which is why they start in lower
    // case and have no full stop.
    const char *const texts[] = {"manually", "as the default owner from the previous project",
        "as the default owner from the project template", "as the default owner from the task template",
        "as the current owner of the project", "as the current owner of the task",
        "as the previous owner of the project", "as the previous owner of the task",
        "as the previous owner of the problem", "manually in the past as an advanced assignment"};
    for (int value = 0; value < int(std::size(texts)); ++value)
        EXPECT_EQ(
            TWF_OwnerAssignmentModeHelper::AsString(TWF_OwnerAssignmentMode(value)), QString::fromLatin1(texts[value]));
    // 10 is the first value after the ten texts and 255 the largest that fits in a byte. Both must
    // give the text of mode 0 and not read past the end of a table.
    EXPECT_EQ(TWF_OwnerAssignmentModeHelper::AsString(TWF_OwnerAssignmentMode(10)), QStringLiteral("manually"));
    EXPECT_EQ(TWF_OwnerAssignmentModeHelper::AsString(TWF_OwnerAssignmentMode(255)), QStringLiteral("manually"));
}

namespace {

// Wraps a fixed list as the visitor that Build expects, so no user cache is needed. Users are
// visited in list order, and the order of the result is checked against it.
TUserNotificationCandidateVisitor Users(const QList<TUserNotificationCandidate> &AUsers)
{
    // The list is captured by value because the returned function outlives the parameter. A
    // reference would dangle as soon as this helper returns.
    return [AUsers](const std::function<void(const TUserNotificationCandidate &)> &AVisit) {
        for (const TUserNotificationCandidate &user : AUsers)
            AVisit(user);
    };
}

} // namespace

// Each user but Ann and Bob fails exactly one condition: being the current user, the first flag
// for being active, the second for being subscribed, a missing address, or an empty reason. A
// condition dropped from Build therefore shows up as one additional entry.
TEST(UserEmailNotificationReasonTest, BuildKeepsSubscribedActiveOtherUsersWithAReason)
{
    const QList<TUserNotificationCandidate> users = {
        {1, "Me", "me@x.test", true, true}, // the current user
        {2, "Ann", "ann@x.test", true, true},
        {3, "Inactive", "i@x.test", false, true},
        {4, "Quiet", "q@x.test", true, false},
        {5, "NoMail", "", true, true},
        {6, "NoReason", "n@x.test", true, true},
        {7, "Bob", "bob@x.test", true, true},
    };
    // Records whom the getter was asked about. Users 1, 3, 4 and 5 must be sorted out by the other
    // conditions first, so a getter that has to look things up is not called for them.
    QList<qint64> asked;
    const TUserEmailNotificationReasonGetter getter
        = [&](TUserActionType AType, TUserActionEntityType AKind, qint64 AUserID) {
              EXPECT_EQ(AType, uatChangeDeadline);
              EXPECT_EQ(AKind, taeTask);
              asked.append(AUserID);
              // An empty reason means that the user has no business with the action. User 6 is
              // therefore asked about but missing from the list.
              return AUserID == 6 ? QString() : QStringLiteral("You own it");
          };
    const auto list = TUserEmailNotificationReasonList::Build(Users(users), uatChangeDeadline, getter, 1, taeTask);
    ASSERT_TRUE(list);
    EXPECT_EQ(asked, (QList<qint64> {2, 6, 7}));
    ASSERT_EQ(list->size(), 2);
    EXPECT_EQ(list->at(0).UserID, 2);
    EXPECT_EQ(list->at(0).UserName, "Ann");
    EXPECT_EQ(list->at(0).UserEmail, "ann@x.test");
    EXPECT_EQ(list->at(0).Reason, "You own it");
    EXPECT_EQ(list->at(1).UserID, 7);
}

// Callers test the result for null and need not look at its size: no recipient, no getter and a
// failure while visiting all look the same to them.
TEST(UserEmailNotificationReasonTest, BuildGivesNoListWithoutGetterRecipientOrOnFailure)
{
    const auto always = [](TUserActionType, TUserActionEntityType, qint64) { return QStringLiteral("r"); };
    // Only the current user subscribes: no list rather than an empty one.
    EXPECT_FALSE(TUserEmailNotificationReasonList::Build(
        Users({{1, "Me", "me@x.test", true, true}}), uatUpdate, always, 1, taeTask));
    EXPECT_FALSE(TUserEmailNotificationReasonList::Build(
        Users({{2, "Ann", "a@x.test", true, true}}), uatUpdate, {}, 1, taeTask));
    // Hands over one valid recipient before it throws. Build must catch the exception and also
    // drop Ann, whom it had accepted already, so that no half-finished list is used.
    const TUserNotificationCandidateVisitor failing = [](const auto &AVisit) {
        AVisit({2, "Ann", "a@x.test", true, true});
        throw Exception("cache failed");
    };
    EXPECT_FALSE(TUserEmailNotificationReasonList::Build(failing, uatUpdate, always, 1, taeTask));
}

// The converter sees a row through a function that returns the id column for a kind, which keeps
// this test free of a database. For code 5 the filled columns also tell who acted: a user gives
// 205 and uioGUI, a client without a user gives 204 and uioAPI, neither gives 203 and uioService.
// Code 8 takes the task, then the project, then the user. Code 14 becomes 0 with an unknown kind
// even though ids are present.
TEST(UserActionLegacyRowTest, ConvertsKindEntityOriginAndCode)
{
    // Id columns of the row by kind; 0 is null.
    using TIds = QMap<TUserActionEntityType, qint64>;
    const struct {
        int Code;
        TIds Ids;
        int NewCode;
        TUserActionEntityType Kind;
        qint64 EntityID;
        TUserInputOrigin Origin;
    } cases[] = {
        {1, {{taeTask, 5}, {taeUser, 2}}, 101, taeTask, 5, uioGUI},
        {15, {{taeNote, 8}, {taeUser, 2}}, 101, taeNote, 8, uioGUI},
        {2, {{taeProject, 7}}, 107, taeProject, 7, uioGUI},
        {3, {{taeProject, 7}}, 310, taeProject, 7, uioGUI},
        {3, {}, 102, taeUser, 0, uioGUI},
        {5, {{taeDocument, 9}, {taeUser, 2}, {taeCustomer, 4}}, 205, taeDocument, 9, uioGUI},
        {5, {{taeDocument, 9}, {taeCustomer, 4}}, 204, taeDocument, 9, uioAPI},
        {5, {{taeDocument, 9}}, 203, taeDocument, 9, uioService},
        {6, {{taeTask, 5}}, 307, taeTask, 5, uioGUI},
        {7, {{taeTask, 5}}, 308, taeTask, 5, uioGUI},
        {8, {{taeTask, 5}}, 304, taeTask, 5, uioGUI},
        {8, {{taeProject, 7}}, 304, taeProject, 7, uioGUI},
        {8, {{taeUser, 2}}, 102, taeUser, 2, uioGUI},
        {9, {{taeCustomer, 4}}, 102, taeCustomer, 4, uioAPI},
        {9, {{taeUser, 2}}, 102, taeCustomer, 0, uioGUI},
        {10, {{taeTask, 5}}, 325, taeTask, 5, uioGUI},
        {11, {{taeTask, 5}}, 326, taeTask, 5, uioGUI},
        {12, {{taeUser, 2}, {taeProject, 7}}, 102, taeProblem, 0, uioGUI},
        {13, {{taeUser, 2}}, 102, taeUser, 2, uioGUI},
        {14, {{taeUser, 2}, {taeTask, 5}}, 0, taeUnknown, 0, uioService},
        {16, {{taeProject, 7}}, 103, taeProject, 7, uioGUI},
        {18, {{taePayment, 3}}, 102, taePayment, 3, uioGUI},
        {20, {{taeInvoice, 6}}, 102, taeInvoice, 6, uioGUI},
        {21, {{taeProject, 7}}, 102, taeProject, 7, uioGUI},
        {24, {{taeWorkTime, 11}}, 102, taeWorkTime, 11, uioGUI},
        {0, {{taeUser, 2}}, 102, taeUser, 2, uioGUI},
        {30, {}, 102, taeUser, 0, uioGUI},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Code);
        // QMap::value returns 0 for a kind that is not in the map, which is how the converter is
        // told that the column is null.
        const TUserActionPollingRow row = ConvertLegacyUserActionRow(
            TUserActionType(c.Code), [&](TUserActionEntityType AKind) { return c.Ids.value(AKind); });
        EXPECT_EQ(TUserActionTypeHelper::ToInt(row.ActionType), c.NewCode);
        EXPECT_EQ(row.EntityType, c.Kind);
        EXPECT_EQ(row.EntityID, c.EntityID);
        EXPECT_EQ(row.InputOrigin, c.Origin);
    }
}
