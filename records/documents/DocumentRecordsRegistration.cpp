/*
 * Makes the documents controller and its description function known to the factory class.
 */
#include "records/documents/DocumentRecordsRegistration.h"

#include "datacache/DBC_Factory.h"
#include "records/documents/ClassDBC_Documents.h"

namespace bcv {

void RegisterDocumentRecords()
{
    TDBC_Factory::RegisterClass<TDBC_Documents>();
    // The cast picks the static overload of GetDocumentDescription.
    TDBC_Factory::RegisterDescriptor(etDocument,
        static_cast<QString (*)(TDBC_Factory *, qint64, bool, bool)>(&TDBC_DocumentRecord::GetDocumentDescription));
}

} // namespace bcv
