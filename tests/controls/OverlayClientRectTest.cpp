// The overlay covers the control's client rectangle, as the control reports it: a descendant
// whose client area is smaller than its bounds gets its overlay there and nowhere else.

#include <mirage/controls/MiraCtrl.h>
#include <mirage/core/Forms.h>
#include <mirage/stdctrls/Shape.h>

#include <gtest/gtest.h>

using namespace Rtl;
using namespace MiraCtrl;

namespace {

class TInsetLabel : public TMirageLabel {
public:
    using TMirageLabel::TMirageLabel;
    TRect ClientRect() const override { return {3, 2, Width() - 4, Height() - 1}; }
};

} // namespace

TEST(OverlayClientRect, OnlyTheClientAreaIsCoveredInTheOverlayColour) {
    TForm F(nullptr);
    F.SetClientWidth(30);
    F.SetClientHeight(20);
    auto* Back = new TShape(&F);
    Back->SetBounds(0, 0, 30, 20);
    Back->Brush().SetColor(clBlue);
    Back->Pen().SetColor(clBlue);
    Back->SetParent(&F);
    auto* Label = new TInsetLabel(&F);
    Label->SetAutoSize(false);
    Label->SetBounds(5, 5, 20, 10);
    Label->SetCaption("");
    Label->SetTransparent(true);
    Label->SetColor(clRed);
    Label->SetMirageMode(TMirageCopyMode::SrcCopy);
    Label->SetParent(&F);
    F.PaintAll();
    for (int Y = 0; Y < 20; ++Y)
        for (int X = 0; X < 30; ++X) {
            // The client area in form coordinates: (5 + 3, 5 + 2) to (5 + 16, 5 + 9).
            const bool Client = X >= 8 && X < 21 && Y >= 7 && Y < 14;
            ASSERT_EQ(PixelToColor(F.Surface().Pixels().At(X, Y)), Client ? clRed : clBlue)
                << X << "," << Y;
        }
}
