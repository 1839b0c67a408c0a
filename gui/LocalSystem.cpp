/*
 * Reads the machine's host name, cut to 256 characters, then trimmed.
 */
#include "gui/LocalSystem.h"

#include "foundation/text/TextRoutines.h"

#include <QSysInfo>

namespace bcv {

QString GetLocalComputerName()
{
    return Trim(QSysInfo::machineHostName().left(256));
}

} // namespace bcv
