// Block transfers on device contexts: logical coordinates to surface coordinates, clipping to the
// destination's clip rectangle and to the pixels the source has, then the raster-operation engine.

#include <mirage/graphics/Colors.h>
#include <mirage/graphics/DeviceContext.h>
#include <mirage/graphics/RasterOp.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace Rtl {

namespace {

constexpr std::uint32_t ClrInvalid = 0xFFFFFFFFu;

TPattern PatternOf(const TDeviceContext& DC) {
    TPattern Pattern;
    Pattern.Brush = DC.Brush;
    Pattern.BkPixel = DC.BkPixel;
    Pattern.BkOpaque = DC.BkMode != TRANSPARENT;
    return Pattern;
}

// A span [Lo, Hi) in 64 bits, so that no coordinate arithmetic can overflow.
struct TSpan {
    std::int64_t Lo = 0;
    std::int64_t Hi = 0;
};

// The span of a position and a signed extent: a negative extent reaches back from the position.
TSpan SpanOf(std::int64_t Pos, std::int64_t Extent) {
    return Extent < 0 ? TSpan{Pos + Extent, Pos} : TSpan{Pos, Pos + Extent};
}

// The destination rectangle (surface coordinates) cut to the clip and the surface.
TRect ClipDest(const TDeviceContext& DC, TSpan X, TSpan Y) {
    const TRect C = IntersectRect(DC.Clip, DC.Surface.Bounds());
    const std::int64_t L = std::max<std::int64_t>(X.Lo + DC.Origin.X, C.Left);
    const std::int64_t T = std::max<std::int64_t>(Y.Lo + DC.Origin.Y, C.Top);
    const std::int64_t R = std::min<std::int64_t>(X.Hi + DC.Origin.X, C.Right);
    const std::int64_t B = std::min<std::int64_t>(Y.Hi + DC.Origin.Y, C.Bottom);
    if (L >= R || T >= B)
        return {};
    return {int(L), int(T), int(R), int(B)};
}

// Nearest-neighbour source index of destination index I, for Dst destination and Src source
// pixels (both positive), mirrored when asked.
std::int64_t SourceIndex(std::int64_t I, std::int64_t Dst, std::int64_t Src, bool Mirror) {
    // Centre of destination pixel I, scaled to the source; 128 bits so no extent can overflow.
    const std::int64_t J = std::int64_t((__int128(2 * I + 1) * Src) / (2 * Dst));
    return Mirror ? Src - 1 - J : J;
}

// For destination positions [From, To) of a span starting at DstLo, the source position of each
// (source span starting at SrcLo); shrinks [From, To) to the positions whose source lies in
// [0, Limit). The mapping is monotonic, so those positions are contiguous.
std::vector<int> MapAxis(int& From, int& To, std::int64_t DstLo, std::int64_t DstLen,
                         std::int64_t SrcLo, std::int64_t SrcLen, bool Mirror, int Limit) {
    std::vector<int> Map;
    Map.reserve(std::size_t(To - From));
    int First = To, Last = From;
    for (int P = From; P < To; ++P) {
        const std::int64_t S = SrcLo + SourceIndex(P - DstLo, DstLen, SrcLen, Mirror);
        if (S >= 0 && S < Limit) {
            if (First == To)
                First = P;
            Last = P + 1;
            Map.push_back(int(S));
        }
    }
    if (First >= Last) {
        From = To = 0;
        Map.clear();
    } else {
        From = First;
        To = Last;
    }
    return Map;
}

} // namespace

bool BitBlt(HDC Dest, int X, int Y, int Width, int Height, HDC Src, int XSrc, int YSrc,
            std::uint32_t Rop) {
    if (!Dest)
        return false;
    const bool NeedS = RopNeedsSource(Rop);
    if (NeedS && !Src)
        return false;
    // A negative extent reaches back from the position, in both rectangles alike.
    const TSpan DX = SpanOf(X, Width), DY = SpanOf(Y, Height);
    TRect R = ClipDest(*Dest, DX, DY);
    if (R.IsEmpty())
        return true;
    int SX = 0, SY = 0;
    if (NeedS) {
        const TSurface& S = Src->Surface;
        if (S.IsEmpty())
            return true;
        // Source surface position minus destination surface position.
        const std::int64_t OX = (std::int64_t(XSrc) + (Width < 0 ? Width : 0) + Src->Origin.X) -
                                (DX.Lo + Dest->Origin.X);
        const std::int64_t OY = (std::int64_t(YSrc) + (Height < 0 ? Height : 0) + Src->Origin.Y) -
                                (DY.Lo + Dest->Origin.Y);
        const std::int64_t L = std::max<std::int64_t>(R.Left, -OX);
        const std::int64_t T = std::max<std::int64_t>(R.Top, -OY);
        const std::int64_t Rt = std::min<std::int64_t>(R.Right, S.Width - OX);
        const std::int64_t B = std::min<std::int64_t>(R.Bottom, S.Height - OY);
        if (L >= Rt || T >= B)
            return true;
        R = {int(L), int(T), int(Rt), int(B)};
        SX = int(R.Left + OX);
        SY = int(R.Top + OY);
    }
    RopBlt(Dest->Surface, R, NeedS ? &Src->Surface : nullptr, SX, SY, PatternOf(*Dest), Rop);
    return true;
}

bool PatBlt(HDC Dest, int X, int Y, int Width, int Height, std::uint32_t Rop) {
    if (!Dest || RopNeedsSource(Rop))
        return false;
    const TRect R = ClipDest(*Dest, SpanOf(X, Width), SpanOf(Y, Height));
    if (!R.IsEmpty())
        RopBlt(Dest->Surface, R, nullptr, 0, 0, PatternOf(*Dest), Rop);
    return true;
}

bool StretchBlt(HDC Dest, int X, int Y, int Width, int Height, HDC Src, int XSrc, int YSrc,
                int WidthSrc, int HeightSrc, std::uint32_t Rop) {
    if (!Dest)
        return false;
    if (!RopNeedsSource(Rop))
        return PatBlt(Dest, X, Y, Width, Height, Rop);
    if (!Src)
        return false;
    if (Width == WidthSrc && Height == HeightSrc)
        return BitBlt(Dest, X, Y, Width, Height, Src, XSrc, YSrc, Rop);
    if (Width == 0 || Height == 0 || WidthSrc == 0 || HeightSrc == 0 || Src->Surface.IsEmpty())
        return true;

    const TSpan DX = SpanOf(X, Width), DY = SpanOf(Y, Height);
    const TSpan SX = SpanOf(XSrc, WidthSrc), SY = SpanOf(YSrc, HeightSrc);
    TRect R = ClipDest(*Dest, DX, DY);
    if (R.IsEmpty())
        return true;
    const bool MirrorX = (Width < 0) != (WidthSrc < 0);
    const bool MirrorY = (Height < 0) != (HeightSrc < 0);
    const TSurface& S = Src->Surface;
    const std::vector<int> Cols = MapAxis(R.Left, R.Right, DX.Lo + Dest->Origin.X, DX.Hi - DX.Lo,
                                          SX.Lo + Src->Origin.X, SX.Hi - SX.Lo, MirrorX, S.Width);
    const std::vector<int> Rows = MapAxis(R.Top, R.Bottom, DY.Lo + Dest->Origin.Y, DY.Hi - DY.Lo,
                                          SY.Lo + Src->Origin.Y, SY.Hi - SY.Lo, MirrorY, S.Height);
    if (R.IsEmpty())
        return true;

    // The stretched source, gathered before anything is written (the source may be the
    // destination).
    const int W = R.Width(), H = R.Height();
    std::vector<std::uint32_t> Stretched(std::size_t(W) * std::size_t(H));
    for (int Row = 0; Row < H; ++Row) {
        const std::uint32_t* From = S.Row(Rows[std::size_t(Row)]);
        std::uint32_t* To = &Stretched[std::size_t(Row) * std::size_t(W)];
        for (int Col = 0; Col < W; ++Col)
            To[Col] = From[Cols[std::size_t(Col)]];
    }
    const TSurface Temp{Stretched.data(), W, H, W};
    RopBlt(Dest->Surface, R, &Temp, 0, 0, PatternOf(*Dest), Rop);
    return true;
}

std::uint32_t SetBkColor(HDC DC, std::uint32_t ColorRef) {
    if (!DC)
        return ClrInvalid;
    const std::uint32_t Previous = std::uint32_t(PixelToColor(DC->BkPixel));
    DC->BkPixel = ColorToPixel(TColor(ColorRef));
    return Previous;
}

int SetBkMode(HDC DC, int Mode) {
    if (!DC || (Mode != TRANSPARENT && Mode != OPAQUE))
        return 0;
    const int Previous = DC->BkMode;
    DC->BkMode = Mode;
    return Previous;
}

std::uint32_t SetTextColor(HDC DC, std::uint32_t ColorRef) {
    if (!DC)
        return ClrInvalid;
    const std::uint32_t Previous = std::uint32_t(PixelToColor(DC->TextPixel));
    DC->TextPixel = ColorToPixel(TColor(ColorRef));
    return Previous;
}

} // namespace Rtl
