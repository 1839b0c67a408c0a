/*
 * Expands recurrence rules into dated occurrences and merges these with the changed and deleted
 * ones kept in storage. TOccurrenceCalculator works period by period: GetNextOccurrence takes
 * dates from NextDate, which empties FPending and has FillPeriod refill it. The storage ties a
 * kept occurrence to its series by ParentID and by RecurrenceIndex, the number the calculator
 * gives by counting from the series' start. An expansion therefore has to begin at that start,
 * even when only late dates are wanted.
 */
#include "calendar/SchedulerEvent.h"

#include "calendar/CalendarTime.h"

#include <algorithm>
#include <cmath>

namespace bcv {

namespace {
// Periods in a row that give no date before the calculator gives up (a rule such as the 31st of
// every second February never matches).
constexpr int MaxEmptyPeriods = 5000;

TDateTime Combine(const QDate &ADate, const QTime &ATime)
{
    // UTC only carries the wall-clock time here, so no daylight saving change can shift it or make
    // it invalid.
    return QDateTimeToDateTime(QDateTime(ADate, ATime, Qt::UTC));
}

bool MatchesKind(const QDate &ADate, TDayType AType)
{
    const int day = WeekDayOf(ADate);
    switch (AType) {
    case TDayType::dtDay:
    case TDayType::dtEveryDay:
        return true;
    case TDayType::dtWeekDay:
        return day >= 1 && day <= 5;
    case TDayType::dtWeekEndDay:
        return day == 0 || day == 6;
    default:
        // dtSunday to dtSaturday stand in weekday order, so dtTuesday less dtSunday gives 2, the
        // number WeekDayOf gives a Tuesday; reordering the enumeration would break this.
        return day == static_cast<int>(AType) - static_cast<int>(TDayType::dtSunday);
    }
}

// The days of one month that a monthly or yearly rule picks, in order.
void DaysOfMonth(int AYear, int AMonth, const TRecurrenceInfo &AInfo, std::vector<QDate> &AOut)
{
    const QDate first(AYear, AMonth, 1);
    if (!first.isValid())
        return;
    const int length = first.daysInMonth();
    if (AInfo.DayType == TDayType::dtDay) {
        int day = AInfo.DayNumber;
        // Counts back from the month's end: -1 in a 30-day month gives 30 + 1 - 1 = 30.
        if (day < 0)
            day = length + 1 + day;
        if (day >= 1 && day <= length)
            AOut.push_back(QDate(AYear, AMonth, day));
        return;
    }
    std::vector<QDate> matching;
    for (int day = 1; day <= length; ++day) {
        const QDate date(AYear, AMonth, day);
        if (MatchesKind(date, AInfo.DayType))
            matching.push_back(date);
    }
    const int n = AInfo.DayNumber;
    const int size = static_cast<int>(matching.size());
    if (n == 0)
        AOut.insert(AOut.end(), matching.begin(), matching.end());
    else if (n > 0 && n <= size)
        AOut.push_back(matching[n - 1]);
    else if (n < 0 && -n <= size)
        AOut.push_back(matching[size + n]);
}
} // namespace

int WeekDayOf(const QDate &ADate)
{
    return ADate.dayOfWeek() % 7;
}

TDateTime TSchedulerEvent::UtcStart() const
{
    // A time of 0 counts as unset and stays 0. All-day times name whole days, which a zone
    // conversion could move to the neighbouring date.
    return AllDay || Start == 0 ? Start : ZoneTimeToUtc(Start, CalendarTimeZone(StartTimeZone));
}

TDateTime TSchedulerEvent::UtcFinish() const
{
    return AllDay || Finish == 0 ? Finish : ZoneTimeToUtc(Finish, CalendarTimeZone(FinishTimeZone));
}

TSchedulerEvent *TSchedulerEvent::Pattern() const
{
    if (!FStorage || ParentID.isEmpty())
        return nullptr;
    TSchedulerEvent *pattern = FStorage->FindEventByID(ParentID);
    return pattern && pattern->IsRecurring() ? pattern : nullptr;
}

// -- TOccurrenceCalculator

TOccurrenceCalculator::TOccurrenceCalculator(const TSchedulerEvent &APattern, TDateTime AEnd)
    : FInfo(APattern.RecurrenceInfo)
{
    const TDateTime start = FInfo.Start != 0 ? FInfo.Start : APattern.Start;
    const QDateTime clock = DateTimeToQDateTime(RoundToSecond(start), Qt::UTC);
    FStartDate = clock.date();
    FStartTime = clock.time();
    FDuration = std::max(0.0, APattern.Finish - APattern.Start);
    FEnd = AEnd;
    // Finish limits the rule only when Count is 0, and the caller's end still applies if it is
    // earlier.
    if (FInfo.Count == 0 && FInfo.Finish != 0)
        FEnd = std::min(FEnd, FInfo.Finish);
    FInfo.Periodicity = std::max(1, FInfo.Periodicity);
    FInfo.YearPeriodicity = std::max(1, FInfo.YearPeriodicity);
    FDone = !FStartDate.isValid() || !APattern.IsRecurring();
}

void TOccurrenceCalculator::FillPeriod()
{
    FPending.clear();
    FPendingPos = 0;
    // Each period is computed from the series' start and its number k, not from the previous date,
    // so a month without a matching day cannot shift later ones.
    const qint64 k = FPeriod++;
    switch (FInfo.Recurrence) {
    case TRecurrenceType::rtDaily: {
        const QDate date = FStartDate.addDays(k * FInfo.Periodicity);
        const bool dayOk
            = FInfo.OccurDays ? (FInfo.OccurDays & WeekDayBit(WeekDayOf(date))) != 0 : MatchesKind(date, FInfo.DayType);
        if (dayOk)
            FPending.push_back(date);
        break;
    }
    case TRecurrenceType::rtWeekly: {
        const TWeekDays days = FInfo.OccurDays ? FInfo.OccurDays : WeekDayBit(WeekDayOf(FStartDate));
        // Weeks begin on Monday, as iCalendar's default week start.
        const QDate monday = FStartDate.addDays(-((WeekDayOf(FStartDate) + 6) % 7) + 7 * k * FInfo.Periodicity);
        // The start's own week is period 0: a Wednesday start goes back (3 + 6) % 7 = 2 days to
        // its Monday, and with a Periodicity of 2 the next week taken begins 14 days later.
        for (int i = 0; i < 7; ++i) {
            const QDate date = monday.addDays(i);
            if (days & WeekDayBit(WeekDayOf(date)))
                FPending.push_back(date);
        }
        break;
    }
    case TRecurrenceType::rtMonthly: {
        const QDate month = QDate(FStartDate.year(), FStartDate.month(), 1).addMonths(k * FInfo.Periodicity);
        if (month.isValid())
            DaysOfMonth(month.year(), month.month(), FInfo, FPending);
        break;
    }
    case TRecurrenceType::rtYearly: {
        // Periodicity holds the month here, so the step is YearPeriodicity: a start in 2024 with
        // step 4 gives 2032 for k = 2.
        const int year = FStartDate.year() + static_cast<int>(k * FInfo.YearPeriodicity);
        DaysOfMonth(year, std::clamp(FInfo.Periodicity, 1, 12), FInfo, FPending);
        break;
    }
    }
    // Dates before the series' start do not count.
    FPending.erase(std::remove_if(FPending.begin(), FPending.end(), [this](const QDate &d) { return d < FStartDate; }),
        FPending.end());
}

bool TOccurrenceCalculator::NextDate(QDate &ADate)
{
    while (FPendingPos >= FPending.size()) {
        if (FStepsWithout > MaxEmptyPeriods)
            return false;
        FillPeriod();
        if (FPending.empty()) {
            ++FStepsWithout;
            // Past the end, or beyond the calendar, nothing can follow.
            const QDate probe = FStartDate.addDays(static_cast<qint64>(FPeriod) * FInfo.Periodicity);
            if (FInfo.Recurrence == TRecurrenceType::rtDaily && Combine(probe, QTime(0, 0)) > FEnd)
                return false;
            if (FStartDate.year() + static_cast<qint64>(FPeriod) > 10000
                && FInfo.Recurrence != TRecurrenceType::rtDaily)
                return false;
            continue;
        }
        FStepsWithout = 0;
    }
    ADate = FPending[FPendingPos++];
    return true;
}

bool TOccurrenceCalculator::GetNextOccurrence()
{
    if (FDone)
        return false;
    QDate date;
    if ((FInfo.Count > 0 && FProduced >= FInfo.Count) || FProduced >= MaxOccurrences || !NextDate(date)
        || date.year() > 9999) {
        FDone = true;
        return false;
    }
    const TDateTime start = Combine(date, FStartTime);
    // The margin of 1e-9 day, about 0.09 ms, absorbs rounding, so an occurrence starting exactly
    // at the end is still given.
    if (start > FEnd + 1e-9) {
        FDone = true;
        return false;
    }
    // Changed and deleted occurrences are counted too, so the numbers of the others stay the same
    // when one is deleted.
    FCurrent.Index = FProduced++;
    FCurrent.Start = start;
    FCurrent.Finish = start + FDuration;
    return true;
}

// -- TSchedulerStorage

TSchedulerEvent *TSchedulerStorage::CreateEvent()
{
    // Each event has its own allocation, so pointers handed out stay valid while the vector grows.
    FEvents.push_back(std::make_unique<TSchedulerEvent>());
    FEvents.back()->FStorage = this;
    return FEvents.back().get();
}

void TSchedulerStorage::DeleteEvent(TSchedulerEvent *AEvent)
{
    if (!AEvent)
        return;
    // The check for an empty id keeps the deletion of a series without one from taking along the
    // events whose ParentID is empty.
    const bool series = AEvent->IsRecurring() && !AEvent->EventID.isEmpty();
    // Copied because AEvent may already be freed while later events are still compared.
    const QString id = AEvent->EventID;
    std::erase_if(FEvents,
        [&](const std::unique_ptr<TSchedulerEvent> &e) { return e.get() == AEvent || (series && e->ParentID == id); });
}

TSchedulerEvent *TSchedulerStorage::FindEventByID(const QString &AEventID) const
{
    for (const auto &event : FEvents)
        if (event->EventID == AEventID)
            return event.get();
    return nullptr;
}

QList<TSchedulerEvent *> TSchedulerStorage::OccurrencesOf(const TSchedulerEvent *APattern) const
{
    QList<TSchedulerEvent *> result;
    if (!APattern || APattern->EventID.isEmpty())
        return result;
    for (const auto &event : FEvents)
        if (event.get() != APattern && event->ParentID == APattern->EventID
            && (event->EventType == TSchedulerEventType::etException
                || event->EventType == TSchedulerEventType::etCustom))
            result.append(event.get());
    return result;
}

TSchedulerEvent *TSchedulerStorage::CreateOccurrence(
    TSchedulerEvent *APattern, TDateTime ADate, TSchedulerEventType AType)
{
    const TDateTime wanted = RoundToSecond(ADate);
    const bool byDay = std::floor(wanted) == wanted;
    constexpr TDateTime window = 4.0 / 24;
    TOccurrence match;
    bool found = false;
    // The end reaches four hours into the next day: for a wanted 23:00, an occurrence at 02:00 is
    // only three hours away.
    TOccurrenceCalculator calc(*APattern, std::floor(wanted) + 1 + window);
    while (calc.GetNextOccurrence()) {
        const TOccurrence &o = calc.Current();
        const TDateTime distance = std::fabs(o.Start - wanted);
        if (distance <= window + 1e-9 && (!found || distance < std::fabs(match.Start - wanted))) {
            match = o;
            found = true;
        }
    }
    // A date without time is midnight, so an occurrence at 14:00 lies outside the window and is
    // looked up by its day.
    if (!found && byDay) {
        TOccurrenceCalculator sameDay(*APattern, wanted + 1);
        while (sameDay.GetNextOccurrence())
            if (std::floor(sameDay.Current().Start) == wanted) {
                match = sameDay.Current();
                found = true;
                break;
            }
    }
    const int index = found ? match.Index : -1;
    const TDateTime start = found ? match.Start : wanted;
    for (TSchedulerEvent *existing : OccurrencesOf(APattern)) {
        // Rule dates are matched by number, because a changed occurrence may have moved its Start.
        // Dates outside the rule have only their start, compared within about 0.09 s.
        const bool same = index >= 0 ? existing->RecurrenceIndex == index
                                     : existing->RecurrenceIndex < 0 && std::fabs(existing->Start - start) < 1e-6;
        if (same) {
            // Only the type changes; times and texts edited earlier stay.
            existing->EventType = AType;
            return existing;
        }
    }
    TSchedulerEvent *event = CreateEvent();
    event->ParentID = APattern->EventID;
    event->EventType = AType;
    event->Start = start;
    event->Finish = start + std::max(0.0, APattern->Finish - APattern->Start);
    event->StartTimeZone = APattern->StartTimeZone;
    event->FinishTimeZone = APattern->FinishTimeZone;
    event->AllDay = APattern->AllDay;
    event->Caption = APattern->Caption;
    event->Message = APattern->Message;
    event->Location = APattern->Location;
    // An occurrence lives in its series' resource.
    event->WebLink = APattern->WebLink;
    event->ResourceID = APattern->ResourceID;
    event->RecurrenceIndex = index;
    return event;
}

QList<TOccurrence> TSchedulerStorage::GetOccurrences(
    const TSchedulerEvent *APattern, TDateTime AEnd, QList<const TSchedulerEvent *> *AEvents) const
{
    struct Entry {
        TOccurrence Occurrence;
        const TSchedulerEvent *Event;
    };
    std::vector<Entry> entries;
    const QList<TSchedulerEvent *> changed = OccurrencesOf(APattern);
    TOccurrenceCalculator calc(*APattern, AEnd);
    while (calc.GetNextOccurrence()) {
        const TOccurrence &o = calc.Current();
        const auto it = std::find_if(
            changed.begin(), changed.end(), [&](const TSchedulerEvent *e) { return e->RecurrenceIndex == o.Index; });
        // With no kept event the computed times stand, a changed one brings its own times under
        // the same number, and a deleted one adds nothing. AEnd was tested against the computed
        // start, not the changed one.
        if (it == changed.end())
            entries.push_back({o, nullptr});
        else if ((*it)->EventType == TSchedulerEventType::etCustom)
            entries.push_back({{o.Index, (*it)->Start, (*it)->Finish}, *it});
    }
    // Number -1 never equals a computed one, so these have to be added apart.
    for (const TSchedulerEvent *e : changed)
        if (e->RecurrenceIndex < 0 && e->EventType == TSchedulerEventType::etCustom && e->Start <= AEnd)
            entries.push_back({{-1, e->Start, e->Finish}, e});
    // Changed times can leave the rule's order. AEvents is filled only after sorting, so that both
    // lists match by position; it is appended to, so this holds for a list that comes in empty.
    std::stable_sort(entries.begin(), entries.end(),
        [](const Entry &a, const Entry &b) { return a.Occurrence.Start < b.Occurrence.Start; });
    QList<TOccurrence> result;
    for (const Entry &e : entries) {
        result.append(e.Occurrence);
        if (AEvents)
            AEvents->append(e.Event);
    }
    return result;
}

} // namespace bcv
