// Whether an invoice has been published to the client portal.
#pragma once

#include "datacache/StatusEnumeration.h"

namespace bcv {

using TGlInvoicePublishedStatus = bool;

/// Pure; any thread.
struct TGlInvoicePublishedStatusHelper {
    static TGlInvoicePublishedStatus FromBoolean(bool APublished) { return APublished; }
    static int ToInt(TGlInvoicePublishedStatus AStatus) { return AStatus ? 1 : 0; }
};

inline constexpr TStatusScreenTipItem GlInvoicePublishedStatusScreenTipItems[] = {
    {"stBooleanFalse", "No", ""},
    {"stBooleanTrue", "Yes", ""},
};
inline constexpr TStatusScreenTips GlInvoicePublishedStatusScreenTips {GlInvoicePublishedStatusScreenTipItems, false};

} // namespace bcv
