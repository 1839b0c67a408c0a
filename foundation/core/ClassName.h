// The readable name of an object's class for messages that name it ("TBarMenuFilterView_Status").
#pragma once

#include <QString>
#include <typeinfo>

namespace bcv {

/// The demangled class name without the program's namespace; the mangled name when demangling fails.
/// Any thread; never throws.
QString ClassNameOf(const std::type_info &AType);

} // namespace bcv
