// Start-up registration of the billing records.
#pragma once

namespace bcv {

/// Registers the billing controllers with their descriptors, the invoice-item table the schema upgrade
/// uses to move old item rows into invoices, and installs the invoice made with a project. Call once at
/// start-up, before factories connect.
void RegisterBillingRecords();

} // namespace bcv
