#pragma once
// MulDiv: Number * Numerator / Denominator with a 64-bit product, rounded half away from zero,
// saturated to the int range. A zero Denominator gives -1, as the library's does.

#include <cstdint>
#include <limits>

namespace Rtl {

constexpr int MulDiv(int Number, int Numerator, int Denominator);

// The same for a Number beyond the int range, such as the sum of two ints (|Number| below 2^33).
constexpr int MulDiv64(std::int64_t Number, int Numerator, int Denominator) {
    if (Denominator == 0)
        return -1;
    std::int64_t N = Number * Numerator;
    std::int64_t D = Denominator;
    if (D < 0) {
        N = -N;
        D = -D;
    }
    std::int64_t Q = (N >= 0 ? N + D / 2 : N - D / 2) / D;
    if (Q > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (Q < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return int(Q);
}

constexpr int MulDiv(int Number, int Numerator, int Denominator) {
    return MulDiv64(Number, Numerator, Denominator);
}

} // namespace Rtl
