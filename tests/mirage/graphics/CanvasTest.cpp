/*
 * Checks the canvas by drawing on small surfaces in memory and comparing pixels. TPixels owns the
 * memory, a TCanvas is attached to its surface with an optional origin and clip, and Picture turns
 * the result into rows of letters that are compared with expected drawings. The parameterised
 * clipping suite runs a list of operations through several views, and the other tests cover
 * brushes and the device context, shapes, text and block transfers. System colours are state
 * shared beyond one canvas, so tests that change them reset them before they end.
 */
#include <mirage/graphics/Bitmap.h>
#include <mirage/graphics/Canvas.h>
#include <mirage/graphics/Colors.h>
#include <mirage/graphics/RasterOp.h>
#include <mirage/graphics/Text.h>

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace Rtl;

namespace {

using MirageTest::Picture;

// Pixels with an X byte a drawing call never writes, so any write shows.
constexpr std::uint32_t Sentinel = 0x7F123456;

// Owns the pixels and a surface that points into them. Bits is declared first because Surface is
// initialised from Bits.data(). Don't copy one: the copy's Surface would still point at the memory
// of the original.
struct TPixels {
    std::vector<std::uint32_t> Bits;
    TSurface Surface;
    TPixels(int W, int H, std::uint32_t Fill = Sentinel)
        : Bits(std::size_t(W) * std::size_t(H), Fill), Surface{Bits.data(), W, H, W} {}
};

// Pixel values as the surface stores them, 0x00RRGGBB. Canvas calls take cl constants or RGB()
// instead, and ColorToPixel leads from those to these.
constexpr std::uint32_t White = 0x00FFFFFF, Black = 0, Red = 0x00FF0000, Blue = 0x000000FF;
const std::map<std::uint32_t, char> PenBrush = {{White, '.'}, {Black, 'P'}, {Red, 'B'}};

// A canvas over a white W x H surface with a black pen and a red brush.
struct TFixture {
    // Declared before Canvas so that it is destroyed after it: the canvas holds a surface pointing
    // into these pixels.
    TPixels Px;
    TCanvas Canvas;
    TFixture(int W, int H) : Px(W, H, White) {
        Canvas.Attach(Px.Surface);
        Canvas.Brush().SetColor(clRed);
        Canvas.Pen().SetColor(clBlack);
    }
    // The qualified name is needed because this member hides the free Picture function it calls.
    std::vector<std::string> Picture() const { return ::Picture(Px.Surface, PenBrush); }
};

// ---------------------------------------------------------------------------------------------
// Nothing is ever written outside the clip rectangle and the surface.

struct TView {
    const char* Name;
    // The surface position of the canvas's point (0, 0); it may lie off the surface.
    TPoint Origin;
    TRect Clip; // surface coordinates, before the canvas cuts it to the surface
};

// Draw receives a canvas already attached to the view under test, with a red brush and a yellow
// font, and may change its pen and brush freely because the canvas is thrown away afterwards.
struct TOperation {
    const char* Name;
    std::function<void(TCanvas&)> Draw;
};

class CanvasClipping : public ::testing::TestWithParam<TView> {};

// The operations overshoot the 10 x 10 surface, yet must leave at least one pixel inside the clip
// of each view. A new entry has to meet both conditions, or the test either proves nothing about
// clipping or fails for drawing nothing.
std::vector<TOperation> Operations() {
    return {
        {"FillRect", [](TCanvas& C) { C.FillRect(Rect(-20, -20, 40, 40)); }},
        {"FillRectHatched",
         [](TCanvas& C) {
             C.Brush().SetStyle(TBrushStyle::bsDiagCross);
             C.FillRect(Rect(-20, -20, 40, 40));
         }},
        {"FrameRect", [](TCanvas& C) { C.FrameRect(Rect(-1, -1, 5, 5)); }},
        {"Rectangle", [](TCanvas& C) { C.Rectangle(-20, -20, 40, 40); }},
        {"RectangleWidePen",
         [](TCanvas& C) {
             // A pen 7 wide reaches 3 pixels to either side of its path, so the outline itself
             // crosses the clip edge, not just the fill.
             C.Pen().SetWidth(7);
             C.Rectangle(-1, -1, 5, 5);
         }},
        {"RoundRect", [](TCanvas& C) { C.RoundRect(-3, -3, 9, 9, 6, 6); }},
        {"Ellipse", [](TCanvas& C) { C.Ellipse(-5, -5, 12, 12); }},
        {"Lines",
         [](TCanvas& C) {
             C.MoveTo(-30, -10);
             C.LineTo(40, 30);
             C.MoveTo(40, -7);
             C.LineTo(-40, 9);
             C.MoveTo(-5, -5);
             C.LineTo(20, 20);
         }},
        {"WideLines",
         [](TCanvas& C) {
             // A wide pen covers pixels beside the line's path, so clipping the path alone would
             // not be enough.
             C.Pen().SetWidth(5);
             C.MoveTo(-30, -10);
             C.LineTo(40, 30);
             C.MoveTo(1, -10);
             C.LineTo(1, 40);
         }},
        {"Polygon",
         [](TCanvas& C) {
             const TPoint P[] = {{-10, -3}, {20, 1}, {3, 30}, {-4, 6}};
             C.Polygon(P, 4);
         }},
        {"Polyline",
         [](TCanvas& C) {
             const TPoint P[] = {{-10, -10}, {20, 20}, {-10, 20}};
             C.Polyline(P, 3);
         }},
        {"SetPixel",
         [](TCanvas& C) {
             for (int Y = -3; Y < 10; ++Y)
                 for (int X = -3; X < 10; ++X)
                     C.SetPixel(X, Y, clBlue);
         }},
        {"TextOut", [](TCanvas& C) { C.TextOut(-4, -3, "Wg&Wg"); }},
        {"TextRect", [](TCanvas& C) { C.TextRect(Rect(-5, -5, 20, 20), -2, -2, "WWWW"); }},
        {"CopyRect",
         [](TCanvas& C) {
             // Source and destination are both 30 x 30, so this copies without scaling; the next
             // entry enlarges 3 x 3 tenfold to the same rectangle.
             TBitmap Src(30, 30);
             Src.Canvas().Brush().SetColor(clBlue);
             Src.Canvas().FillRect(Rect(0, 0, 30, 30));
             C.CopyRect(Rect(-10, -10, 20, 20), Src.Canvas(), Rect(0, 0, 30, 30));
         }},
        {"CopyRectStretched",
         [](TCanvas& C) {
             TBitmap Src(3, 3);
             Src.Canvas().Brush().SetColor(clBlue);
             Src.Canvas().FillRect(Rect(0, 0, 3, 3));
             C.CopyRect(Rect(-10, -10, 20, 20), Src.Canvas(), Rect(0, 0, 3, 3));
         }},
        {"Draw",
         [](TCanvas& C) {
             TBitmap B(30, 30);
             B.Canvas().Brush().SetColor(clBlue);
             B.Canvas().FillRect(Rect(0, 0, 30, 30));
             C.Draw(-8, -8, B);
         }},
        {"DrawTransparent",
         [](TCanvas& C) {
             TBitmap B(30, 30);
             B.Canvas().Brush().SetColor(clBlue);
             B.Canvas().FillRect(Rect(0, 0, 30, 30));
             // The bottom-left pixel sets the transparent colour. Without it that colour would be
             // blue, the whole bitmap would vanish and the operation would draw nothing.
             B.Canvas().SetPixel(0, 29, clLime);
             B.SetTransparent(true);
             C.Draw(-8, -8, B);
         }},
        {"StretchDraw",
         [](TCanvas& C) {
             TBitmap B(2, 2);
             B.Canvas().Brush().SetColor(clBlue);
             B.Canvas().FillRect(Rect(0, 0, 2, 2));
             C.StretchDraw(Rect(-7, -7, 30, 30), B);
         }},
        {"ExtremeCoordinates",
         [](TCanvas& C) {
             // The span from INT_MIN to INT_MAX does not fit an int, so any width, centre or
             // offset worked out in plain int would overflow.
             C.Pen().SetWidth(3);
             C.MoveTo(INT_MIN, INT_MIN);
             C.LineTo(INT_MAX, INT_MAX);
             C.Rectangle(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
             C.Ellipse(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
             C.RoundRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX, INT_MAX, INT_MIN);
             C.Brush().SetStyle(TBrushStyle::bsCross);
             C.FillRect(Rect(INT_MIN, INT_MIN, INT_MAX, INT_MAX));
             C.FrameRect(Rect(INT_MIN, INT_MIN, INT_MAX, INT_MAX));
             const TPoint P[] = {{INT_MIN, INT_MIN}, {INT_MAX, 0}, {0, INT_MAX}};
             C.Polygon(P, 3);
             C.TextOut(INT_MAX - 2, INT_MIN, "W");
             TBitmap B(4, 4);
             // The bitmap is 4 wide, so its right edge would be INT_MAX + 3.
             C.Draw(INT_MAX - 1, 0, B);
             C.StretchDraw(Rect(INT_MIN, INT_MIN, INT_MAX, INT_MAX), B);
             C.CopyRect(Rect(INT_MIN, 0, INT_MAX, 4), B.Canvas(), Rect(0, 0, 4, 4));
         }},
        {"DrawEdge",
         [](TCanvas& C) {
             // Draws through the device context handle with a free function, so the clip has to
             // hold there as well as in the canvas's own methods.
             TRect R = Rect(-2, -2, 20, 20);
             DrawEdge(C.Handle(), R, EDGE_RAISED, BF_RECT | BF_MIDDLE);
         }},
    };
}

TEST_P(CanvasClipping, EveryOperationStaysInsideTheClip) {
    const TView& V = GetParam();
    // What may be written: the view's clip cut to the surface. For TouchingSurfaceEdge the clip
    // runs from (6, 5) to (14, 13) and is cut to (10, 10).
    const TRect Inside = IntersectRect(V.Clip, Rect(0, 0, 10, 10));
    for (const TOperation& Op : Operations()) {
        SCOPED_TRACE(Op.Name);
        // New pixels and a new canvas for each operation, since operations leave behind a pen
        // width, a brush style and paint.
        TPixels Px(10, 10);
        TCanvas Canvas;
        Canvas.Attach(Px.Surface, V.Origin, V.Clip);
        // ClipRect answers in canvas coordinates, hence the shift by the negated origin. For
        // NegativeOrigin the cut clip (0, 0, 5, 5) becomes (3, 2, 8, 7).
        EXPECT_EQ(Canvas.ClipRect(), Inside.Offset(-V.Origin.X, -V.Origin.Y));
        Canvas.Brush().SetColor(clRed);
        Canvas.Font().SetColor(clYellow);
        Op.Draw(Canvas);
        int Changed = 0;
        for (int Y = 0; Y < 10; ++Y)
            for (int X = 0; X < 10; ++X) {
                // Counts the changed pixels inside and compares the outside ones with the
                // sentinel. Without the count, an operation that did nothing would pass.
                bool In = Inside.Contains({X, Y});
                if (!In)
                    EXPECT_EQ(Px.Surface.At(X, Y), Sentinel) << "outside at " << X << "," << Y;
                else if (Px.Surface.At(X, Y) != Sentinel)
                    ++Changed;
            }
        EXPECT_GT(Changed, 0) << "the operation drew nothing inside the clip";
    }
}

// Bounds takes a position and a size, unlike Rect, which takes two corners. The views put the clip
// wholly inside the surface, over its right and bottom edges, and over its left and top edges with
// the origin off the surface.
INSTANTIATE_TEST_SUITE_P(Views, CanvasClipping,
                         ::testing::Values(TView{"RegionInside", {2, 2}, Bounds(2, 2, 6, 6)},
                                           TView{"TouchingSurfaceEdge", {6, 5}, Bounds(6, 5, 8, 8)},
                                           TView{"NegativeOrigin", {-3, -2}, Bounds(-3, -2, 8, 7)}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(Canvas, IntersectClipNarrowsAndRestoreClipRestores) {
    TFixture F(8, 8);
    // IntersectClip returns the clip it replaces, which RestoreClip needs later.
    TRect Saved = F.Canvas.IntersectClip(Rect(2, 2, 5, 4));
    EXPECT_EQ(F.Canvas.ClipRect(), Rect(2, 2, 5, 4));
    F.Canvas.FillRect(Rect(0, 0, 8, 8));
    // Reading is clipped too: the pixel exists on the surface, but outside the clip the answer is
    // clNone.
    EXPECT_EQ(F.Canvas.Pixel(1, 1), clNone);
    EXPECT_EQ(F.Canvas.Pixel(2, 2), clRed);
    F.Canvas.RestoreClip(Saved);
    EXPECT_EQ(F.Canvas.ClipRect(), Rect(0, 0, 8, 8));
    // The old clip makes the pixel readable again, and it is still white, so the fill stopped at
    // the narrowed clip.
    EXPECT_EQ(F.Canvas.Pixel(1, 1), clWhite);
    EXPECT_EQ(F.Px.Surface.At(5, 2), White);
}

// Without a surface, drawing returns quietly: no exception, no OnChange, and Pixel answers clNone.
TEST(Canvas, UnattachedCanvasDoesNothing) {
    TCanvas C;
    EXPECT_FALSE(C.Attached());
    int Changes = 0;
    C.OnChange = [&] { ++Changes; };
    C.FillRect(Rect(0, 0, 10, 10));
    C.Rectangle(0, 0, 5, 5);
    C.LineTo(3, 3);
    C.TextOut(0, 0, "x");
    EXPECT_EQ(C.Pixel(0, 0), clNone);
    EXPECT_EQ(Changes, 0);
}

TEST(Canvas, OnChangeFollowsEveryDrawingCall) {
    TFixture F(4, 4);
    int Changes = 0;
    F.Canvas.OnChange = [&] { ++Changes; };
    F.Canvas.MoveTo(0, 0);
    // MoveTo changes no pixel, so it must not notify. The four calls below count once apiece, even
    // Ellipse, which paints both a fill and an outline.
    EXPECT_EQ(Changes, 0);
    F.Canvas.LineTo(3, 0);
    F.Canvas.FillRect(Rect(0, 0, 2, 2));
    F.Canvas.Ellipse(0, 0, 4, 4);
    F.Canvas.SetPixel(1, 1, clBlue);
    EXPECT_EQ(Changes, 4);
}

// ---------------------------------------------------------------------------------------------
// Brushes and the device context

TEST(Canvas, HandleCarriesTheBrushAsTheLibrarySelectsIt) {
    TFixture F(2, 2);
    HDC DC = F.Canvas.Handle();
    // A solid brush also sets the background: its own colour, and opaque mode.
    EXPECT_EQ(DC->Brush.Kind, TBrushState::TKind::Solid);
    EXPECT_EQ(DC->Brush.Pixel, Red);
    EXPECT_EQ(DC->BkPixel, Red);
    EXPECT_EQ(DC->BkMode, OPAQUE);

    F.Canvas.Brush().SetStyle(TBrushStyle::bsBDiagonal);
    // The handle is fetched again after a brush change, so the checks see the brush as carried
    // over by that call.
    DC = F.Canvas.Handle();
    EXPECT_EQ(DC->Brush.Kind, TBrushState::TKind::Hatched);
    EXPECT_EQ(DC->Brush.Hatch, HS_BDIAGONAL);
    // 0xFFFFFF with the bits of 0xFF0000 flipped is 0x00FFFF. Transparent mode goes with a hatched
    // brush, so the gaps of the pattern keep what lies below.
    EXPECT_EQ(DC->BkPixel, 0x0000FFFFu); // the inverse of red
    EXPECT_EQ(DC->BkMode, TRANSPARENT);

    F.Canvas.Brush().SetStyle(TBrushStyle::bsClear);
    EXPECT_EQ(F.Canvas.Handle()->Brush.Kind, TBrushState::TKind::Null);
    EXPECT_EQ(F.Canvas.Handle()->BkMode, TRANSPARENT);

    // Background state set on the handle by hand lasts while the brush stays as it is.
    F.Canvas.Brush().SetStyle(TBrushStyle::bsSolid);
    F.Canvas.Handle()->BkMode = TRANSPARENT;
    EXPECT_EQ(F.Canvas.Handle()->BkMode, TRANSPARENT);
    // A changed brush is carried over together with its background state, which replaces the mode
    // set by hand above.
    F.Canvas.Brush().SetColor(clBlue);
    EXPECT_EQ(F.Canvas.Handle()->BkMode, OPAQUE);
    EXPECT_EQ(F.Canvas.Handle()->BkPixel, Blue);

    // A system colour brush follows the table.
    F.Canvas.Brush().SetColor(clBtnFace);
    // The brush object is not touched here, so Handle has to notice the new table value by itself.
    SetSysColor(COLOR_BTNFACE, RGB(1, 2, 3));
    EXPECT_EQ(F.Canvas.Handle()->Brush.Pixel, 0x00010203u);
    // Undoes the change for the tests that follow, and shows that the handle follows the table
    // back as well.
    ResetSysColors();
    EXPECT_EQ(F.Canvas.Handle()->Brush.Pixel, ColorToPixel(clBtnFace));
}

TEST(Canvas, HatchedFillIsAlignedToTheSurface) {
    const TBrushStyle Styles[] = {TBrushStyle::bsHorizontal, TBrushStyle::bsVertical,
                                  TBrushStyle::bsFDiagonal,  TBrushStyle::bsBDiagonal,
                                  TBrushStyle::bsCross,      TBrushStyle::bsDiagCross};
    for (TBrushStyle Style : Styles) {
        SCOPED_TRACE(int(Style));
        TPixels Px(20, 20, White);
        TCanvas C;
        // The origin (3, 5) is no multiple of the 8-pixel tile, so a pattern counted from the
        // canvas's origin would come out shifted.
        C.Attach(Px.Surface, {3, 5}, Rect(1, 2, 19, 18));
        C.Brush().SetColor(clRed);
        C.Brush().SetStyle(Style);
        // In surface coordinates this is the whole surface, (0, 0) to (20, 20); the clip then cuts
        // it.
        C.FillRect(Rect(-3, -5, 17, 15));
        // Relies on the hatched styles standing in TBrushStyle in the same order as the hatch
        // numbers, starting with bsHorizontal as 0.
        const int Hatch = int(Style) - int(TBrushStyle::bsHorizontal);
        for (int Y = 0; Y < 20; ++Y)
            for (int X = 0; X < 20; ++X) {
                bool InClip = Rect(1, 2, 19, 18).Contains({X, Y});
                std::uint32_t Want =
                    InClip && TPattern::HatchBit(Hatch, X, Y) ? Red : White; // background kept
                // ASSERT stops at the first wrong pixel, so a shifted pattern does not produce
                // hundreds of failures.
                ASSERT_EQ(Px.Surface.At(X, Y), Want) << X << "," << Y;
            }
    }
}

TEST(Canvas, HatchLinesLieInTheirRowAndColumnOfTheTile) {
    // Counted from the surface's origin: the horizontal line in row 3, the vertical one in
    // column 4, the diagonals through the tile's corners.
    const struct {
        TBrushStyle Style;
        std::vector<std::string> Want;
    } Cases[] = {
        {TBrushStyle::bsHorizontal,
         {"........", "........", "........", "BBBBBBBB", "........", "........", "........",
          "........"}},
        {TBrushStyle::bsVertical,
         {"....B...", "....B...", "....B...", "....B...", "....B...", "....B...", "....B...",
          "....B..."}},
        {TBrushStyle::bsCross,
         {"....B...", "....B...", "....B...", "BBBBBBBB", "....B...", "....B...", "....B...",
          "....B..."}},
        {TBrushStyle::bsFDiagonal,
         {"B.......", ".B......", "..B.....", "...B....", "....B...", ".....B..", "......B.",
          ".......B"}},
        {TBrushStyle::bsBDiagonal,
         {".......B", "......B.", ".....B..", "....B...", "...B....", "..B.....", ".B......",
          "B......."}},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(int(Case.Style));
        TFixture F(8, 8);
        F.Canvas.Brush().SetStyle(Case.Style);
        F.Canvas.FillRect(Rect(0, 0, 8, 8));
        EXPECT_EQ(F.Picture(), Case.Want) << "through a blit";
        // The same tile must come out of both ways of filling, or a figure next to a filled
        // rectangle would show a seam in the hatching.
        TFixture G(8, 8);
        G.Canvas.Pen().SetStyle(TPenStyle::psClear);
        G.Canvas.Brush().SetStyle(Case.Style);
        G.Canvas.Ellipse(-20, -20, 28, 28); // covers the surface, filled row by row
        EXPECT_EQ(G.Picture(), Case.Want) << "through a figure";
    }
}

TEST(Canvas, ClearBrushFillsNothing) {
    TFixture F(4, 4);
    F.Canvas.Brush().SetStyle(TBrushStyle::bsClear);
    F.Canvas.FillRect(Rect(0, 0, 4, 4));
    // FrameRect draws with the brush and not the pen, so a clear brush leaves no frame either.
    F.Canvas.FrameRect(Rect(0, 0, 4, 4));
    EXPECT_EQ(F.Picture(), (std::vector<std::string>{"....", "....", "....", "...."}));
}

// Solid runs are stored several pixels at a time, the last few again over the run's end: every
// width and start must still give exactly the run, nothing before or after it.
TEST(Canvas, SolidFillsCoverExactlyTheirRunAtEveryWidthAndStart) {
    // The furthest run ends at 4 + 40 = 44, which leaves at least four sentinel pixels to its
    // right in a row of 48. Rows 0 and 2 catch writes above and below.
    for (int Start = 0; Start < 5; ++Start)
        for (int Width = 0; Width <= 40; ++Width) {
            SCOPED_TRACE("start " + std::to_string(Start) + ", width " + std::to_string(Width));
            TPixels Px(48, 3);
            TCanvas Canvas;
            Canvas.Attach(Px.Surface);
            Canvas.Brush().SetColor(clRed);
            // A width of 0 is included: the rectangle is empty and must write nothing.
            Canvas.FillRect(Rect(Start, 1, Start + Width, 2));
            // Counting the wrong pixels gives one failure per run instead of one per pixel.
            int Wrong = 0;
            for (int Y = 0; Y < 3; ++Y)
                for (int X = 0; X < 48; ++X) {
                    const bool In = Y == 1 && X >= Start && X < Start + Width;
                    Wrong += Px.Surface.At(X, Y) != (In ? Red : Sentinel);
                }
            EXPECT_EQ(Wrong, 0);
        }
    for (int Width = 1; Width <= 40; ++Width) {
        TBitmap B;
        // The fill given to SetSize is checked at the same widths, here against clLime as the
        // pixel 0x0000FF00.
        B.SetSize(Width, 2, clLime);
        int Wrong = 0;
        for (int Y = 0; Y < 2; ++Y)
            for (int X = 0; X < Width; ++X)
                Wrong += B.Pixels().At(X, Y) != 0x0000FF00u;
        EXPECT_EQ(Wrong, 0) << "a new bitmap of width " << Width;
    }
}

TEST(Canvas, FrameRectDrawsOnePixelInTheBrushColour) {
    TFixture F(6, 5);
    // The right and bottom sides are exclusive, so the frame covers columns 1 to 4 and rows 1 to
    // 3.
    F.Canvas.FrameRect(Rect(1, 1, 5, 4));
    EXPECT_EQ(F.Picture(),
              (std::vector<std::string>{"......", ".BBBB.", ".B..B.", ".BBBB.", "......"}));
}

// ---------------------------------------------------------------------------------------------
// Shapes: GDI's pixels on tiny fixtures

struct TShapeCase {
    const char* Name;
    int W, H;
    std::function<void(TCanvas&)> Draw;
    // H strings of W letters, top row first, with the letters of PenBrush: P for the pen, B for
    // the brush, a dot for the untouched surface.
    std::vector<std::string> Want;
};

TEST(Canvas, ShapePixels) {
    // Figures leave out their right and bottom coordinates: Rectangle(1, 1, 6, 5) covers columns 1
    // to 5 and rows 1 to 4, and Ellipse(0, 0, 7, 7) leaves column 7 and row 7 alone. Corners given
    // in reverse order yield the same rectangle.
    const TShapeCase Cases[] = {
        {"Rectangle",
         8,
         6,
         [](TCanvas& C) { C.Rectangle(1, 1, 6, 5); },
         {"........", ".PPPPP..", ".PBBBP..", ".PBBBP..", ".PPPPP..", "........"}},
        {"RectangleReversedCorners",
         8,
         6,
         [](TCanvas& C) { C.Rectangle(6, 5, 1, 1); },
         {"........", ".PPPPP..", ".PBBBP..", ".PBBBP..", ".PPPPP..", "........"}},
        {"RectangleWithoutPenLosesRightAndBottom",
         8,
         6,
         [](TCanvas& C) {
             // Without an outline the figure is one column and one row smaller: the fill covers
             // columns 1 to 4 and rows 1 to 3.
             C.Pen().SetStyle(TPenStyle::psClear);
             C.Rectangle(1, 1, 6, 5);
         },
         {"........", ".BBBB...", ".BBBB...", ".BBBB...", "........", "........"}},
        {"RectangleClearBrush",
         6,
         5,
         [](TCanvas& C) {
             C.Brush().SetStyle(TBrushStyle::bsClear);
             C.Rectangle(0, 0, 5, 4);
         },
         {"PPPPP.", "P...P.", "P...P.", "PPPPP.", "......"}},
        {"RectangleWidePenIsCentredWithRoundJoins",
         10,
         9,
         [](TCanvas& C) {
             // The outline's path runs along columns 1 and 7 and rows 1 and 6. A pen 3 wide adds a
             // pixel on either side, giving columns 0 to 8 and rows 0 to 7, and the round joins
             // drop the four corner pixels.
             C.Pen().SetWidth(3);
             C.Rectangle(1, 1, 8, 7);
         },
         {".PPPPPPP..", "PPPPPPPPP.", "PPPPPPPPP.", "PPPBBBPPP.", "PPPBBBPPP.", "PPPPPPPPP.",
          "PPPPPPPPP.", ".PPPPPPP..", ".........."}},
        {"RectangleInsideFramePenStaysInside",
         8,
         7,
         [](TCanvas& C) {
             // The width of 2 goes inwards only: the outside stays at columns and rows 1 to 6, and
             // a 2 x 2 area is left for the brush.
             C.Pen().SetWidth(2);
             C.Pen().SetStyle(TPenStyle::psInsideFrame);
             C.Rectangle(1, 1, 7, 7);
         },
         {"........", ".PPPPPP.", ".PPPPPP.", ".PPBBPP.", ".PPBBPP.", ".PPPPPP.", ".PPPPPP."}},
        {"Ellipse",
         8,
         8,
         [](TCanvas& C) { C.Ellipse(0, 0, 7, 7); },
         {"..PPP...", ".PBBBP..", "PBBBBBP.", "PBBBBBP.", "PBBBBBP.", ".PBBBP..", "..PPP...",
          "........"}},
        {"RoundRect",
         9,
         7,
         [](TCanvas& C) { C.RoundRect(0, 0, 9, 7, 4, 4); },
         {".PPPPPPP.", "PBBBBBBBP", "PBBBBBBBP", "PBBBBBBBP", "PBBBBBBBP", "PBBBBBBBP",
          ".PPPPPPP."}},
        {"HorizontalLineLeavesItsEnd",
         6,
         2,
         [](TCanvas& C) {
             // The end point is left out, so columns 0 to 3 are drawn.
             C.MoveTo(0, 0);
             C.LineTo(4, 0);
         },
         {"PPPP..", "......"}},
        {"DiagonalLine",
         4,
         4,
         [](TCanvas& C) {
             C.MoveTo(0, 0);
             C.LineTo(3, 3);
         },
         {"P...", ".P..", "..P.", "...."}},
        {"ShallowLine",
         7,
         3,
         [](TCanvas& C) {
             // The row nearest the true line is taken: at column 1 the height is 0.33, giving row
             // 0, at column 2 it is 0.67, giving row 1, and at column 5 it is 1.67, giving row 2.
             C.MoveTo(0, 0);
             C.LineTo(6, 2);
         },
         {"PP.....", "..PPP..", ".....P."}},
        {"LineBackwards",
         6,
         2,
         [](TCanvas& C) {
             // It is the end that is dropped, not the right-hand pixel: going left from 5 to 1
             // draws columns 5 to 2.
             C.MoveTo(5, 1);
             C.LineTo(1, 1);
         },
         {"......", "..PPPP"}},
        {"WideLineHasRoundEndsAndCoversItsEnd",
         8,
         5,
         [](TCanvas& C) {
             // Unlike a thin line, a wide one covers its end point, and the round ends reach one
             // pixel beyond both, to columns 0 and 7.
             C.Pen().SetWidth(3);
             C.MoveTo(1, 2);
             C.LineTo(6, 2);
         },
         {"........", ".PPPPPP.", "PPPPPPPP", ".PPPPPP.", "........"}},
        {"DottedLineGapsTakeTheSolidBrushColour",
         13,
         1,
         [](TCanvas& C) {
             // Three pixels on, three off. With a solid brush the gaps are painted in the brush
             // colour.
             C.Pen().SetStyle(TPenStyle::psDot);
             C.MoveTo(0, 0);
             C.LineTo(13, 0);
         },
         {"PPPBBBPPPBBBP"}},
        {"DottedLineGapsStayWithAClearBrush",
         13,
         1,
         [](TCanvas& C) {
             C.Brush().SetStyle(TBrushStyle::bsClear);
             C.Pen().SetStyle(TPenStyle::psDot);
             C.MoveTo(0, 0);
             C.LineTo(13, 0);
         },
         {"PPP...PPP...P"}},
        {"DotsRunOnAcrossPolylineVertices",
         6,
         3,
         [](TCanvas& C) {
             // The pattern is counted along the whole path. Steps 0 to 2 are drawn, steps 3 to 5
             // fall on (3, 0), (4, 0) and (4, 1), and step 6 starts the next dot at (4, 2); the
             // end (4, 3) is left out.
             C.Brush().SetStyle(TBrushStyle::bsClear);
             C.Pen().SetStyle(TPenStyle::psDot);
             const TPoint P[] = {{0, 0}, {4, 0}, {4, 3}};
             C.Polyline(P, 3);
         },
         // Restarting at the corner would put a dot at (4, 0).
         {"PPP...", "......", "....P."}},
        {"Polygon",
         7,
         7,
         [](TCanvas& C) {
             // Four points are enough: the side from the last point back to the first is drawn by
             // Polygon.
             const TPoint P[] = {{1, 1}, {5, 1}, {5, 5}, {1, 5}};
             C.Polygon(P, 4);
         },
         {".......", ".PPPPP.", ".PBBBP.", ".PBBBP.", ".PBBBP.", ".PPPPP.", "......."}},
        {"PolygonEvenOdd",
         7,
         7,
         [](TCanvas& C) {
             // A square traced twice in the same direction: every interior pixel is crossed
             // twice, so the even-odd rule leaves it unfilled.
             C.Pen().SetStyle(TPenStyle::psClear);
             const TPoint P[] = {{1, 1}, {5, 1}, {5, 5}, {1, 5}, {1, 1}, {5, 1}, {5, 5}, {1, 5}};
             C.Polygon(P, 8);
         },
         {".......", ".......", ".......", ".......", ".......", ".......", "......."}},
        {"PolygonFillOnly",
         7,
         7,
         [](TCanvas& C) {
             // As with Rectangle, the fill alone stops short of the right column and the bottom
             // row that the outline would cover.
             C.Pen().SetStyle(TPenStyle::psClear);
             const TPoint P[] = {{1, 1}, {5, 1}, {5, 5}, {1, 5}};
             C.Polygon(P, 4);
         },
         {".......", ".BBBB..", ".BBBB..", ".BBBB..", ".BBBB..", ".......", "......."}},
    };
    for (const TShapeCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TFixture F(Case.W, Case.H);
        Case.Draw(F.Canvas);
        // Compares the whole surface, so a stray pixel anywhere fails the case.
        EXPECT_EQ(F.Picture(), Case.Want);
    }
}

TEST(Canvas, WideOutlinesAreTheSameWhereverTheyLie) {
    // The same figures drawn reaching to surface coordinates below zero (through the origin)
    // and wholly above it must differ only by the shift.
    auto Draw = [](TCanvas& C) {
        // Both an odd and an even width are drawn, since the middle of an even pen falls between
        // pixels and has to be rounded.
        C.Pen().SetWidth(3);
        C.MoveTo(1, 2);
        C.LineTo(12, 9);
        C.Pen().SetWidth(4);
        const TPoint P[] = {{2, 13}, {13, 11}, {5, 4}};
        C.Polyline(P, 3);
        C.Ellipse(3, 3, 12, 10);
    };
    // Shifted so that the surface's left edge cuts through the figures.
    for (int Shift = 1; Shift < 12; ++Shift) {
        // Near is 32 wide because it is read at X + Shift, which goes up to 15 + 11 = 26.
        TPixels Far(16, 16, White), Near(32, 16, White);
        TCanvas A, B;
        // The negative origin moves the figures left, so parts of them get negative surface
        // coordinates. Integer division in C++ rounds towards zero, so halving such a value
        // without care would round the other way than for a positive one and shift pixels.
        A.Attach(Far.Surface, {-Shift, 0}, Far.Surface.Bounds());
        B.Attach(Near.Surface);
        Draw(A);
        Draw(B);
        for (int Y = 0; Y < 16; ++Y)
            for (int X = 0; X < 16; ++X)
                ASSERT_EQ(Far.Surface.At(X, Y), Near.Surface.At(X + Shift, Y))
                    << "shift " << Shift << " at " << X << "," << Y;
    }
}

TEST(Canvas, FiguresTooLargeToTraceKeepTheirBoundary) {
    // Ellipses wider and taller than a corner is ever traced over are filled row by row from the
    // ellipse's equation: on a small surface at a side or the top of one, the outline lies on
    // the figure's first (or last) column and row, the brush inside it.
    constexpr int Big = 1 << 21, Half = Big / 2;
    const struct {
        const char* Name;
        TRect Figure;
        std::vector<std::string> Want;
    } Cases[] = {
        {"left side", Rect(2, -Half, 2 + Big, Half), {"..PBBBBBBB", "..PBBBBBBB", "..PBBBBBBB"}},
        {"right side", Rect(8 - Big, -Half, 8, Half), {"BBBBBBBP..", "BBBBBBBP..", "BBBBBBBP.."}},
        {"top", Rect(-Half, 1, Half, 1 + Big), {"..........", "PPPPPPPPPP", "BBBBBBBBBB"}},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TFixture F(10, 3);
        F.Canvas.Ellipse(Case.Figure);
        EXPECT_EQ(F.Picture(), Case.Want);
    }
}

TEST(Canvas, LineToMovesThePenPolylineDoesNot) {
    TFixture F(8, 8);
    F.Canvas.MoveTo(1, 1);
    F.Canvas.LineTo(5, 3);
    // The position becomes the end point although that pixel itself is not drawn.
    EXPECT_EQ(F.Canvas.PenPos(), Point(5, 3));
    const TPoint P[] = {{0, 0}, {7, 0}, {7, 7}};
    F.Canvas.Polyline(P, 3);
    EXPECT_EQ(F.Canvas.PenPos(), Point(5, 3));
    EXPECT_EQ(F.Px.Surface.At(7, 6), Black);
    EXPECT_EQ(F.Px.Surface.At(7, 7), White); // the last point is left out
}

TEST(Canvas, PenModesCombineEachPixelOnce) {
    TFixture F(10, 6);
    // Makes the surface red first, so the pen modes have a known colour to combine with.
    F.Canvas.FillRect(Rect(0, 0, 10, 6));
    F.Canvas.Pen().SetMode(TPenMode::pmXor);
    F.Canvas.Pen().SetColor(clWhite);
    F.Canvas.Pen().SetWidth(3);
    F.Canvas.MoveTo(1, 2);
    F.Canvas.LineTo(8, 3);
    // Stamps of a wide pen overlap; each pixel must still be combined once only.
    EXPECT_EQ(F.Px.Surface.At(4, 2), Red ^ White);
    EXPECT_EQ(F.Px.Surface.At(4, 0), Red);
    // Drawing the same line a second time with XOR must bring back the original picture on the
    // entire surface.
    F.Canvas.MoveTo(1, 2);
    F.Canvas.LineTo(8, 3);
    for (int Y = 0; Y < 6; ++Y)
        for (int X = 0; X < 10; ++X)
            ASSERT_EQ(F.Px.Surface.At(X, Y), Red) << X << "," << Y;

    F.Canvas.Pen().SetMode(TPenMode::pmNot);
    F.Canvas.Pen().SetWidth(1);
    F.Canvas.MoveTo(0, 0);
    F.Canvas.LineTo(3, 0);
    // The inversion takes in all 32 bits, so the unused top byte becomes 0xFF: the expected value
    // is 0xFF00FFFF.
    EXPECT_EQ(F.Px.Surface.At(0, 0), ~Red);
    F.Canvas.Pen().SetMode(TPenMode::pmNop);
    F.Canvas.MoveTo(0, 5);
    F.Canvas.LineTo(9, 5);
    EXPECT_EQ(F.Px.Surface.At(4, 5), Red);
}

TEST(Canvas, PixelAndSetPixel) {
    TPixels Px(6, 6, White);
    TCanvas C;
    // With this origin, canvas (0, 0) is surface (1, 1), and the clip leaves canvas coordinates 0
    // to 2 in both directions.
    C.Attach(Px.Surface, {1, 1}, Rect(1, 1, 4, 4));
    C.SetPixel(0, 0, RGB(1, 2, 3));
    EXPECT_EQ(Px.Surface.At(1, 1), 0x00010203u);
    EXPECT_EQ(C.Pixel(0, 0), RGB(1, 2, 3));
    // Surface (4, 4) exists, but the right and bottom sides of the clip are exclusive.
    EXPECT_EQ(C.Pixel(3, 3), clNone); // outside the clip
    EXPECT_EQ(C.Pixel(-1, 0), clNone);
    C.SetPixel(-1, -1, clBlack);
    EXPECT_EQ(Px.Surface.At(0, 0), White);
}

// ---------------------------------------------------------------------------------------------
// Text

int CountPixels(const TSurface& S, const TRect& R, std::function<bool(std::uint32_t)> Pred) {
    // R is in surface coordinates with exclusive right and bottom sides, and it is not cut to the
    // surface here, so the caller must pass one that fits.
    int N = 0;
    for (int Y = R.Top; Y < R.Bottom; ++Y)
        for (int X = R.Left; X < R.Right; ++X)
            N += Pred(S.At(X, Y)) ? 1 : 0;
    return N;
}

TEST(Canvas, TextOutFillsTheCellOnlyWithASolidBrush) {
    for (bool Solid : {true, false}) {
        SCOPED_TRACE(Solid ? "solid" : "clear");
        TPixels Px(60, 30, White);
        TCanvas C;
        C.Attach(Px.Surface);
        C.Font().SetColor(clBlack);
        C.Brush().SetColor(clYellow);
        if (!Solid)
            C.Brush().SetStyle(TBrushStyle::bsClear);
        // The measured extent is used as the cell that TextOut is held to below, so measuring and
        // drawing have to agree to the pixel.
        const TSize Size = C.TextExtent("Wq&");
        ASSERT_GT(Size.cx, 0);
        ASSERT_GT(Size.cy, 0);
        C.TextOut(3, 2, "Wq&");
        const TRect Cell = Bounds(3, 2, Size.cx, Size.cy);
        // TextOut leaves the pen at the right end of the cell, on the same top line, ready for
        // text to follow on.
        EXPECT_EQ(C.PenPos(), Point(3 + Size.cx, 2));
        const std::uint32_t Yellow = ColorToPixel(clYellow);
        auto IsYellow = [&](std::uint32_t P) { return P == Yellow; };
        auto IsWhite = [](std::uint32_t P) { return P == White; };
        // Whatever is neither background colour counts as ink, so the test does not depend on how
        // the edges of the glyphs are shaded.
        auto IsInk = [&](std::uint32_t P) { return P != Yellow && P != White; };
        EXPECT_GT(CountPixels(Px.Surface, Cell, IsInk), 0);
        if (Solid) {
            EXPECT_EQ(CountPixels(Px.Surface, Cell, IsWhite), 0);
            EXPECT_GT(CountPixels(Px.Surface, Cell, IsYellow), 0);
        } else {
            EXPECT_EQ(CountPixels(Px.Surface, Px.Surface.Bounds(), IsYellow), 0);
            EXPECT_GT(CountPixels(Px.Surface, Cell, IsWhite), 0);
        }
        // Nothing outside the cell.
        int Outside = CountPixels(Px.Surface, Px.Surface.Bounds(), IsWhite) -
                      CountPixels(Px.Surface, Cell, IsWhite);
        // The white pixels outside the cell must be all 1800 of the surface less the cell's own
        // area. This holds only while the cell lies wholly on the 60 x 30 surface, so a larger
        // font or a longer text needs a larger surface.
        EXPECT_EQ(Outside, 60 * 30 - Size.cx * Size.cy);
    }
}

TEST(Canvas, TextRectFillsAndClipsToItsRectangle) {
    TPixels Px(40, 30, White);
    TCanvas C;
    C.Attach(Px.Surface);
    C.Font().SetColor(clBlack);
    C.Brush().SetColor(clYellow);
    const TRect R = Rect(5, 5, 15, 12);
    // The text starts above and to the left of the rectangle and has to be cut on those sides as
    // well.
    C.TextRect(R, 2, 3, "WWWWWW");
    const std::uint32_t Yellow = ColorToPixel(clYellow);
    auto IsWhite = [](std::uint32_t P) { return P == White; };
    EXPECT_EQ(CountPixels(Px.Surface, R, IsWhite), 0);
    EXPECT_GT(CountPixels(Px.Surface, R, [&](std::uint32_t P) { return P != Yellow; }), 0);
    // The rectangle is 10 x 7, so exactly 1200 - 70 = 1130 pixels stay white.
    EXPECT_EQ(CountPixels(Px.Surface, Px.Surface.Bounds(), IsWhite),
              40 * 30 - R.Width() * R.Height());
}

// ---------------------------------------------------------------------------------------------
// Block transfers and graphics

TEST(Canvas, CopyRectTakesItsPatternFromTheDestinationBrush) {
    struct TCase {
        TCopyMode Mode;
        std::uint32_t Want;
    };
    // Destination brush red, source pixels blue, destination white.
    const TCase Cases[] = {{cmPatCopy, Red},
                           {cmMergeCopy, Red & Blue},
                           {cmSrcCopy, Blue},
                           {cmPatInvert, Red ^ White},
                           {cmSrcInvert, Blue ^ White}};
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Mode);
        TBitmap Src(4, 4);
        Src.Canvas().Brush().SetColor(clBlue);
        Src.Canvas().FillRect(Rect(0, 0, 4, 4));
        Src.Canvas().Brush().SetColor(clLime); // must not be the pattern
        TFixture F(4, 4);
        F.Canvas.SetCopyMode(Case.Mode);
        F.Canvas.CopyRect(Rect(0, 0, 3, 3), Src.Canvas(), Rect(0, 0, 3, 3));
        EXPECT_EQ(F.Px.Surface.At(1, 1), Case.Want);
        // The copy covers 3 x 3 pixels, so the last one keeps the destination's white.
        EXPECT_EQ(F.Px.Surface.At(3, 3), White);
    }
    // A system colour brush is taken as the table has it now.
    TBitmap Src(2, 2);
    TFixture F(2, 2);
    F.Canvas.Brush().SetColor(clBtnFace);
    // Set after the brush was given its colour, so the colour must be looked up when the copy is
    // made.
    SetSysColor(COLOR_BTNFACE, RGB(1, 2, 3));
    F.Canvas.SetCopyMode(cmPatCopy);
    F.Canvas.CopyRect(Rect(0, 0, 2, 2), Src.Canvas(), Rect(0, 0, 2, 2));
    // The pixels are already written, so resetting before the check does not affect it and leaves
    // the table as other tests expect it.
    ResetSysColors();
    EXPECT_EQ(F.Px.Surface.At(1, 1), 0x00010203u);
}

TEST(Canvas, CopyRectStretchesBetweenViews) {
    // Source: a 2 x 2 picture at (1, 1) of its surface, seen through a canvas with that origin.
    TPixels SrcPx(4, 4, White);
    // Four distinct values, so a swapped row or column shows in the picture.
    SrcPx.Surface.At(1, 1) = 0x000001;
    SrcPx.Surface.At(2, 1) = 0x000002;
    SrcPx.Surface.At(1, 2) = 0x000003;
    SrcPx.Surface.At(2, 2) = 0x000004;
    TCanvas Src;
    Src.Attach(SrcPx.Surface, {1, 1}, SrcPx.Surface.Bounds());
    TFixture F(6, 6);
    // The source rectangle is in the source canvas's coordinates, surface (1, 1) to (3, 3).
    // Ignoring that origin would bring in white from the surface's edge. Going from 2 x 2 to 4 x
    // 4, each source pixel becomes a block of 2 x 2.
    F.Canvas.CopyRect(Rect(1, 1, 5, 5), Src, Rect(0, 0, 2, 2));
    const std::map<std::uint32_t, char> L = {{White, '.'}, {1, '1'}, {2, '2'}, {3, '3'}, {4, '4'}};
    EXPECT_EQ(Picture(F.Px.Surface, L), (std::vector<std::string>{"......", ".1122.", ".1122.",
                                                                  ".3344.", ".3344.", "......"}));
}

TEST(Canvas, DrawHonoursTransparency) {
    TBitmap B(3, 2);
    B.Canvas().Brush().SetColor(clBlue);
    B.Canvas().FillRect(Rect(0, 0, 3, 2));
    B.Canvas().SetPixel(0, 1, clLime); // bottom-left: the transparent colour
    B.Canvas().SetPixel(2, 0, clLime);
    EXPECT_EQ(B.TransparentColor(), clLime);
    const std::map<std::uint32_t, char> L = {{White, '.'}, {Blue, 'b'}, {0x0000FF00, 'g'}};

    TFixture Opaque(5, 4);
    // Until SetTransparent is called, the pixels of the transparent colour are drawn like the
    // others.
    Opaque.Canvas.Draw(1, 1, B);
    EXPECT_EQ(Picture(Opaque.Px.Surface, L),
              (std::vector<std::string>{".....", ".bbg.", ".gbb.", "....."}));

    B.SetTransparent(true);
    TFixture Transparent(5, 4);
    Transparent.Canvas.Draw(1, 1, B);
    EXPECT_EQ(Picture(Transparent.Px.Surface, L),
              (std::vector<std::string>{".....", ".bb..", "..bb.", "....."}));

    TFixture Stretched(6, 4);
    // Each source pixel becomes a 2 x 2 block, and the transparent ones must leave gaps of the
    // same size.
    Stretched.Canvas.StretchDraw(Rect(0, 0, 6, 4), B);
    EXPECT_EQ(Picture(Stretched.Px.Surface, L),
              (std::vector<std::string>{"bbbb..", "bbbb..", "..bbbb", "..bbbb"}));
}

TEST(Canvas, DrawUsesTheCopyMode) {
    TBitmap B(2, 2);
    B.Canvas().Brush().SetColor(clBlue);
    B.Canvas().FillRect(Rect(0, 0, 2, 2));
    TFixture F(3, 3);
    F.Canvas.SetCopyMode(cmSrcInvert);
    F.Canvas.Draw(0, 0, B);
    // Blue ^ White is 0x00FFFF00; a plain copy would give blue.
    EXPECT_EQ(F.Px.Surface.At(0, 0), Blue ^ White);
    EXPECT_EQ(F.Px.Surface.At(2, 2), White);
}

} // namespace
