// The currency stored with invoices, payments and deposits, with its stored integer and three-letter text.
#pragma once

#include "datacache/StatusEnumeration.h"

namespace bcv {

/// Stored as its integer.
enum TGlCurrencyType : qint8 { ctALL, ctUSD, ctGBP, ctEUR, ctCAD };

/// Raise "Invalid currency type entity value: N" outside 0..4. Pure; any thread.
TGlCurrencyType IntToGlCurrencyType(qint64 AValue);
int GlCurrencyTypeToInt(TGlCurrencyType AValue);
/// "ALL", "USD", "GBP", "EUR", "CAD"; "Unknown" for any other value.
QString GlCurrencyTypeToStr(TGlCurrencyType AValue);
/// Replaces the list by the choosable currencies (not ctALL), each with its integer.
void FillGlCurrencyTypeStrings(TStringObjectList &AList);

} // namespace bcv
