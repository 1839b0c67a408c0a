// Start-up registration of the billing records.
#pragma once

namespace bcv {

/// Registers the billing controllers, the invoice descriptor and the invoice-item table the schema
/// upgrade uses to move old item rows into invoices. Call once at start-up, before factories connect.
void RegisterBillingRecords();

} // namespace bcv
