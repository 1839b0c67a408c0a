// The type of an invoice as stored: services invoices carry the code 11, every other invoice 0.
#pragma once

#include <QtGlobal>

namespace bcv {

enum TGlInvoiceType : quint8 {
    itRegular = 0,
    itServices = 11,
};

/// Pure; any thread.
struct TGlInvoiceTypeHelper {
    static TGlInvoiceType FromInt(qint64 AValue) { return AValue == itServices ? itServices : itRegular; }
    static int ToInt(TGlInvoiceType AType) { return AType == itServices ? int(itServices) : int(itRegular); }
};

} // namespace bcv
