/*
 * Checks which change log transactions an organisation frame turns into grid rows. The fixture
 * builds transactions by hand and passes them straight to the frame's handler, so no database or
 * subscription takes part. Whether a transaction counts depends on its entity type, on its
 * broadcaster in the case of loads, and on the frame being initialised. The tests read the result
 * back as "id:name" lines.
 */
#include "GridTestSupport.h"
#include "testsupport/PrintQt.h"

#include "gui/grids/FrameOrgDBCSingleGridView.h"
#include "gui/grids/GridViewColumnIdentityRow.h"
#include "sql/rows/ClassSQL_Record.h"

#include <gtest/gtest.h>

namespace bcv::test {
namespace {

/// An organisation frame for clients over the fixture's catalogue, fed transactions by hand.
struct TOrgFixture {
    // Declared before Frame because the frame gets pointers to the catalogue's Behaviors and
    // Groups; members are destroyed in reverse order, so these outlive it.
    TGridFixture Catalogue;
    TfraOrgDBCSingleGridView Frame {nullptr, nullptr, etOrgClient};
    // Only its address is used, as the broadcaster of transactions that do not come from the
    // frame.
    int Other = 0;

    TOrgFixture()
    {
        Frame.SetFrameOwnerAlwaysReady();
        Frame.SetFrameAlwaysVisible();
        // The column manager has to exist before the columns, and the columns before the ID column
        // can be looked up. Initialisation is switched on last, since transactions are ignored
        // until then.
        Frame.CreateColumnManager(&Catalogue.Behaviors, &Catalogue.Groups, 5);
        Frame.CreateColumns(TGridFixture::GroupCode);
        Frame.SetColumnID(Frame.GetColumn(QStringLiteral("ID")));
        Frame.SetInitialized(true);
    }
    static std::unique_ptr<TSQL_Record> Record(const Variant &AID, const QString &AName)
    {
        auto record = std::make_unique<TSQL_Record>(
            nullptr, QStringLiteral("CLIENTS"), QStringLiteral("ID"), 0, QString(), false, 2);
        // The ID is passed as a Variant so that a test can also build a record whose identity is
        // Null.
        record->SetValueByName(QStringLiteral("ID"), AID);
        record->AddField(QStringLiteral("NAME"), ftWideString, Variant(AName));
        return record;
    }
    void Send(TDBC_TransactionType AType, qint64 AID, TSQL_Record *ARecord, void *ABroadcaster,
        TDBC_EntityType AEntityType = etOrgClient)
    {
        // The transaction only borrows ARecord; the caller keeps the record alive until Send
        // returns. Deletes, load starts and load ends pass null, so for them the ID or the type
        // has to be enough.
        TDBC_MonitorTransaction t;
        t.Init(AEntityType, AID, ABroadcaster, nullptr, 0, false);
        t.TransactionType = AType;
        t.DatabaseRecord = ARecord;
        Frame.HandleOrgTransaction(t);
    }
    QStringList Rows() const
    {
        QStringList rows;
        const TGridDataController *controller = Frame.GetDataController();
        for (int r = 0; r < controller->RecordCount(); ++r)
            rows.append(controller->GetDisplayText(r, Frame.ColumnID()->ItemIndex) + QLatin1Char(':')
                + controller->GetDisplayText(r, Frame.GetColumn(QStringLiteral("NAME"))->ItemIndex));
        return rows;
    }
};

TEST(FrameOrgDBCSingleGridView, ChangesOfItsEntityTypeFollowTheChangeLog)
{
    TOrgFixture f;
    auto anna = TOrgFixture::Record(Variant(qint64(1)), QStringLiteral("Anna"));
    auto bob = TOrgFixture::Record(Variant(qint64(2)), QStringLiteral("Bob"));
    f.Send(ttInsert, 1, anna.get(), &f.Other);
    // Bob's insert names the frame itself as broadcaster and Anna's names a stranger. Both must
    // appear, because the sender matters only for loads.
    f.Send(ttInsert, 2, bob.get(), &f.Frame);
    // The temporary record lives until the end of this statement and so through the whole call.
    // Its type is a company, which a frame for clients has to skip.
    f.Send(ttInsert, 3, TOrgFixture::Record(Variant(qint64(3)), "Office").get(), &f.Other, etOrgCompany);
    EXPECT_EQ(f.Rows(), QStringList({"1:Anna", "2:Bob"})) << "inserts from anyone, of its own type only";

    auto bobRenamed = TOrgFixture::Record(Variant(qint64(2)), QStringLiteral("Robert"));
    f.Send(ttUpdate, 2, bobRenamed.get(), &f.Other);
    auto stranger = TOrgFixture::Record(Variant(qint64(9)), QStringLiteral("Stranger"));
    f.Send(ttUpdate, 9, stranger.get(), &f.Other);
    EXPECT_EQ(f.Rows(), QStringList({"1:Anna", "2:Robert"})) << "an update of a row not shown adds nothing";

    f.Send(ttDelete, 1, nullptr, &f.Other);
    // ID 42 was never shown, so this delete must pass without touching the remaining row.
    f.Send(ttDelete, 42, nullptr, &f.Other);
    EXPECT_EQ(f.Rows(), QStringList({"2:Robert"}));

    f.Frame.SetInitialized(false);
    // Anna was deleted above, so a row for ID 1 could come only from this insert.
    f.Send(ttInsert, 1, anna.get(), &f.Other);
    EXPECT_EQ(f.Rows(), QStringList({"2:Robert"})) << "nothing before the frame is initialised";
}

TEST(FrameOrgDBCSingleGridView, OnlyItsOwnLoadsFillTheGrid)
{
    TOrgFixture f;
    auto anna = TOrgFixture::Record(Variant(qint64(1)), QStringLiteral("Anna"));
    auto bob = TOrgFixture::Record(Variant(qint64(2)), QStringLiteral("Bob"));
    // The foreign load runs first and has to leave the grid empty. The same sequence from the
    // frame itself then fills it, so the two rows at the end come from the second pass alone.
    for (void *broadcaster : {static_cast<void *>(&f.Other), static_cast<void *>(&f.Frame)}) {
        f.Send(ttLoadStart, 0, nullptr, broadcaster);
        f.Send(ttLoadItem, 1, anna.get(), broadcaster);
        f.Send(ttLoadItem, 2, bob.get(), broadcaster);
        f.Send(ttLoadFinish, 0, nullptr, broadcaster);
        if (broadcaster == &f.Other)
            EXPECT_TRUE(f.Rows().isEmpty()) << "another listener's load";
    }
    EXPECT_EQ(f.Rows(), QStringList({"1:Anna", "2:Bob"}));
    // The finish transaction must close the loading level opened by the start, or the frame would
    // go on holding back its updates.
    EXPECT_FALSE(f.Frame.IsFrameLoading());
}

TEST(FrameOrgDBCSingleGridView, TheIdCellAlwaysHoldsTheIdentity)
{
    TOrgFixture f;
    auto anna = TOrgFixture::Record(Variant(qint64(1)), QStringLiteral("Anna"));
    f.Send(ttInsert, 1, anna.get(), &f.Other);
    // Only NAME is listed for updating, yet the ID cell changes from 1 to 7, because the identity
    // is written whatever the list says.
    f.Frame.UpdateRecord(0, TGridViewColumnIdentityRow(*TOrgFixture::Record(Variant(qint64(7)), "Anna")),
        {QStringLiteral("NAME")}, true);
    EXPECT_EQ(f.Rows(), QStringList({"7:Anna"})) << "also when only other columns were named";
    auto nullIdentity = TOrgFixture::Record(Variant::Null(), QStringLiteral("Nobody"));
    // A Null identity must not leave the old 7 in place; the cell then reads as 0.
    f.Frame.UpdateRecord(0, TGridViewColumnIdentityRow(*nullIdentity), {}, true);
    EXPECT_EQ(f.Frame.GetDataController()->GetValue(0, f.Frame.ColumnID()->ItemIndex).ToInt64(), 0);
}

} // namespace
} // namespace bcv::test
