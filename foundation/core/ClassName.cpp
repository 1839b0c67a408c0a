/*
 * Makes readable class names with the C++ ABI demangler.
 */
#include "foundation/core/ClassName.h"

#include <cstdlib>
#include <cxxabi.h>

namespace bcv {

QString ClassNameOf(const std::type_info &AType)
{
    int status = 0;
    char *demangled = abi::__cxa_demangle(AType.name(), nullptr, nullptr, &status);
    QString name = QString::fromUtf8(status == 0 && demangled ? demangled : AType.name());
    // The demangler's result is malloc memory owned by the caller; free also accepts null.
    std::free(demangled);
    if (name.startsWith(QLatin1String("bcv::")))
        name.remove(0, 5);
    return name;
}

} // namespace bcv
