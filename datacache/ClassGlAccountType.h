// The type of a billing account, with the rules of which accounts may be renamed, deleted or changed.
#pragma once

#include "datacache/StatusEnumeration.h"

namespace bcv {

/// Stored as its code; the codes are not consecutive and -1 means unknown.
enum TGlAccountType : qint8 {
    atUnknown = -1,
    atExpense = 0,
    atIncome = 1,
    atNegativeIncome = 2,
    atWorkTime = 3,
    atInvoiceWizard = 11,
    atQuickBooks = 16,
};

/// Pure; any thread; nothing throws.
struct TGlAccountTypeHelper {
    /// The codes of the type keep their value; anything else gives atUnknown.
    static TGlAccountType FromInt(qint64 AValue);
    static int ToInt(TGlAccountType AType) { return int(FromInt(AType)); }
    /// The type's text; empty for atUnknown and "Unknown" for a code that is no type.
    static QString AsString(TGlAccountType AType);
    /// Replaces the list by "Expense", "Income" and "Work time" and, unless AOnlyCommonTypes, also
    /// "Negative income", "Invoice wizard" and "QuickBooks", each with its code.
    static void FillStrings(TStringObjectList &AStrings, bool AOnlyCommonTypes);
    /// False for the system types (negative income, invoice wizard, QuickBooks).
    static bool CanRename(qint64 ACode);
    static bool CanChangeInvoiceable(qint64 ACode) { return CanRename(ACode); }
    /// An office's own account may always be deleted; otherwise as CanRename.
    static bool CanDelete(qint64 ACode, qint64 AOfficeID) { return AOfficeID != 0 || CanRename(ACode); }
    static bool CanChangeCost(qint64 ACode) { return ACode != atNegativeIncome; }
};

} // namespace bcv
