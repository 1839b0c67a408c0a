// User and client-user links against the real server: validation with its error kinds, the unique
// partner by date, counts, per-user deletion and reassignment, and the other workstation following.
#include "foundation/text/Convert.h"
#include "records/offices/tests/OfficeRecordsDbTestSupport.h"
#include "testsupport/PrintQt.h"
#include "testsupport/TestHelpers.h"

#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

using OrgLinks = OfficeRecordsDatabase;

constexpr qint64 T = 3; // a relationship type
constexpr qint64 Other = 4; // another one

// One live link A->B and one deleted link C->A are set up, and the verdicts are checked against
// them. Then the deleted link is revived, and a verdict must change with it.
TEST_F(OrgLinks, UserLinksAreValidatedAndFollowedOnTheOtherWorkstation)
{
    TDBC_OrgLinkUsers &links = UserLinks(FA);
    // Starts as a value other than the expected one, so the check proves that the call wrote the
    // error.
    TDBC_OrgLinkUsers::TErrorType error = TDBC_OrgLinkUsers::etNone;
    EXPECT_FALSE(links.ValidateNewLink(0, T, 0, 0, 5, 5, error));
    EXPECT_EQ(error, TDBC_OrgLinkUsers::etShortCircuit) << "even in an empty table";

    constexpr qint64 A = 1, B = 2, C = 3;
    // Both dates are passed as 0 and end up as NULL bounds in the row read below.
    const qint64 ab = TDBC_OrgLinkUsersRecord::CreateNewLink(FA, T, 0, 0, A, B, this);
    ASSERT_GT(ab, 0);
    ASSERT_TRUE(bool(links.GetRecordIntf(ab))) << "cached on return";
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT CONCAT_WS('|', COALESCE(VALIDITY_FROM_DATE, 'null'), "
                                         "COALESCE(VALIDITY_TO_DATE, 'null'), ORG_ENTITY1_ID, ORG_ENTITY2_ID, "
                                         "LINK_TYPE_ID, IS_DELETED) FROM ORG_LINK_USER_USER")),
        QStringList({"null|null|1|2|3|0"}));
    // A deleted link of the type that would conflict with everything below.
    const qint64 gone = TDBC_OrgLinkUsersRecord::CreateNewLink(FA, T, 0, 0, C, A, this);
    // Plain SQL goes past workstation A's cache, so A has to be polled until it sees the flag.
    // Without the wait, C->A could still count as live and turn the A->C case below into a mirror
    // duplicate.
    Exec(QStringLiteral("UPDATE ORG_LINK_USER_USER SET IS_DELETED = 1 WHERE ID = %1").arg(gone));
    ASSERT_TRUE(PollUntil(*FA, [&] {
        IDBC_CacheRecord<TDBC_OrgLinkUsersRecord> link = links.GetRecordIntf(gone);
        return link && link->GetDeletedValue();
    }));
    // A past period does not lift a conflict.
    TDBC_OrgLinkUsersRecord::Update(FA, ab, T, EncodeDate(2001, 1, 1), EncodeDate(2001, 12, 31), A, B, this);

    // With A->B stored, A->B again is a duplicate, B->A is its mirror, and C->B fails because B
    // already has a superior. A->C passes, since one superior may have several users below.
    // Another type does not conflict, and passing the link's own ID keeps it from conflicting with
    // itself.
    const struct {
        qint64 ID, Type, First, Second;
        TDBC_OrgLinkUsers::TErrorType Error;
    } cases[] = {
        {0, T, A, B, TDBC_OrgLinkUsers::etDuplicate},
        {0, T, B, A, TDBC_OrgLinkUsers::etMirrorDuplicate},
        {0, T, C, B, TDBC_OrgLinkUsers::etHasSuperior},
        {0, T, A, C, TDBC_OrgLinkUsers::etNone},
        {0, Other, A, B, TDBC_OrgLinkUsers::etNone},
        {ab, T, A, B, TDBC_OrgLinkUsers::etNone},
    };
    for (const auto &c : cases) {
        // No case expects this value, so a call that left the error alone would fail the check
        // below.
        error = TDBC_OrgLinkUsers::etShortCircuit;
        EXPECT_EQ(
            links.ValidateNewLink(c.ID, c.Type, 0, 0, c.First, c.Second, error), c.Error == TDBC_OrgLinkUsers::etNone)
            << c.First << "->" << c.Second;
        EXPECT_EQ(error, c.Error) << c.First << "->" << c.Second;
    }

    // B has written nothing itself; it must pick up the new to-date from A's update.
    ASSERT_TRUE(PollUntil(*FB, [&] {
        IDBC_CacheRecord<TDBC_OrgLinkUsersRecord> onB = UserLinks(FB).GetRecordIntf(ab);
        return onB && onB->GetValidityToDate() == EncodeDate(2001, 12, 31);
    }));
    // The update also clears the deleted flag, which B is polled for further down.
    TDBC_OrgLinkUsersRecord::Update(FA, gone, T, 0, 0, C, A, this); // lives again
    TDBC_OrgLinkUsersRecord::Update(FA, 4242, T, 0, 0, C, A, this); // not cached: nothing
    EXPECT_FALSE(links.ValidateNewLink(0, T, 0, 0, 4, A, error));
    EXPECT_EQ(error, TDBC_OrgLinkUsers::etHasSuperior) << "C now is A's superior";
    ASSERT_TRUE(PollUntil(*FB, [&] {
        IDBC_CacheRecord<TDBC_OrgLinkUsersRecord> onB = UserLinks(FB).GetRecordIntf(gone);
        return onB && !onB->GetDeletedValue();
    }));
    // The two rows are A->B and C->A, so the update of id 4242 has not inserted anything.
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT COUNT(*) FROM ORG_LINK_USER_USER")), QStringList({"2"}));
}

// A lookup gives the partner when exactly one live link of the type covers the date, and 0 when
// there is none or more than one.
TEST_F(OrgLinks, TheUniquePartnerHoldsOnTheDateAndCountsSkipDeletedLinks)
{
    TDBC_OrgLinkClientUser &links = ClientLinks(FA);
    const TDateTime jan1 = EncodeDate(2024, 1, 1);
    const TDateTime dec31 = EncodeDate(2024, 12, 31);
    // Client 10: user 20 for 2024 (to-date stored with a time of day), user 21 from 2025 on.
    TDBC_OrgLinkClientUserRecord::CreateNewLink(FA, T, jan1, dec31 + 0.5, 10, 20, this);
    TDBC_OrgLinkClientUserRecord::CreateNewLink(FA, T, EncodeDate(2025, 1, 1), 0, 10, 21, this);
    // Client 11: two open links of the type; client 12: one deleted link.
    TDBC_OrgLinkClientUserRecord::CreateNewLink(FA, T, 0, 0, 11, 20, this);
    TDBC_OrgLinkClientUserRecord::CreateNewLink(FA, T, 0, 0, 11, 22, this);
    const qint64 deleted = TDBC_OrgLinkClientUserRecord::CreateNewLink(FA, T, 0, 0, 12, 23, this);
    TDBC_OrgLinkClientUserRecord::CreateNewLink(FA, Other, 0, 0, 12, 20, this);
    // User 23 has just the one link, so this marks client 12's link of type T as deleted and
    // leaves its other link alone.
    links.DeleteLinksByUser(23, this, nullptr);

    // Client 10 has user 20 on dec31, the last day of that link, and user 21 from the next day.
    // The day before jan1 gives 0, as neither link has begun. Client 11 gives 0 because two links
    // match, client 12 because its link of type T is deleted.
    const struct {
        qint64 Client;
        TDateTime AsOf;
        qint64 User;
    } partners[] = {
        {10, dec31, 20},
        {10, jan1, 20},
        {10, EncodeDate(2025, 1, 1), 21},
        {10, 0, 0}, // every link holds: two of them
        {10, jan1 - 1, 0},
        {11, jan1, 0},
        {12, jan1, 0},
    };
    for (const auto &p : partners)
        EXPECT_EQ(links.FindUniqueEntity2_ID(T, p.Client, p.AsOf), p.User) << p.Client << " " << p.AsOf;
    EXPECT_EQ(links.FindUniqueEntity1_ID(T, 22, jan1), 11);
    EXPECT_EQ(links.FindUniqueEntity1_ID(T, 20, EncodeDate(2025, 6, 1)), 11) << "client 10's link has ended";
    // On this date user 20 has two live links of type T, so no single client can be named. The
    // link to client 12 is of the other type and plays no part.
    EXPECT_EQ(links.FindUniqueEntity1_ID(T, 20, dec31), 0) << "clients 10 and 11";

    // Five links of type T were created and the one to user 23 was deleted, which leaves 4.
    EXPECT_EQ(links.GetEntityLinkTypeCount(T), 4);
    EXPECT_EQ(links.GetEntityLinkTypeCount(Other), 1);
    // Keeps the value handed to the consumer. It is checked right after the call, so the value has
    // to arrive before the call returns.
    struct TCounter {
        Variant Value;
        void Take(const Variant &AValue) { Value = AValue; }
    } counter;
    // Client 12 has two links, one of them deleted, so the counter is 1. The remaining link is of
    // type Other: this count does not depend on T.
    links.SendToConsumer_CounterByFirstEntityID(TDBC_ValueConsumer(&counter, &TCounter::Take), 12);
    EXPECT_EQ(counter.Value, Variant(qint32(1)));
    EXPECT_EQ(QueryColumn(QStringLiteral("SELECT IS_DELETED FROM ORG_LINK_CLIENT_USER WHERE ID = %1").arg(deleted)),
        QStringList({"1"}));
}

TEST_F(OrgLinks, ClientLinksAreValidatedCountedReassignedAndDeleted)
{
    TDBC_OrgLinkClientUser &links = ClientLinks(FA);
    const qint64 first = TDBC_OrgLinkClientUserRecord::CreateNewLink(FA, T, 0, 0, 10, 20, this);
    TDBC_OrgLinkClientUserRecord::CreateNewLink(FA, Other, 0, 0, 11, 20, this);
    TDBC_OrgLinkClientUserRecord::CreateNewLink(FA, T, 0, 0, 11, 21, this);

    TDBC_OrgLinkClientUser::TErrorType error = TDBC_OrgLinkClientUser::etNone;
    // With 10/20 stored, the same pair is an exact duplicate, and 10/21 fails because client 10
    // already has a user for this type. User 20 may take client 12 as well. The last case passes
    // the stored link's own ID, so moving it to user 21 does not clash with itself.
    const struct {
        qint64 ID, Type, Client, User;
        TDBC_OrgLinkClientUser::TErrorType Error;
    } cases[] = {
        {0, T, 10, 20, TDBC_OrgLinkClientUser::etExactDuplicate},
        {0, T, 10, 21, TDBC_OrgLinkClientUser::etRelationshipToAnotherUser},
        {0, T, 12, 20, TDBC_OrgLinkClientUser::etNone},
        {0, Other, 10, 21, TDBC_OrgLinkClientUser::etNone},
        {first, T, 10, 21, TDBC_OrgLinkClientUser::etNone},
    };
    for (const auto &c : cases) {
        // The preset makes the valid cases prove that the error is reset to etNone.
        error = TDBC_OrgLinkClientUser::etExactDuplicate;
        EXPECT_EQ(links.ValidateNewLink(c.ID, c.Type, 0, 0, c.Client, c.User, error),
            c.Error == TDBC_OrgLinkClientUser::etNone)
            << c.Client << "/" << c.User;
        EXPECT_EQ(error, c.Error) << c.Client << "/" << c.User;
    }

    // The count spans the types: 10/20 is of type T, 11/20 of type Other.
    EXPECT_EQ(links.GetCustomerLinkCountByUser(20), 2);
    EXPECT_EQ(links.GetCustomerLinkCountByUser(0), 0);
    EXPECT_EQ(links.GetCustomerLinkCountByUser(-5), 0);
    const QString users = QStringLiteral("SELECT CONCAT_WS('|', ORG_ENTITY1_ID, ORG_ENTITY2_ID, IS_DELETED) "
                                         "FROM ORG_LINK_CLIENT_USER ORDER BY ID");
    const QStringList before = QueryColumn(users);
    // Equal users, a zero source, a zero target and a deletion for user 0 must all leave the rows
    // as they were.
    links.ReassignLinksByUser(20, 20, this, nullptr);
    links.ReassignLinksByUser(0, 21, this, nullptr);
    links.ReassignLinksByUser(20, 0, this, nullptr);
    links.DeleteLinksByUser(0, this, nullptr);
    EXPECT_EQ(QueryColumn(users), before);

    // Moves the first two links, 10/20 and 11/20. The last two rows then look alike, but they
    // differ in LINK_TYPE_ID, which the query does not select.
    links.ReassignLinksByUser(20, 21, this, nullptr);
    EXPECT_EQ(QueryColumn(users), QStringList({"10|21|0", "11|21|0", "11|21|0"})) << "no validation";
    EXPECT_EQ(links.GetCustomerLinkCountByUser(20), 0);
    EXPECT_EQ(links.GetCustomerLinkCountByUser(21), 3);
    // The cached link carries its newest change id, so a change polled before the write cannot undo it.
    EXPECT_EQ(QString::number(links.GetRecordIntf(first)->DbcmtId()),
        QueryColumn(QStringLiteral("SELECT DBCMT_ID FROM ORG_LINK_CLIENT_USER WHERE ID = %1").arg(first)).value(0));
    // B has to reach 3 first; otherwise the later wait for 0 would not show that B followed the
    // deletion.
    ASSERT_TRUE(PollUntil(*FB, [&] { return ClientLinks(FB).GetCustomerLinkCountByUser(21) == 3; }));

    links.DeleteLinksByUser(21, this, nullptr);
    EXPECT_EQ(QueryColumn(users), QStringList({"10|21|1", "11|21|1", "11|21|1"})) << "rows stay";
    EXPECT_EQ(links.GetCustomerLinkCountByUser(21), 0);
    ASSERT_TRUE(PollUntil(*FB, [&] { return ClientLinks(FB).GetCustomerLinkCountByUser(21) == 0; }));
    // Client 10's link of type T now names user 21 and would bar user 20 if it were still live.
    EXPECT_TRUE(links.ValidateNewLink(0, T, 0, 0, 10, 20, error)) << "deleted links do not conflict";

    // Audit rows still being written would be missed by the check below without this wait.
    WaitForWrites();
    EXPECT_EQ(Actions(), QStringList()) << "link writes are not audited";
}

} // namespace
