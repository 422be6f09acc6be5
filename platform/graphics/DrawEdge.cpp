#include "graphics/Colors.h"
#include "graphics/DeviceContext.h"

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
    if (L >= R)
        return;
    for (i64 Y = T; Y < B; ++Y) {
        std::uint32_t* Row = DC.Surface.Row(int(Y));
        std::fill(Row + L, Row + R, Pixel);
    }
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

} // namespace

bool DrawEdge(HDC DC, TRect& Rect, unsigned Edge, unsigned Flags) {
    if (DC == nullptr)
        return false;
    TEdgeRect E{i64(Rect.Left) + DC->Origin.X, i64(Rect.Top) + DC->Origin.Y,
                i64(Rect.Right) + DC->Origin.X, i64(Rect.Bottom) + DC->Origin.Y};
    // Outer layer first, then the inner one inside it; a layer with both kinds set is drawn
    // raised.
    if (Edge & BDR_OUTER) {
        DrawLayer(*DC, E, Flags, LayerColors(true, (Edge & BDR_RAISEDOUTER) != 0, Flags));
        Shrink(E, Flags);
    }
    if (Edge & BDR_INNER) {
        DrawLayer(*DC, E, Flags, LayerColors(false, (Edge & BDR_RAISEDINNER) != 0, Flags));
        Shrink(E, Flags);
    }
    if (Flags & BF_MIDDLE) {
        const int Face = (Flags & BF_MONO) ? COLOR_WINDOW : COLOR_BTNFACE;
        Fill(*DC, E.L, E.T, E.R, E.B, ColorToPixel(GetSysColor(Face)));
    }
    if (Flags & BF_ADJUST)
        Rect = {int(E.L - DC->Origin.X), int(E.T - DC->Origin.Y), int(E.R - DC->Origin.X),
                int(E.B - DC->Origin.Y)};
    return true;
}

} // namespace Rtl
