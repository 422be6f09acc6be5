#include <mirage/graphics/Colors.h>
#include <mirage/graphics/DeviceContext.h>
#include <mirage/graphics/PixelFill.h>
#include <mirage/graphics/ScanConvert.h>

#include <algorithm>
#include <cstdint>

namespace Rtl {
namespace {

using i64 = std::int64_t;

// Fills [L, R) x [T, B) (surface coordinates) with Pixel, inside the DC's clip.
void Fill(const TDeviceContext& DC, i64 L, i64 T, i64 R, i64 B, std::uint32_t Pixel) {
    if (DC.Surface.IsEmpty())
        return;
    const TRect& C = DC.Clip;
    L = std::max<i64>(L, C.Left);
    T = std::max<i64>(T, C.Top);
    R = std::min<i64>(R, C.Right);
    B = std::min<i64>(B, C.Bottom);
    if (L >= R || T >= B)
        return;
    std::uint32_t* P = DC.Surface.Row(int(T)) + L;
    if (R - L == 1) {
        // A side of one column: a pixel a row.
        for (i64 Y = T; Y < B; ++Y, P += DC.Surface.Stride)
            *P = Pixel;
        return;
    }
    for (i64 Y = T; Y < B; ++Y, P += DC.Surface.Stride)
        FillPixels(P, R - L, Pixel);
}

struct TLayer {
    int TopLeft;     // system colour index of the top and left sides
    int BottomRight; // and of the bottom and right sides
};

// The colours of one layer of the edge: Outer tells which layer, Raised its kind.
TLayer LayerColors(bool Outer, bool Raised, unsigned Flags) {
    if (Flags & BF_MONO)
        return Outer ? TLayer{COLOR_WINDOWFRAME, COLOR_WINDOWFRAME}
                     : TLayer{COLOR_WINDOW, COLOR_WINDOW};
    if (Flags & BF_FLAT)
        return Outer ? TLayer{COLOR_BTNSHADOW, COLOR_BTNSHADOW}
                     : TLayer{COLOR_BTNFACE, COLOR_BTNFACE};
    const bool Soft = (Flags & BF_SOFT) != 0;
    if (Outer) {
        if (Raised)
            return {Soft ? COLOR_BTNHIGHLIGHT : COLOR_3DLIGHT, COLOR_3DDKSHADOW};
        return {Soft ? COLOR_3DDKSHADOW : COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT};
    }
    if (Raised)
        return {Soft ? COLOR_3DLIGHT : COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW};
    return {Soft ? COLOR_BTNSHADOW : COLOR_3DDKSHADOW, COLOR_3DLIGHT};
}

struct TEdgeRect {
    i64 L, T, R, B;
};

// One pixel wide layer along the inside of E on the sides in Flags. The top and left sides
// stop short of a corner that a bottom or right side also reaches, so the top-right and
// bottom-left corners take the bottom-right colour.
void DrawLayer(const TDeviceContext& DC, const TEdgeRect& E, unsigned Flags, const TLayer& Colors) {
    if (E.R <= E.L || E.B <= E.T)
        return;
    const std::uint32_t TL = ColorToPixel(GetSysColor(Colors.TopLeft));
    const std::uint32_t BR = ColorToPixel(GetSysColor(Colors.BottomRight));
    if (Flags & BF_TOP)
        Fill(DC, E.L, E.T, E.R - ((Flags & BF_RIGHT) ? 1 : 0), E.T + 1, TL);
    if (Flags & BF_LEFT)
        Fill(DC, E.L, E.T, E.L + 1, E.B - ((Flags & BF_BOTTOM) ? 1 : 0), TL);
    if (Flags & BF_BOTTOM)
        Fill(DC, E.L, E.B - 1, E.R, E.B, BR);
    if (Flags & BF_RIGHT)
        Fill(DC, E.R - 1, E.T, E.R, E.B, BR);
}

void Shrink(TEdgeRect& E, unsigned Flags) {
    if (Flags & BF_LEFT)
        ++E.L;
    if (Flags & BF_TOP)
        ++E.T;
    if (Flags & BF_RIGHT)
        --E.R;
    if (Flags & BF_BOTTOM)
        --E.B;
}

void Paint(const TDeviceContext& DC, const TCoverage& Cover, int ColorIndex) {
    const std::uint32_t Pixel = ColorToPixel(GetSysColor(ColorIndex));
    Cover.ForEachRun([&](int Y, int X0, int X1) { Fill(DC, X0, Y, X1, Y + 1, Pixel); });
}

// The part of the clip that a figure through Points can touch.
TRect Window(const TDeviceContext& DC, const TPoint64* Points, int Count) {
    i64 L = Points[0].X, T = Points[0].Y, R = L, B = T;
    for (int K = 1; K < Count; ++K) {
        L = std::min(L, Points[K].X);
        T = std::min(T, Points[K].Y);
        R = std::max(R, Points[K].X);
        B = std::max(B, Points[K].Y);
    }
    const TRect& C = DC.Clip;
    L = std::max<i64>(L, C.Left);
    T = std::max<i64>(T, C.Top);
    R = std::min<i64>(R + 1, C.Right);
    B = std::min<i64>(B + 1, C.Bottom);
    if (R <= L || B <= T)
        return {};
    return {int(L), int(T), int(R), int(B)};
}

// A one-pixel line from P to Q (Q left out) in a system colour.
void Line(const TDeviceContext& DC, TPoint64 P, TPoint64 Q, int ColorIndex) {
    const TPoint64 Ends[2] = {P, Q};
    TCoverage Cover(Window(DC, Ends, 2));
    AddThinLine(Cover, P, Q);
    Paint(DC, Cover, ColorIndex);
}

// The diagonal form. The outer layer is a line at 45 degrees across the square of the shorter
// side; which corner of the rectangle it ends in, and which of its sides the line of the inner
// layer and the filled middle take, follow from the sides named in Flags. A layer takes its
// bottom-right colour when BF_BOTTOM is among them, else its top-left one.
void DrawDiagonal(const TDeviceContext& DC, TEdgeRect& E, unsigned Edge, unsigned Flags) {
    if (DC.Surface.IsEmpty())
        return;
    const i64 D = std::min(E.R - E.L, E.B - E.T);
    const bool Outer = (Edge & BDR_OUTER) != 0, Inner = (Edge & BDR_INNER) != 0;
    const i64 Add = (Outer ? 1 : 0) + (Inner ? 1 : 0);
    auto ColorOf = [Flags](bool IsOuter, bool Raised) {
        const TLayer C = LayerColors(IsOuter, Raised, Flags);
        return (Flags & BF_BOTTOM) ? C.BottomRight : C.TopLeft;
    };
    const unsigned Sides = Flags & BF_RECT;

    // The outer line, from S towards F.
    TPoint64 S, F;
    switch (Sides) {
    case 0:
    case BF_LEFT:
    case BF_BOTTOM:
    case BF_BOTTOMLEFT: // ends below the bottom-left corner
        F = {E.L - 1, E.B};
        S = {F.X + D, F.Y - D};
        break;
    case BF_TOPLEFT:
    case BF_BOTTOMRIGHT: // ends above the top-left corner
        F = {E.L - 1, E.T - 1};
        S = {F.X + D, F.Y + D};
        break;
    default: // ends up and to the right of the bottom-left corner
        S = {E.L, E.B - 1};
        F = {S.X + D, S.Y - D};
        break;
    }
    // The first layer present takes the outer line (an inner layer alone lies where the outer
    // one would).
    if (Outer)
        Line(DC, S, F, ColorOf(true, (Edge & BDR_RAISEDOUTER) != 0));
    else if (Inner)
        Line(DC, S, F, ColorOf(false, (Edge & BDR_RAISEDINNER) != 0));

    // The inner line beside it, and the corners of the middle.
    TPoint64 InnerFrom, InnerTo;
    TPoint64 Middle[4];
    switch (Sides) {
    case 0:
    case BF_LEFT:
    case BF_BOTTOM:
    case BF_BOTTOMLEFT:
        InnerFrom = {S.X - 1, S.Y};
        InnerTo = {F.X, F.Y - 1};
        Middle[0] = {S.X - Add, S.Y};
        Middle[1] = {E.L, E.T};
        Middle[2] = Middle[3] = {F.X + 1, F.Y - 1 - Add};
        break;
    case BF_BOTTOMRIGHT:
        InnerFrom = {S.X - 1, S.Y};
        InnerTo = {F.X, F.Y + 1};
        Middle[0] = {S.X - Add, S.Y};
        Middle[1] = {E.L, E.B - 1};
        Middle[2] = Middle[3] = {F.X + 1, F.Y + 1 + Add};
        break;
    case BF_TOPLEFT:
        InnerFrom = {S.X, S.Y - 1};
        InnerTo = {F.X + 1, F.Y};
        Middle[0] = {F.X + 1 + Add, F.Y + 1};
        Middle[1] = {E.R - 1, E.T};
        Middle[2] = {E.R - 1, E.B - 1 - Add};
        Middle[3] = {S.X, S.Y - Add};
        break;
    case BF_TOP:
    case BF_TOP | BF_BOTTOM:
    case BF_TOP | BF_BOTTOM | BF_LEFT:
        InnerFrom = {S.X + 1, S.Y - 1};
        InnerTo = F;
        Middle[0] = {F.X - 1, F.Y + 1};
        Middle[1] = {E.R - 1, E.T};
        Middle[2] = {E.R - 1, E.B - 1 - Add};
        Middle[3] = {S.X + Add, S.Y - Add};
        break;
    case BF_RIGHT:
    case BF_RIGHT | BF_LEFT:
    case BF_RIGHT | BF_LEFT | BF_BOTTOM:
        InnerFrom = S;
        InnerTo = {F.X - 1, F.Y + 1};
        Middle[0] = S;
        Middle[1] = {E.L, E.T + Add};
        Middle[2] = Middle[3] = {F.X - 1 - Add, F.Y + 1 + Add};
        break;
    default: // top and right, with or without the others
        InnerFrom = {S.X + 1, S.Y};
        InnerTo = {F.X, F.Y + 1};
        Middle[0] = {F.X - 1, F.Y + 1 + Add};
        Middle[1] = {E.R - 1, E.T + Add};
        Middle[2] = {E.R - 1, E.B - 1};
        Middle[3] = {S.X + Add, S.Y};
        break;
    }
    if (Outer && Inner)
        Line(DC, InnerFrom, InnerTo, ColorOf(false, (Edge & BDR_RAISEDINNER) != 0));

    if (Flags & BF_MIDDLE) {
        // The middle is a polygon filled and outlined in the face colour.
        TCoverage Cover(Window(DC, Middle, 4));
        Cover.AddPolygon(Middle, 4);
        for (int K = 0; K < 4; ++K)
            AddThinLine(Cover, Middle[K], Middle[(K + 1) % 4]);
        Paint(DC, Cover, (Flags & BF_MONO) ? COLOR_WINDOW : COLOR_BTNFACE);
    }
    if (Flags & BF_ADJUST) {
        if (Flags & BF_LEFT)
            E.L += Add;
        if (Flags & BF_RIGHT)
            E.R -= Add;
        if (Flags & BF_TOP)
            E.T += Add;
        if (Flags & BF_BOTTOM)
            E.B -= Add;
    }
}

// The sides: outer layer first, then the inner one inside it; a layer with both kinds set is
// drawn raised.
void DrawSides(const TDeviceContext& DC, TEdgeRect& E, unsigned Edge, unsigned Flags) {
    if (Edge & BDR_OUTER) {
        DrawLayer(DC, E, Flags, LayerColors(true, (Edge & BDR_RAISEDOUTER) != 0, Flags));
        Shrink(E, Flags);
    }
    if (Edge & BDR_INNER) {
        DrawLayer(DC, E, Flags, LayerColors(false, (Edge & BDR_RAISEDINNER) != 0, Flags));
        Shrink(E, Flags);
    }
    if (Flags & BF_MIDDLE) {
        const int Face = (Flags & BF_MONO) ? COLOR_WINDOW : COLOR_BTNFACE;
        Fill(DC, E.L, E.T, E.R, E.B, ColorToPixel(GetSysColor(Face)));
    }
}

} // namespace

bool DrawEdge(HDC DC, TRect& Rect, unsigned Edge, unsigned Flags) {
    if (DC == nullptr)
        return false;
    TEdgeRect E{i64(Rect.Left) + DC->Origin.X, i64(Rect.Top) + DC->Origin.Y,
                i64(Rect.Right) + DC->Origin.X, i64(Rect.Bottom) + DC->Origin.Y};
    if (Flags & BF_DIAGONAL) {
        DrawDiagonal(*DC, E, Edge, Flags);
    } else {
        DrawSides(*DC, E, Edge, Flags);
    }
    if (Flags & BF_ADJUST)
        Rect = {int(E.L - DC->Origin.X), int(E.T - DC->Origin.Y), int(E.R - DC->Origin.X),
                int(E.B - DC->Origin.Y)};
    return true;
}

} // namespace Rtl
