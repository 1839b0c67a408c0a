#include "datacache/UserRoleMask.h"

namespace bcv {

namespace {

struct TRoleLetter {
    qint64 Bit;
    char Letter;
};

// B comes before O although O is the lower bit: the texts users know are written that way.
constexpr TRoleLetter RoleLetters[] = {{1, 'U'}, {2, 'M'}, {4, 'A'}, {16, 'B'}, {8, 'O'}, {32, 'W'}};

} // namespace

QString UserRoleMaskToString(qint64 AMask)
{
    QString text;
    for (const TRoleLetter &role : RoleLetters)
        if (AMask & role.Bit)
            text.append(QLatin1Char(role.Letter));
    return text;
}

} // namespace bcv
