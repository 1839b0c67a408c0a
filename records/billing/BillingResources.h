// Resources the billing records carry in the program.
#pragma once

#include <QByteArray>

namespace bcv {

/// The raw "DefaultInvoiceTemplate_xlsxz" resource: an 8-byte little-endian length of the workbook, then
/// the workbook as one zlib stream. Static data; any thread.
QByteArray DefaultInvoiceTemplateResource();

} // namespace bcv
