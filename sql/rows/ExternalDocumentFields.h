// The row behind one line of the settings grid in which the user picks the document kinds that open
// in outside programs.
#pragma once

#include "sql/rows/ClassSQL_Fields.h"

#include <memory>

namespace bcv {

/// New fields, all Null: "EXTERNAL_DOC_ID" (64-bit integer), "EXTERNAL_DOC_NAME" and
/// "EXTERNAL_DOC_FILEMASK" (text), "EXTERNAL_DOC_VALUE" (Boolean). The caller owns them. Any thread.
std::unique_ptr<TSQL_Fields> CreateExternalDocumentFields();

} // namespace bcv
