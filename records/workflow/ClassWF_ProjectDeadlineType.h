// How the automatic deadline of a project is derived: the stored codes with their texts and weights,
// and the rule that decides which deadline types a recurrency type allows.
#pragma once

#include "records/workflow/ClassWF_ProjectRecurrencyType.h"

namespace bcv {

/// 0 no deadline; 1 the period end; 2..4 and 13..16 before the period end; 5..12 and 17..26 after the
/// start date; 27 a custom date; 28 a custom period end; 29 the period start (texts in the .cpp).
using TWF_ProjectDeadlineType = quint8;
inline constexpr TWF_ProjectDeadlineType pdtNoDeadline = 0;
inline constexpr TWF_ProjectDeadlineType pdtPeriodEnd = 1;
inline constexpr TWF_ProjectDeadlineType pdtCustomDate = 27;
inline constexpr TWF_ProjectDeadlineType pdtCustomPeriodEnd = 28;
inline constexpr TWF_ProjectDeadlineType pdtPeriodStart = 29;
inline constexpr TWF_ProjectDeadlineType pdtLast = 29;

/// Pure; any thread. Values outside 0..29 raise bcv::Exception "Invalid project deadline type value: "
/// and the value.
qint32 ProjectDeadlineTypeToInt(qint64 AValue);
TWF_ProjectDeadlineType IntToProjectDeadlineType(qint64 AValue);
/// The display text; type 27's text depends on the recurrency type.
QString ProjectDeadlineTypeToStr(qint64 ADeadlineType, TWF_ProjectRecurrencyType ARecurrencyType);
/// The signed whole-day weight (negative before the period end).
qint32 GetDeadlineTypeOffsetDays(qint64 ADeadlineType);
/// Whether the deadline type may be used with the recurrency type (a stopped series allows none; the
/// weight plus the period length must be positive; 27 only for 0, 3, 4, 5, 6, 11, 12; and a limit per
/// recurrency type). Raises the conversion errors of both values.
bool IsProjectDeadlineTypeAllowed(qint64 ADeadlineType, TWF_ProjectRecurrencyType ARecurrencyType);
bool IsCustomProjectDeadlineTypeAllowed(qint64 ADeadlineType, TWF_ProjectRecurrencyType ARecurrencyType);
/// Replaces the list by the allowed types in the display order 29, 1, 2, 3, 4, 13..26, 5..12, 27, 28.
void FillProjectDeadlineTypeStrings(TStringObjectList &AStrings, TWF_ProjectRecurrencyType ARecurrencyType);

/// The kind of the custom date of deadline type 27 for the recurrency type; fdtNone for other types.
TWF_ProjectForceDateType GetForceDateTypeForDeadline(qint64 ADeadlineType, TWF_ProjectRecurrencyType ARecurrencyType);
TWF_ForceDateFields GetForceDateFieldsForDeadline(qint64 ADeadlineType, TWF_ProjectRecurrencyType ARecurrencyType);

} // namespace bcv
