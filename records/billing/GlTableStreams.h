// The labelled blob form of the billing tables kept inside a row: a u32 label, a u16 version 1, then the
// table's own stream (identity-table or plain table stream).
#pragma once

#include "foundation/core/Variant.h"

namespace bcv {

class TSQL_Table;

inline constexpr quint32 kGlPaymentInvoiceTableLabel = 0xFAFBFC08;
inline constexpr quint32 kGlDepositPaymentTableLabel = 0xFAFBFC0B;

/// The positions of the identity (0) and deleted flag (1) of the stored item rows, as their stream headers
/// carry them. Never changed: the row constructors only check them.
int &GlFixedIdentityIndex();
int &GlFixedDeletedIndex();

/// Replaces the table's rows with the blob's. Raises "Variant is not a byte array in
/// CopyFromBlobVariantToStream" for a value that is no byte array, "Failed to read table from stream:
/// invalid table label" / "… invalid table version" for a wrong header, and the inner streams' messages.
void LoadGlTableFromVariant(TSQL_Table &ATable, quint32 ALabel, const Variant &AValue);
/// The label, version 1 and the table's stream, as a byte-array variant.
Variant SaveGlTableToVariant(TSQL_Table &ATable, quint32 ALabel);

} // namespace bcv
