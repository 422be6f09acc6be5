#pragma once
// The runtime's device context: a surface seen through an origin and a clip rectangle, with the
// objects a GDI-style drawing call reads (brush, pen, text and background colours). TCanvas owns
// one and hands it out as its Handle; the OS-style free functions below take it.

#include <mirage/graphics/Surface.h>
#include <mirage/graphics/Types.h>

#include <cstdint>

namespace Rtl {

// Hatch styles of a brush, in the operating system's numbering.
enum : int {
    HS_HORIZONTAL = 0,
    HS_VERTICAL = 1,
    HS_FDIAGONAL = 2,
    HS_BDIAGONAL = 3,
    HS_CROSS = 4,
    HS_DIAGCROSS = 5,
};

// Background modes.
enum : int { TRANSPARENT = 1, OPAQUE = 2 };

// The brush a raster operation takes its pattern from.
struct TBrushState {
    enum class TKind : std::uint8_t { Solid, Hatched, Null };
    TKind Kind = TKind::Solid;
    std::uint32_t Pixel = 0x00FFFFFF; // surface pixel of the brush colour (X byte 0)
    int Hatch = HS_HORIZONTAL;        // for Hatched
};

struct TPenState {
    enum class TStyle : std::uint8_t { Solid, Dash, Dot, DashDot, DashDotDot, Null, InsideFrame };
    TStyle Style = TStyle::Solid;
    std::uint32_t Pixel = 0;
    int Width = 1;
    int Rop2 = 13; // R2_COPYPEN
};

struct TDeviceContext {
    TSurface Surface;
    TPoint Origin; // where logical (0, 0) lies on the surface
    TRect Clip;    // in surface coordinates, always inside the surface
    TBrushState Brush;
    TPenState Pen;
    std::uint32_t TextPixel = 0;
    std::uint32_t BkPixel = 0x00FFFFFF;
    int BkMode = OPAQUE;
    TPoint PenPos; // logical

    // Clip rectangle in logical coordinates.
    TRect LogicalClip() const { return Clip.Offset(-Origin.X, -Origin.Y); }
    // Restricts Clip to the surface; call after changing Surface or Clip by hand.
    void NormaliseClip() { Clip = IntersectRect(Clip, Surface.Bounds()); }
};

using HDC = TDeviceContext*;

// Raster-operation codes of the named operations.
enum : std::uint32_t {
    BLACKNESS = 0x00000042,
    DSTINVERT = 0x00550009,
    MERGECOPY = 0x00C000CA,
    MERGEPAINT = 0x00BB0226,
    NOTSRCCOPY = 0x00330008,
    NOTSRCERASE = 0x001100A6,
    PATCOPY = 0x00F00021,
    PATINVERT = 0x005A0049,
    PATPAINT = 0x00FB0A09,
    SRCAND = 0x008800C6,
    SRCCOPY = 0x00CC0020,
    SRCERASE = 0x00440328,
    SRCINVERT = 0x00660046,
    SRCPAINT = 0x00EE0086,
    WHITENESS = 0x00FF0062,
};

// Block transfers. Coordinates are logical coordinates of their DC; everything is clipped to the
// destination's clip rectangle and to the pixels the source actually has. Return false only for
// a null destination (or a null source where the operation reads one).
bool BitBlt(HDC Dest, int X, int Y, int Width, int Height, HDC Src, int XSrc, int YSrc,
            std::uint32_t Rop);
bool PatBlt(HDC Dest, int X, int Y, int Width, int Height, std::uint32_t Rop);
// Nearest-neighbour stretch of the source rectangle onto the destination rectangle, then the
// raster operation per pixel. A negative width or height mirrors.
bool StretchBlt(HDC Dest, int X, int Y, int Width, int Height, HDC Src, int XSrc, int YSrc,
                int WidthSrc, int HeightSrc, std::uint32_t Rop);

// Background and text state, as the operating system's calls of the same names.
std::uint32_t SetBkColor(HDC DC, std::uint32_t ColorRef);
int SetBkMode(HDC DC, int Mode);
std::uint32_t SetTextColor(HDC DC, std::uint32_t ColorRef);

// DrawEdge edges and flags.
enum : unsigned {
    BDR_RAISEDOUTER = 0x0001,
    BDR_SUNKENOUTER = 0x0002,
    BDR_RAISEDINNER = 0x0004,
    BDR_SUNKENINNER = 0x0008,
    BDR_OUTER = BDR_RAISEDOUTER | BDR_SUNKENOUTER,
    BDR_INNER = BDR_RAISEDINNER | BDR_SUNKENINNER,
    BDR_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER,
    BDR_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER,
    EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER,
    EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER,
    EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER,
    EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER,

    BF_LEFT = 0x0001,
    BF_TOP = 0x0002,
    BF_RIGHT = 0x0004,
    BF_BOTTOM = 0x0008,
    BF_TOPLEFT = BF_TOP | BF_LEFT,
    BF_TOPRIGHT = BF_TOP | BF_RIGHT,
    BF_BOTTOMLEFT = BF_BOTTOM | BF_LEFT,
    BF_BOTTOMRIGHT = BF_BOTTOM | BF_RIGHT,
    BF_RECT = BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM,
    BF_DIAGONAL = 0x0010,
    BF_DIAGONAL_ENDTOPRIGHT = BF_DIAGONAL | BF_TOP | BF_RIGHT,
    BF_DIAGONAL_ENDTOPLEFT = BF_DIAGONAL | BF_TOP | BF_LEFT,
    BF_DIAGONAL_ENDBOTTOMLEFT = BF_DIAGONAL | BF_BOTTOM | BF_LEFT,
    BF_DIAGONAL_ENDBOTTOMRIGHT = BF_DIAGONAL | BF_BOTTOM | BF_RIGHT,
    BF_MIDDLE = 0x0800,
    BF_SOFT = 0x1000,
    BF_ADJUST = 0x2000,
    BF_FLAT = 0x4000,
    BF_MONO = 0x8000,
};

// Draws the edge along the inside of Rect (logical coordinates) in the system colours. With
// BF_ADJUST, Rect is shrunk by the edge's width on each side drawn. With BF_DIAGONAL each layer
// is one diagonal line of the square in the rectangle's corner that the sides name (the
// BF_DIAGONAL_END* values), BF_MIDDLE fills the part of the rectangle on one side of it, and
// BF_ADJUST moves the named sides in by the number of layers.
bool DrawEdge(HDC DC, TRect& Rect, unsigned Edge, unsigned Flags);

} // namespace Rtl
