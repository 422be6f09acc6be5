#include <mirage/controls/CopyMode.h>

#include <mirage/graphics/Bitmap.h>

#include <limits>

namespace MiraCtrl {

using namespace Rtl;

const TEnumInfo& MirageCopyModeEnum() {
    static const TEnumInfo E{"TMirageCopyMode",
                             {"Blackness", "DstInvert", "MergeCopy", "MergePaint", "NotSrcCopy",
                              "NotSrcErase", "PatCopy", "PatInvert", "PatPaint", "SrcAnd",
                              "SrcCopy", "SrcErase", "SrcInvert", "SrcPaint", "Whiteness"},
                             // Code may set any byte; what is written as a number reads back.
                             std::numeric_limits<std::uint8_t>::max()};
    return E;
}

void PaintOverlay(TControl& Control, TCanvas& Canvas, TColor Color, std::uint32_t RopCode,
                  bool Condition, const std::function<void(TCanvas&)>& Content) {
    // Nothing of the bitmap reaches the screen without the copy, so it is not made then.
    if (!Condition)
        return;
    // Only the part being painted is made: the canvas's clip within the control. The overlay
    // canvas's origin puts the part at its place in control coordinates, so the content and the
    // copy address the same pixels a bitmap of the whole control would hold there.
    Canvas.SetCopyMode(TCopyMode(RopCode));
    const TRect Part = IntersectRect(Canvas.ClipRect(), Control.ClientRect());
    if (Part.IsEmpty())
        return;
    const int W = Part.Width(), H = Part.Height();
    const TPoint Origin{-Part.Left, -Part.Top};
    TBitmap Overlay;
    TCanvas& OC = Overlay.Canvas();
    OC.Brush().SetColor(Color);
    OC.Brush().SetStyle(TBrushStyle::bsSolid);
    if (!Content) {
        // Every row of a plain overlay is the same: one row of Color is made, and the canvas
        // sees it as each of the H rows. The copy reads what it would read from the whole
        // bitmap, which may not be bigger than a bitmap may be.
        TBitmap::CheckSize(W, H);
        Overlay.SetSize(W, 1, Color);
        const TSurface Rows{Overlay.ScanLine(0), W, H, 0};
        OC.Attach(Rows, Origin, Rows.Bounds());
    } else {
        // Made in Color at once: what the fill of the whole part with the brush gives.
        Overlay.SetSize(W, H, Color);
        OC.Attach(Overlay.Pixels(), Origin, Overlay.Pixels().Bounds());
        Content(OC);
    }
    Canvas.CopyRect(Part, OC, Part);
}

} // namespace MiraCtrl
