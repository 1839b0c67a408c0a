// The shared shape of the small status units: pick lists with objects, filter enumerations whose first
// value means "all" (a text table and a pick-list order), and the screen tips of status values as data.
#pragma once

#include "foundation/text/TextRoutines.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QtGlobal>
#include <array>
#include <cstddef>
#include <limits>
#include <span>

namespace bcv {

/// A pick list: per item its text and the value it stands for. FillStrings routines append to it or
/// replace it, as each one says.
using TStringObjectList = QList<QPair<QString, qint64>>;

/// Raises bcv::Exception with the prefix followed by the value in decimal, the form in which every
/// status unit reports a stored value it does not know.
[[noreturn]] void RaiseInvalidEnumerationValue(const QString &APrefix, qint64 AValue);

/// The texts of an enumeration by value: Texts[0] belongs to the value First. Constant data; any thread.
template<std::size_t NValues> struct TEnumerationTexts {
    qint64 First;
    std::array<const char *, NValues> Texts;

    constexpr qint64 Last() const { return First + qint64(NValues) - 1; }
    constexpr bool Contains(qint64 AValue) const { return AValue >= First && AValue <= Last(); }
    /// The text of a value of the table; empty for any other value.
    QString Text(qint64 AValue) const
    {
        return Contains(AValue) ? QString::fromUtf8(Texts[std::size_t(AValue - First)]) : QString();
    }
    /// The value itself when it is in the table; otherwise raises the prefix followed by the value.
    qint64 Checked(qint64 AValue, const QString &APrefix) const
    {
        if (!Contains(AValue))
            RaiseInvalidEnumerationValue(APrefix, AValue);
        return AValue;
    }
    /// Appends the values AFrom to ATo in ascending order with their texts, leaving out AExcluded.
    void AppendRange(TStringObjectList &AStrings, qint64 AFrom, qint64 ATo,
        qint64 AExcluded = std::numeric_limits<qint64>::min()) const
    {
        for (qint64 value = AFrom; value <= ATo; ++value)
            if (value != AExcluded)
                AStrings.append({Text(value), value});
    }
};

/// Period values (weeks, months, quarters …) whose value 0 means none: a value of the table keeps it,
/// anything else gives none.
template<std::size_t NValues> qint64 PeriodValueFromInt(const TEnumerationTexts<NValues> &ATexts, qint64 AValue)
{
    return ATexts.Contains(AValue) ? AValue : 0;
}

/// The first value, from none upwards, whose text equals the text with ASCII letters compared without
/// case; none when no text does.
template<std::size_t NValues>
qint64 PeriodValueFromString(const TEnumerationTexts<NValues> &ATexts, const QString &AText)
{
    const QString text = AsciiUpperCase(AText);
    for (qint64 value = ATexts.First; value <= ATexts.Last(); ++value)
        if (AsciiUpperCase(ATexts.Text(value)) == text)
            return value;
    return 0;
}

/// Replaces the list by the period values in ascending order with their texts: none only when
/// AIncludeNone, and AExcluded left out unless it is none.
template<std::size_t NValues>
void FillPeriodStrings(
    const TEnumerationTexts<NValues> &ATexts, TStringObjectList &AStrings, bool AIncludeNone, qint64 AExcluded)
{
    AStrings.clear();
    ATexts.AppendRange(
        AStrings, AIncludeNone ? 0 : 1, ATexts.Last(), AExcluded == 0 ? std::numeric_limits<qint64>::min() : AExcluded);
}

/// A filter enumeration: its texts by value, starting with the "all" value, and the order in which
/// pick lists offer the other values. Constant data; any thread.
template<typename TFilter, std::size_t NValues, std::size_t NPickList>
struct TFilterEnumerationTable : TEnumerationTexts<NValues> {
    using Filter = TFilter;
    std::array<TFilter, NPickList> PickList;

    constexpr TFilter All() const { return static_cast<TFilter>(this->First); }
};

/// The conversions every filter helper shares, over one table. Filter helpers derive from it and add
/// their ApplyFilterToValues. Pure; any thread.
template<const auto &ATable> struct TFilterEnumerationHelper {
    using TFilter = typename std::remove_cvref_t<decltype(ATable)>::Filter;

    /// Values of the table keep their value; anything else gives the "all" value.
    static TFilter FromInt(qint64 AValue)
    {
        return ATable.Contains(AValue) ? static_cast<TFilter>(AValue) : ATable.All();
    }
    /// The ordinal, signed where the "all" value is -1.
    static int ToInt(TFilter AFilter) { return int(AFilter); }
    /// The value's text; a value outside the table reads as the "all" text.
    static QString AsString(TFilter AFilter)
    {
        return ATable.Text(ATable.Contains(qint64(AFilter)) ? qint64(AFilter) : ATable.First);
    }
    /// Appends the text of every value but "all", in pick-list order, each with its value; clears nothing.
    static void FillStrings(TStringObjectList &AStrings)
    {
        for (TFilter filter : ATable.PickList)
            AStrings.append({AsString(filter), qint64(filter)});
    }
    /// The common filter rule: "all" passes everything, a value of the table only the status with the
    /// same ordinal, anything else nothing.
    static bool ApplyEqualFilter(TFilter AFilter, qint64 AStatus)
    {
        if (AFilter == ATable.All())
            return true;
        return ATable.Contains(qint64(AFilter)) && qint64(AFilter) == AStatus;
    }
};

/// One status value's screen tip as the grid status columns show it: the tip's name, its header and
/// its description (either may be empty).
struct TStatusScreenTipItem {
    const char *Name;
    const char *Header;
    const char *Description;
};

/// The screen tips of a status unit, index = status value, and whether lists show their descriptions.
/// The GUI builds its screen-tip modules from these.
struct TStatusScreenTips {
    std::span<const TStatusScreenTipItem> Items;
    bool ShowDescriptions;
};

} // namespace bcv
