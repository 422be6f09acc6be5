// One form file read and painted with the screen at 96 and at 192 pixels per inch: every control
// at twice its place and size, its copy mode as it was, its font twice as high, and text drawn
// at that height.

#include <mirage/controls/MiraCtrl.h>
#include <mirage/core/Forms.h>
#include <mirage/core/Scaling.h>
#include <mirage/stdctrls/Label.h>
#include <mirage/streaming/Streaming.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

using namespace Rtl;
using namespace MiraCtrl;

namespace {

// Sizes are odd in places (61, 101, 33), so a scaled value can't come from rounding: 61 must
// become exactly 122. The four Mirage controls each have a different copy mode, and panels nest
// two deep. Only Speed and Text give font heights of their own. The tests look controls up by
// these names and count them, so a control added here also changes the expected total.
constexpr const char* FormText = R"(object F: TForm
  Left = 5
  Top = 7
  ClientHeight = 150
  ClientWidth = 320
  Font.Height = -11
  PixelsPerInch = 96
  TextHeight = 13
  object Push: TMirageButton
    Left = 10
    Top = 10
    Width = 60
    Height = 25
    Caption = 'Push'
    ColorBtn = clLime
    MirageMode = SrcAnd
  end
  object Speed: TMiraSpeedBtn
    Left = 80
    Top = 10
    Width = 61
    Height = 25
    Caption = 'Speed'
    Font.Height = -13
    MirageMode = SrcInvert
  end
  object Box: TPanel
    Left = 10
    Top = 45
    Width = 200
    Height = 95
    object Over: TMirageLabel
      Left = 8
      Top = 6
      Width = 101
      Height = 21
      AutoSize = False
      Caption = 'Over'
      MirageMode = NotSrcCopy
      Transparent = True
    end
    object Inner: TPanel
      Left = 8
      Top = 35
      Width = 180
      Height = 50
      object Deep: TMirageButton
        Left = 3
        Top = 5
        Width = 70
        Height = 33
        Caption = 'Deep'
        MirageMode = MergePaint
      end
      object Text: TLabel
        Left = 80
        Top = 5
        Width = 90
        Height = 33
        AutoSize = False
        Caption = 'HH'
        Color = clWhite
        Font.Color = clBlack
        Font.Height = -16
      end
    end
  end
end
)";

// Sets the screen's density for one scope. The destructor puts back DefaultPixelsPerInch, not the
// value found before, so these scopes must not be nested.
struct TScreenAt {
    explicit TScreenAt(int Dpi) { Screen().SetPixelsPerInch(Dpi); }
    ~TScreenAt() { Screen().SetPixelsPerInch(DefaultPixelsPerInch); }
};

// Reads and paints while the screen is still at Dpi; the form then outlives that setting. The
// result is null when the root object is not a form, and Root frees the object in that case.
std::unique_ptr<TCustomForm> ReadAt(int Dpi) {
    TScreenAt At(Dpi);
    std::unique_ptr<TComponent> Root(ReadFormFromString(FormText));
    auto* Form = dynamic_cast<TCustomForm*>(Root.get());
    if (!Form)
        return nullptr;
    // Ownership passes from Root to the returned pointer; without the release both would delete
    // the form.
    Root.release();
    Form->PaintAll();
    return std::unique_ptr<TCustomForm>(Form);
}

std::uint32_t RopCodeOf(TComponent& C) {
    if (auto* L = dynamic_cast<TMirageLabel*>(&C))
        return L->RopCode();
    if (auto* S = dynamic_cast<TMiraSpeedBtn*>(&C))
        return S->RopCode();
    if (auto* B = dynamic_cast<TMirageButton*>(&C))
        return B->RopCode();
    // Panels and plain labels have no copy mode; 0 on both forms makes them compare equal.
    return 0;
}

// Visits each parent before its children, at any depth.
void ForEachControl(TWinControl& Parent, const std::function<void(TControl&)>& Proc) {
    for (int I = 0; I < Parent.ControlCount(); ++I) {
        TControl& C = *Parent.Controls(I);
        Proc(C);
        if (auto* W = dynamic_cast<TWinControl*>(&C))
            ForEachControl(*W, Proc);
    }
}

// The rows of R (form coordinates) that hold a dark pixel: the height of black text on white.
int InkRows(const TCustomForm& F, const TRect& R) {
    // The cast is only there to reach Surface(); the pixels are just read.
    TSurface S = const_cast<TCustomForm&>(F).Surface().Pixels();
    int First = -1, Last = -1;
    for (int Y = R.Top; Y < R.Bottom; ++Y)
        for (int X = R.Left; X < R.Right; ++X)
            if ((S.At(X, Y) & 0xFF) < 0x80) {
                if (First < 0)
                    First = Y;
                Last = Y;
                // One dark pixel is enough to count the row.
                break;
            }
    // Counts from the first inked row to the last, blank rows between them included: 12 to 21
    // gives 10. No ink gives 0.
    return First < 0 ? 0 : Last - First + 1;
}

} // namespace

TEST(FormScaling, AFormReadAt192HasEveryControlAtTwiceItsPlaceAndSize) {
    RegisterClasses();
    auto At96 = ReadAt(96);
    auto At192 = ReadAt(192);
    ASSERT_NE(At96, nullptr);
    ASSERT_NE(At192, nullptr);
    EXPECT_EQ(At96->PixelsPerInch(), 96);
    EXPECT_EQ(At192->PixelsPerInch(), 192);
    EXPECT_EQ(At96->Surface().Width(), 320);
    EXPECT_EQ(At192->Surface().Width(), 640);
    EXPECT_EQ(At192->Surface().Height(), 300);
    EXPECT_EQ(At192->Left(), 5) << "the form's place on the screen stays";
    EXPECT_EQ(At192->Font().Height(), -22);
    int Seen = 0;
    ForEachControl(*At96, [&](TControl& Small) {
        ++Seen;
        SCOPED_TRACE(Small.Name());
        TControl& Big = dynamic_cast<TControl&>(*At192->FindComponent(Small.Name()));
        EXPECT_EQ(Big.Left(), 2 * Small.Left());
        EXPECT_EQ(Big.Top(), 2 * Small.Top());
        EXPECT_EQ(Big.Width(), 2 * Small.Width());
        EXPECT_EQ(Big.Height(), 2 * Small.Height());
        // Left is relative to the parent, while this adds up the whole chain: Deep lies at 10 + 8
        // + 3 = 21, and at 42 on the large form.
        EXPECT_EQ(Big.FormOrigin().X, 2 * Small.FormOrigin().X);
        EXPECT_EQ(Big.Font().Height(), 2 * Small.Font().Height());
        // A control that takes its font from its parent must still do so after scaling.
        EXPECT_EQ(Big.ParentFont(), Small.ParentFont());
        EXPECT_EQ(RopCodeOf(Big), RopCodeOf(Small));
    });
    // Guards against a walk that visits too few controls and so passes with nothing compared.
    EXPECT_EQ(Seen, 7);
    EXPECT_EQ(RopCodeOf(*At192->FindComponent("Over")), 0x00330008u) << "NotSrcCopy";
    EXPECT_EQ(RopCodeOf(*At192->FindComponent("Deep")), 0x00BB0226u) << "MergePaint";

    // Text is drawn at the doubled height: its ink is about twice
    // as high.
    auto InkOf = [](const TCustomForm& F) {
        const TControl& T = dynamic_cast<const TControl&>(*F.FindComponent("Text"));
        // BoundsRect is in the parent's coordinates, so the parent's origin turns it into the form
        // coordinates that InkRows needs.
        TPoint O = T.Parent()->FormOrigin();
        return InkRows(F, T.BoundsRect().Offset(O.X, O.Y));
    };
    const int Small = InkOf(*At96), Big = InkOf(*At192);
    // Needed before the range checks: if no text were drawn, 0 and 0 would satisfy both of them.
    EXPECT_GT(Small, 6);
    // Glyph rows need not double exactly, so three rows either way are allowed: 12 rows accept 21
    // to 27.
    EXPECT_GE(Big, 2 * Small - 3);
    EXPECT_LE(Big, 2 * Small + 3);
}
