// Lets GoogleTest show QString values as text in failure messages.
#pragma once

#include <QString>
#include <ostream>

inline void PrintTo(const QString &value, std::ostream *os)
{
    *os << '"' << value.toStdString() << '"';
}
