/*
 * Converts the project period type to and from an integer, raising an exception for any value
 * other than the two known ones.
 */
#include "records/workflow/ClassWF_ProjectPeriodType.h"

#include "datacache/StatusEnumeration.h"

namespace bcv {

namespace {
const QString kInvalidPeriodType = QStringLiteral("Invalid project period type value: ");
}

qint32 ProjectPeriodTypeToInt(TWF_ProjectPeriodType AValue)
{
    if (AValue != pptCustomValue && AValue != pptRelative)
        RaiseInvalidEnumerationValue(kInvalidPeriodType, AValue);
    return AValue;
}

TWF_ProjectPeriodType IntToProjectPeriodType(qint64 AValue)
{
    // Checked before the cast, which would narrow 256 to 0 and let it pass.
    if (AValue != pptCustomValue && AValue != pptRelative)
        RaiseInvalidEnumerationValue(kInvalidPeriodType, AValue);
    return TWF_ProjectPeriodType(AValue);
}

} // namespace bcv
