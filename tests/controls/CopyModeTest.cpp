/*
 * Checks copy modes at two levels: the raster code a label holds after its mode is set, and the
 * pixels that code gives when a form is painted. The pixel tests share a fixture whose Paint
 * recolours two swatches and the label above them, repaints the form, and leaves the result to be
 * sampled from the form's surface. The label must come after the swatches, since its overlay is
 * combined with what they have already drawn.
 */
#include <mirage/controls/MiraCtrl.h>
#include <mirage/core/Forms.h>
#include <mirage/stdctrls/Shape.h>

#include <gtest/gtest.h>

using namespace Rtl;
using namespace MiraCtrl;

namespace {

// Shows the surface as last painted, so a property change is seen only after PaintAll or Update.
TColor At(TForm& F, int X, int Y) {
    return PixelToColor(F.Surface().Pixels().At(X, Y));
}

// A form of 20 x 10: the left half one colour, the right half another, with a transparent
// label over all of it.
struct TOverlayFixture : ::testing::Test {
    // Owns the shapes and labels created with it, so the raw pointers below need no delete.
    TForm F{nullptr};
    TShape* Left = nullptr;
    TShape* Right = nullptr;
    TMirageLabel* Label = nullptr;

    void SetUp() override {
        F.SetClientWidth(20);
        F.SetClientHeight(10);
        Left = Swatch(0, clWhite);
        Right = Swatch(10, clBlack);
        Label = new TMirageLabel(&F);
        Label->SetAutoSize(false);
        Label->SetBounds(0, 0, 20, 10);
        Label->SetTransparent(true);
        Label->SetParent(&F);
    }
    // Pen and brush share one colour, so the outline cannot differ from the fill: all ten columns
    // from X give the same background.
    TShape* Swatch(int X, TColor C) {
        auto* S = new TShape(&F);
        S->SetBounds(X, 0, 10, 10);
        S->Brush().SetColor(C);
        S->Pen().SetColor(C);
        S->SetParent(&F);
        return S;
    }
    void Paint(TColor LabelColor, TMirageCopyMode Mode, TColor LeftColor, TColor RightColor) {
        Left->Brush().SetColor(LeftColor);
        Left->Pen().SetColor(LeftColor);
        Right->Brush().SetColor(RightColor);
        Right->Pen().SetColor(RightColor);
        Label->SetColor(LabelColor);
        Label->SetMirageMode(Mode);
        // The whole form is painted again, backgrounds first, so a mode that reads the destination
        // never meets the previous row's result.
        F.PaintAll();
    }
};

} // namespace

// One label goes through all ordered pairs, a mode followed by itself included, so a code left
// over from the mode before would show.
TEST(CopyModes, EveryModeSetsItsCodeWhateverCameBefore) {
    TMirageLabel L(nullptr);
    for (int From = 0; From < MirageCopyModeCount; ++From)
        for (int To = 0; To < MirageCopyModeCount; ++To) {
            L.SetMirageMode(TMirageCopyMode(From));
            L.SetMirageMode(TMirageCopyMode(To));
            ASSERT_EQ(L.RopCode(), MirageRopCodes[std::size_t(To)]) << From << " -> " << To;
        }
    // The loop compares with the table the codes are kept in; these literals also catch a wrong
    // entry there.
    L.SetMirageMode(TMirageCopyMode::Blackness);
    EXPECT_EQ(L.RopCode(), 0x00000042u);
    L.SetMirageMode(TMirageCopyMode::SrcAnd);
    EXPECT_EQ(L.RopCode(), 0x008800C6u);
    EXPECT_EQ(*MirageCopyModeEnum().NameOf(9), "SrcAnd");
    EXPECT_EQ(MirageCopyModeEnum().Names.size(), 15u);
}

TEST(CopyModes, SameModeRequestsNothingAndAnUnknownOneKeepsTheCode) {
    TMirageLabel L(nullptr);
    L.SetMirageMode(TMirageCopyMode::SrcInvert);
    L.ResetPaintCounts();
    L.SetMirageMode(TMirageCopyMode::SrcInvert);
    EXPECT_EQ(L.PaintCounts().Invalidates, 0);

    // 200 lies beyond the last ordinal, 14, so no code belongs to it. The count was zero just
    // before, so the one request comes from this call.
    L.SetMirageMode(static_cast<TMirageCopyMode>(200));
    EXPECT_EQ(static_cast<int>(L.MirageMode()), 200) << "stored and read back unchanged";
    EXPECT_EQ(L.RopCode(), 0x00660046u) << "the previous code stays";
    EXPECT_EQ(L.PaintCounts().Invalidates, 1) << "a repaint is still requested";
}

TEST_F(TOverlayFixture, ModesCombineTheOverlayWithWhatLiesBeneath) {
    struct TCase {
        TMirageCopyMode Mode;
        TColor Overlay, Left, Right; // Left and Right: the backgrounds
        TColor WantLeft, WantRight;
    };
    // Colours combine bit by bit: SrcPaint of red 0000FF over blue FF0000 gives fuchsia FF00FF,
    // and over black stays red. White under SrcAnd and black under SrcPaint leave the background
    // as it was. DstInvert appears with two overlays to show that the overlay plays no part: teal
    // 808000 becomes 7F7FFF both times.
    const TCase Cases[] = {
        {TMirageCopyMode::SrcAnd, clLime, clWhite, clBlack, clLime, clBlack},
        {TMirageCopyMode::SrcPaint, clRed, clBlue, clBlack, clFuchsia, clRed},
        {TMirageCopyMode::SrcPaint, clBlack, clTeal, clOlive, clTeal, clOlive},
        {TMirageCopyMode::SrcPaint, clWhite, clTeal, clOlive, clWhite, clWhite},
        {TMirageCopyMode::SrcAnd, clWhite, clTeal, clOlive, clTeal, clOlive},
        {TMirageCopyMode::SrcAnd, clBlack, clTeal, clOlive, clBlack, clBlack},
        {TMirageCopyMode::SrcCopy, clNavy, clTeal, clOlive, clNavy, clNavy},
        {TMirageCopyMode::SrcInvert, clWhite, clTeal, clBlack, TColor(0x7F7FFF), clWhite},
        {TMirageCopyMode::DstInvert, clRed, clTeal, clBlack, TColor(0x7F7FFF), clWhite},
        {TMirageCopyMode::DstInvert, clLime, clTeal, clBlack, TColor(0x7F7FFF), clWhite},
        {TMirageCopyMode::Blackness, clRed, clWhite, clTeal, clBlack, clBlack},
        {TMirageCopyMode::Whiteness, clRed, clBlack, clTeal, clWhite, clWhite},
        {TMirageCopyMode::NotSrcCopy, clRed, clBlack, clTeal, clAqua, clAqua},
        {TMirageCopyMode::SrcErase, clWhite, clTeal, clBlack, TColor(0x7F7FFF), clWhite},
        {TMirageCopyMode::NotSrcErase, clRed, clBlack, clLime, clAqua, clBlue},
        {TMirageCopyMode::MergePaint, clWhite, clTeal, clBlack, clTeal, clBlack},
    };
    Label->SetCaption("");
    for (const TCase& C : Cases) {
        Paint(C.Overlay, C.Mode, C.Left, C.Right);
        std::string Name = *MirageCopyModeEnum().NameOf(int(C.Mode));
        // Columns 2 and 17 lie well inside the halves, which meet at column 10.
        EXPECT_EQ(At(F, 2, 5), C.WantLeft) << Name << " over the left half";
        EXPECT_EQ(At(F, 17, 5), C.WantRight) << Name << " over the right half";
    }
}

TEST_F(TOverlayFixture, PatternModesUseTheControlCanvassBrushNotTheOverlayColour) {
    Label->SetCaption("");
    Label->Canvas().Brush().SetColor(clBlue);
    Label->Canvas().Brush().SetStyle(TBrushStyle::bsSolid);
    // The label's paint leaves its canvas brush clear after drawing the caption; a pattern
    // mode meets whatever brush the canvas holds when the overlay is copied.
    Paint(clRed, TMirageCopyMode::PatCopy, clWhite, clBlack);
    TColor Brush = At(F, 2, 5);
    EXPECT_NE(Brush, clRed) << "never the overlay colour";
    EXPECT_EQ(At(F, 17, 5), Brush) << "the background plays no part";
}

// Since (D ^ S) ^ S is D, teal 808000 becomes 92B456 under the first label and 808000 again under
// the second.
TEST_F(TOverlayFixture, SrcInvertTwiceRestoresTheBackground) {
    Label->SetCaption("");
    Paint(TColor(0x123456), TMirageCopyMode::SrcInvert, clTeal, clOlive);
    // A second overlay in the same place, painted on top of the first one.
    auto* Second = new TMirageLabel(&F);
    Second->SetAutoSize(false);
    Second->SetBounds(0, 0, 20, 10);
    Second->SetTransparent(true);
    Second->SetColor(TColor(0x123456));
    Second->SetMirageMode(TMirageCopyMode::SrcInvert);
    Second->SetParent(&F);
    // Both overlays must be applied in one pass over fresh backgrounds; an odd number of
    // inversions would leave the colours changed.
    F.PaintAll();
    EXPECT_EQ(At(F, 2, 5), clTeal);
    EXPECT_EQ(At(F, 17, 5), clOlive);
}

TEST_F(TOverlayFixture, ZeroSizeCopiesNothingAndAResizeIsCoveredWhole) {
    Label->SetCaption("");
    Label->SetBounds(0, 0, 0, 10);
    // Black over white with SrcCopy would show even a single copied column.
    Paint(clBlack, TMirageCopyMode::SrcCopy, clWhite, clWhite);
    EXPECT_EQ(At(F, 0, 5), clWhite);
    Label->SetBounds(0, 0, 20, 10);
    // Update instead of PaintAll: the repaint has to come from what the resize itself requested.
    // Opposite corners then prove that the new bounds are covered.
    F.Update();
    EXPECT_EQ(At(F, 0, 0), clBlack);
    EXPECT_EQ(At(F, 19, 9), clBlack);
}
