/*
 * Turns a field type's ordinal into a readable name by indexing a constant table whose entries
 * follow the enum's numbering, so a new enum member needs its name at the same position.
 */
#include "platform/dataaccess/FieldType.h"

#include <array>

namespace bcv {

QString FieldTypeName(TFieldType type)
{
    static constexpr std::array<const char *, ftSingle + 1> Names = {"Unknown", "String", "Smallint", "Integer", "Word",
        "Boolean", "Float", "Currency", "BCD", "Date", "Time", "DateTime", "Bytes", "VarBytes", "AutoInc", "Blob",
        "Memo", "Graphic", "FmtMemo", "ParadoxOle", "DBaseOle", "TypedBinary", "Cursor", "FixedChar", "WideString",
        "Largeint", "ADT", "Array", "Reference", "DataSet", "OraBlob", "OraClob", "Variant", "Interface", "IDispatch",
        "Guid", "TimeStamp", "FMTBcd", "FixedWideChar", "WideMemo", "OraTimeStamp", "OraInterval", "LongWord",
        "Shortint", "Byte", "Extended", "Connection", "Params", "Stream", "TimeStampOffset", "Object", "Single"};
    // The bound check catches values cast from stored ordinals; 52, for instance, gives "Unknown".
    return QLatin1String(type < Names.size() ? Names[type] : Names[0]);
}

} // namespace bcv
