/*
 * Checks the order, clipping and timing of painting by reading pixels back from a form's surface.
 * Small test controls of a known colour are given bounds and put on a form. A paint is then run,
 * either in full through PaintAll or, for what is owed, through Update, and the tests compare
 * pixels, paint counts and the clips recorded during Paint. Update has to run before counts are
 * reset or pixels read, because showing, hiding, moving onto a parent or recolouring only leaves a
 * paint owed.
 */
#include <mirage/core/Forms.h>
#include <mirage/stdctrls/Label.h>
#include <mirage/stdctrls/Panel.h>
#include <mirage/stdctrls/Shape.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace Rtl;

namespace {

// Paints its bounds in one colour, or XORs them (so painting twice over the same background
// would show), and records each paint.
class TSwatch : public TGraphicControl {
public:
    TSwatch(TComponent* Owner, TColor Color, bool Xor = false)
        : TGraphicControl(Owner), FColor(Color), FXor(Xor) {
        // Only the plain fill covers every pixel of its bounds, so only it may claim csOpaque. An
        // XOR swatch needs its parent painted beneath it first.
        if (!Xor)
            SetControlStyle(ControlStyle() | csOpaque);
    }
    void Paint() override {
        Canvas().Brush().SetColor(FColor);
        Canvas().Brush().SetStyle(TBrushStyle::bsSolid);
        if (FXor) {
            Canvas().SetCopyMode(cmPatInvert);
            // PatInvert combines the brush with the destination and ignores the source, so the
            // canvas can be passed as its own source.
            Canvas().CopyRect(ClientRect(), Canvas(), ClientRect());
        } else {
            Canvas().FillRect(ClientRect());
        }
        PaintedClip = Canvas().ClipRect();
    }
    // Holds the clip of the latest paint only, in the control's own coordinates.
    TRect PaintedClip;

private:
    TColor FColor;
    bool FXor;
};

// A form or panel that records the clip of each of its own paints.
template <class T> class TRecording : public T {
public:
    using T::T;
    // The clip is stored on each call, so a paint split over several rectangles leaves one entry
    // for each.
    void Paint() override {
        Clips.push_back(this->Canvas().ClipRect());
        T::Paint();
    }
    std::vector<TRect> Clips;
};

// Rectangles that merely touch have an empty intersection and do not count as meeting; an empty
// list meets nothing.
bool MeetsAny(const std::vector<TRect>& Clips, const TRect& R) {
    return std::any_of(Clips.begin(), Clips.end(),
                       [&](const TRect& C) { return !IntersectRect(C, R).IsEmpty(); });
}

TColor At(TForm& F, int X, int Y) {
    return PixelToColor(F.Surface().Pixels().At(X, Y));
}

// Each test starts from a 40 by 30 white form that has already been painted once, so a pixel no
// control covers reads as white.
struct TFormFixture : ::testing::Test {
    TForm F{nullptr};
    void SetUp() override {
        F.SetClientWidth(40);
        F.SetClientHeight(30);
        F.SetColor(clWhite);
        F.PaintAll();
    }
};

} // namespace

TEST_F(TFormFixture, InvalidatePaintsNothingUntilUpdate) {
    auto* S = new TSwatch(&F, clRed);
    S->SetBounds(5, 5, 10, 10);
    S->SetParent(&F);
    // Settles the paint owed for putting the swatch on the form, so that the counts start from a
    // clean state.
    F.Update();
    S->ResetPaintCounts();
    EXPECT_FALSE(F.HasPendingPaint());

    S->Invalidate();
    EXPECT_EQ(S->PaintCounts().Invalidates, 1);
    EXPECT_EQ(S->PaintCounts().Paints, 0);
    EXPECT_TRUE(F.HasPendingPaint());
    F.Update();
    EXPECT_EQ(S->PaintCounts().Paints, 1);
    EXPECT_FALSE(F.HasPendingPaint());
    EXPECT_EQ(At(F, 5, 5), clRed);
    EXPECT_EQ(At(F, 14, 14), clRed);
    EXPECT_EQ(At(F, 15, 15), clWhite) << "right and bottom are exclusive";
}

TEST_F(TFormFixture, RepaintPaintsBeforeItReturnsWithAFreshBackgroundBeneath) {
    auto* Under = new TSwatch(&F, clBlue);
    Under->SetBounds(0, 0, 20, 20);
    Under->SetParent(&F);
    auto* Over = new TSwatch(&F, 0x00FFFF00, /*Xor*/ true);
    Over->SetBounds(10, 10, 20, 20);
    Over->SetParent(&F);
    F.Update();
    Over->ResetPaintCounts();
    TColor Once = At(F, 12, 12);
    EXPECT_EQ(Once, TColor(0xFF0000 ^ (0x00FFFF00 & 0xFFFFFF)));
    // The count is odd on purpose. With the first paint, three repaints make four XORs; on a
    // background that was not renewed these would cancel out and leave plain blue, whereas two
    // repaints would hide the fault.
    for (int I = 0; I < 3; ++I)
        Over->Repaint();
    EXPECT_EQ(Over->PaintCounts().Repaints, 3);
    EXPECT_EQ(Over->PaintCounts().Invalidates, 0);
    EXPECT_EQ(Over->PaintCounts().Paints, 3);
    EXPECT_EQ(At(F, 12, 12), Once) << "the XOR overlay met the background once per paint";
    // This pixel lies outside the blue swatch, which ends at 20, so the overlay meets the form's
    // white there.
    EXPECT_EQ(At(F, 25, 25), TColor(0xFFFFFF ^ 0xFFFF00));
}

TEST_F(TFormFixture, HiddenOrParentlessControlsPaintNothingAndInvalidateHarmlessly) {
    // With neither owner nor parent there is no surface to paint on, and both calls must still
    // return normally.
    TSwatch Loose(nullptr, clRed);
    Loose.Invalidate();
    Loose.Repaint();
    EXPECT_EQ(Loose.PaintCounts().Paints, 0);

    auto* S = new TSwatch(&F, clRed);
    S->SetBounds(0, 0, 10, 10);
    S->SetVisible(false);
    S->SetParent(&F);
    F.PaintAll();
    EXPECT_EQ(S->PaintCounts().Paints, 0);
    EXPECT_EQ(At(F, 1, 1), clWhite);
    S->SetVisible(true);
    F.Update();
    EXPECT_EQ(At(F, 1, 1), clRed);
    S->SetVisible(false);
    F.Update();
    EXPECT_EQ(At(F, 1, 1), clWhite) << "the place it left is repainted";
}

TEST_F(TFormFixture, ChildrenAreClippedToTheirParentAndWindowedOnesLieAbove) {
    auto* Panel = new TPanel(&F);
    Panel->SetBounds(10, 10, 10, 10);
    Panel->SetBevelOuter(TPanelBevel::bvNone);
    Panel->SetColor(clGreen);
    auto* Inner = new TSwatch(&F, clRed);
    // In form coordinates the swatch starts at 10 + 5 = 15 and would reach 35, but the panel ends
    // at 20. That leaves 5 by 5 pixels, the clip expected at the end.
    Inner->SetBounds(5, 5, 20, 20); // reaches far beyond the panel
    Inner->SetParent(Panel);
    auto* Below = new TSwatch(&F, clBlue);
    Below->SetBounds(0, 0, 15, 15);
    Panel->SetParent(&F);
    Below->SetParent(&F); // inserted later, but graphic: below the panel
    F.PaintAll();
    // Both the panel (10 to 19) and the blue swatch (0 to 14) cover this pixel, so it shows which
    // of them is painted last.
    EXPECT_EQ(At(F, 12, 12), clGreen) << "panel over the graphic control";
    EXPECT_EQ(At(F, 16, 16), clRed) << "the panel's child";
    EXPECT_EQ(At(F, 22, 22), clWhite) << "the child is clipped to its parent";
    EXPECT_EQ(At(F, 5, 5), clBlue);
    EXPECT_EQ(Inner->PaintedClip, Rect(0, 0, 5, 5)) << "its canvas's clip, in its coordinates";
}

TEST_F(TFormFixture, SystemColourChangeReachesEveryControlAndRepaints) {
    auto* P = new TPanel(&F);
    P->SetBevelOuter(TPanelBevel::bvNone);
    P->SetColor(clBtnFace);
    P->SetBounds(0, 0, 10, 10);
    P->SetParent(&F);
    F.PaintAll();
    EXPECT_EQ(At(F, 5, 5), ColorToRGB(clBtnFace));
    // The panel's Color stays clBtnFace; only what that system colour resolves to changes, so the
    // panel has to be repainted without any property being set on it.
    SetSysColor(COLOR_BTNFACE, clTeal);
    F.Update();
    EXPECT_EQ(At(F, 5, 5), clTeal);
    // System colours are shared beyond this form, so they are put back here. A failed EXPECT does
    // not end the test, so this line is still reached.
    ResetSysColors();
    F.Update();
    EXPECT_EQ(At(F, 5, 5), TColor(0xC0C0C0));
}

TEST_F(TFormFixture, LabelFillsItsAreaUnlessTransparent) {
    auto* Back = new TSwatch(&F, clBlue);
    Back->SetBounds(0, 0, 40, 30);
    Back->SetParent(&F);
    auto* L = new TLabel(&F);
    // Keeps the bounds at 30 by 20, so that the pixel at 28, 18 stays inside the label.
    L->SetAutoSize(false);
    L->SetBounds(0, 0, 30, 20);
    L->SetColor(clYellow);
    L->SetParent(&F);
    F.PaintAll();
    EXPECT_EQ(At(F, 28, 18), clYellow);
    // The yellow pixels are already on the surface, so the swatch beneath must be painted again
    // too, not just the label.
    L->SetTransparent(true);
    F.Update();
    EXPECT_EQ(At(F, 28, 18), clBlue);
}

// Each opaque child paints all of its bounds after its parent, so the parent's own paint leaves
// them out; everything else of the parent is still painted, and a hidden child or one that only
// tints what lies beneath cuts nothing out.
TEST(PaintCycle, AParentPaintsItselfOnlyWhereNoOpaqueChildLies) {
    TRecording<TForm> F(nullptr);
    F.SetClientWidth(40);
    F.SetClientHeight(30);
    F.SetColor(clWhite);
    auto* Opaque = new TSwatch(&F, clRed);
    Opaque->SetBounds(5, 5, 10, 10);
    Opaque->SetParent(&F);
    auto* Hidden = new TSwatch(&F, clRed);
    Hidden->SetBounds(20, 0, 10, 10);
    Hidden->SetVisible(false);
    Hidden->SetParent(&F);
    auto* Tint = new TSwatch(&F, 0x00FFFF00, /*Xor*/ true);
    Tint->SetBounds(30, 20, 10, 5);
    Tint->SetParent(&F);
    auto* Panel = new TRecording<TPanel>(&F);
    Panel->SetBevelOuter(TPanelBevel::bvNone);
    Panel->SetColor(clGreen);
    Panel->SetBounds(0, 20, 20, 10);
    Panel->SetParent(&F);
    auto* Inner = new TSwatch(&F, clBlue);
    Inner->SetBounds(2, 2, 5, 5);
    Inner->SetParent(Panel);
    F.PaintAll();

    // What the pixels were before matters nowhere.
    const TSurface S = F.Surface().Pixels();
    // S shares the form's pixels, so the marker colour written here is what the next PaintAll has
    // to cover, and the count further down reads the result through the same S.
    for (int Y = 0; Y < S.Height; ++Y)
        for (int X = 0; X < S.Width; ++X)
            S.At(X, Y) = 0x00FF00FF;
    F.Clips.clear();
    Panel->Clips.clear();
    F.PaintAll();
    EXPECT_FALSE(MeetsAny(F.Clips, Opaque->BoundsRect()));
    EXPECT_FALSE(MeetsAny(F.Clips, Panel->BoundsRect()));
    // Clips and bounds are both in the panel's coordinates here, as they are in the form's for the
    // checks above.
    EXPECT_FALSE(MeetsAny(Panel->Clips, Inner->BoundsRect()));
    EXPECT_TRUE(MeetsAny(F.Clips, Hidden->BoundsRect()));
    EXPECT_TRUE(MeetsAny(F.Clips, Tint->BoundsRect()));
    // Each clip is compared with those after it, which covers every pair once; for the last one
    // the range is empty.
    for (std::size_t I = 0; I < F.Clips.size(); ++I)
        EXPECT_FALSE(MeetsAny({F.Clips.begin() + std::ptrdiff_t(I) + 1, F.Clips.end()}, F.Clips[I]))
            << "the form paints no pixel twice";
    int Stale = 0;
    // The top byte is masked off, so only the colour is compared. A tint over an unpainted pixel
    // would alter the marker and escape this count, which is why the tinted pixel is also checked
    // by value below.
    for (int Y = 0; Y < S.Height; ++Y)
        for (int X = 0; X < S.Width; ++X)
            Stale += (S.At(X, Y) & 0x00FFFFFFu) == 0x00FF00FFu;
    EXPECT_EQ(Stale, 0);
    EXPECT_EQ(At(F, 5, 5), clRed);
    EXPECT_EQ(At(F, 25, 5), clWhite) << "beneath the hidden child";
    EXPECT_EQ(At(F, 35, 22), TColor(0xFFFFFF ^ 0xFFFF00)) << "the tint met the form's white";
    EXPECT_EQ(At(F, 1, 21), clGreen);
    EXPECT_EQ(At(F, 3, 23), clBlue);

    // Covered all over: the form's own paint is not called at all.
    auto* Cover = new TSwatch(&F, clNavy);
    // Exactly the client area, so nothing is left over for the form to paint.
    Cover->SetBounds(0, 0, 40, 30);
    Cover->SetParent(&F);
    F.Clips.clear();
    F.PaintAll();
    EXPECT_TRUE(F.Clips.empty());
    EXPECT_EQ(At(F, 39, 0), clNavy);
    // And the same in a paint cycle of what is owed.
    Cover->SetVisible(false);
    // The clips were just found empty, so whatever is recorded now comes from this Update alone.
    F.Update();
    EXPECT_FALSE(F.Clips.empty());
    EXPECT_FALSE(MeetsAny(F.Clips, Opaque->BoundsRect()));
    EXPECT_EQ(At(F, 39, 0), clWhite);
}
