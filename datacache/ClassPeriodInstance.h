// A tax or accounting period: a year, optionally narrowed to a quarter, a month and a week of the month.
#pragma once

#include "datacache/ClassPeriodMonth.h"
#include "datacache/ClassPeriodQuarter.h"
#include "datacache/ClassPeriodWeek.h"
#include "datacache/ClassPeriodYear.h"

namespace bcv {

/// A value record; any thread.
struct TPeriodInstance {
    TPeriodYear Year = pyNone;
    TPeriodQuarter Quarter = pqNone;
    TPeriodMonth Month = pmNone;
    TPeriodWeek Week = pwNone;

    /// All four parts none.
    static TPeriodInstance Create() { return TPeriodInstance(); }
    /// Each part passed through its helper's FromInt.
    static TPeriodInstance Create(qint64 AYear, qint64 AQuarter, qint64 AMonth, qint64 AWeek);

    bool IsNone() const { return *this == TPeriodInstance(); }
    friend bool operator==(const TPeriodInstance &A, const TPeriodInstance &B) = default;

    /// Empty without a year; otherwise the year followed, as long as the part before is set, by ", "
    /// and the quarter, the long month name and the week ("2023, 1st Quarter, March, 2nd Week").
    QString AsString() const;
    static QString AsString(qint64 AYear, qint64 AQuarter, qint64 AMonth, qint64 AWeek)
    {
        return Create(AYear, AQuarter, AMonth, AWeek).AsString();
    }
};

} // namespace bcv
