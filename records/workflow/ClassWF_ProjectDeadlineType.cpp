/*
 * Answers questions about deadline codes from constant tables: their text, their weight in days,
 * and whether a recurrency type permits them. Info is the checked way into the code table, and
 * both the text and the weight go through it. The permission rule compares that weight with the
 * period length and with a limit per recurrency type, and the pick list is the display order
 * filtered by this rule. Nothing here keeps state between calls.
 */
#include "records/workflow/ClassWF_ProjectDeadlineType.h"

#include "records/workflow/ClassWF_PeriodWeightType.h"

#include <array>

namespace bcv {

namespace {

struct TDeadlineTypeInfo {
    const char *Text; ///< null for the custom date, whose text depends on the recurrency type
    TWF_PeriodWeightType WeightType;
    qint32 WeightCount;
};

// The position is the stored code, so entries must not be moved or removed, and a new one goes at
// the end together with a higher pdtLast. Negative counts lie before the period end. Business days
// weigh the same as calendar days, as the weight serves only for comparison.
constexpr std::array<TDeadlineTypeInfo, 30> kDeadlineTypes {{
    {"No deadline", pwtDay, 0},
    {"Project period end", pwtDay, 0},
    {"1 week before project period end", pwtWeek, -1},
    {"2 weeks before project period end", pwtWeek, -2},
    {"1 month before project period end", pwtMonth, -1},
    {"1 week after project start date", pwtWeek, 1},
    {"2 weeks after project start date", pwtWeek, 2},
    {"1 month after project start date", pwtMonth, 1},
    {"2 months after project start date", pwtMonth, 2},
    {"3 months after project start date", pwtMonth, 3},
    {"6 months after project start date", pwtMonth, 6},
    {"9 months after project start date", pwtMonth, 9},
    {"1 year after project start date", pwtYear, 1},
    {"2 months before project period end", pwtMonth, -2},
    {"3 months before project period end", pwtMonth, -3},
    {"6 months before project period end", pwtMonth, -6},
    {"9 months before project period end", pwtMonth, -9},
    {"1 calendar day after project start date", pwtDay, 1},
    {"2 calendar days after project start date", pwtDay, 2},
    {"3 calendar days after project start date", pwtDay, 3},
    {"4 calendar days after project start date", pwtDay, 4},
    {"5 calendar days after project start date", pwtDay, 5},
    {"1 business day after project start date", pwtDay, 1},
    {"2 business days after project start date", pwtDay, 2},
    {"3 business days after project start date", pwtDay, 3},
    {"4 business days after project start date", pwtDay, 4},
    {"5 business days after project start date", pwtDay, 5},
    {nullptr, pwtYear, 1},
    {"Custom period end", pwtDay, 1},
    {"Project period start", pwtDay, 0},
}};

// The order of the deadline pick lists.
constexpr std::array<TWF_ProjectDeadlineType, 29> kDisplayOrder {
    29, 1, 2, 3, 4, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 5, 6, 7, 8, 9, 10, 11, 12, 27, 28};

// The exemption exists because the custom date weighs 1 year, 365 days, and would exceed any limit
// given in weeks or months; the monthly limit, for instance, is 60 days.
struct TDeadlineLimit {
    TWF_PeriodWeightType WeightType;
    qint32 WeightCount; ///< 0: no limit
    bool CustomDateExempt;
};

// The largest weight a recurrency type allows, indexed by code (0..12).
constexpr std::array<TDeadlineLimit, 13> kDeadlineLimits {{
    {pwtDay, 0, false}, // non-recurrent
    {pwtWeek, 2, false}, // weekly
    {pwtMonth, 1, false}, // bi-weekly
    {pwtMonth, 1, true}, // semi-monthly, 15th and last
    {pwtMonth, 2, true}, // monthly
    {pwtMonth, 3, true}, // quarterly
    {pwtDay, 0, false}, // yearly
    {pwtMonth, 6, false}, // semi-yearly
    {pwtMonth, 1, false}, // every 3rd week
    {pwtMonth, 1, false}, // every 4th week
    {pwtDay, 0, false}, // custom schedule
    {pwtDay, 0, false}, // every 2 years
    {pwtMonth, 1, true}, // semi-monthly, 1st and 15th
}};

const TDeadlineTypeInfo &Info(qint64 AValue)
{
    // Checked at 64 bits, before any narrowing: 256 cast to quint8 would become 0 and pass as a
    // valid code.
    if (AValue < 0 || AValue > pdtLast)
        RaiseInvalidEnumerationValue(QStringLiteral("Invalid project deadline type value: "), AValue);
    return kDeadlineTypes[std::size_t(AValue)];
}

} // namespace

qint32 ProjectDeadlineTypeToInt(qint64 AValue)
{
    // Called only for its exception on a code out of range.
    Info(AValue);
    return qint32(AValue);
}

TWF_ProjectDeadlineType IntToProjectDeadlineType(qint64 AValue)
{
    Info(AValue);
    return TWF_ProjectDeadlineType(AValue);
}

QString ProjectDeadlineTypeToStr(qint64 ADeadlineType, TWF_ProjectRecurrencyType ARecurrencyType)
{
    const TDeadlineTypeInfo &info = Info(ADeadlineType);
    if (info.Text)
        return QString::fromUtf8(info.Text);
    // Reached only by code 27. The groups match those in GetForceDateTypeForDeadline, so the
    // wording fits the fields the user fills in; change both together.
    switch (ARecurrencyType) {
    case prtNonRecurrent:
    case prtYearly:
    case prtEvery2Years:
        return QStringLiteral("Custom month and day");
    case prtSemiMonthly15thAndLast:
    case prtMonthly:
    case prtSemiMonthly1stAnd15th:
        return QStringLiteral("Custom day of month");
    case prtQuarterly:
        return QStringLiteral("Custom calendar month and day");
    default:
        return QStringLiteral("Custom date");
    }
}

qint32 GetDeadlineTypeOffsetDays(qint64 ADeadlineType)
{
    const TDeadlineTypeInfo &info = Info(ADeadlineType);
    // Code 14, 3 months before the period end, gives -91: 3 times 30.4375 is 91.3125, cut to 91
    // and negated.
    return PeriodWeightToDays(info.WeightType, info.WeightCount);
}

bool IsProjectDeadlineTypeAllowed(qint64 ADeadlineType, TWF_ProjectRecurrencyType ARecurrencyType)
{
    ProjectDeadlineTypeToInt(ADeadlineType);
    // Rejects a stopped series, and also keeps a negative code from indexing kDeadlineLimits
    // further down.
    if (TWF_ProjectRecurrencyTypeHelper::ToInt(ARecurrencyType) < 0)
        return false;
    const qint32 weight = GetDeadlineTypeOffsetDays(ADeadlineType);
    // The deadline must fall after the start of the period. With -30 days, a period of 30 gives 0
    // and is refused, while one of 31 gives 1 and goes on.
    if (weight + TWF_ProjectRecurrencyTypeHelper::GetPeriodDays(ARecurrencyType) <= 0)
        return false;
    const bool isCustomDate = ADeadlineType == pdtCustomDate;
    if (isCustomDate) {
        switch (ARecurrencyType) {
        case prtNonRecurrent:
        case prtSemiMonthly15thAndLast:
        case prtMonthly:
        case prtQuarterly:
        case prtYearly:
        case prtEvery2Years:
        case prtSemiMonthly1stAnd15th:
            break;
        default:
            return false;
        }
    }
    const TDeadlineLimit &limit = kDeadlineLimits[std::size_t(ARecurrencyType)];
    if (limit.WeightCount == 0 || (limit.CustomDateExempt && isCustomDate))
        return true;
    // The limit itself is allowed, and both sides are rounded by the same function. Quarterly
    // permits 91 days, so code 9 (3 months, 91) passes and code 10 (6 months, 182) does not.
    // Negative weights pass here, having been tested against the period length above.
    return weight <= PeriodWeightToDays(limit.WeightType, limit.WeightCount);
}

bool IsCustomProjectDeadlineTypeAllowed(qint64 ADeadlineType, TWF_ProjectRecurrencyType ARecurrencyType)
{
    // The code is compared first, so an out-of-range value gives false here instead of an
    // exception.
    return ADeadlineType == pdtCustomDate && IsProjectDeadlineTypeAllowed(ADeadlineType, ARecurrencyType);
}

void FillProjectDeadlineTypeStrings(TStringObjectList &AStrings, TWF_ProjectRecurrencyType ARecurrencyType)
{
    // Filled apart and moved over at the end, so the caller's list stays as it was if a check
    // raises. Code 0 is not in the display order and so is not offered, even where the rule would
    // allow it.
    TStringObjectList items;
    for (TWF_ProjectDeadlineType type : kDisplayOrder)
        if (IsProjectDeadlineTypeAllowed(type, ARecurrencyType))
            items.append({ProjectDeadlineTypeToStr(type, ARecurrencyType), type});
    AStrings = std::move(items);
}

TWF_ProjectForceDateType GetForceDateTypeForDeadline(qint64 ADeadlineType, TWF_ProjectRecurrencyType ARecurrencyType)
{
    // No range check and no permission check take place: a code such as 99 also yields fdtNone,
    // and a custom schedule gets its kind below although the permission rule refuses code 27 for
    // it.
    if (ADeadlineType != pdtCustomDate)
        return fdtNone;
    switch (ARecurrencyType) {
    case prtNonRecurrent:
    case prtYearly:
    case prtEvery2Years:
        return fdtMonthAndDay;
    case prtSemiMonthly15thAndLast:
    case prtMonthly:
    case prtSemiMonthly1stAnd15th:
        return fdtDayOfMonth;
    case prtQuarterly:
        return fdtMonthOfQuarterAndDay;
    case prtCustomSchedule:
        return fdtCustomSchedule;
    default:
        return fdtNone;
    }
}

TWF_ForceDateFields GetForceDateFieldsForDeadline(qint64 ADeadlineType, TWF_ProjectRecurrencyType ARecurrencyType)
{
    return GetForceDateFields(GetForceDateTypeForDeadline(ADeadlineType, ARecurrencyType));
}

} // namespace bcv
