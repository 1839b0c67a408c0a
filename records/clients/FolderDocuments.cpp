/*
 * Finds the documents controller by its registered name and returns it as the narrow
 * IFolderDocuments interface.
 */
#include "records/clients/FolderDocuments.h"

#include "datacache/DBC_Factory.h"

namespace bcv {

IFolderDocuments &GetFolderDocuments(TDBC_Factory &ADBC_Factory)
{
    return ADBC_Factory.GetDBCInterface<IFolderDocuments>(QStringLiteral("TDBC_Documents"));
}

} // namespace bcv
