// The exception for a failed operating-system call, carrying the system's error code and text.
#pragma once

#include "foundation/core/Exception.h"

namespace bcv {

/// A failed system call: ErrorCode() is the errno value, the message "System Error. Code: 2.
/// No such file or directory" (optionally preceded by what was attempted). Any thread.
class EOSError : public Exception
{
public:
    EOSError(int errorCode, const QString &message) : Exception(message), FErrorCode(errorCode) { }
    int ErrorCode() const noexcept { return FErrorCode; }

private:
    int FErrorCode;
};

/// The system's text for an errno value ("No such file or directory").
QString SysErrorMessage(int errorCode);
/// Throws EOSError for errorCode; context, when given, leads the message ("Cannot open file …. ").
[[noreturn]] void RaiseOSError(int errorCode, const QString &context = QString());
/// Throws EOSError for the current errno.
[[noreturn]] void RaiseLastOSError(const QString &context = QString());

} // namespace bcv
