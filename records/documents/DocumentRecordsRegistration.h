// The explicit start-up registration of the documents controller and of its entity descriptor.
#pragma once

namespace bcv {

/// Registers TDBC_Documents with the factory and the descriptor of etDocument. Once, at start-up, before
/// any factory exists.
void RegisterDocumentRecords();

} // namespace bcv
