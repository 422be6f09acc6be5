#include "graphics/Canvas.h"

#include "graphics/Bitmap.h"
#include "graphics/Colors.h"
#include "graphics/RasterOp.h"
#include "graphics/Text.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

namespace Rtl {

// ---------------------------------------------------------------------------------------------
// TBrush and TPen

void TBrush::SetColor(TColor Value) {
    if (Value == FColor)
        return;
    FColor = Value;
    if (OnChange)
        OnChange();
}

void TBrush::SetStyle(TBrushStyle Value) {
    if (Value == FStyle)
        return;
    FStyle = Value;
    if (OnChange)
        OnChange();
}

void TBrush::Assign(const TPersistent& Source) {
    if (auto* B = dynamic_cast<const TBrush*>(&Source)) {
        if (B == this)
            return;
        FColor = B->FColor;
        FStyle = B->FStyle;
        if (OnChange)
            OnChange();
        return;
    }
    TPersistent::Assign(Source);
}

void TPen::SetColor(TColor Value) {
    if (Value == FColor)
        return;
    FColor = Value;
    if (OnChange)
        OnChange();
}

void TPen::SetWidth(int Value) {
    // As the library's pen: a negative width is ignored; 0 draws as a one-pixel pen.
    if (Value < 0 || Value == FWidth)
        return;
    FWidth = Value;
    if (OnChange)
        OnChange();
}

void TPen::SetStyle(TPenStyle Value) {
    if (Value == FStyle)
        return;
    FStyle = Value;
    if (OnChange)
        OnChange();
}

void TPen::SetMode(TPenMode Value) {
    if (Value == FMode)
        return;
    FMode = Value;
    if (OnChange)
        OnChange();
}

void TPen::Assign(const TPersistent& Source) {
    if (auto* P = dynamic_cast<const TPen*>(&Source)) {
        if (P == this)
            return;
        FColor = P->FColor;
        FWidth = P->FWidth;
        FStyle = P->FStyle;
        FMode = P->FMode;
        if (OnChange)
            OnChange();
        return;
    }
    TPersistent::Assign(Source);
}

// ---------------------------------------------------------------------------------------------
// Rasterisation helpers. Everything below works in surface coordinates held in 64 bits, so that
// any int logical coordinate plus any origin is exact; every write is checked against the clip,
// which always lies inside the surface.

namespace {

using i64 = std::int64_t;

struct TBox {
    i64 L = 0, T = 0, R = 0, B = 0;
    bool Empty() const { return R <= L || B <= T; }
};

TBox LogicalToSurface(const TDeviceContext& DC, i64 L, i64 T, i64 R, i64 B) {
    return {L + DC.Origin.X, T + DC.Origin.Y, R + DC.Origin.X, B + DC.Origin.Y};
}

// The part of a box inside the clip, as an int rectangle (empty when they do not meet).
TRect ClipBox(const TDeviceContext& DC, const TBox& Box) {
    const TRect& C = DC.Clip;
    const i64 L = std::max<i64>(Box.L, C.Left), T = std::max<i64>(Box.T, C.Top);
    const i64 R = std::min<i64>(Box.R, C.Right), B = std::min<i64>(Box.B, C.Bottom);
    if (R <= L || B <= T)
        return {};
    // Inside the clip now, so every value fits.
    return {int(L), int(T), int(R), int(B)};
}

// The binary raster operation of a pen (R2_ codes 1..16): bit (2P + D) of Code - 1.
std::uint32_t Rop2(int Code, std::uint32_t P, std::uint32_t D) {
    unsigned T = unsigned(Code - 1) & 15u;
    std::uint32_t R = 0;
    if (T & 1u)
        R |= ~P & ~D;
    if (T & 2u)
        R |= ~P & D;
    if (T & 4u)
        R |= P & ~D;
    if (T & 8u)
        R |= P & D;
    return R;
}

constexpr int R2_COPYPEN = 13;

int PenModeToRop2(TPenMode Mode) {
    switch (Mode) {
    case TPenMode::pmBlack:
        return 1;
    case TPenMode::pmWhite:
        return 16;
    case TPenMode::pmNop:
        return 11;
    case TPenMode::pmNot:
        return 6;
    case TPenMode::pmCopy:
        return 13;
    case TPenMode::pmNotCopy:
        return 4;
    case TPenMode::pmMergePenNot:
        return 14;
    case TPenMode::pmMaskPenNot:
        return 5;
    case TPenMode::pmMergeNotPen:
        return 12;
    case TPenMode::pmMaskNotPen:
        return 3;
    case TPenMode::pmMerge:
        return 15;
    case TPenMode::pmNotMerge:
        return 2;
    case TPenMode::pmMask:
        return 9;
    case TPenMode::pmNotMask:
        return 8;
    case TPenMode::pmXor:
        return 7;
    case TPenMode::pmNotXor:
        return 10;
    }
    return R2_COPYPEN;
}

// A horizontal run of pen pixels [X0, X1) on row Y, already inside the clip.
void PenRun(const TDeviceContext& DC, int Y, int X0, int X1) {
    std::uint32_t* Row = DC.Surface.Row(Y);
    const std::uint32_t P = DC.Pen.Pixel;
    if (DC.Pen.Rop2 == R2_COPYPEN) {
        std::fill(Row + X0, Row + X1, P);
        return;
    }
    for (int X = X0; X < X1; ++X)
        Row[X] = Rop2(DC.Pen.Rop2, P, Row[X]);
}

// Pen run given in surface coordinates that may lie partly outside the clip.
void PenSpan(const TDeviceContext& DC, i64 Y, i64 X0, i64 X1) {
    const TRect& C = DC.Clip;
    if (Y < C.Top || Y >= C.Bottom)
        return;
    X0 = std::max<i64>(X0, C.Left);
    X1 = std::min<i64>(X1, C.Right);
    if (X0 < X1)
        PenRun(DC, int(Y), int(X0), int(X1));
}

// A horizontal run filled with the DC's brush (solid, hatched against the background, or
// nothing for a null brush). The hatch is aligned to the surface, as a blit's pattern is.
void BrushSpan(const TDeviceContext& DC, i64 Y, i64 X0, i64 X1) {
    const TRect& C = DC.Clip;
    if (DC.Brush.Kind == TBrushState::TKind::Null || Y < C.Top || Y >= C.Bottom)
        return;
    X0 = std::max<i64>(X0, C.Left);
    X1 = std::min<i64>(X1, C.Right);
    if (X0 >= X1)
        return;
    std::uint32_t* Row = DC.Surface.Row(int(Y));
    if (DC.Brush.Kind == TBrushState::TKind::Solid) {
        std::fill(Row + X0, Row + X1, DC.Brush.Pixel);
        return;
    }
    const bool Opaque = DC.BkMode == OPAQUE;
    for (int X = int(X0); X < int(X1); ++X) {
        if (TPattern::HatchBit(DC.Brush.Hatch, X, int(Y)))
            Row[X] = DC.Brush.Pixel;
        else if (Opaque)
            Row[X] = DC.BkPixel;
    }
}

int PenWidth(const TDeviceContext& DC) {
    return std::max(1, DC.Pen.Width);
}

bool PenVisible(const TDeviceContext& DC) {
    return DC.Pen.Style != TPenState::TStyle::Null;
}

// Dash patterns of a one-pixel pen: alternating on and off lengths, starting with on.
struct TDashes {
    int Count = 0;
    int Len[6] = {};
    int Period = 0;
};

TDashes DashesOf(TPenState::TStyle Style) {
    TDashes D;
    auto Set = [&D](std::initializer_list<int> L) {
        for (int V : L) {
            D.Len[D.Count++] = V;
            D.Period += V;
        }
    };
    switch (Style) {
    case TPenState::TStyle::Dash:
        Set({18, 6});
        break;
    case TPenState::TStyle::Dot:
        Set({3, 3});
        break;
    case TPenState::TStyle::DashDot:
        Set({9, 6, 3, 6});
        break;
    case TPenState::TStyle::DashDotDot:
        Set({9, 3, 3, 3, 3, 3});
        break;
    default:
        break;
    }
    return D;
}

bool DashOn(const TDashes& D, i64 Index) {
    if (D.Count == 0)
        return true;
    i64 Pos = Index % D.Period;
    for (int K = 0; K < D.Count; ++K) {
        if (Pos < D.Len[K])
            return (K & 1) == 0;
        Pos -= D.Len[K];
    }
    return true;
}

// A line from (X0, Y0) to (X1, Y1) in surface coordinates with the DC's pen. The last point is
// left out unless IncludeLast. The points are those of the nearest-pixel rule along the major
// axis (Bresenham's line); a pen wider than one pixel is a square stamped at every point.
void PenLine(const TDeviceContext& DC, i64 X0, i64 Y0, i64 X1, i64 Y1, bool IncludeLast) {
    if (!PenVisible(DC) || DC.Clip.IsEmpty())
        return;
    const i64 DX = X1 - X0, DY = Y1 - Y0;
    const i64 AX = DX < 0 ? -DX : DX, AY = DY < 0 ? -DY : DY;
    const i64 N = std::max(AX, AY);
    const i64 Points = IncludeLast ? N + 1 : N;
    if (Points <= 0)
        return;
    const bool XMajor = AX >= AY;
    const i64 SMajor = (XMajor ? DX : DY) < 0 ? -1 : 1;
    const i64 SMinor = (XMajor ? DY : DX) < 0 ? -1 : 1;
    const i64 AMinor = XMajor ? AY : AX;
    const i64 Major0 = XMajor ? X0 : Y0;
    const i64 Minor0 = XMajor ? Y0 : X0;

    const int W = PenWidth(DC);
    const int Half = W / 2; // a stamp covers [P - Half, P - Half + W)
    const TRect& C = DC.Clip;
    // Steps whose stamp can meet the clip along the major axis.
    const i64 ClipLo = (XMajor ? C.Left : C.Top) - (W - Half);
    const i64 ClipHi = (XMajor ? C.Right : C.Bottom) + Half; // exclusive
    i64 First = 0, Last = Points;                            // [First, Last)
    if (SMajor > 0) {
        First = std::max<i64>(First, ClipLo - Major0 + 1);
        Last = std::min<i64>(Last, ClipHi - Major0);
    } else {
        First = std::max<i64>(First, Major0 - ClipHi + 1);
        Last = std::min<i64>(Last, Major0 - ClipLo);
    }
    if (First >= Last)
        return;

    auto MinorAt = [&](i64 I) -> i64 {
        if (N == 0)
            return Minor0;
        __int128 Num = __int128(2) * I * AMinor + N;
        return Minor0 + SMinor * i64(Num / (__int128(2) * N));
    };

    if (W == 1) {
        const TDashes Dashes = DashesOf(DC.Pen.Style);
        for (i64 I = First; I < Last; ++I) {
            if (!DashOn(Dashes, I))
                continue;
            i64 Ma = Major0 + SMajor * I, Mi = MinorAt(I);
            i64 X = XMajor ? Ma : Mi, Y = XMajor ? Mi : Ma;
            if (X >= C.Left && X < C.Right && Y >= C.Top && Y < C.Bottom)
                PenRun(DC, int(Y), int(X), int(X) + 1);
        }
        return;
    }

    // Wide pen: every row meets a stamped monotonic path in one run; gather each row's run
    // first so that a pixel is combined with the pen only once.
    const int Rows = C.Height();
    std::vector<i64> RunL(std::size_t(Rows), INT64_MAX), RunR(std::size_t(Rows), INT64_MIN);
    for (i64 I = First; I < Last; ++I) {
        i64 Ma = Major0 + SMajor * I, Mi = MinorAt(I);
        i64 X = XMajor ? Ma : Mi, Y = XMajor ? Mi : Ma;
        i64 Top = std::max<i64>(Y - Half, C.Top), Bottom = std::min<i64>(Y - Half + W, C.Bottom);
        for (i64 R = Top; R < Bottom; ++R) {
            std::size_t K = std::size_t(R - C.Top);
            RunL[K] = std::min(RunL[K], X - Half);
            RunR[K] = std::max(RunR[K], X - Half + W);
        }
    }
    for (int K = 0; K < Rows; ++K)
        if (RunL[std::size_t(K)] < RunR[std::size_t(K)])
            PenSpan(DC, C.Top + K, RunL[std::size_t(K)], RunR[std::size_t(K)]);
}

// A rectangle with corners rounded by an ellipse of EW x EH pixels (none when either is 0); an
// ellipse is the case where the corner ellipse is the whole box. Span(Y) gives the pixels of row
// Y whose centres lie inside the shape.
struct TRoundShape {
    TBox Box;
    double RX = 0, RY = 0;

    TRoundShape(const TBox& B, i64 EW, i64 EH) : Box(B) {
        EW = std::min(std::max<i64>(EW, 0), B.R - B.L);
        EH = std::min(std::max<i64>(EH, 0), B.B - B.T);
        if (EW > 0 && EH > 0) {
            RX = double(EW) / 2;
            RY = double(EH) / 2;
        }
    }

    // [L, R) of row Y; L >= R when the row is outside.
    std::pair<i64, i64> Span(i64 Y) const {
        if (Y < Box.T || Y >= Box.B)
            return {0, 0};
        if (RY == 0)
            return {Box.L, Box.R};
        const double YC = double(Y) + 0.5;
        double D = 0;
        if (YC < double(Box.T) + RY)
            D = (double(Box.T) + RY - YC) / RY;
        else if (YC > double(Box.B) - RY)
            D = (YC - (double(Box.B) - RY)) / RY;
        if (D > 1)
            return {0, 0};
        const double Inset = RX * (1 - std::sqrt(1 - D * D));
        // First pixel whose centre is at or right of the left boundary; the right side mirrors.
        i64 L = Box.L + i64(std::ceil(Inset - 0.5));
        i64 R = Box.L + Box.R - L;
        return {L, R};
    }
};

// Fills a round shape with the brush and outlines it with a pen band of the pen's width along
// the inside of its boundary (pixels within that many 4-neighbour steps of the outside).
void PaintRoundShape(const TDeviceContext& DC, const TRoundShape& Shape, bool Outline) {
    const TRect Rows = ClipBox(DC, {DC.Clip.Left, Shape.Box.T, DC.Clip.Right, Shape.Box.B});
    if (Rows.IsEmpty())
        return;
    const int W = Outline ? PenWidth(DC) : 0;
    const bool NoInterior = W > 0 && (2 * i64(W) >= Shape.Box.R - Shape.Box.L ||
                                      2 * i64(W) >= Shape.Box.B - Shape.Box.T);
    for (int Y = Rows.Top; Y < Rows.Bottom; ++Y) {
        auto [L, R] = Shape.Span(Y);
        if (L >= R)
            continue;
        if (W == 0) {
            BrushSpan(DC, Y, L, R);
            continue;
        }
        // Interior: the erosion of the shape by a diamond of radius W.
        i64 IL = L + W, IR = R - W;
        if (NoInterior)
            IR = IL;
        for (int D = 1; D <= W && IL < IR; ++D) {
            auto [UL, UR] = Shape.Span(Y - D);
            auto [DL, DR] = Shape.Span(Y + D);
            IL = std::max({IL, UL + (W - D), DL + (W - D)});
            IR = std::min({IR, UR - (W - D), DR - (W - D)});
        }
        if (IL < IR) {
            BrushSpan(DC, Y, IL, IR);
            PenSpan(DC, Y, L, IL);
            PenSpan(DC, Y, IR, R);
        } else {
            PenSpan(DC, Y, L, R);
        }
    }
}

// The box a shape of this pen occupies: a wide pen is centred on the figure's outline, except
// an inside-frame pen, which stays inside the bounding box.
TBox PenBox(const TDeviceContext& DC, TBox Box) {
    const int W = PenWidth(DC);
    if (W > 1 && DC.Pen.Style != TPenState::TStyle::InsideFrame) {
        const int Half = W / 2;
        Box.L -= Half;
        Box.T -= Half;
        Box.R += W - 1 - Half;
        Box.B += W - 1 - Half;
    }
    return Box;
}

TBox Normalised(const TDeviceContext& DC, int X1, int Y1, int X2, int Y2) {
    return LogicalToSurface(DC, std::min(X1, X2), std::min(Y1, Y2), std::max(X1, X2),
                            std::max(Y1, Y2));
}

TPenState::TStyle PenStyleOf(TPenStyle S) {
    switch (S) {
    case TPenStyle::psSolid:
        return TPenState::TStyle::Solid;
    case TPenStyle::psDash:
        return TPenState::TStyle::Dash;
    case TPenStyle::psDot:
        return TPenState::TStyle::Dot;
    case TPenStyle::psDashDot:
        return TPenState::TStyle::DashDot;
    case TPenStyle::psDashDotDot:
        return TPenState::TStyle::DashDotDot;
    case TPenStyle::psClear:
        return TPenState::TStyle::Null;
    case TPenStyle::psInsideFrame:
        return TPenState::TStyle::InsideFrame;
    }
    return TPenState::TStyle::Solid;
}

TBrushState BrushStateOf(const TBrush& Brush) {
    TBrushState S;
    S.Pixel = ColorToPixel(Brush.Color());
    switch (Brush.Style()) {
    case TBrushStyle::bsSolid:
        S.Kind = TBrushState::TKind::Solid;
        break;
    case TBrushStyle::bsClear:
        S.Kind = TBrushState::TKind::Null;
        break;
    default:
        S.Kind = TBrushState::TKind::Hatched;
        S.Hatch = int(Brush.Style()) - int(TBrushStyle::bsHorizontal);
        break;
    }
    return S;
}

bool SameBrushState(const TBrushState& A, const TBrushState& B) {
    return A.Kind == B.Kind && A.Pixel == B.Pixel &&
           (A.Kind != TBrushState::TKind::Hatched || A.Hatch == B.Hatch);
}

// A device context over a graphic's pixels, as the source of a blit.
TDeviceContext SourceDC(const TSurface& Pixels) {
    TDeviceContext DC;
    DC.Surface = Pixels;
    DC.Clip = Pixels.Bounds();
    return DC;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TCanvas

TCanvas::TCanvas() {
    FBrush.OnChange = [this] { SyncBrush(); };
    FPen.OnChange = [this] { SyncPen(); };
    FFont.OnChange = [this](TFont&) { FDC.TextPixel = ColorToPixel(FFont.Color()); };
    SyncBrush();
    SyncPen();
    FDC.TextPixel = ColorToPixel(FFont.Color());
}

TCanvas::~TCanvas() = default;

void TCanvas::Attach(const TSurface& Surface, TPoint Origin, const TRect& Clip) {
    FDC.Surface = Surface;
    FDC.Origin = Origin;
    FDC.Clip = Clip;
    FDC.NormaliseClip();
    if (Surface.Bits == nullptr)
        FDC.Clip = {};
}

void TCanvas::Detach() {
    FDC.Surface = {};
    FDC.Origin = {};
    FDC.Clip = {};
}

TRect TCanvas::IntersectClip(const TRect& R) {
    TRect Previous = FDC.Clip;
    TBox B = LogicalToSurface(FDC, R.Left, R.Top, R.Right, R.Bottom);
    FDC.Clip = ClipBox(FDC, B);
    return Previous;
}

void TCanvas::RestoreClip(const TRect& SurfaceClip) {
    FDC.Clip = SurfaceClip;
    FDC.NormaliseClip();
}

// The brush as the library selects it: a solid brush paints the background in its own colour,
// opaquely; a hatched or clear one leaves the background alone and sets its colour to the
// inverse of the brush's.
void TCanvas::SyncBrush() {
    FDC.Brush = BrushStateOf(FBrush);
    if (FBrush.Style() == TBrushStyle::bsSolid) {
        FDC.BkPixel = FDC.Brush.Pixel;
        FDC.BkMode = OPAQUE;
    } else {
        FDC.BkPixel = ~FDC.Brush.Pixel & 0x00FFFFFFu;
        FDC.BkMode = TRANSPARENT;
    }
}

void TCanvas::SyncPen() {
    FDC.Pen.Style = PenStyleOf(FPen.Style());
    FDC.Pen.Pixel = ColorToPixel(FPen.Color());
    FDC.Pen.Width = FPen.Width();
    FDC.Pen.Rop2 = PenModeToRop2(FPen.Mode());
}

HDC TCanvas::Handle() {
    // The brush is selected again only when it differs from the DC's (a system colour may have
    // changed), so background state set on the handle by hand survives, as it does in the
    // library.
    if (!SameBrushState(BrushStateOf(FBrush), FDC.Brush))
        SyncBrush();
    SyncPen();
    FDC.TextPixel = ColorToPixel(FFont.Color());
    return &FDC;
}

void TCanvas::Changed() {
    if (OnChange)
        OnChange();
}

namespace {

// Fills a rectangle (logical coordinates, any extent) with the DC's brush: a solid brush
// directly, a hatched one through PatBlt with the part inside the clip.
void FillWithBrush(HDC DC, i64 L, i64 T, i64 R, i64 B) {
    if (DC->Brush.Kind == TBrushState::TKind::Null)
        return;
    const TRect S = ClipBox(*DC, LogicalToSurface(*DC, L, T, R, B));
    if (S.IsEmpty())
        return;
    if (DC->Brush.Kind == TBrushState::TKind::Solid) {
        for (int Y = S.Top; Y < S.Bottom; ++Y)
            BrushSpan(*DC, Y, S.Left, S.Right);
        return;
    }
    PatBlt(DC, int(i64(S.Left) - DC->Origin.X), int(i64(S.Top) - DC->Origin.Y), S.Width(),
           S.Height(), PATCOPY);
}

// Does a rectangle's extent fit in an int (so it can be handed to a blit)?
bool ExtentFits(i64 L, i64 T, i64 R, i64 B) {
    auto Fits = [](i64 V) { return V >= INT_MIN && V <= INT_MAX; };
    return Fits(R - L) && Fits(B - T) && Fits(R) && Fits(B);
}

} // namespace

void TCanvas::FillRect(const TRect& R) {
    if (!Attached())
        return;
    FillWithBrush(Handle(), R.Left, R.Top, R.Right, R.Bottom);
    Changed();
}

void TCanvas::FrameRect(const TRect& R) {
    if (!Attached())
        return;
    HDC DC = Handle();
    if (!R.IsEmpty()) {
        const i64 L = R.Left, T = R.Top, Rt = R.Right, B = R.Bottom;
        FillWithBrush(DC, L, T, Rt, T + 1);
        if (B - T > 1) {
            FillWithBrush(DC, L, B - 1, Rt, B);
            FillWithBrush(DC, L, T + 1, L + 1, B - 1);
            if (Rt - L > 1)
                FillWithBrush(DC, Rt - 1, T + 1, Rt, B - 1);
        }
    }
    Changed();
}

void TCanvas::Rectangle(int X1, int Y1, int X2, int Y2) {
    if (!Attached())
        return;
    HDC DC = Handle();
    TBox Box = Normalised(*DC, X1, Y1, X2, Y2);
    if (!PenVisible(*DC)) {
        // Without a pen the figure loses its right column and bottom row, as GDI's does.
        Box.R -= 1;
        Box.B -= 1;
        if (!Box.Empty())
            PaintRoundShape(*DC, TRoundShape(Box, 0, 0), false);
    } else {
        Box = PenBox(*DC, Box);
        if (!Box.Empty())
            PaintRoundShape(*DC, TRoundShape(Box, 0, 0), true);
    }
    Changed();
}

void TCanvas::RoundRect(int X1, int Y1, int X2, int Y2, int X3, int Y3) {
    if (!Attached())
        return;
    HDC DC = Handle();
    TBox Box = Normalised(*DC, X1, Y1, X2, Y2);
    i64 EW = X3 < 0 ? -i64(X3) : i64(X3), EH = Y3 < 0 ? -i64(Y3) : i64(Y3);
    if (!PenVisible(*DC)) {
        Box.R -= 1;
        Box.B -= 1;
        if (!Box.Empty())
            PaintRoundShape(*DC, TRoundShape(Box, EW, EH), false);
    } else {
        Box = PenBox(*DC, Box);
        if (!Box.Empty())
            PaintRoundShape(*DC, TRoundShape(Box, EW, EH), true);
    }
    Changed();
}

void TCanvas::Ellipse(int X1, int Y1, int X2, int Y2) {
    if (!Attached())
        return;
    HDC DC = Handle();
    TBox Box = Normalised(*DC, X1, Y1, X2, Y2);
    const bool Outline = PenVisible(*DC);
    if (Outline)
        Box = PenBox(*DC, Box);
    if (!Box.Empty())
        PaintRoundShape(*DC, TRoundShape(Box, Box.R - Box.L, Box.B - Box.T), Outline);
    Changed();
}

void TCanvas::MoveTo(int X, int Y) {
    FDC.PenPos = {X, Y};
}

void TCanvas::LineTo(int X, int Y) {
    if (!Attached()) {
        FDC.PenPos = {X, Y};
        return;
    }
    HDC DC = Handle();
    TBox A = LogicalToSurface(*DC, DC->PenPos.X, DC->PenPos.Y, X, Y);
    PenLine(*DC, A.L, A.T, A.R, A.B, false);
    DC->PenPos = {X, Y};
    Changed();
}

void TCanvas::Polyline(const TPoint* Points, int Count) {
    if (!Attached() || Points == nullptr || Count < 2)
        return;
    HDC DC = Handle();
    for (int K = 1; K < Count; ++K) {
        TBox A = LogicalToSurface(*DC, Points[K - 1].X, Points[K - 1].Y, Points[K].X, Points[K].Y);
        PenLine(*DC, A.L, A.T, A.R, A.B, false);
    }
    Changed();
}

void TCanvas::Polygon(const TPoint* Points, int Count) {
    if (!Attached() || Points == nullptr || Count < 2)
        return;
    HDC DC = Handle();
    // Interior by the even-odd rule: a pixel is inside when its top-left corner is, the
    // vertices being pixel corners; the outline then covers the boundary pixels.
    if (DC->Brush.Kind != TBrushState::TKind::Null) {
        i64 Top = INT64_MAX, Bottom = INT64_MIN;
        for (int K = 0; K < Count; ++K) {
            Top = std::min<i64>(Top, i64(Points[K].Y) + DC->Origin.Y);
            Bottom = std::max<i64>(Bottom, i64(Points[K].Y) + DC->Origin.Y);
        }
        const TRect Rows = ClipBox(*DC, {DC->Clip.Left, Top, DC->Clip.Right, Bottom});
        std::vector<double> Cross;
        for (int Y = Rows.Top; Y < Rows.Bottom; ++Y) {
            Cross.clear();
            for (int K = 0; K < Count; ++K) {
                const TPoint& P = Points[K];
                const TPoint& Q = Points[(K + 1) % Count];
                double PY = double(P.Y) + DC->Origin.Y, QY = double(Q.Y) + DC->Origin.Y;
                double PX = double(P.X) + DC->Origin.X, QX = double(Q.X) + DC->Origin.X;
                if ((PY <= Y && Y < QY) || (QY <= Y && Y < PY))
                    Cross.push_back(PX + (Y - PY) * (QX - PX) / (QY - PY));
            }
            std::sort(Cross.begin(), Cross.end());
            for (std::size_t K = 0; K + 1 < Cross.size(); K += 2) {
                double L = std::ceil(Cross[K]), R = std::ceil(Cross[K + 1]);
                L = std::max(L, double(DC->Clip.Left));
                R = std::min(R, double(DC->Clip.Right));
                if (L < R)
                    BrushSpan(*DC, Y, i64(L), i64(R));
            }
        }
    }
    for (int K = 0; K < Count; ++K) {
        const TPoint& P = Points[K];
        const TPoint& Q = Points[(K + 1) % Count];
        TBox A = LogicalToSurface(*DC, P.X, P.Y, Q.X, Q.Y);
        PenLine(*DC, A.L, A.T, A.R, A.B, false);
    }
    Changed();
}

TColor TCanvas::Pixel(int X, int Y) const {
    if (!Attached())
        return clNone;
    i64 SX = i64(X) + FDC.Origin.X, SY = i64(Y) + FDC.Origin.Y;
    const TRect& C = FDC.Clip;
    if (SX < C.Left || SX >= C.Right || SY < C.Top || SY >= C.Bottom)
        return clNone;
    return PixelToColor(FDC.Surface.At(int(SX), int(SY)));
}

void TCanvas::SetPixel(int X, int Y, TColor Color) {
    if (!Attached())
        return;
    i64 SX = i64(X) + FDC.Origin.X, SY = i64(Y) + FDC.Origin.Y;
    const TRect& C = FDC.Clip;
    if (SX >= C.Left && SX < C.Right && SY >= C.Top && SY < C.Bottom)
        FDC.Surface.At(int(SX), int(SY)) = ColorToPixel(Color);
    Changed();
}

void TCanvas::TextOut(int X, int Y, std::string_view Text) {
    if (!Attached())
        return;
    HDC DC = Handle();
    const TSize Size = MeasureText(FFont, Text);
    // The cell takes the background colour when the background is opaque, which a solid brush
    // makes it (a hatched or clear brush leaves it transparent).
    if (DC->BkMode == OPAQUE) {
        TRect S = ClipBox(*DC, LogicalToSurface(*DC, X, Y, i64(X) + Size.cx, i64(Y) + Size.cy));
        for (int Row = S.Top; Row < S.Bottom; ++Row)
            std::fill(DC->Surface.Row(Row) + S.Left, DC->Surface.Row(Row) + S.Right, DC->BkPixel);
    }
    const i64 SX = i64(X) + DC->Origin.X, SY = i64(Y) + DC->Origin.Y;
    if (!DC->Clip.IsEmpty() && SX > INT_MIN && SX < INT_MAX && SY > INT_MIN && SY < INT_MAX)
        RenderText(DC->Surface, DC->Clip, int(SX), int(SY), Text, FFont,
                   ColorToPixel(FFont.Color()));
    // The library's TextOut leaves the pen after the text.
    DC->PenPos = {int(std::min<i64>(i64(X) + Size.cx, INT_MAX)), Y};
    Changed();
}

void TCanvas::TextRect(const TRect& R, int X, int Y, std::string_view Text) {
    if (!Attached())
        return;
    HDC DC = Handle();
    const TRect Clip = ClipBox(*DC, LogicalToSurface(*DC, R.Left, R.Top, R.Right, R.Bottom));
    if (FBrush.Style() == TBrushStyle::bsSolid)
        for (int Row = Clip.Top; Row < Clip.Bottom; ++Row)
            BrushSpan(*DC, Row, Clip.Left, Clip.Right);
    const i64 SX = i64(X) + DC->Origin.X, SY = i64(Y) + DC->Origin.Y;
    if (!Clip.IsEmpty() && SX > INT_MIN && SX < INT_MAX && SY > INT_MIN && SY < INT_MAX)
        RenderText(DC->Surface, Clip, int(SX), int(SY), Text, FFont, ColorToPixel(FFont.Color()));
    Changed();
}

TSize TCanvas::TextExtent(std::string_view Text) const {
    return MeasureText(FFont, Text);
}

namespace {

// Nearest-neighbour copy of Source onto the destination box, leaving out pixels whose colour is
// Transparent. Destination pixels map back to source pixels by their centres.
void TransparentStretch(const TDeviceContext& DC, const TBox& Dest, const TSurface& Source,
                        std::uint32_t Transparent) {
    const TRect S = ClipBox(DC, Dest);
    if (S.IsEmpty())
        return;
    auto Map = [](i64 D, i64 D0, i64 DestLen, int SrcLen) {
        return int((__int128(D - D0) * 2 + 1) * SrcLen / (__int128(2) * DestLen));
    };
    std::vector<int> Columns(std::size_t(S.Width()));
    for (int X = S.Left; X < S.Right; ++X)
        Columns[std::size_t(X - S.Left)] = Map(X, Dest.L, Dest.R - Dest.L, Source.Width);
    for (int Y = S.Top; Y < S.Bottom; ++Y) {
        const std::uint32_t* Src = Source.Row(Map(Y, Dest.T, Dest.B - Dest.T, Source.Height));
        std::uint32_t* Dst = DC.Surface.Row(Y);
        for (int X = S.Left; X < S.Right; ++X) {
            const std::uint32_t P = Src[Columns[std::size_t(X - S.Left)]];
            if ((P & 0x00FFFFFFu) != Transparent)
                Dst[X] = P;
        }
    }
}

} // namespace

void TCanvas::Draw(int X, int Y, const TGraphic& Graphic) {
    if (!Attached() || Graphic.Empty() ||
        !ExtentFits(X, Y, i64(X) + Graphic.Width(), i64(Y) + Graphic.Height()))
        return;
    StretchDraw(Bounds(X, Y, Graphic.Width(), Graphic.Height()), Graphic);
}

void TCanvas::StretchDraw(const TRect& R, const TGraphic& Graphic) {
    if (!Attached())
        return;
    const TSurface Pixels = Graphic.Pixels();
    if (Pixels.IsEmpty() || R.IsEmpty() || !ExtentFits(R.Left, R.Top, R.Right, R.Bottom))
        return;
    HDC DC = Handle();
    if (Graphic.Transparent()) {
        TransparentStretch(*DC, LogicalToSurface(*DC, R.Left, R.Top, R.Right, R.Bottom), Pixels,
                           ColorToPixel(Graphic.TransparentColor()));
    } else {
        TDeviceContext Src = SourceDC(Pixels);
        StretchBlt(DC, R.Left, R.Top, R.Width(), R.Height(), &Src, 0, 0, Pixels.Width,
                   Pixels.Height, std::uint32_t(FCopyMode));
    }
    Changed();
}

void TCanvas::CopyRect(const TRect& Dest, TCanvas& Source, const TRect& SourceRect) {
    if (!Attached())
        return;
    // A blit reads the destination's brush and the source's pixels only, so neither the pen nor
    // the text colour is selected for it, and nothing of the source's.
    if (!SameBrushState(BrushStateOf(FBrush), FDC.Brush))
        SyncBrush();
    HDC DC = &FDC;
    const std::uint32_t Rop = std::uint32_t(FCopyMode);
    if ((RopNeedsSource(Rop) && !Source.Attached()) ||
        !ExtentFits(Dest.Left, Dest.Top, Dest.Right, Dest.Bottom) ||
        !ExtentFits(SourceRect.Left, SourceRect.Top, SourceRect.Right, SourceRect.Bottom))
        return;
    HDC Src = Source.Attached() ? &Source.FDC : nullptr;
    if (Dest.Width() == SourceRect.Width() && Dest.Height() == SourceRect.Height())
        BitBlt(DC, Dest.Left, Dest.Top, Dest.Width(), Dest.Height(), Src, SourceRect.Left,
               SourceRect.Top, Rop);
    else
        StretchBlt(DC, Dest.Left, Dest.Top, Dest.Width(), Dest.Height(), Src, SourceRect.Left,
                   SourceRect.Top, SourceRect.Width(), SourceRect.Height(), Rop);
    Changed();
}

} // namespace Rtl
