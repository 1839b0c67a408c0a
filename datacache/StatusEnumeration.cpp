/*
 * Holds the throw behind the header's checked table lookup, outside the templates.
 */
#include "datacache/StatusEnumeration.h"

#include "foundation/core/Exception.h"

namespace bcv {

void RaiseInvalidEnumerationValue(const QString &APrefix, qint64 AValue)
{
    throw Exception(APrefix + QString::number(AValue));
}

} // namespace bcv
