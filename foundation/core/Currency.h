// The money type: a fixed-point number with four decimals, kept as a signed 64-bit count of
// ten-thousandths so that sums never pick up binary rounding.
#pragma once

#include <QtGlobal>
#include <compare>

namespace bcv {

/// A value type; any thread. Text conversion and rounding live with the currency routines.
struct Currency {
    qint64 Raw = 0; ///< value × 10000

    static constexpr qint64 Scale = 10000;

    static constexpr Currency FromRaw(qint64 raw) { return Currency {raw}; }
    static constexpr Currency FromInt(qint64 units) { return Currency {units * Scale}; }
    /// Rounds half away from zero to the nearest ten-thousandth.
    static Currency FromDouble(double value);
    double ToDouble() const { return static_cast<double>(Raw) / Scale; }

    friend constexpr auto operator<=>(Currency, Currency) = default;
    friend constexpr Currency operator+(Currency a, Currency b) { return Currency {a.Raw + b.Raw}; }
    friend constexpr Currency operator-(Currency a, Currency b) { return Currency {a.Raw - b.Raw}; }
    friend constexpr Currency operator-(Currency a) { return Currency {-a.Raw}; }
    Currency &operator+=(Currency b)
    {
        Raw += b.Raw;
        return *this;
    }
    Currency &operator-=(Currency b)
    {
        Raw -= b.Raw;
        return *this;
    }
};

} // namespace bcv
