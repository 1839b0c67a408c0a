// The relative date ranges under fixed clocks (a Wednesday in January, a Saturday at a month's end, a
// Sunday at a quarter's end): the SQL condition of every range, run on the real server, selects exactly
// the dates its in-memory test accepts, and the bounds at the week, month and year edges are the
// documented ones.
#include "gui/inputs/ClassVDC_CustomDateRange.h"
#include "gui/inputs/ClassVDC_RelativeDateRange.h"
#include "gui/inputs/tests/FilterTestSupport.h"

#include "sql/driver/tests/DriverTestSupport.h"
#include "testsupport/PrintQt.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace bcv;
using namespace bcv::test;

namespace {

// Compares two implementations of the same date ranges: a condition run by the server and a test
// in memory. TFixedClock replaces the clock the helper reads, FillAround writes the dates in
// FDates to a table under their list index, and the row numbers the server selects are then
// compared with the indexes accepted in memory. At and Text convert between readable text and
// TDateTime, in which 0 stands for "no date" throughout. The remaining tests need no server and
// check bounds, menus, stored bytes and defaults.
TDateTime At(const char *AText)
{
    return QDateTimeToDateTime(QDateTime::fromString(QLatin1String(AText), Qt::ISODate));
}

// Gives whole seconds. The result serves both as expected text in the checks and as the date
// literal in the INSERT.
QString Text(TDateTime AValue)
{
    return DateTimeToQDateTime(AValue).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

/// Sets the clock for one test and restores the local clock afterwards.
struct TFixedClock {
    explicit TFixedClock(TDateTime ANow)
    {
        // The time is captured by value, since the lambda outlives the constructor call.
        TRelativeDateRangeFilterHelper::SetClock([ANow] { return ANow; });
    }
    // As a destructor it also runs when a fatal assertion or an exception ends the test early, so
    // a fixed time cannot leak into later tests.
    ~TFixedClock() { TRelativeDateRangeFilterHelper::SetClock(nullptr); }
};

// Besides the calendar edges, the times differ: mid-morning, an hour before midnight, and exactly
// midnight, where now and the start of today are the same.
const char *const Clocks[] = {"2025-01-15T10:30:00", "2024-08-31T23:00:00", "2024-03-31T00:00:00"};

class RelativeDateRangesDb : public DriverDatabase
{
protected:
    void SetUp() override
    {
        DriverDatabase::SetUp();
        // Returning from the base SetUp does not stop this one, so a skipped or failed start must
        // be caught before any statement runs.
        if (IsSkipped() || HasFatalFailure())
            return;
        CreateSettingsTable(205);
        Exec(QStringLiteral("CREATE TABLE DATED_ROWS (ROW_NO INT NOT NULL, DUE DATETIME NULL)"));
        FCore.Connect();
    }

    /// Dates around the clock: whole days from 400 days before to 400 after, at midnight, noon and the
    /// last second, and one row without a date.
    void FillAround(TDateTime ANow)
    {
        // The test over several clocks calls this once per clock, so rows and dates of the
        // previous round have to go first.
        Exec(QStringLiteral("DELETE FROM DATED_ROWS"));
        FDates.clear();
        // Index 0 is the row without a date; the 0 becomes NULL in the INSERT.
        FDates << 0;
        // Offsets are dense around today and then cluster near the lengths of months, quarters and
        // years, where an error of one day shows. With 48 offsets at three times each plus the
        // null row, there are 145 rows, within the 1000 that SQL Server takes in one VALUES list.
        const int offsets[]
            = {-400, -366, -365, -120, -95, -92, -91, -62, -45, -32, -31, -30, -29, -15, -9, -8, -7, -6, -5, -4, -3, -2,
                -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 14, 29, 30, 31, 32, 45, 62, 91, 92, 95, 120, 200, 365, 366, 400};
        // The whole part of a TDateTime is the day and the fraction is the time, so floor gives
        // midnight and adding 0.5 gives noon.
        const TDateTime today = std::floor(ANow);
        for (const int offset : offsets)
            for (const double time : {0.0, 0.5, 86399.0 / 86400})
                FDates << today + offset + time;
        QStringList rows;
        for (int i = 0; i < FDates.size(); ++i)
            rows << QStringLiteral("(%1, %2)")
                        .arg(i)
                        .arg(FDates[i] == 0 ? QStringLiteral("NULL")
                                            : QLatin1Char('\'') + Text(FDates[i]) + QLatin1Char('\''));
        Exec(QStringLiteral("INSERT INTO DATED_ROWS VALUES ") + rows.join(QLatin1Char(',')));
    }

    TSQL_Core FCore {&FSettings, 205};
    // The index in this list equals ROW_NO in the table; the comparison of selected and accepted
    // rows rests on that.
    QList<TDateTime> FDates;
};

} // namespace

TEST_F(RelativeDateRangesDb, EveryRangeSelectsWhatItsInMemoryTestAccepts)
{
    for (const char *clock : Clocks) {
        const TDateTime now = At(clock);
        // Must be in place before the condition is built and the rows are tested, so that both
        // sides see the same now. It is undone at the end of each round.
        TFixedClock fixed(now);
        FillAround(now);
        // Runs over the ordinals up to the count, so a range added below that count is tested
        // without a change here.
        for (int ordinal = 0; ordinal < RelativeDateRangeFilterCount; ++ordinal) {
            const auto range = TRelativeDateRangeFilter(ordinal);
            const QList<int> selected = SelectedRows(FCore, QStringLiteral("DATED_ROWS"), [&](auto &B) {
                TRelativeDateRangeFilterHelper::AddWhereCondition(
                    range, QStringLiteral("[DUE]"), B, TServerTimeManager::tzcDoNotConvert, nullptr);
            });
            // The row without a date is passed as 0, so both sides also have to agree on how nulls
            // are treated.
            const QList<int> accepted = AcceptedRows(int(FDates.size()), [&](int i) {
                return TRelativeDateRangeFilterHelper::EvaluateFilter(
                    range, nullptr, TServerTimeManager::tzcDoNotConvert, FDates[i]);
            });
            EXPECT_EQ(selected, accepted)
                << clock << " " << TRelativeDateRangeFilterHelper::GetCaption(range).toStdString() << " (" << ordinal
                << ")";
        }
    }
}

TEST(RelativeDateRanges, BoundsAtTheEdgesOfWeeksMonthsAndYears)
{
    // An empty Lower or Upper means that side is open. Upper is the first moment outside the
    // range: potEndOfWeek on Wednesday 15 January 2025 gives Monday the 20th, so Sunday the 19th
    // still counts, whereas potThisCalendarWeek runs from Sunday the 12th and stops before Sunday
    // the 19th.
    struct TCase {
        const char *Now;
        TRelativeDateRangeFilter Range;
        const char *Lower;
        const char *Upper;
    };
    // 2025-01-15 is a Wednesday.
    const TCase cases[] = {
        {"2025-01-15T10:30:00", potPast, "", "2025-01-15 00:00:00"},
        {"2025-01-15T10:30:00", potNextWeek, "", "2025-01-22 00:00:00"},
        {"2025-01-15T10:30:00", potEndOfWeek, "", "2025-01-20 00:00:00"},
        {"2025-01-15T10:30:00", potThisCalendarWeek, "2025-01-12 00:00:00", "2025-01-19 00:00:00"},
        {"2025-01-15T10:30:00", potPastCalendarWeek, "2025-01-05 00:00:00", "2025-01-12 00:00:00"},
        {"2025-01-15T10:30:00", potThisCalendarYearToLastMonth, "2025-01-01 00:00:00", "2025-01-01 00:00:00"},
        {"2025-01-15T10:30:00", potPastCalendarMonth, "2024-12-01 00:00:00", "2025-01-01 00:00:00"},
        {"2025-01-15T10:30:00", potPastCalendarQuarter, "2024-10-01 00:00:00", "2025-01-01 00:00:00"},
        {"2025-01-15T10:30:00", potPastCalendarYear, "2024-01-01 00:00:00", "2025-01-01 00:00:00"},
        {"2025-01-15T10:30:00", potLastRollingMonth, "2024-12-15 00:00:00", ""},
        {"2025-01-15T10:30:00", potEndOfQuarter, "", "2025-04-01 00:00:00"},
        {"2024-08-31T23:00:00", potThisCalendarWeek, "2024-08-25 00:00:00", "2024-09-01 00:00:00"},
        {"2024-08-31T23:00:00", potEndOfWeek, "", "2024-09-02 00:00:00"},
        {"2024-08-31T23:00:00", potEndOfMonth, "", "2024-09-01 00:00:00"},
        {"2024-08-31T23:00:00", potLastRollingQuarter, "2024-05-31 00:00:00", ""},
        {"2024-08-31T23:00:00", potThisCalendarMonth, "2024-08-01 00:00:00", "2024-09-01 00:00:00"},
        {"2024-03-31T00:00:00", potThisCalendarWeekToDate, "2024-03-31 00:00:00", "2024-04-01 00:00:00"},
        {"2024-03-31T00:00:00", potThisCalendarQuarter, "2024-01-01 00:00:00", "2024-04-01 00:00:00"},
        {"2024-03-31T00:00:00", potNextMonth, "", "2024-04-30 00:00:00"},
        {"2024-03-31T00:00:00", potEndOfYear, "", "2025-01-01 00:00:00"},
    };
    // Month steps are cut to the length of the target month: one month after 31 March 2024 is 30
    // April, while three months before 31 August is 31 May.
    for (const TCase &c : cases) {
        TDateTime lower, upper;
        // The time is passed in, so no fixed clock is needed here.
        TRelativeDateRangeFilterHelper::GetBounds(c.Range, At(c.Now), lower, upper);
        // GetBounds reports an open side as 0, which is turned into an empty text to match the
        // table.
        EXPECT_EQ(lower == 0 ? QString() : Text(lower), QLatin1String(c.Lower))
            << c.Now << " " << TRelativeDateRangeFilterHelper::GetCaption(c.Range).toStdString();
        EXPECT_EQ(upper == 0 ? QString() : Text(upper), QLatin1String(c.Upper))
            << c.Now << " " << TRelativeDateRangeFilterHelper::GetCaption(c.Range).toStdString();
    }
}

TEST(RelativeDateRanges, InMemoryEdgesNullAndInvalidOrdinals)
{
    TFixedClock fixed(At("2025-01-15T10:30:00"));
    // A null ADate becomes 0, the value for "no date".
    const auto in = [](TRelativeDateRangeFilter ARange, const char *ADate) {
        return TRelativeDateRangeFilterHelper::EvaluateFilter(
            ARange, nullptr, TServerTimeManager::tzcDoNotConvert, ADate ? At(ADate) : 0);
    };
    EXPECT_TRUE(in(potNextWeek, "2025-01-14T09:00:00")) << "no lower bound: yesterday counts";
    // The upper bound is today's midnight and is itself excluded.
    EXPECT_FALSE(in(potPast, "2025-01-15T00:00:00"));
    EXPECT_TRUE(in(potEndOfWeek, "2025-01-19T23:59:59")) << "the following Sunday";
    EXPECT_FALSE(in(potEndOfWeek, "2025-01-20T00:00:00")) << "the following Monday";
    // In January both bounds fall on 1 January, which leaves an empty range.
    EXPECT_FALSE(in(potThisCalendarYearToLastMonth, "2025-01-01T00:00:00")) << "January: nothing";
    EXPECT_TRUE(in(potNull, nullptr));
    EXPECT_FALSE(in(potNull, "2025-01-15T00:00:00"));
    // A missing date fails an ordinary range but passes potNull and potAll.
    EXPECT_FALSE(in(potToday, nullptr));
    EXPECT_TRUE(in(potAll, nullptr));

    TSQL_WhereQueryBuilder builder;
    TRelativeDateRangeFilterHelper::AddWhereCondition(
        potNull, QStringLiteral("[DUE]"), builder, TServerTimeManager::tzcDoNotConvert, nullptr);
    EXPECT_EQ(builder.WhereSQL, QStringLiteral("([DUE] IS NULL)"));
    // Ordinal 255 is accepted without an exception and adds no parameter, whereas 39 below is
    // refused.
    TRelativeDateRangeFilterHelper::AddWhereCondition(
        TRelativeDateRangeFilter(255), QStringLiteral("[DUE]"), builder, TServerTimeManager::tzcDoNotConvert, nullptr);
    EXPECT_EQ(builder.Parameters.size(), 0);
    EXPECT_THROW(TRelativeDateRangeFilterHelper::AddWhereCondition(TRelativeDateRangeFilter(39),
                     QStringLiteral("[DUE]"), builder, TServerTimeManager::tzcDoNotConvert, nullptr),
        Exception);
    // The in-memory test refuses the ordinal even when there is no date, so a null date does not
    // hide an invalid range.
    EXPECT_THROW(in(TRelativeDateRangeFilter(39), nullptr), Exception);
}

TEST(RelativeDateRanges, TheViewListsItsRangesAndStoresTheOrdinal)
{
    TBarMenuFilterManager manager;
    // This test has no fixture to register the view class, so it does so itself and clears the
    // factory once the view exists.
    TBarMenuFilterViewClassFactory::RegisterBarMenuFilterViewClass(
        tbgmfRelativeDateRange, TBarMenuFilterView_RelativeDateRange::ViewClass());
    int notices = 0;
    // Counts reload notices. Adding a view whose value differs from its default must not raise
    // one, hence the 0 expected below.
    manager.SetOnFilterChangeReload(TBarMenuFilterView::TBarFilterChangedEvent([&] { ++notices; }));
    auto *view = TBarMenuFilterView_RelativeDateRange::AddVisible(
        &manager, 3, QString(), QString(), {potToday, potPast, potNextWeek}, potPast, potToday);
    TBarMenuFilterViewClassFactory::Clear();
    EXPECT_EQ(view->MenuCaption(), QStringLiteral("Date"));
    EXPECT_EQ(view->FilterValue(), potPast);
    EXPECT_EQ(view->FilterValueDefault(), potToday);
    EXPECT_EQ(notices, 0);
    // The hint list is read through the derived type, and the assertion below ends the test before
    // a failed cast could be dereferenced.
    auto *data = dynamic_cast<TBarMenuData_RelativeDateRange *>(view->ControlData());
    ASSERT_NE(data, nullptr);
    data->Load();
    ASSERT_EQ(data->ItemList().Count(), 3);
    // Items keep the order of the ranges passed to AddVisible, so index 1 is potPast and index 2
    // is potNextWeek.
    EXPECT_EQ(data->ItemList().Text(1), QStringLiteral("Past"));
    EXPECT_EQ(data->ItemList().ID(2), potNextWeek);
    EXPECT_EQ(data->HintList().value(2), QStringLiteral("Sunday through Saturday of next week"));

    auto *hidden = TBarMenuFilterView_RelativeDateRange::AddHidden(&manager);
    EXPECT_EQ(hidden->FilterValue(), potAll);
    EXPECT_TRUE(hidden->EvaluateFilter(0, nullptr, TServerTimeManager::tzcDoNotConvert));
    hidden->SetFilterValue(potYesterday, TBarMenuFilterView::fceNo);
    const QByteArray stored = StoredValue(hidden);
    // Resetting first proves that potYesterday comes back from the stored bytes and was not simply
    // left in the view.
    hidden->Reset();
    EXPECT_EQ(hidden->FilterValue(), potAll);
    LoadValue(hidden, stored);
    EXPECT_EQ(hidden->FilterValue(), potYesterday);
}

TEST_F(RelativeDateRangesDb, PeriodFiltersSelectWhatTheirInMemoryTestAccepts)
{
    const TDateTime now = At("2025-01-15T10:30:00");
    TFixedClock fixed(now);
    FillAround(now);
    TBarMenuFilterManager manager;
    auto *period = TBarMenuFilterView_CustomDateRange::AddHidden(&manager);
    // A null From or To is passed on as 0. Kinds that take their dates from the clock have
    // neither, and the before and after kinds have just one.
    const struct {
        TCustomDateRangeFilter Kind;
        const char *From;
        const char *To;
    } values[] = {{tpAll, nullptr, nullptr}, {tpBeforeDate, nullptr, "2025-01-10T00:00:00"},
        {tpAfterDate, "2025-01-17T00:00:00", nullptr},
        {tpCustomDateRange, "2024-12-01T00:00:00", "2025-01-15T00:00:00"}, {tpToday, nullptr, nullptr},
        {tpLastRollingMonth, nullptr, nullptr}, {tpPastCalendarYearToDate, nullptr, nullptr},
        {tpThisCalendarYearToLastMonth, nullptr, nullptr}};
    for (const auto &value : values) {
        period->SetFilterValue(
            value.Kind, value.From ? At(value.From) : 0, value.To ? At(value.To) : 0, TBarMenuFilterView::fceNo);
        const QList<int> selected = SelectedRows(FCore, QStringLiteral("DATED_ROWS"), [&](auto &B) {
            period->AddWhereCondition(B, QStringLiteral("[DUE]"), nullptr, TServerTimeManager::tzcDoNotConvert);
        });
        const QList<int> accepted = AcceptedRows(int(FDates.size()),
            [&](int i) { return period->EvaluateFilter(FDates[i], nullptr, TServerTimeManager::tzcDoNotConvert); });
        EXPECT_EQ(selected, accepted) << int(value.Kind);
    }
    // The last day of a custom range counts from its midnight only.
    period->SetFilterValue(
        tpCustomDateRange, At("2024-01-01T00:00:00"), At("2024-01-31T00:00:00"), TBarMenuFilterView::fceNo);
    // The end of a custom range is compared as a moment and is itself included, unlike the
    // excluded upper bounds of the relative ranges.
    EXPECT_TRUE(period->EvaluateFilter(At("2024-01-31T00:00:00"), nullptr, TServerTimeManager::tzcDoNotConvert));
    EXPECT_FALSE(period->EvaluateFilter(At("2024-01-31T08:00:00"), nullptr, TServerTimeManager::tzcDoNotConvert));
}

TEST(PeriodFilter, MenuStoredValuesAndPickedDates)
{
    QStringList captions, hints;
    QVector<TCustomDateRangeFilterValue> values;
    TBarMenuData_CustomDateRange::AddToList(captions, hints, values, true);
    EXPECT_EQ(captions.size(), 22);
    EXPECT_EQ(captions.last(), QStringLiteral("Custom range ..."));
    EXPECT_EQ(hints.size(), captions.size());
    // The same lists are passed again without being cleared, so 26 is the size after both calls.
    TBarMenuData_CustomDateRange::AddToList(captions, hints, values, false);
    EXPECT_EQ(captions.size(), 26);
    EXPECT_FALSE(captions.contains(QStringLiteral("Since today")));

    TBarMenuFilterManager manager;
    auto *period = TBarMenuFilterView_CustomDateRange::AddHidden(&manager);
    period->SetFilterValue(
        tpCustomDateRange, At("2024-01-01T00:00:00"), At("2024-01-31T00:00:00"), TBarMenuFilterView::fceNo);
    const QByteArray stored = StoredValue(period);
    // 33 bytes in all: the version starts at byte 12, the kind is the single byte at 16, and two
    // dates of 8 bytes each start at 17 and 25.
    EXPECT_EQ(stored.size(), 4 + 8 + 4 + 1 + 16);
    period->Reset();
    LoadValue(period, stored);
    EXPECT_EQ(period->GetFilterValue().FilterType, tpCustomDateRange);
    EXPECT_EQ(Text(period->GetFilterValue().DateLocalTo), QStringLiteral("2024-01-31 00:00:00"));

    // Version 1 holds one date, which becomes both.
    QByteArray versionOne = stored.left(17);
    // Setting byte 12 to 1 changes the version; the line below then appends only the first date,
    // which makes 25 bytes.
    versionOne[12] = 1;
    versionOne += stored.mid(17, 8);
    LoadValue(period, versionOne);
    EXPECT_EQ(period->GetFilterValue().DateLocalTo, period->GetFilterValue().DateLocalFrom);
    // The first sample ends inside the first date, and the second has 0x63 as its kind. Both must
    // give tpAll rather than keep the value loaded before. The copy is needed because replace
    // changes the array in place.
    for (const QByteArray &damaged : {stored.left(20), QByteArray(stored).replace(16, 1, "\x63")}) {
        LoadValue(period, damaged);
        EXPECT_EQ(period->GetFilterValue().FilterType, tpAll);
    }

    period->SetDefaultFilterValue(tpBeforeDate, 0, At("2024-06-01T00:00:00"));
    period->SetFilterValue(tpBeforeDate, 0, At("2024-06-01T00:00:00"), TBarMenuFilterView::fceNo);
    EXPECT_TRUE(period->IsDefault());
    // Same kind as the default but one day later: comparing the kind alone would still call this
    // the default.
    period->SetFilterValue(tpBeforeDate, 0, At("2024-06-02T00:00:00"), TBarMenuFilterView::fceNo);
    EXPECT_FALSE(period->IsDefault()) << "picked dates take part";
}
