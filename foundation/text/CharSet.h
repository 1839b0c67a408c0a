// A set of 8-bit character codes, the delimiter and filter sets of the text readers and editors.
#pragma once

#include <QChar>
#include <QString>
#include <bitset>
#include <initializer_list>

namespace bcv {

/// Members are the codes 0 to 255; a character above 255 is never a member, so U+013B does not
/// match a ";" member. Code 0 is a member of its own: readers take it to mean "the end of the text
/// may stand in place of a delimiter". A value type; any thread.
class TCharSet
{
public:
    TCharSet() = default;
    TCharSet(std::initializer_list<char16_t> members)
    {
        for (const char16_t c : members)
            Include(c);
    }
    /// Every character of the text that is a possible member.
    static TCharSet FromText(QStringView members)
    {
        TCharSet set;
        for (const QChar c : members)
            set.Include(c.unicode());
        return set;
    }

    bool Contains(QChar c) const { return Contains(c.unicode()); }
    bool Contains(char16_t code) const { return code < 256 && FBits.test(code); }
    /// Codes above 255 are ignored.
    void Include(char16_t code)
    {
        if (code < 256)
            FBits.set(code);
    }
    void Exclude(char16_t code)
    {
        if (code < 256)
            FBits.reset(code);
    }
    bool IsEmpty() const { return FBits.none(); }
    TCharSet operator+(const TCharSet &other) const
    {
        TCharSet r = *this;
        r.FBits |= other.FBits;
        return r;
    }
    bool operator==(const TCharSet &other) const = default;

    /// The members in ascending order as text, code 0 left out.
    QString ToText() const
    {
        QString text;
        for (char16_t c = 1; c < 256; ++c)
            if (FBits.test(c))
                text += QChar(c);
        return text;
    }

private:
    std::bitset<256> FBits;
};

} // namespace bcv
