#pragma once
// TCanvas: the library's drawing surface object, over a device context of our own. A canvas is
// either a bitmap's own canvas or a view on part of another surface (an origin and a clip), which
// is how a control draws on its form. Every operation clips to the clip rectangle and to the
// surface; nothing is ever written outside.

#include <mirage/base/Persistent.h>
#include <mirage/graphics/Brush.h>
#include <mirage/graphics/DeviceContext.h>
#include <mirage/graphics/Font.h>
#include <mirage/graphics/Pen.h>
#include <mirage/graphics/Types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace Rtl {

class TGraphic;

using TCopyMode = std::int32_t;
constexpr TCopyMode cmBlackness = BLACKNESS;
constexpr TCopyMode cmDstInvert = DSTINVERT;
constexpr TCopyMode cmMergeCopy = MERGECOPY;
constexpr TCopyMode cmMergePaint = MERGEPAINT;
constexpr TCopyMode cmNotSrcCopy = NOTSRCCOPY;
constexpr TCopyMode cmNotSrcErase = NOTSRCERASE;
constexpr TCopyMode cmPatCopy = PATCOPY;
constexpr TCopyMode cmPatInvert = PATINVERT;
constexpr TCopyMode cmPatPaint = PATPAINT;
constexpr TCopyMode cmSrcAnd = SRCAND;
constexpr TCopyMode cmSrcCopy = SRCCOPY;
constexpr TCopyMode cmSrcErase = SRCERASE;
constexpr TCopyMode cmSrcInvert = SRCINVERT;
constexpr TCopyMode cmSrcPaint = SRCPAINT;
constexpr TCopyMode cmWhiteness = WHITENESS;

class TCanvas : public TPersistent {
public:
    // A canvas on nothing: every drawing call does nothing until it is attached.
    TCanvas();
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;
    ~TCanvas() override;

    // Attaches the canvas to a surface: logical (0, 0) at Origin, drawing restricted to Clip
    // (surface coordinates; cut to the surface).
    void Attach(const TSurface& Surface, TPoint Origin, const TRect& Clip);
    void Attach(const TSurface& Surface) { Attach(Surface, {0, 0}, Surface.Bounds()); }
    void Detach();
    bool Attached() const { return !FDC.Surface.IsEmpty() || FDC.Surface.Bits != nullptr; }

    TBrush& Brush() { return FBrush; }
    TPen& Pen() { return FPen; }
    TFont& Font() { return FFont; }
    const TFont& Font() const { return FFont; }
    TCopyMode CopyMode() const { return FCopyMode; }
    void SetCopyMode(TCopyMode Value) { FCopyMode = Value; }

    // The clip rectangle in logical coordinates.
    TRect ClipRect() const { return FDC.LogicalClip(); }
    // Narrows the clip to R (logical) within the current clip; returns the previous clip
    // (surface coordinates) for RestoreClip.
    TRect IntersectClip(const TRect& R);
    void RestoreClip(const TRect& SurfaceClip);

    // The device context, brought in line with Brush, Pen and Font first.
    HDC Handle();

    void FillRect(const TRect& R);
    void FrameRect(const TRect& R);
    void Rectangle(int X1, int Y1, int X2, int Y2);
    void Rectangle(const TRect& R) { Rectangle(R.Left, R.Top, R.Right, R.Bottom); }
    void RoundRect(int X1, int Y1, int X2, int Y2, int X3, int Y3);
    void Ellipse(int X1, int Y1, int X2, int Y2);
    void Ellipse(const TRect& R) { Ellipse(R.Left, R.Top, R.Right, R.Bottom); }
    void MoveTo(int X, int Y);
    void LineTo(int X, int Y);
    TPoint PenPos() const { return FDC.PenPos; }
    void Polyline(const TPoint* Points, int Count);
    void Polygon(const TPoint* Points, int Count);

    TColor Pixel(int X, int Y) const; // clNone outside the surface or the clip
    void SetPixel(int X, int Y, TColor Color);

    // Text in Font, top-left of the cell at (X, Y). A solid brush fills the cell first.
    void TextOut(int X, int Y, std::string_view Text);
    // Text clipped to R; with a solid brush R is filled first.
    void TextRect(const TRect& R, int X, int Y, std::string_view Text);
    TSize TextExtent(std::string_view Text) const;
    int TextWidth(std::string_view Text) const { return TextExtent(Text).cx; }
    int TextHeight(std::string_view Text) const { return TextExtent(Text).cy; }

    // Draws a graphic at (X, Y), its size unchanged.
    void Draw(int X, int Y, const TGraphic& Graphic);
    void StretchDraw(const TRect& R, const TGraphic& Graphic);
    // Block transfer with CopyMode; the pattern is this canvas's brush. Stretches when the
    // rectangles differ in size.
    void CopyRect(const TRect& Dest, TCanvas& Source, const TRect& SourceRect);

    // Called after any drawing call (the paint cycle counts them; tests watch them).
    std::function<void()> OnChange;

private:
    void SyncBrush();
    void SyncPen();
    void Changed();

    TDeviceContext FDC;
    TBrush FBrush;
    TPen FPen;
    TFont FFont;
    TCopyMode FCopyMode = cmSrcCopy;
};

} // namespace Rtl
