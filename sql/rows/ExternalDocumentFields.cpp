/*
 * Builds a new, separately owned field set on each call, declaring its fields in a fixed order.
 */
#include "sql/rows/ExternalDocumentFields.h"

namespace bcv {

std::unique_ptr<TSQL_Fields> CreateExternalDocumentFields()
{
    // The argument equals the number of AddField calls below.
    auto fields = std::make_unique<TSQL_Fields>(4);
    fields->AddField(QStringLiteral("EXTERNAL_DOC_ID"), ftLargeint, Variant::Null());
    fields->AddField(QStringLiteral("EXTERNAL_DOC_NAME"), ftWideString, Variant::Null());
    fields->AddField(QStringLiteral("EXTERNAL_DOC_FILEMASK"), ftWideString, Variant::Null());
    fields->AddField(QStringLiteral("EXTERNAL_DOC_VALUE"), ftBoolean, Variant::Null());
    return fields;
}

} // namespace bcv
