#pragma once
// The pixel rules behind the canvas's figures, in surface coordinates held in 64 bits: which
// pixels a one-pixel line takes, which a wide pen's outline covers, and the pixels of round
// rectangles and ellipses, both as filled regions and as outline points. Nothing here writes to
// a surface; the canvas paints what these produce.

#include <mirage/graphics/Types.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace Rtl {

struct TPoint64 {
    std::int64_t X = 0, Y = 0;
    friend bool operator==(const TPoint64&, const TPoint64&) = default;
};

// A box [L, R) x [T, B) of pixels.
struct TBox64 {
    std::int64_t L = 0, T = 0, R = 0, B = 0;
    bool Empty() const { return R <= L || B <= T; }
};

// The pixels of a one-pixel line from P0 towards P1, one per step along the major axis (step 0 is
// P0, step Steps() is P1). Where the line passes exactly between two pixels, the choice depends on
// the octant, as the platform's line rule has it: lines going up and to the left, and steep lines
// going down and to the left or shallow ones going up and to the right, take the later pixel.
class TLineWalk {
public:
    TLineWalk(TPoint64 P0, TPoint64 P1);
    std::int64_t Steps() const { return FSteps; }
    bool XMajor() const { return FXMajor; }
    TPoint64 At(std::int64_t I) const;

private:
    TPoint64 FStart;
    std::int64_t FSteps = 0, FMinor = 0; // |major| and |minor| extents
    std::int64_t FMajorSign = 1, FMinorSign = 1;
    int FBias = 0;
    bool FXMajor = true;
};

// The pixels a figure covers inside a window of the surface (usually the clip), one flag per
// pixel, so that pieces that overlap are painted once.
class TCoverage {
public:
    explicit TCoverage(const TRect& Window);
    const TRect& Window() const { return FWindow; }
    bool Empty() const { return FWindow.IsEmpty(); }

    // [X0, X1) on row Y; any part outside the window is dropped.
    void AddSpan(std::int64_t Y, std::int64_t X0, std::int64_t X1);
    void AddRect(std::int64_t L, std::int64_t T, std::int64_t R, std::int64_t B);
    // A polygon whose vertices are pixel corners, by the winding rule: a pixel is inside when its
    // top-left corner is, the left and top edges counting as inside and the right and bottom ones
    // not.
    void AddPolygon(const TPoint64* Points, int Count);
    // Another coverage laid over this one at (DX, DY).
    void AddShifted(const TCoverage& Shape, std::int64_t DX, std::int64_t DY);
    void Remove(const TCoverage& Other); // pixels covered in Other are taken out

    bool Covered(int X, int Y) const;
    // Calls Fn(Y, X0, X1) for each run of covered pixels, row by row.
    template <class F> void ForEachRun(F&& Fn) const {
        const int W = FWindow.Width();
        for (int Y = FWindow.Top; Y < FWindow.Bottom; ++Y) {
            const std::uint8_t* Row = &FBits[std::size_t(Y - FWindow.Top) * std::size_t(W)];
            for (int X = 0; X < W;) {
                if (!Row[X]) {
                    ++X;
                    continue;
                }
                int End = X + 1;
                while (End < W && Row[End])
                    ++End;
                Fn(Y, FWindow.Left + X, FWindow.Left + End);
                X = End;
            }
        }
    }

private:
    TRect FWindow;
    std::vector<std::uint8_t> FBits;
};

// The pixels of a one-pixel line from P to Q, Q left out.
void AddThinLine(TCoverage& Into, TPoint64 P, TPoint64 Q);

// The most rows or columns a round corner is traced over; larger figures are beyond what the
// tracing below is meant for (it steps once per pixel of the outline).
constexpr std::int64_t MaxTracedExtent = std::int64_t(1) << 18;

// The filled region of a rectangle [L, R) x [T, B) whose corners are rounded by an ellipse of
// EW x EH (both at most the rectangle's size; an ellipse is the case where they equal it). Under
// 2 in either direction the region is the plain rectangle. Calls Span(Y, X0, X1) for each row in
// [RowLo, RowHi).
template <class F>
void RoundRectRegion(std::int64_t L, std::int64_t T, std::int64_t R, std::int64_t B,
                     std::int64_t EW, std::int64_t EH, std::int64_t RowLo, std::int64_t RowHi,
                     F&& Span);

// The insets from the left and right sides of the rows of such a region's lower half: entry K is
// the row EH / 2 + K of the corner ellipse.
std::vector<std::int64_t> RoundCornerInsets(std::int64_t EW, std::int64_t EH);

// The outline of that round rectangle as a closed run of pixel positions, anticlockwise from
// the right side's upper end: the corner ellipses traced pixel by pixel, joined by the straight
// sides. Used when EW and EH are over 2.
std::vector<TPoint64> RoundRectOutline(std::int64_t L, std::int64_t T, std::int64_t R,
                                       std::int64_t B, std::int64_t EW, std::int64_t EH);

// A rectangle with corners rounded by an ellipse of EW x EH pixels (none when either is 0); an
// ellipse is the case where the corner ellipse is the whole box. Span(Y) gives the pixels of row
// Y whose centres lie inside the shape. Computed from the ellipse's equation row by row, for
// figures beyond MaxTracedExtent.
struct TRoundShape {
    TBox64 Box;
    double RX = 0, RY = 0;

    TRoundShape(const TBox64& B, std::int64_t EW, std::int64_t EH);
    // [L, R) of row Y; L >= R when the row is outside.
    std::pair<std::int64_t, std::int64_t> Span(std::int64_t Y) const;
};

// The pixels a pen of width W (2 and more) covers along the polyline through Points: each side
// a band of that width centred on the line, a round dot of the pen's size at every vertex (the
// round ends and joins), the closing side too when Closed. Only the part in Into's window is
// kept.
void AddWidePolyline(TCoverage& Into, const TPoint64* Points, int Count, bool Closed, int W);

template <class F>
void RoundRectRegion(std::int64_t L, std::int64_t T, std::int64_t R, std::int64_t B,
                     std::int64_t EW, std::int64_t EH, std::int64_t RowLo, std::int64_t RowHi,
                     F&& Span) {
    RowLo = RowLo > T ? RowLo : T;
    RowHi = RowHi < B ? RowHi : B;
    if (EW < 2 || EH < 2) {
        for (std::int64_t Y = RowLo; Y < RowHi; ++Y)
            Span(Y, L, R);
        return;
    }
    const std::vector<std::int64_t> Insets = RoundCornerInsets(EW, EH);
    const std::int64_t Half = EH / 2;
    for (std::int64_t Y = RowLo; Y < RowHi; ++Y) {
        // Rows of the corner ellipse: the top ones mirror the bottom ones; between the two
        // corners the row is the ellipse's middle one.
        std::int64_t K = 0; // index into the lower half
        if (Y < T + Half)
            K = (EH - 1 - (Y - T)) - Half;
        else if (Y >= B - EH + Half)
            K = Y - (B - EH) - Half;
        const std::int64_t In = Insets[std::size_t(K)];
        Span(Y, L + In, R - In);
    }
}

} // namespace Rtl
