#include <mirage/graphics/Canvas.h>

#include <mirage/graphics/Bitmap.h>
#include <mirage/graphics/Colors.h>
#include <mirage/graphics/PixelFill.h>
#include <mirage/graphics/RasterOp.h>
#include <mirage/graphics/ScanConvert.h>
#include <mirage/graphics/Text.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

namespace Rtl {

// ---------------------------------------------------------------------------------------------
// Rasterisation helpers. Everything below works in surface coordinates held in 64 bits, so that
// any int logical coordinate plus any origin is exact; every write is checked against the clip,
// which always lies inside the surface.

namespace {

using i64 = std::int64_t;

using TBox = TBox64;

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
        FillPixels(Row + X0, X1 - X0, P);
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
        FillPixels(Row + X0, X1 - X0, DC.Brush.Pixel);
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

// A gap pixel of a styled pen, painted in the background colour when the background is opaque.
void BackgroundPixel(const TDeviceContext& DC, int X, int Y) {
    if (DC.BkMode != OPAQUE)
        return;
    std::uint32_t& D = DC.Surface.At(X, Y);
    D = DC.Pen.Rop2 == R2_COPYPEN ? DC.BkPixel : Rop2(DC.Pen.Rop2, DC.BkPixel, D);
}

// A one-pixel line from P to Q (surface coordinates), Q left out. Dash is the position in the
// dash pattern where the line starts; it moves on by the line's length, so that the pattern of
// a polyline runs on across its vertices.
void ThinLine(const TDeviceContext& DC, TPoint64 P, TPoint64 Q, const TDashes& Dashes, i64& Dash) {
    const TLineWalk Walk(P, Q);
    const i64 N = Walk.Steps();
    const i64 Start = Dash;
    Dash += N;
    const TRect& C = DC.Clip;
    if (N == 0 || C.IsEmpty())
        return;
    // Steps whose pixel lies within the clip along the major axis: [First, Last).
    const bool XMajor = Walk.XMajor();
    const i64 M0 = XMajor ? P.X : P.Y;
    const i64 Sign = ((XMajor ? Q.X : Q.Y) < M0) ? -1 : 1;
    const i64 Lo = XMajor ? C.Left : C.Top, Hi = XMajor ? C.Right : C.Bottom;
    i64 First = 0, Last = N;
    if (Sign > 0) {
        First = std::max<i64>(First, Lo - M0);
        Last = std::min<i64>(Last, Hi - M0);
    } else {
        First = std::max<i64>(First, M0 - Hi + 1);
        Last = std::min<i64>(Last, M0 - Lo + 1);
    }
    for (i64 I = First; I < Last; ++I) {
        const TPoint64 Px = Walk.At(I);
        if (Px.X < C.Left || Px.X >= C.Right || Px.Y < C.Top || Px.Y >= C.Bottom)
            continue;
        if (DashOn(Dashes, Start + I))
            PenRun(DC, int(Px.Y), int(Px.X), int(Px.X) + 1);
        else
            BackgroundPixel(DC, int(Px.X), int(Px.Y));
    }
}

bool WidePen(const TDeviceContext& DC) {
    return PenVisible(DC) && DC.Pen.Width > 1;
}

// The part of the clip a wide pen's outline through Points can reach.
TRect OutlineWindow(const TDeviceContext& DC, const TPoint64* Points, int Count) {
    if (Count <= 0)
        return {};
    TBox B{Points[0].X, Points[0].Y, Points[0].X, Points[0].Y};
    for (int K = 1; K < Count; ++K) {
        B.L = std::min(B.L, Points[K].X);
        B.T = std::min(B.T, Points[K].Y);
        B.R = std::max(B.R, Points[K].X);
        B.B = std::max(B.B, Points[K].Y);
    }
    const i64 W = PenWidth(DC);
    return ClipBox(DC, {B.L - W, B.T - W, B.R + W + 1, B.B + W + 1});
}

void PaintWithPen(const TDeviceContext& DC, const TCoverage& Cover) {
    Cover.ForEachRun([&DC](int Y, int X0, int X1) { PenRun(DC, Y, X0, X1); });
}

void PaintWithBrush(const TDeviceContext& DC, const TCoverage& Cover) {
    Cover.ForEachRun([&DC](int Y, int X0, int X1) { BrushSpan(DC, Y, X0, X1); });
}

// The pen along the polyline through Points (surface coordinates), back to the first point when
// Closed. A one-pixel pen draws each side without its last pixel; a wider pen covers a band
// with round ends and joins, each pixel once. With Outline, a wide pen's pixels are gathered
// there instead of painted.
void PenLines(const TDeviceContext& DC, const TPoint64* Points, int Count, bool Closed,
              TCoverage* Outline = nullptr) {
    if (!PenVisible(DC) || DC.Clip.IsEmpty() || Count < 2)
        return;
    if (WidePen(DC)) {
        if (Outline) {
            AddWidePolyline(*Outline, Points, Count, Closed, DC.Pen.Width);
            return;
        }
        TCoverage Cover(OutlineWindow(DC, Points, Count));
        AddWidePolyline(Cover, Points, Count, Closed, DC.Pen.Width);
        PaintWithPen(DC, Cover);
        return;
    }
    const TDashes Dashes = DashesOf(DC.Pen.Style);
    i64 Dash = 0;
    for (int K = 0; K + 1 < Count; ++K)
        ThinLine(DC, Points[K], Points[K + 1], Dashes, Dash);
    if (Closed)
        ThinLine(DC, Points[Count - 1], Points[0], Dashes, Dash);
}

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

// Whether the brush's pixel can change without the brush changing: a system colour follows the
// system's (every other colour is fixed, and each change of the brush reselects it).
bool FollowsSystemColour(const TBrush& Brush) {
    return Brush.Color() < 0;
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
    if (FollowsSystemColour(FBrush) && !SameBrushState(BrushStateOf(FBrush), FDC.Brush))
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
    // A reversed rectangle is filled as the platform's fill takes it: a block of the same size
    // reaching back from the given corner, so the right column and bottom row it names are in
    // and the left and top ones it names are out.
    i64 L = R.Left, T = R.Top, Rt = R.Right, B = R.Bottom;
    if (Rt < L) {
        std::swap(L, Rt);
        ++L;
        ++Rt;
    }
    if (B < T) {
        std::swap(T, B);
        ++T;
        ++B;
    }
    FillWithBrush(Handle(), L, T, Rt, B);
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

namespace {

TPoint64 ToSurface(const TDeviceContext& DC, const TPoint& P) {
    return {i64(P.X) + DC.Origin.X, i64(P.Y) + DC.Origin.Y};
}

// An inside-frame pen keeps a wide outline within the rectangle.
void InsideFrame(const TDeviceContext& DC, TBox& Box) {
    if (!PenVisible(DC) || DC.Pen.Style != TPenState::TStyle::InsideFrame)
        return;
    const int W = PenWidth(DC);
    Box.L += W / 2;
    Box.T += W / 2;
    Box.R -= (W - 1) / 2;
    Box.B -= (W - 1) / 2;
}

// Rectangle on a normalised box (surface coordinates). The outline runs through the box's
// corner pixels, the right column and bottom row being the last inside it; without a pen the
// interior stops short of them too.
void PaintRectangle(const TDeviceContext& DC, TBox Box) {
    if (Box.L == Box.R || Box.T == Box.B)
        return;
    InsideFrame(DC, Box);
    Box.R -= 1;
    Box.B -= 1;
    const TPoint64 Corners[4] = {{Box.R, Box.T}, {Box.L, Box.T}, {Box.L, Box.B}, {Box.R, Box.B}};
    if (WidePen(DC)) {
        TCoverage Outline(OutlineWindow(DC, Corners, 4));
        PenLines(DC, Corners, 4, true, &Outline);
        if (DC.Brush.Kind != TBrushState::TKind::Null) {
            TCoverage Inside(Outline.Window());
            Inside.AddRect(Box.L, Box.T, Box.R, Box.B);
            Inside.Remove(Outline);
            PaintWithBrush(DC, Inside);
        }
        PaintWithPen(DC, Outline);
        return;
    }
    PenLines(DC, Corners, 4, true);
    const i64 W = PenVisible(DC) ? 1 : 0;
    const TRect Inside =
        ClipBox(DC, {Box.L + (W + 1) / 2, Box.T + (W + 1) / 2, Box.R - W / 2, Box.B - W / 2});
    for (int Y = Inside.Top; Y < Inside.Bottom; ++Y)
        BrushSpan(DC, Y, Inside.Left, Inside.Right);
}

// RoundRect on a normalised box with corner ellipses of EW x EH (an ellipse when they are the
// box's size). The interior keeps the whole box; the outline runs along its boundary pixels.
void PaintRoundRect(const TDeviceContext& DC, const TBox& Given, i64 EW, i64 EH) {
    TBox Box = Given;
    if (Box.L == Box.R || Box.T == Box.B)
        return;
    InsideFrame(DC, Box);
    EW = std::min(Box.R - Box.L, EW);
    EH = std::min(Box.B - Box.T, EH);
    if (EW <= 2 || EH <= 2) {
        PaintRectangle(DC, Given);
        return;
    }
    if (EW > MaxTracedExtent || EH > MaxTracedExtent) {
        // Far larger than any surface: the shape is computed row by row instead of traced.
        const bool Outline = PenVisible(DC);
        if (Outline)
            Box = PenBox(DC, Box);
        if (!Box.Empty())
            PaintRoundShape(DC, TRoundShape(Box, EW, EH), Outline);
        return;
    }
    const std::vector<TPoint64> Points = RoundRectOutline(Box.L, Box.T, Box.R, Box.B, EW, EH);
    const int Count = int(Points.size());
    const bool Brush = DC.Brush.Kind != TBrushState::TKind::Null;
    if (WidePen(DC)) {
        TCoverage Outline(OutlineWindow(DC, Points.data(), Count));
        PenLines(DC, Points.data(), Count, true, &Outline);
        if (Brush) {
            const TRect& Win = Outline.Window();
            TCoverage Inside(Win);
            RoundRectRegion(Box.L, Box.T, Box.R, Box.B, EW, EH, Win.Top, Win.Bottom,
                            [&Inside](i64 Y, i64 X0, i64 X1) { Inside.AddSpan(Y, X0, X1); });
            Inside.Remove(Outline);
            PaintWithBrush(DC, Inside);
        }
        PaintWithPen(DC, Outline);
        return;
    }
    if (Brush)
        RoundRectRegion(Box.L, Box.T, Box.R, Box.B, EW, EH, DC.Clip.Top, DC.Clip.Bottom,
                        [&DC](i64 Y, i64 X0, i64 X1) { BrushSpan(DC, Y, X0, X1); });
    PenLines(DC, Points.data(), Count, true);
}

i64 Magnitude(int V) {
    return V < 0 ? -i64(V) : i64(V);
}

} // namespace

void TCanvas::Rectangle(int X1, int Y1, int X2, int Y2) {
    if (!Attached())
        return;
    HDC DC = Handle();
    PaintRectangle(*DC, Normalised(*DC, X1, Y1, X2, Y2));
    Changed();
}

void TCanvas::RoundRect(int X1, int Y1, int X2, int Y2, int X3, int Y3) {
    if (!Attached())
        return;
    HDC DC = Handle();
    PaintRoundRect(*DC, Normalised(*DC, X1, Y1, X2, Y2), Magnitude(X3), Magnitude(Y3));
    Changed();
}

void TCanvas::Ellipse(int X1, int Y1, int X2, int Y2) {
    if (!Attached())
        return;
    HDC DC = Handle();
    const TBox Box = Normalised(*DC, X1, Y1, X2, Y2);
    PaintRoundRect(*DC, Box, Box.R - Box.L, Box.B - Box.T);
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
    const TPoint64 Ends[2] = {ToSurface(*DC, DC->PenPos), ToSurface(*DC, {X, Y})};
    PenLines(*DC, Ends, 2, false);
    DC->PenPos = {X, Y};
    Changed();
}

void TCanvas::Polyline(const TPoint* Points, int Count) {
    if (!Attached() || Points == nullptr || Count < 2)
        return;
    HDC DC = Handle();
    std::vector<TPoint64> P(static_cast<std::size_t>(Count));
    for (int K = 0; K < Count; ++K)
        P[std::size_t(K)] = ToSurface(*DC, Points[K]);
    PenLines(*DC, P.data(), Count, false);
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
    std::vector<TPoint64> P(static_cast<std::size_t>(Count));
    for (int K = 0; K < Count; ++K)
        P[std::size_t(K)] = ToSurface(*DC, Points[K]);
    PenLines(*DC, P.data(), Count, true);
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
            FillPixels(DC->Surface.Row(Row) + S.Left, S.Width(), DC->BkPixel);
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
    if (FollowsSystemColour(FBrush) && !SameBrushState(BrushStateOf(FBrush), FDC.Brush))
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
