#include "foundation/core/OSError.h"

#include <cerrno>
#include <cstring>

namespace bcv {

QString SysErrorMessage(int errorCode)
{
    char buffer[256];
    // The GNU strerror_r returns the text, which may or may not live in the buffer.
    const char *text = strerror_r(errorCode, buffer, sizeof buffer);
    return QString::fromLocal8Bit(text);
}

void RaiseOSError(int errorCode, const QString &context)
{
    const QString text = QStringLiteral("System Error. Code: %1.\n%2").arg(errorCode).arg(SysErrorMessage(errorCode));
    throw EOSError(errorCode, context.isEmpty() ? text : context + QLatin1Char(' ') + text);
}

void RaiseLastOSError(const QString &context)
{
    RaiseOSError(errno, context);
}

} // namespace bcv
