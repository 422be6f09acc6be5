/*
 * Paints a captioned label over a solid blue shape on a form and reads pixels back to see how the
 * label's colour combines with what lies beneath. The fixture parents the shape before the label,
 * so the label is painted on top of it. The tests then set transparency or the copy mode, paint,
 * and check one pixel clear of the caption or count colours over the whole label.
 */
#include <mirage/controls/MiraCtrl.h>
#include <mirage/core/Forms.h>
#include <mirage/stdctrls/Shape.h>

#include <gtest/gtest.h>

using namespace Rtl;
using namespace MiraCtrl;

namespace {

TColor At(TForm& F, int X, int Y) {
    return PixelToColor(F.Surface().Pixels().At(X, Y));
}

struct TLabelFixture : ::testing::Test {
    TForm F{nullptr};
    TShape* Back = nullptr;
    TMirageLabel* Label = nullptr;
    void SetUp() override {
        F.SetClientWidth(80);
        F.SetClientHeight(30);
        Back = new TShape(&F);
        Back->SetBounds(0, 0, 80, 30);
        Back->Brush().SetColor(clBlue);
        Back->Pen().SetColor(clBlue);
        Back->SetParent(&F);
        Label = new TMirageLabel(&F);
        Label->SetAutoSize(false);
        Label->SetBounds(10, 5, 60, 20);
        Label->SetColor(clRed);
        Label->Font().SetColor(clWhite);
        Label->SetCaption("Mm");
        Label->SetParent(&F);
    }
    // Counts over the label's own area, x from 10 to 69 and y from 5 to 24, which is 60 x 20 =
    // 1200 pixels. The limits repeat the bounds given in SetUp, so the two have to change
    // together.
    int CountOther(TColor C) {
        int N = 0;
        for (int Y = 5; Y < 25; ++Y)
            for (int X = 10; X < 70; ++X)
                N += At(F, X, Y) != C;
        return N;
    }
    int CountOf(TColor C) {
        int N = 0;
        for (int Y = 5; Y < 25; ++Y)
            for (int X = 10; X < 70; ++X)
                N += At(F, X, Y) == C;
        return N;
    }
};

} // namespace

TEST(MirageLabel, StartsWithSrcPaintAndTheLabelsDefaults) {
    TMirageLabel L(nullptr);
    EXPECT_EQ(L.MirageMode(), TMirageCopyMode::SrcPaint);
    EXPECT_EQ(L.RopCode(), 0x00EE0086u);
    EXPECT_FALSE(L.Transparent());
    EXPECT_TRUE(L.AutoSize());
    EXPECT_GE(L.PaintCounts().Invalidates, 1) << "the constructor went through the setter";
    EXPECT_EQ(L.ClassName(), "TMirageLabel");
    const TPropInfo* Last = L.ClassInfo().AllProperties().back();
    EXPECT_EQ(Last->Name, "MirageMode");
    EXPECT_FALSE(Last->Default.has_value()) << "always written";
}

TEST_F(TLabelFixture, OpaqueLabelPaintsAsThePlainLabel) {
    F.PaintAll();
    EXPECT_EQ(At(F, 11, 24), clRed) << "filled with its colour, no overlay";
    EXPECT_GT(CountOther(clRed), 15) << "the caption";
}

TEST_F(TLabelFixture, TransparentLabelTintsTheBackgroundAndDrawsTheTextOnTop) {
    Label->SetTransparent(true);
    F.PaintAll();
    EXPECT_EQ(At(F, 11, 24), clFuchsia) << "red OR blue";
    EXPECT_EQ(At(F, 5, 5), clBlue) << "outside the label";
    EXPECT_GT(CountOther(clFuchsia), 15) << "the caption";
    EXPECT_GT(CountOf(clWhite), 3) << "the caption keeps its font colour";
    EXPECT_EQ(CountOf(clRed), 0);

    Label->SetTransparent(false);
    F.Update();
    EXPECT_EQ(At(F, 11, 24), clRed);
    Label->SetTransparent(true);
    F.Update();
    EXPECT_EQ(At(F, 11, 24), clFuchsia);
    EXPECT_EQ(Label->MirageMode(), TMirageCopyMode::SrcPaint);
}

TEST_F(TLabelFixture, SrcCopyShowsASolidBlockWithTheCaption) {
    Label->SetTransparent(true);
    Label->SetMirageMode(TMirageCopyMode::SrcCopy);
    F.PaintAll();
    EXPECT_EQ(CountOf(clBlue), 0);
    // 600 is half of the label's 1200 pixels; the other half is leeway for the caption and its
    // edges.
    EXPECT_GT(CountOf(clRed), 600);
    EXPECT_GT(CountOther(clRed), 15);
}

TEST_F(TLabelFixture, RepaintCombinesWithAFreshBackgroundEachTime) {
    Label->SetTransparent(true);
    Label->SetMirageMode(TMirageCopyMode::SrcInvert);
    F.PaintAll();
    TColor Once = At(F, 11, 24);
    Label->Repaint();
    Label->Repaint();
    EXPECT_EQ(At(F, 11, 24), Once);
}

TEST_F(TLabelFixture, OverlayBitmapTooLargeRaisesAndLeavesTheFormUsable) {
    std::size_t Old = GetBitmapLimit();
    // 400 is well below the 1200 pixels the overlay needs, so painting the transparent label has
    // to fail.
    SetBitmapLimit(100 * 4);
    Label->SetTransparent(true);
    EXPECT_THROW(F.PaintAll(), EOutOfResources);
    // EXPECT_THROW carries on after a failure, so the old limit is put back in either case, before
    // the second paint and for the tests that follow.
    SetBitmapLimit(Old);
    F.PaintAll();
    EXPECT_EQ(At(F, 11, 24), clFuchsia);
}
