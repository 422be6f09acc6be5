/*
 * Paints a form into its own surface and reads pixels back, to check the dot grid a form shows
 * while it is designed. Bounds, children and the designing flag are set before painting, because
 * the pixels change only when something is painted.
 */
#include <mirage/core/Forms.h>
#include <mirage/stdctrls/Panel.h>

#include <gtest/gtest.h>

using namespace Rtl;

namespace {

// The mask drops the top byte; expected colours are masked the same way before they are compared.
TColor At(TCustomForm& F, int X, int Y) {
    return PixelToColor(F.Surface().Pixels().At(X, Y)) & 0xFFFFFF;
}

} // namespace

TEST(DesignGrid, ADesignedFormHasADotAtEveryMultipleOfEightUnderItsControls) {
    TForm F(nullptr);
    F.SetBounds(0, 0, 40, 32);
    auto* P = new TPanel(&F);
    P->SetBounds(16, 16, 24, 16);
    P->SetParent(&F);
    F.SetDesigning(true);
    F.PaintAll();
    const TColor Face = ColorToRGB(clBtnFace) & 0xFFFFFF;
    for (int Y = 0; Y < 32; ++Y)
        for (int X = 0; X < 40; ++X) {
            if (P->BoundsRect().Contains({X, Y}))
                continue;
            const bool Dot = X % 8 == 0 && Y % 8 == 0;
            ASSERT_EQ(At(F, X, Y), Dot ? clBlack : Face) << X << "," << Y;
        }
    EXPECT_NE(At(F, 24, 24), clBlack) << "the panel lies over the grid";

    // A rectangle that begins between dots gets the dots inside it, and only those.
    F.Surface().Canvas().Brush().SetColor(clRed);
    F.Surface().Canvas().FillRect(Rect(0, 0, 40, 32));
    // The red fill marks what this call leaves alone. Right and bottom are excluded, so x runs
    // from 5 to 16 and y from 3 to 8, and of the dots only (8,8) and (16,8) fall inside.
    F.PaintRect(Rect(5, 3, 17, 9));
    EXPECT_EQ(At(F, 8, 8), clBlack);
    EXPECT_EQ(At(F, 16, 8), clBlack);
    EXPECT_EQ(At(F, 9, 8), Face);
    EXPECT_EQ(At(F, 0, 0), clRed);
    EXPECT_EQ(At(F, 8, 0), clRed);
    EXPECT_EQ(At(F, 24, 8), clRed);
}

TEST(DesignGrid, AFormAtRunTimeHasNoGrid) {
    TForm F(nullptr);
    F.SetBounds(0, 0, 24, 24);
    F.PaintAll();
    for (int Y = 0; Y < 24; ++Y)
        for (int X = 0; X < 24; ++X)
            ASSERT_EQ(At(F, X, Y), ColorToRGB(clBtnFace) & 0xFFFFFF) << X << "," << Y;
}
