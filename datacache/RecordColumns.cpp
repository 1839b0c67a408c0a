/*
 * Derives a new row's starting column value from the flags and, for zero, the field type.
 */
#include "datacache/RecordColumns.h"

namespace bcv {

Variant RecordColumnInitialValue(TFieldType AType, unsigned AFlags)
{
    // The mask drops cfMemory: cfMemory | cfZero is 7, and 7 & 3 gives 3, cfZero.
    switch (AFlags & 3u) {
    case cfFalse:
        return Variant(false);
    case cfTrue:
        return Variant(true);
    case cfZero:
        switch (AType) {
        case ftLargeint:
            return Variant(qint64(0));
        case ftFloat:
            return Variant(0.0);
        case ftBoolean:
            return Variant(false);
        default:
            return Variant(qint32(0));
        }
    default:
        return Variant::Null();
    }
}

} // namespace bcv
