#include "controls/CopyMode.h"

#include "graphics/Bitmap.h"

namespace MiraCtrl {

using namespace Rtl;

const TEnumInfo& MirageCopyModeEnum() {
    static const TEnumInfo E{"TMirageCopyMode",
                             {"Blackness", "DstInvert", "MergeCopy", "MergePaint", "NotSrcCopy",
                              "NotSrcErase", "PatCopy", "PatInvert", "PatPaint", "SrcAnd",
                              "SrcCopy", "SrcErase", "SrcInvert", "SrcPaint", "Whiteness"}};
    return E;
}

void PaintOverlay(TControl& Control, TCanvas& Canvas, TColor Color, std::uint32_t RopCode,
                  bool Condition, const std::function<void(TCanvas&)>& Content) {
    // Nothing of the bitmap reaches the screen without the copy, so it is not made then.
    if (!Condition)
        return;
    TBitmap Overlay;
    Overlay.SetWidth(Control.Width());
    TCanvas& OC = Overlay.Canvas();
    OC.Brush().SetColor(Color);
    OC.Brush().SetStyle(TBrushStyle::bsSolid);
    TRect Client = Control.ClientRect();
    const int W = Control.Width(), H = Control.Height();
    if (Client == TRect{0, 0, W, H} && !Content) {
        // Every row of a plain overlay is the same: one row of Color is made, and the canvas
        // sees it as each of the H rows. The copy reads what it would read from the whole
        // bitmap, which may not be bigger than a bitmap may be.
        TBitmap::CheckSize(W, H);
        if (H > 0) {
            Overlay.SetSize(W, 1, Color);
            OC.Attach(TSurface{Overlay.ScanLine(0), W, H, 0});
        }
    } else if (Client == TRect{0, 0, W, H}) {
        // Made in Color at once: what the fill of the whole bitmap with the brush gives.
        Overlay.SetSize(W, H, Color);
    } else {
        Overlay.SetHeight(Control.Height());
        OC.FillRect(Client);
    }
    if (Content)
        Content(OC);
    Canvas.SetCopyMode(TCopyMode(RopCode));
    Canvas.CopyRect(Client, OC, Client);
}

} // namespace MiraCtrl
