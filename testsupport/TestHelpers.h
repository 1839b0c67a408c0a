// Small helpers shared by the tests of every folder.
#pragma once

#include "foundation/core/Exception.h"

#include <QString>
#include <utility>

namespace bcv::test {

/// The message of the bcv::Exception that the call raises, or an empty text when it raises none.
template<typename F> QString MessageOf(F &&call)
{
    try {
        std::forward<F>(call)();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QString();
}

/// A UTF-8 source literal as text, for cases with characters beyond ASCII.
inline QString S(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace bcv::test
