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
    Overlay.SetHeight(Control.Height());
    TCanvas& OC = Overlay.Canvas();
    OC.Brush().SetColor(Color);
    OC.Brush().SetStyle(TBrushStyle::bsSolid);
    TRect Client = Control.ClientRect();
    OC.FillRect(Client);
    if (Content)
        Content(OC);
    Canvas.SetCopyMode(TCopyMode(RopCode));
    Canvas.CopyRect(Client, OC, Client);
}

} // namespace MiraCtrl
