// Deadline, project-state and task-state filters under a fixed clock: on small project and task
// tables each kind's SQL selects exactly the rows its in-memory test accepts (idle projects aside,
// whose open tasks only the query sees), and the stored value round-trips.
#include "gui/inputs/ClassVDC_Deadline.h"
#include "gui/inputs/ClassVDC_ProjectState.h"
#include "gui/inputs/FormSelectDate.h"
#include "gui/inputs/tests/FilterTestSupport.h"

#include "sql/driver/tests/DriverTestSupport.h"
#include "testsupport/PrintQt.h"

#include <QCalendarWidget>
#include <QDateTime>
#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

// A null text gives 0, the value these tests use for "no date", so a null table entry reaches the
// in-memory tests as an unset date. The texts carry no offset, so Qt reads them as local time.
TDateTime At(const char *AText)
{
    return AText ? QDateTimeToDateTime(QDateTime::fromString(QLatin1String(AText), Qt::ISODate)) : 0;
}

// Writes the same table text as an SQL literal, with the T replaced by a space:
// 2025-01-10T00:00:00 becomes '2025-01-10 00:00:00'. Null becomes the bare word NULL without
// quotes, the counterpart of the 0 that At returns.
QString Sql(const char *AText)
{
    return AText ? QStringLiteral("'%1'").arg(QString::fromLatin1(AText).replace(QLatin1Char('T'), QLatin1Char(' ')))
                 : QStringLiteral("NULL");
}

// One entry feeds both sides of each comparison: SetUp inserts it into the tables and the
// in-memory tests read it directly. Its index in Projects is also its ROW_NO, so row lists from
// both sides can be compared as plain numbers.
struct TProject {
    bool Deleted;
    bool Closed;
    int Recurrency;
    // Zero means no next occurrence: SetUp writes it as NULL, while EvaluateFilter receives the 0
    // itself.
    qint64 Next;
    const char *Completed;
    const char *Due;
    // Goes only into TT_TASKS. EvaluateFilter has no argument for it, which is why the idle case
    // needs a correction in the test.
    bool OpenTask;
};

// The clock reads Wednesday 2025-01-15 10:30.
const TProject Projects[] = {
    {false, false, 0, 0, nullptr, "2025-01-10T00:00:00", true},
    {false, false, 1, 0, nullptr, "2025-01-19T12:00:00", false},
    {false, true, 0, 0, "2025-01-15T08:00:00", "2025-01-14T00:00:00", false},
    {false, true, 2, 9, "2025-01-02T08:00:00", nullptr, false},
    {false, true, 0, 0, "2024-06-01T08:00:00", "2025-03-01T00:00:00", false},
    {true, true, 0, 0, "2025-01-14T08:00:00", "2025-01-16T00:00:00", false},
    {true, false, 1, 0, nullptr, nullptr, true},
    {false, false, 0, 0, nullptr, nullptr, false},
};
constexpr int ProjectCount = int(std::size(Projects));

// Scope guard for the clock, which is static and therefore shared by all tests of the process. The
// destructor clears it even when an assertion leaves a test early.
struct TFixedClock {
    explicit TFixedClock(TDateTime ANow)
    {
        // The time is captured by value because the lambda lives on after the constructor's
        // parameter is gone.
        TRelativeDateRangeFilterHelper::SetClock([ANow] { return ANow; });
    }
    ~TFixedClock() { TRelativeDateRangeFilterHelper::SetClock(nullptr); }
};

class StateFiltersDb : public DriverDatabase
{
protected:
    void SetUp() override
    {
        DriverDatabase::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be checked here before any statement is sent to the database.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The same schema number as the one given to FCore; change both together.
        CreateSettingsTable(205);
        Exec(QStringLiteral(
            "CREATE TABLE TT_TICKETS (ROW_NO INT NOT NULL, TICKET_ID BIGINT NOT NULL, "
            "TICKET_DELETED BIT NOT NULL, TICKET_CLOSED BIT NOT NULL, TICKET_RECURRENCY_TYPE INT NOT NULL, "
            "TICKET_RECURRENT_NEXT BIGINT NULL, TICKET_COMPLETED_TIMESTAMP_UTC DATETIME NULL, "
            "TICKET_DUEBY DATETIME NULL)"));
        Exec(QStringLiteral("CREATE TABLE TT_TASKS (ROW_NO INT NOT NULL, TICKET_ID BIGINT NOT NULL, TASK_COMPLETED BIT "
                            "NOT NULL, TASK_COMPLETED_TIMESTAMP_UTC DATETIME NULL, TASK_UPDATED DATETIME NULL)"));
        for (int i = 0; i < ProjectCount; ++i) {
            const TProject &p = Projects[i];
            // Project ids are 100 + row number. The last arg call fills %6 to %8 in one pass, so
            // inserted text is not searched again for place markers.
            Exec(QStringLiteral("INSERT INTO TT_TICKETS VALUES (%1, %2, %3, %4, %5, %6, %7, %8)")
                     .arg(i)
                     .arg(100 + i)
                     .arg(int(p.Deleted))
                     .arg(int(p.Closed))
                     .arg(p.Recurrency)
                     .arg(p.Next ? QString::number(p.Next) : QStringLiteral("NULL"), Sql(p.Completed), Sql(p.Due)));
            // The task rows 0.. mirror the projects (belonging to none of them); some projects have an
            // open task of their own.
            Exec(QStringLiteral("INSERT INTO TT_TASKS VALUES (%1, %2, %3, %4, %4)")
                     .arg(i)
                     .arg(1000 + i)
                     .arg(int(p.Closed))
                     .arg(Sql(p.Completed)));
            if (p.OpenTask)
                Exec(QStringLiteral("INSERT INTO TT_TASKS VALUES (%1, %2, 0, NULL, NULL)").arg(100 + i).arg(100 + i));
        }
        FCore.Connect();
    }

    TSQL_Core FCore {&FSettings, 205};
    TBarMenuFilterManager Manager;
};

} // namespace

TEST_F(StateFiltersDb, EveryKindSelectsWhatItsInMemoryTestAccepts)
{
    TFixedClock fixed(At("2025-01-15T10:30:00"));
    auto *deadline = TBarMenuFilterView_Deadline::AddHidden(&Manager);
    auto *project = TBarMenuFilterView_ProjectState::AddHidden(&Manager);
    auto *task = TBarMenuFilterView_TaskState::AddHidden(&Manager);
    // Chosen to split the table: row 0 is due before it and the other due dates lie after it,
    // while rows 3 and 4 were completed before it and rows 2 and 5 after it.
    const TDateTime chosen = At("2025-01-12T00:00:00");

    // Walks the enumeration by number, so a kind is covered only if its value lies between these
    // two members. The date is passed for every kind, also for those that are not about a chosen
    // date.
    for (int kind = tdAll; kind <= tdBeforeDate; ++kind) {
        deadline->SetFilterValue(TDeadlineFilter(kind), chosen, TBarMenuFilterView::fceNo);
        EXPECT_EQ(SelectedRows(FCore, QStringLiteral("TT_TICKETS"),
                      [&](auto &B) {
                          // Both sides get tzcDoNotConvert, so the stored dates are compared as
                          // they stand and no time zone shift can make the two lists differ.
                          deadline->AddWhereCondition(B, QStringLiteral("[TICKET_CLOSED]"),
                              QStringLiteral("[TICKET_DELETED]"), QStringLiteral("[TICKET_DUEBY]"), nullptr,
                              TServerTimeManager::tzcDoNotConvert);
                      }),
            AcceptedRows(ProjectCount,
                [&](int i) {
                    return deadline->EvaluateFilter(Projects[i].Closed, Projects[i].Deleted, At(Projects[i].Due),
                        nullptr, TServerTimeManager::tzcDoNotConvert);
                }))
            << "deadline " << kind;
    }

    // The loop above ends on tdBeforeDate. The project query below also applies the deadline view,
    // but the in-memory project test never sees it, so a deadline left in place would narrow one
    // side only.
    deadline->SetFilterValue(tdAll, 0, TBarMenuFilterView::fceNo);
    for (int kind = tpsAll; kind <= tpsLastOccurrence; ++kind) {
        project->SetFilterValue(TProjectStateFilter(kind), chosen, TBarMenuFilterView::fceNo);
        QList<int> accepted = AcceptedRows(ProjectCount, [&](int i) {
            const TProject &p = Projects[i];
            return project->EvaluateFilter(p.Next, p.Recurrency, At(p.Completed), p.Closed, p.Deleted, nullptr);
        });
        // Takes out row 0, which is open but has an open task, and leaves rows 1 and 7. Row 6 has
        // one too, but is deleted anyway.
        if (kind == tpsIdle)
            accepted.removeIf([](int i) { return Projects[i].OpenTask; });
        EXPECT_EQ(SelectedRows(FCore, QStringLiteral("TT_TICKETS"),
                      [&](auto &B) { project->AddWhereCondition(B, deadline, nullptr); }),
            accepted)
            << "project " << kind;
    }

    for (int kind = ttsAll; kind <= ttsClosedBeforeDate; ++kind) {
        task->SetFilterValue(TTaskStateFilter(kind), chosen, TBarMenuFilterView::fceNo);
        // The condition depends on the schema version, so each kind runs against both and must
        // select the same rows.
        for (const int version : {173, 205}) {
            EXPECT_EQ(SelectedRows(FCore, QStringLiteral("TT_TASKS"),
                          [&](auto &B) {
                              // Keeps the query to the mirror rows. Task rows 100 and 106 have no
                              // entry in Projects, so the in-memory list could never contain them.
                              B.WhereSQL = QStringLiteral("([ROW_NO] < 100)");
                              task->AddWhereCondition(B, nullptr, version);
                          }),
                AcceptedRows(ProjectCount,
                    [&](int i) {
                        return task->EvaluateFilter(Projects[i].Closed, At(Projects[i].Completed), nullptr,
                            TServerTimeManager::tzcDoNotConvert);
                    }))
                << "task " << kind << " schema " << version;
        }
    }
}

TEST_F(StateFiltersDb, IdleProjectsAreOpenOnesWithoutOpenTasksAndDeadlinesHideClosedOnes)
{
    TFixedClock fixed(At("2025-01-15T10:30:00"));
    auto *project = TBarMenuFilterView_ProjectState::AddHidden(&Manager);
    auto *deadline = TBarMenuFilterView_Deadline::AddHidden(&Manager);
    project->SetFilterValue(tpsIdle, 0, TBarMenuFilterView::fceNo);
    // Rows 2 to 5 are closed, row 6 is deleted and row 0 has an open task, which leaves 1 and 7.
    // Row 1 recurs and still counts.
    EXPECT_EQ(SelectedRows(FCore, QStringLiteral("TT_TICKETS"),
                  [&](auto &B) { project->AddWhereCondition(B, nullptr, nullptr); }),
        (QList<int> {1, 7}));
    EXPECT_FALSE(project->EvaluateFilter(0, 0, 0, false, true, nullptr)) << "a deleted row is not idle";
    EXPECT_FALSE(project->EvaluateFilter(0, 0, 0, true, false, nullptr)) << "nor a completed one";

    project->SetFilterValue(tpsClosed, 0, TBarMenuFilterView::fceNo);
    deadline->SetFilterValue(tdFuture, 0, TBarMenuFilterView::fceNo);
    // Closed row 4 is due on 2025-03-01, after the fixed clock, so the empty result does not come
    // from a lack of future dates.
    EXPECT_TRUE(SelectedRows(FCore, QStringLiteral("TT_TICKETS"), [&](auto &B) {
        project->AddWhereCondition(B, deadline, nullptr);
    }).isEmpty());
}

TEST(StateFilters, StoredValuesAndDefaults)
{
    TBarMenuFilterManager manager;
    auto *deadline = TBarMenuFilterView_Deadline::AddHidden(&manager);
    deadline->SetFilterValue(tdBeforeDate, At("2024-06-01T00:00:00"), TBarMenuFilterView::fceNo);
    const QByteArray stored = StoredValue(deadline);
    // The five parts add up to 25 bytes. The damage below relies on this layout: 20 bytes end
    // inside the last part, and offset 16 is the single byte.
    EXPECT_EQ(stored.size(), 4 + 8 + 4 + 1 + 8);
    deadline->Reset();
    EXPECT_FALSE(deadline->IsSet());
    LoadValue(deadline, stored);
    EXPECT_EQ(deadline->GetFilterValue(), tdBeforeDate);
    EXPECT_EQ(deadline->Date(), At("2024-06-01T00:00:00"));
    for (const QByteArray &damaged : {stored.left(20), QByteArray(stored).replace(16, 1, "\x40")}) {
        LoadValue(deadline, damaged);
        EXPECT_EQ(deadline->GetFilterValue(), tdAll);
    }

    // The short form of AddVisible gets its class from this factory, so registration must come
    // first. The registry is static and is cleared right after use, so that later tests do not
    // inherit the entry.
    TBarMenuFilterViewClassFactory::RegisterBarMenuFilterViewClass(
        tbgmfTaskState, TBarMenuFilterView_TaskState::ViewClass());
    auto *task = TBarMenuFilterView_TaskState::AddVisible(&manager, 4);
    TBarMenuFilterViewClassFactory::Clear();
    EXPECT_EQ(task->GetFilterValue(), ttsOpen);
    EXPECT_TRUE(task->IsDefault()) << "the short form starts on its default";
    EXPECT_EQ(task->MenuCaption(), QStringLiteral("Task status"));
}

TEST(StateFilters, ThePickedDateOfTheMenuAndACancelledPicker)
{
    // Declared before the manager and so destroyed after it, which keeps the bars alive as long as
    // the manager that points to them.
    TBarManager bars;
    TBar *filtersBar = bars.AddBar(QStringLiteral("Filters"));
    auto *filtersMenu = new TBarSubItem(&bars);
    filtersBar->ItemLinks().Add(filtersMenu);
    TBarMenuFilterManager manager;
    manager.SetFiltersBar(filtersBar);
    manager.SetFiltersBarSubItem(filtersMenu);
    int notices = 0;
    manager.SetOnFilterChangeReload([&] { ++notices; });
    auto *deadline = manager.Add(
        std::make_unique<TBarMenuFilterView_Deadline>(1, tbgmfDeadline, &manager, filtersMenu, -1, nullptr, nullptr));
    deadline->Build();
    // A starting value other than the one the button sets, so that a cancelled dialog which
    // changed something would show.
    deadline->SetFilterValue(tdPast, 0, TBarMenuFilterView::fceNo);
    TBarButton *before = nullptr;
    for (const TBarItemLink &link : deadline->MenuBarSubItem()->ItemLinks().Links())
        if (auto *button = qobject_cast<TBarButton *>(link.Item); button && button->Caption() == "Before ...")
            before = button;
    ASSERT_NE(before, nullptr);

    bool accept = false;
    // The hook stands in for the user. It picks a date in both runs, so the cancelled one also
    // shows that a picked date is dropped. It reads accept by reference, so changing the flag
    // changes the next run.
    const auto previous = TfrmSelectDate::SetHook([&](TfrmSelectDate &ADialog) {
        ADialog.dnSelectDate()->setSelectedDate(QDate(2025, 2, 3));
        accept ? ADialog.accept() : ADialog.reject();
    });
    before->DisplayAction()->trigger();
    EXPECT_EQ(deadline->GetFilterValue(), tdPast) << "cancelled: the previous value stays";
    EXPECT_EQ(notices, 0);
    accept = true;
    before->DisplayAction()->trigger();
    // The hook refers to a local variable of this test and must not stay installed after it ends.
    TfrmSelectDate::SetHook(previous);
    EXPECT_EQ(deadline->GetFilterValue(), tdBeforeDate);
    EXPECT_EQ(deadline->Date(), At("2025-02-03T00:00:00"));
    // The caption now carries the date, so a search for "Before ..." would no longer find this
    // button; the pointer found earlier is still used.
    EXPECT_EQ(before->Caption(), QStringLiteral("Before 2025-02-03"));
    EXPECT_EQ(notices, 1);
}
