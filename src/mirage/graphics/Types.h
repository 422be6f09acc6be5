#pragma once
// Geometry and colour values shared by every layer of the runtime.

#include <algorithm>
#include <climits>
#include <cstdint>

namespace Rtl {

// Coordinates add and subtract without wrapping round: a control at the far end of the range (a
// form file may put one there) keeps its rectangle at that end.
constexpr int SaturateCoord(long long V) {
    return V > INT_MAX ? INT_MAX : V < INT_MIN ? INT_MIN : static_cast<int>(V);
}
constexpr int AddCoord(int A, int B) {
    return SaturateCoord(static_cast<long long>(A) + B);
}

// 0x00BBGGRR for plain colours; 0x80000000 | index for system colours.
using TColor = std::int32_t;

struct TPoint {
    int X = 0;
    int Y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TSize {
    int cx = 0;
    int cy = 0;
    friend bool operator==(const TSize&, const TSize&) = default;
};

// Right and bottom are exclusive.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    constexpr int Width() const { return SaturateCoord(static_cast<long long>(Right) - Left); }
    constexpr int Height() const { return SaturateCoord(static_cast<long long>(Bottom) - Top); }
    constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    constexpr bool Contains(TPoint P) const {
        return P.X >= Left && P.X < Right && P.Y >= Top && P.Y < Bottom;
    }
    constexpr TRect Offset(int DX, int DY) const {
        return {AddCoord(Left, DX), AddCoord(Top, DY), AddCoord(Right, DX), AddCoord(Bottom, DY)};
    }
    friend bool operator==(const TRect&, const TRect&) = default;
};

constexpr TRect Rect(int Left, int Top, int Right, int Bottom) {
    return {Left, Top, Right, Bottom};
}
constexpr TRect Bounds(int Left, int Top, int Width, int Height) {
    return {Left, Top, AddCoord(Left, Width), AddCoord(Top, Height)};
}
constexpr TPoint Point(int X, int Y) {
    return {X, Y};
}

// The common part of two rectangles; empty rectangles come back as {0,0,0,0}.
constexpr TRect IntersectRect(const TRect& A, const TRect& B) {
    TRect R{std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right),
            std::min(A.Bottom, B.Bottom)};
    if (R.IsEmpty())
        return {};
    return R;
}

// The smallest rectangle holding both; an empty one adds nothing.
constexpr TRect UnionRect(const TRect& A, const TRect& B) {
    if (A.IsEmpty())
        return B.IsEmpty() ? TRect{} : B;
    if (B.IsEmpty())
        return A;
    return {std::min(A.Left, B.Left), std::min(A.Top, B.Top), std::max(A.Right, B.Right),
            std::max(A.Bottom, B.Bottom)};
}

} // namespace Rtl
