// A grid frame controller on workstation B follows what workstation A writes: inserts, updates and
// deletes arrive within one poll, in order, through the deleted-status view and the change-log filters;
// a child controller writes its columns into every parent row that points to it.
#include "gui/grids/ClassGridViewFrameDBCMT.h"

#include "datacache/tests/DataCacheTestSupport.h"
#include "gui/grids/tests/GridTestSupport.h"
#include "gui/inputs/ClassVDC_EntityIDs.h"
#include "testsupport/PrintQt.h"

#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

/// A notes grid: NOTE_ID (ID column), NOTE_TEXT, OWNER_ID and the login of the account OWNER_ID points to.
struct TNotesGrid {
    // Declared before the groups, which keep a pointer to it, and before the window, so that the
    // window and its frame are destroyed while the behaviors and groups still exist.
    TGridViewColumnBehaviorManager Behaviors {8};
    TGridViewColumnGroupManager Groups {&Behaviors, 2};
    std::unique_ptr<QWidget> Window;
    // Owned by the window as its Qt parent and deleted with it; not to be deleted here.
    TfraGridViewFrame *Frame = nullptr;
    // Links the group made in the constructor with the CreateColumns call that builds the grid's
    // columns from it.
    static constexpr int GroupCode = 3;

    /// AChecked: a checked frame.
    explicit TNotesGrid(bool AChecked = false)
    {
        Behaviors.AddColumnBehavior(QStringLiteral("NOTE_ID"))
            ->Init(TGridValueType::LargeInt, QStringLiteral("ID"), 50, false);
        Behaviors.AddColumnBehavior(QStringLiteral("NOTE_TEXT"))
            ->Init(TGridValueType::String, QStringLiteral("Text"), 100, true);
        Behaviors.AddColumnBehavior(QStringLiteral("OWNER_ID"))
            ->Init(TGridValueType::LargeInt, QStringLiteral("Owner"), 50, false);
        Behaviors.AddColumnBehavior(QStringLiteral("CA_LOGIN"))
            ->Init(TGridValueType::String, QStringLiteral("Login"), 80, true);
        TGridViewColumnGroup *group = Groups.CreateGroup(GroupCode, 4);
        group->AddColumn(QStringLiteral("NOTE_ID"), gvcvSystem);
        group->AddColumn(QStringLiteral("NOTE_TEXT"), gvcvVisible);
        group->AddColumn(QStringLiteral("OWNER_ID"), gvcvVisible);
        group->AddColumn(QStringLiteral("CA_LOGIN"), gvcvVisible);
        Window = std::make_unique<QWidget>();
        Frame = AChecked ? new TfraCheckedGridViewFrame(Window.get()) : new TfraGridViewFrame(Window.get());
        // The window is not shown in these tests, so the frame is told to treat its owner as ready
        // and itself as visible.
        Frame->SetFrameOwnerAlwaysReady();
        Frame->SetFrameAlwaysVisible();
        Frame->CreateColumnManager(&Behaviors, &Groups, 4);
        Frame->CreateColumns(GroupCode);
        // Possible only after CreateColumns, because the column is looked up in the frame. The ID
        // column is what GetRecordIndexByID and the controllers find a row by.
        Frame->SetColumnID(Frame->GetColumn(QStringLiteral("NOTE_ID")));
        Frame->BeginLoadingFrame(false); // an empty, loaded grid
        Frame->EndLoadingFrame(false);
    }

    /// "id:text" (or "id:<column>") of every record in record order.
    QStringList Rows(const QString &AColumn = QStringLiteral("NOTE_TEXT")) const
    {
        QStringList rows;
        const TGridDataController *data = Frame->GetDataController();
        const int id = Frame->GetColumn(QStringLiteral("NOTE_ID"))->ItemIndex;
        const int text = Frame->GetColumn(AColumn)->ItemIndex;
        // Reads the data controller directly, so two lists are equal only if the rows and their
        // order both match.
        for (int i = 0; i < data->RecordCount(); ++i)
            rows << data->GetValue(i, id).ToString() + QLatin1Char(':') + data->GetValue(i, text).ToString();
        return rows;
    }
};

// Records are written through workstation A's database controllers, while the grids are attached
// to those of B. A change can therefore reach a grid only by way of the change log that B polls.
class GridViewFrameDBCMTDb : public TwoWorkstations
{
protected:
    // Writes on workstation A and returns the ID of the record. The same record object can be
    // written again later, as an update or a delete of the row it inserted.
    qint64 Write(TDBC_Record &ARecord, TDBC_TransactionType AType)
    {
        return WriteLocally(*FA->GetDBC<TDBC_TestNotes>(), ARecord, AType, this);
    }
    // Builds a note in memory only; nothing reaches the database before Write is called with it.
    std::unique_ptr<TDBC_Record> Note(const QString &AText, qint64 AOwner)
    {
        auto note = NewNote(*FA, AText);
        note->SetValueByName(QStringLiteral("OWNER_ID"), Variant(AOwner));
        return note;
    }
};

TEST_F(GridViewFrameDBCMTDb, AnotherWorkstationsWritesShowInTheRightRowsThroughTheFilters)
{
    TNotesGrid grid;
    TBarMenuFilterManager views;
    auto *deleted = TBarMenuFilterView_DeletedNonDeletedStatus::AddHidden(&views);
    // The qualified name picks the base class's SetFilterValue, which takes the ordinal as a
    // number.
    deleted->TBarMenuFilterView_Ordinal::SetFilterValue(qint64(dnfNonDeleted), TBarMenuFilterView::fceNo);
    TBarMenuFilterView_CustomerID *owner = TBarMenuFilterView_CustomerID::AddHidden(&views);
    // Only notes of owner 7 belong in the grid; owner 8 is used below for rows that must stay out.
    owner->SetFilterValue(7, TBarMenuFilterView::fceNo);

    TGridViewFrameDBCMT root(grid.Frame, FB->GetDBC<TDBC_TestNotes>(), deleted,
        {QStringLiteral("NOTE_ID"), QStringLiteral("NOTE_TEXT"), QStringLiteral("OWNER_ID")});
    // Ties the filter view to the field it tests. It is added before the first write, so every
    // change below passes through it.
    root.Filters().Add(owner, QStringLiteral("OWNER_ID"));

    auto first = Note(QStringLiteral("first"), 7);
    const qint64 firstId = Write(*first, ttInsert);
    auto other = Note(QStringLiteral("other owner"), 8);
    Write(*other, ttInsert);
    auto second = Note(QStringLiteral("second"), 7);
    const qint64 secondId = Write(*second, ttInsert);
    // The note of owner 8 was written between these two. Its absence shows the filter at work, and
    // the order shows that the changes are applied as they were written.
    const QStringList inserted {QStringLiteral("%1:first").arg(firstId), QStringLiteral("%1:second").arg(secondId)};
    // Polls until the rows match instead of reading the grid once, because the changes arrive with
    // a poll and not with the write. On failure the rows actually present are printed.
    ASSERT_TRUE(PollUntil(*FB, [&] { return grid.Rows() == inserted; }))
        << grid.Rows().join(QLatin1Char('|')).toStdString();

    // Changes the object that was inserted, so the update carries the same ID. The row must change
    // in place and stay ahead of the second one.
    first->SetStringByName(QStringLiteral("NOTE_TEXT"), QStringLiteral("first, changed"));
    Write(*first, ttUpdate);
    const QStringList updated {
        QStringLiteral("%1:first, changed").arg(firstId), QStringLiteral("%1:second").arg(secondId)};
    ASSERT_TRUE(PollUntil(*FB, [&] { return grid.Rows() == updated; }))
        << grid.Rows().join(QLatin1Char('|')).toStdString();

    // An update that moves a row out of the filter takes it out of the grid; a deleted row leaves a
    // grid of non-deleted rows.
    second->SetValueByName(QStringLiteral("OWNER_ID"), Variant(qint64(8)));
    // The two rows leave for different reasons, one through the owner filter and one through the
    // deleted status, and a single wait covers both.
    Write(*second, ttUpdate);
    Write(*first, ttDelete);
    ASSERT_TRUE(PollUntil(*FB, [&] { return grid.Rows().isEmpty(); }))
        << grid.Rows().join(QLatin1Char('|')).toStdString();

    // The other way round: an update that brings a missing row into the filter adds it.
    other->SetValueByName(QStringLiteral("OWNER_ID"), Variant(qint64(7)));
    // The ID from the insert was not kept, and Write returns it for an update too.
    const qint64 otherId = Write(*other, ttUpdate);
    ASSERT_TRUE(PollUntil(*FB, [&] {
        return grid.Rows() == QStringList {QStringLiteral("%1:other owner").arg(otherId)};
    })) << grid.Rows().join(QLatin1Char('|')).toStdString();
}

TEST_F(GridViewFrameDBCMTDb, InsertsStayOutOfAGridOfDeletedRowsAndLoadersIgnoreChanges)
{
    TNotesGrid grid;
    TBarMenuFilterManager views;
    auto *deleted = TBarMenuFilterView_DeletedNonDeletedStatus::AddHidden(&views);
    // The reverse of the usual view: only deleted rows belong in this grid.
    deleted->TBarMenuFilterView_Ordinal::SetFilterValue(qint64(dnfDeleted), TBarMenuFilterView::fceNo);
    const QStringList columns {QStringLiteral("NOTE_ID"), QStringLiteral("NOTE_TEXT"), QStringLiteral("OWNER_ID")};
    TGridViewFrameDBCMT root(grid.Frame, FB->GetDBC<TDBC_TestNotes>(), deleted, columns);
    // Built from an entity type instead of a database controller and without columns, which makes
    // it a loader.
    TGridViewFrameDBCMT loader(grid.Frame, etNote, deleted);
    int asked = 0;
    // The comma expression counts the call and then returns true, so a transaction that did reach
    // the loader would be counted and let through.
    loader.SetOnTransactionFilter([&](const TDBC_MonitorTransaction &) { return ++asked, true; });

    auto note = Note(QStringLiteral("soon deleted"), 7);
    const qint64 id = Write(*note, ttInsert);
    // Both changes are in the log before the first poll. The insert alone must add nothing; it is
    // the delete that brings the row in, with its text.
    Write(*note, ttDelete);
    ASSERT_TRUE(PollUntil(*FB, [&] { return !grid.Rows().isEmpty(); }))
        << grid.Rows().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(grid.Rows(), QStringList {QStringLiteral("%1:soon deleted").arg(id)});
    // Checked after the row has arrived. Before that, a count of zero would prove nothing.
    EXPECT_EQ(asked, 0) << "a loader is not subscribed to the change log";
}

TEST_F(GridViewFrameDBCMTDb, AChildRecordIsWrittenIntoEveryRowThatPointsToIt)
{
    TNotesGrid grid;
    const QStringList columns {QStringLiteral("NOTE_ID"), QStringLiteral("NOTE_TEXT"), QStringLiteral("OWNER_ID")};
    TGridViewFrameDBCMT root(grid.Frame, FB->GetDBC<TDBC_TestNotes>(), nullptr, columns);
    // Both controllers write into the same frame: the root fills the note columns, this one fills
    // CA_LOGIN.
    TGridViewFrameDBCMT accounts(
        grid.Frame, FB->GetDBC<TDBC_TestCalendarAccounts>(), nullptr, {QStringLiteral("CA_LOGIN")});
    // The link names the parent's SQL field and the grid column that hold the child's ID. Rows are
    // matched to an account through that column.
    root.Link(&accounts, QStringLiteral("OWNER_ID"), grid.Frame->GetColumn(QStringLiteral("OWNER_ID")));

    auto *accountsOfA = FA->GetDBC<TDBC_TestCalendarAccounts>();
    // The accounts are written first because the notes below need their IDs as owners.
    auto alice = accountsOfA->CreateDatabaseRecord();
    SetText(*alice, QStringLiteral("alice"));
    const qint64 aliceId = WriteLocally(*accountsOfA, *alice, ttInsert, this);
    auto bob = accountsOfA->CreateDatabaseRecord();
    SetText(*bob, QStringLiteral("bob"));
    const qint64 bobId = WriteLocally(*accountsOfA, *bob, ttInsert, this);

    auto one = Note(QStringLiteral("one"), aliceId);
    const qint64 oneId = Write(*one, ttInsert);
    auto two = Note(QStringLiteral("two"), aliceId);
    const qint64 twoId = Write(*two, ttInsert);
    auto three = Note(QStringLiteral("three"), bobId);
    const qint64 threeId = Write(*three, ttInsert);
    // Expected logins for the three notes in the order they were inserted, in the "id:login" form
    // that Rows returns.
    const auto logins = [&](const char *A, const char *B, const char *C) {
        return QStringList {QStringLiteral("%1:").arg(oneId) + QLatin1String(A),
            QStringLiteral("%1:").arg(twoId) + QLatin1String(B), QStringLiteral("%1:").arg(threeId) + QLatin1String(C)};
    };
    const auto shown = [&] { return grid.Rows(QStringLiteral("CA_LOGIN")); };
    // Waits for the logins and not just for the rows, since the owner's data can come after the
    // note that points to it.
    ASSERT_TRUE(PollUntil(*FB, [&] { return shown() == logins("alice", "alice", "bob"); }))
        << shown().join(QLatin1Char('|')).toStdString();

    // A renamed account shows in every row of it and in no other.
    SetText(*alice, QStringLiteral("alice smith"));
    // Only the account is written, no note. Both of Alice's rows must therefore be changed by the
    // child controller alone.
    WriteLocally(*accountsOfA, *alice, ttUpdate, this);
    ASSERT_TRUE(PollUntil(*FB, [&] { return shown() == logins("alice smith", "alice smith", "bob"); }))
        << shown().join(QLatin1Char('|')).toStdString();

    // A row whose pointer changes gets the new account's columns.
    two->SetValueByName(QStringLiteral("OWNER_ID"), Variant(bobId));
    // Afterwards notes two and three both point to Bob, while note one keeps Alice's login.
    Write(*two, ttUpdate);
    ASSERT_TRUE(PollUntil(*FB, [&] { return shown() == logins("alice smith", "bob", "bob"); }))
        << shown().join(QLatin1Char('|')).toStdString();
}

TEST_F(GridViewFrameDBCMTDb, LinkingErrors)
{
    TNotesGrid grid;
    // OWNER_ID is left out of the columns on purpose, so linking through it has to fail.
    TGridViewFrameDBCMT root(
        grid.Frame, FB->GetDBC<TDBC_TestNotes>(), nullptr, {QStringLiteral("NOTE_ID"), QStringLiteral("NOTE_TEXT")});
    TGridViewFrameDBCMT child(
        grid.Frame, FB->GetDBC<TDBC_TestCalendarAccounts>(), nullptr, {QStringLiteral("CA_LOGIN")});
    // The failed call must leave the child without a parent: the same pair is linked successfully
    // further down.
    EXPECT_EQ(ErrorMessage([&] { root.Link(&child, QStringLiteral("OWNER_ID"), grid.Frame->GetColumn("OWNER_ID")); }),
        QStringLiteral("The parent DBCMT column filters must contain this SQL field name: OWNER_ID"))
        << "the database is at the program's schema, so the fields are checked first";
    // Makes NOTE_TEXT depend on OWNER_ID as well. The field then gets past the check on SQL field
    // names, although no column of that name was asked for, and the second check on column names
    // is the one that raises.
    TGridViewColumnDependencyDictionary dependencies(4);
    dependencies.Add(QStringLiteral("NOTE_TEXT"), QStringLiteral("NOTE_TEXT"));
    dependencies.Add(QStringLiteral("NOTE_TEXT"), QStringLiteral("OWNER_ID"));
    TGridViewFrameDBCMT dependent(
        grid.Frame, FB->GetDBC<TDBC_TestNotes>(), nullptr, {QStringLiteral("NOTE_TEXT")}, &dependencies);
    TGridViewFrameDBCMT otherChild(
        grid.Frame, FB->GetDBC<TDBC_TestCalendarAccounts>(), nullptr, {QStringLiteral("CA_LOGIN")});
    EXPECT_EQ(ErrorMessage(
                  [&] { dependent.Link(&otherChild, QStringLiteral("OWNER_ID"), grid.Frame->GetColumn("OWNER_ID")); }),
        QStringLiteral("The parent DBCMT column filters must contain this column name: OWNER_ID"));
    // NOTE_TEXT serves only as a name the root does contain. No rows are written here, so its
    // values do not matter.
    root.Link(&child, QStringLiteral("NOTE_TEXT"), grid.Frame->GetColumn("NOTE_TEXT"));
    EXPECT_TRUE(root.HasChildLinks());
    EXPECT_TRUE(child.HasParentLink());
    // The existing parent is reported even though the column passed is null.
    EXPECT_EQ(ErrorMessage([&] { root.Link(&child, QStringLiteral("NOTE_TEXT"), nullptr); }),
        QStringLiteral("The child DBCMT already has another parent"));
}

TEST_F(GridViewFrameDBCMTDb, ValuesOutsideTheTableSurviveAnUpdateOfTheirRow)
{
    TNotesGrid grid;
    TGridViewFrameDBCMT root(grid.Frame, FB->GetDBC<TDBC_TestNotes>(), nullptr,
        {QStringLiteral("NOTE_ID"), QStringLiteral("NOTE_TEXT"), QStringLiteral("CA_LOGIN")});
    // CA_LOGIN is not a field of the notes table, so the controller lists it as external. It can
    // show such a column but gets no value for it from a note's own record.
    EXPECT_EQ(root.ExternalFieldNames(), QStringList {QStringLiteral("CA_LOGIN")});
    EXPECT_EQ(root.InternalFieldNames(), (QStringList {QStringLiteral("NOTE_ID"), QStringLiteral("NOTE_TEXT")}));

    auto note = Note(QStringLiteral("one"), 0);
    const qint64 id = Write(*note, ttInsert);
    ASSERT_TRUE(PollUntil(*FB, [&] { return grid.Rows().size() == 1; }));
    // The login a joined load showed; the change log's row of the note does not carry it.
    const int index = grid.Frame->GetRecordIndexByID(id);
    // Written straight into the grid, past the controller, to stand for a value that came from a
    // join.
    grid.Frame->GetDataController()->SetValue(
        index, grid.Frame->GetColumn(QStringLiteral("CA_LOGIN"))->ItemIndex, Variant(QStringLiteral("alice")));

    note->SetStringByName(QStringLiteral("NOTE_TEXT"), QStringLiteral("one, changed"));
    Write(*note, ttUpdate);
    ASSERT_TRUE(PollUntil(*FB, [&] { return grid.Rows() == QStringList {QStringLiteral("%1:one, changed").arg(id)}; }))
        << grid.Rows().join(QLatin1Char('|')).toStdString();
    // An update that wrote every column would have blanked the login. The changed text together
    // with the kept login shows that only the table's own fields were replaced.
    EXPECT_EQ(grid.Rows(QStringLiteral("CA_LOGIN")), QStringList {QStringLiteral("%1:alice").arg(id)});
}

TEST_F(GridViewFrameDBCMTDb, RowsAChildFilterKeptOutArriveWhenTheChildComesToPass)
{
    TNotesGrid grid;
    const QStringList columns {QStringLiteral("NOTE_ID"), QStringLiteral("NOTE_TEXT"), QStringLiteral("OWNER_ID")};
    TGridViewFrameDBCMT root(grid.Frame, FB->GetDBC<TDBC_TestNotes>(), nullptr, columns);
    TGridViewFrameDBCMT accounts(
        grid.Frame, FB->GetDBC<TDBC_TestCalendarAccounts>(), nullptr, {QStringLiteral("CA_LOGIN")});
    root.Link(&accounts, QStringLiteral("OWNER_ID"), grid.Frame->GetColumn(QStringLiteral("OWNER_ID")));
    // Lets through only accounts whose login begins with "a". A record without the field yields
    // the empty default and is rejected as well.
    accounts.SetOnRecordFilter([](const TSQL_Record &ARecord) {
        return ARecord.TryStringByName(QStringLiteral("CA_LOGIN"), QString()).startsWith(QLatin1Char('a'));
    });
    int ownerLoads = 0;
    accounts.SetOnTransactionFilter([&](const TDBC_MonitorTransaction &AMt) {
        // Counts finished loads of the owner. The filter returns true each time, so it only
        // observes and keeps nothing out.
        ownerLoads += AMt.TransactionType == ttLoadFinish ? 1 : 0;
        return true;
    });

    auto *accountsOfA = FA->GetDBC<TDBC_TestCalendarAccounts>();
    auto bob = accountsOfA->CreateDatabaseRecord();
    SetText(*bob, QStringLiteral("bob"));
    const qint64 bobId = WriteLocally(*accountsOfA, *bob, ttInsert, this);
    // Passes the root, which has no filter of its own, but points to the login "bob", which the
    // child's filter rejects.
    auto note = Note(QStringLiteral("bob's note"), bobId);
    const qint64 noteId = Write(*note, ttInsert);
    // The note arrives, its owner is loaded and rejected, and the row goes again.
    ASSERT_TRUE(PollUntil(*FB, [&] { return ownerLoads > 0 && grid.Rows().isEmpty(); }))
        << grid.Rows().join(QLatin1Char('|')).toStdString();

    SetText(*bob, QStringLiteral("abob"));
    // "abob" begins with "a" and now passes. The note itself is not written again, so the change
    // to the account has to bring the parent's row back.
    WriteLocally(*accountsOfA, *bob, ttUpdate, this);
    const QStringList back {QStringLiteral("%1:abob").arg(noteId)};
    ASSERT_TRUE(PollUntil(*FB, [&] { return grid.Rows(QStringLiteral("CA_LOGIN")) == back; }))
        << grid.Rows(QStringLiteral("CA_LOGIN")).join(QLatin1Char('|')).toStdString();
    // The returned row carries the note's own text too, not just the child's login.
    EXPECT_EQ(grid.Rows(), QStringList {QStringLiteral("%1:bob's note").arg(noteId)});
}

TEST_F(GridViewFrameDBCMTDb, DependentSystemColumnsComeFromTheWholeTree)
{
    TNotesGrid grid;
    // Added after the grid was built and not part of any column group, so there is a behavior but
    // no column for it yet.
    grid.Behaviors.AddColumnBehavior(QStringLiteral("CA_OWNER"))
        ->Init(TGridValueType::LargeInt, QStringLiteral("Owner"), 50, false);
    // Says that showing CA_LOGIN needs CA_OWNER as well. The column itself is in the list along
    // with the one it depends on.
    grid.Behaviors.GetColumnBehavior(QStringLiteral("CA_LOGIN"))->ValueDependency = [](TSQL_Core *) {
        return QStringList {QStringLiteral("CA_LOGIN"), QStringLiteral("CA_OWNER")};
    };
    TGridViewFrameDBCMT root(grid.Frame, FB->GetDBC<TDBC_TestNotes>(), nullptr,
        {QStringLiteral("NOTE_ID"), QStringLiteral("NOTE_TEXT"), QStringLiteral("OWNER_ID")});
    TGridViewFrameDBCMT accounts(
        grid.Frame, FB->GetDBC<TDBC_TestCalendarAccounts>(), nullptr, {QStringLiteral("CA_LOGIN")});
    root.Link(&accounts, QStringLiteral("OWNER_ID"), grid.Frame->GetColumn(QStringLiteral("OWNER_ID")));
    EXPECT_FALSE(grid.Frame->HasColumn(QStringLiteral("CA_OWNER")));
    // Only the top of a tree may start this step, and accounts has been linked under root.
    EXPECT_EQ(ErrorMessage([&] { accounts.AddDependentSystemColumns(); }),
        QStringLiteral("TGridViewFrameDBCMT.AddDependentSystemColumns must be called from a top DBCMT controller, this "
                       "controller has a parent"));
    // The dependency belongs to a column of the child, yet the call is made on the root: it
    // gathers columns from the linked controllers too.
    root.AddDependentSystemColumns();
    ASSERT_TRUE(grid.Frame->HasColumn(QStringLiteral("CA_OWNER")));
    EXPECT_FALSE(grid.Frame->GetColumn(QStringLiteral("CA_OWNER"))->Visible) << "a hidden system column";

    // The constructor accepts a column without a behavior; the error comes only when the
    // dependencies are worked out.
    TGridViewFrameDBCMT unknown(grid.Frame, FB->GetDBC<TDBC_TestNotes>(), nullptr, {QStringLiteral("NO_SUCH")});
    EXPECT_EQ(ErrorMessage([&] { unknown.AddDependentSystemColumns(); }),
        QStringLiteral("Column behavior not found: NO_SUCH"));
}

TEST_F(GridViewFrameDBCMTDb, CheckedRowsStayCheckedThroughAnotherWorkstationsChanges)
{
    TNotesGrid grid(true);
    // Valid only because the grid was built with true, for a checked frame.
    auto *checked = static_cast<TfraCheckedGridViewFrame *>(grid.Frame);
    checked->SetCheckedMode(true, false);
    TBarMenuFilterManager views;
    auto *deleted = TBarMenuFilterView_DeletedNonDeletedStatus::AddHidden(&views);
    deleted->TBarMenuFilterView_Ordinal::SetFilterValue(qint64(dnfNonDeleted), TBarMenuFilterView::fceNo);
    TGridViewFrameDBCMT root(grid.Frame, FB->GetDBC<TDBC_TestNotes>(), deleted,
        {QStringLiteral("NOTE_ID"), QStringLiteral("NOTE_TEXT"), QStringLiteral("OWNER_ID")});

    auto first = Note(QStringLiteral("first"), 7);
    const qint64 firstId = Write(*first, ttInsert);
    auto second = Note(QStringLiteral("second"), 7);
    const qint64 secondId = Write(*second, ttInsert);
    // Both rows must be in the grid before their IDs can be checked below.
    ASSERT_TRUE(PollUntil(*FB, [&] { return grid.Rows().size() == 2; }))
        << grid.Rows().join(QLatin1Char('|')).toStdString();
    TStdUniqueIdList ids(2, true);
    ids.TryAdd(firstId);
    ids.TryAdd(secondId);
    checked->SetCheckedIDs(ids);

    first->SetStringByName(QStringLiteral("NOTE_TEXT"), QStringLiteral("first, changed"));
    Write(*first, ttUpdate);
    auto third = Note(QStringLiteral("third"), 7);
    const qint64 thirdId = Write(*third, ttInsert);
    // Update, insert and delete are all written before the next poll, so the grid has to apply the
    // three in turn: the first row keeps its place, the second goes, the third is added at the
    // end.
    Write(*second, ttDelete);
    const QStringList expected {
        QStringLiteral("%1:first, changed").arg(firstId), QStringLiteral("%1:third").arg(thirdId)};
    ASSERT_TRUE(PollUntil(*FB, [&] { return grid.Rows() == expected; }))
        << grid.Rows().join(QLatin1Char('|')).toStdString();
    QList<qint64> checkedIds;
    checked->GetCheckedIDs(checkedIds);
    // Two rows were checked before. The check of the second went with its row, which leaves one
    // ID.
    EXPECT_EQ(checkedIds, QList<qint64> {firstId}) << "the updated row keeps its check, the new row arrives unchecked";
}

} // namespace
