// Where the self-drawn button and the runtime's speed button part, though both run on the one
// button model: each test gives a TMirageButton and a TSpeedButton the same input and shows
// what each makes of it. Everything else about the two is the model's and is tested with each.

#include <mirage/controls/MiraCtrl.h>
#include <mirage/core/Forms.h>
#include <mirage/display/HeadlessBackend.h>
#include <mirage/stdctrls/Panel.h>
#include <mirage/stdctrls/SpeedButton.h>

#include <gtest/gtest.h>

#include <memory>

using namespace Rtl;
using namespace MiraCtrl;

namespace {

// A form of 200 x 100 at (300, 200) on the screen; each button, 40 x 20, sits on a panel of its
// own: the self-drawn one at (10, 10) of the form, the speed button at (110, 10).
struct TButtonDifferences : ::testing::Test {
    std::unique_ptr<TForm> Form = MakeForm();
    TPanel* MiragePanel = AddPanel(0);
    TPanel* SpeedPanel = AddPanel(100);
    TMirageButton* Mirage = Place(new TMirageButton(Form.get()), *MiragePanel);
    TSpeedButton* Speed = Place(new TSpeedButton(Form.get()), *SpeedPanel);
    THeadlessBackend H{*Form};
    int MirageClicks = 0, SpeedClicks = 0;

    static std::unique_ptr<TForm> MakeForm() {
        auto F = std::make_unique<TForm>(nullptr);
        F->SetBounds(300, 200, 200, 100);
        return F;
    }
    TPanel* AddPanel(int Left) {
        auto* P = new TPanel(Form.get());
        P->SetBounds(Left, 0, 100, 100);
        P->SetParent(Form.get());
        return P;
    }
    template <class TButton> TButton* Place(TButton* B, TPanel& Panel) {
        B->SetBounds(10, 10, 40, 20);
        B->SetParent(&Panel);
        return B;
    }
    void SetUp() override {
        Mirage->OnClick = [this](TObject*) { ++MirageClicks; };
        Speed->OnClick = [this](TObject*) { ++SpeedClicks; };
        H.Paint();
        Mirage->ResetPaintCounts();
        Speed->ResetPaintCounts();
    }
    // The pointer over a button, in the button's coordinates.
    void MoveOver(const TControl& B, int X, int Y) {
        H.Move(B.Parent()->Left() + B.Left() + X, B.Top() + Y);
    }
};

} // namespace

// A grouped button that is not down, pressed and released outside with no move between: the
// speed button goes back to Up, the self-drawn one keeps the pressed look the press gave it
// (only a move would have shown Up). Both repaint at once and neither clicks.
TEST_F(TButtonDifferences, AGroupedReleaseOutsideWithoutAMove) {
    Mirage->SetGroupIndex(1);
    Speed->SetGroupIndex(1);
    for (TControl* B : {static_cast<TControl*>(Mirage), static_cast<TControl*>(Speed)}) {
        B->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeMouseLParam(5, 5));
        B->ResetPaintCounts();
        B->Perform(WM_LBUTTONUP, 0, MakeMouseLParam(5, 41));
        EXPECT_EQ(B->PaintCounts().Repaints, 1) << B->ClassName();
    }
    EXPECT_EQ(Mirage->State(), ButtonState::Pressed);
    EXPECT_EQ(Speed->State(), TButtonState::bsUp);
    EXPECT_FALSE(Mirage->Down());
    EXPECT_FALSE(Speed->Down());
    EXPECT_EQ(MirageClicks + SpeedClicks, 0);
}

// A button made flat while the pointer is over it shows no hot look yet; a move over it without
// a press lights the speed button (painted at once, and only the once), the self-drawn one
// waits for the next enter or release.
TEST_F(TButtonDifferences, AMoveWithoutAPressOverAFlatButtonThatIsNotHot) {
    MoveOver(*Mirage, 5, 5);
    Mirage->SetFlat(true);
    Mirage->ResetPaintCounts();
    MoveOver(*Mirage, 6, 5);
    EXPECT_FALSE(Mirage->MouseInside());
    EXPECT_EQ(Mirage->PaintCounts().Invalidates + Mirage->PaintCounts().Repaints, 0);

    MoveOver(*Speed, 5, 5);
    Speed->SetFlat(true);
    Speed->ResetPaintCounts();
    MoveOver(*Speed, 6, 5);
    EXPECT_TRUE(Speed->MouseInControl());
    EXPECT_EQ(Speed->PaintCounts().Repaints, 1);
    // Once it is hot, moves over it ask for nothing more.
    Speed->ResetPaintCounts();
    MoveOver(*Speed, 7, 5);
    EXPECT_TRUE(Speed->MouseInControl());
    EXPECT_EQ(Speed->PaintCounts().Invalidates + Speed->PaintCounts().Repaints, 0);
}

// The accelerator of an enabled button: the self-drawn button takes it whether it is visible or
// not and whatever its parent shows; the speed button only while it is visible on a parent
// that shows. Taken or not, nothing is pressed or painted.
TEST_F(TButtonDifferences, TheAcceleratorOfAButtonThatDoesNotShow) {
    Mirage->SetCaption("&Go");
    Speed->SetCaption("&Go");
    struct {
        const char* Name;
        bool ButtonVisible, PanelVisible;
        bool WantMirage, WantSpeed;
    } const Cases[] = {
        {"visible on a visible parent", true, true, true, true},
        {"hidden", false, true, true, false},
        {"on a hidden parent", true, false, true, false},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        for (TControl* B : {static_cast<TControl*>(Mirage), static_cast<TControl*>(Speed)}) {
            B->SetVisible(C.ButtonVisible);
            B->Parent()->SetVisible(C.PanelVisible);
            B->ResetPaintCounts();
        }
        MirageClicks = SpeedClicks = 0;
        EXPECT_EQ(Mirage->Perform(CM_DIALOGCHAR, 'g', 0), C.WantMirage ? 1 : 0);
        EXPECT_EQ(Speed->Perform(CM_DIALOGCHAR, 'g', 0), C.WantSpeed ? 1 : 0);
        EXPECT_EQ(MirageClicks, C.WantMirage ? 1 : 0);
        EXPECT_EQ(SpeedClicks, C.WantSpeed ? 1 : 0);
        EXPECT_EQ(Mirage->State(), ButtonState::Up);
        EXPECT_EQ(Speed->State(), TButtonState::bsUp);
        EXPECT_EQ(Mirage->PaintCounts().Invalidates + Mirage->PaintCounts().Repaints, 0);
        EXPECT_EQ(Speed->PaintCounts().Invalidates + Speed->PaintCounts().Repaints, 0);
    }
}
