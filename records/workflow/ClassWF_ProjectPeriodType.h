// How the period instance (year, quarter, month, week) of a project is chosen.
#pragma once

#include <QtGlobal>

namespace bcv {

enum TWF_ProjectPeriodType : quint8 {
    pptCustomValue = 0, ///< entered by hand
    pptRelative = 1, ///< counted from the project's start date
};

/// Accept 0 and 1; anything else raises bcv::Exception "Invalid project period type value: " and the
/// value. Pure; any thread.
qint32 ProjectPeriodTypeToInt(TWF_ProjectPeriodType AValue);
TWF_ProjectPeriodType IntToProjectPeriodType(qint64 AValue);

} // namespace bcv
