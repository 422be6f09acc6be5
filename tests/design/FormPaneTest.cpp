/*
 * Drives the form design pane as a user would, with mouse and key events sent through a headless
 * backend to a host window, and checks what comes of them. Tests give points in the designed
 * form's coordinates; the fixture turns them into host window points before sending them. Results
 * are read from the designer (selection, bounds, undo) or by comparing the host's pixels with the
 * form's own. The host shows a change only once it is painted, so a pixel check follows a paint by
 * the backend. The grid rounding is tested on its own, without the fixture.
 */
#include <design/Designer.h>
#include <design/FormPane.h>

#include <mirage/base/Keys.h>
#include <mirage/controls/MiraCtrl.h>
#include <mirage/core/Clipboard.h>
#include <mirage/display/HeadlessBackend.h>
#include <mirage/stdctrls/Edit.h>
#include <mirage/stdctrls/Panel.h>
#include <mirage/streaming/Streaming.h>

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

using namespace Rtl;
using namespace MiraCtrl;
using namespace MirageDesign;

namespace {

// The pane on a host window beside an edit box, as the design host has it.
class FormPaneTest : public ::testing::Test {
protected:
    // OnPainted is set before the pane attaches, so the pane finds a handler there that it must
    // keep calling and give back when it lets go. The focus goes to the pane last, so that Key
    // reaches it without a click.
    void SetUp() override {
        RegisterClasses();
        D = TDesigner::New(MirageTest::OutputPath("pane-new.dfm"));
        D->Form().OnPainted = [this](const TRect& R) { FormPainted.push_back(R); };
        Host = std::make_unique<TForm>(nullptr);
        Host->SetBounds(0, 0, 640, 420);
        Edit = new TEdit(Host.get());
        Edit->SetBounds(540, 8, 90, 21);
        Edit->SetTabStop(true);
        Edit->SetParent(Host.get());
        Pane = new TFormPane(Host.get());
        Pane->SetBounds(10, 20, 500, 360);
        Pane->SetParent(Host.get());
        Pane->Attach(D.get(), nullptr);
        Backend = std::make_unique<THeadlessBackend>(*Host);
        Backend->Paint();
        Pane->SetFocus();
    }
    // Released from the user to the used: the backend refers to the host, and the host's pane is
    // attached to the designer. Edit and Pane are made with the host as owner and are not deleted
    // here; the pointers mean nothing until SetUp sets them again.
    void TearDown() override {
        Backend.reset();
        Host.reset();
        D.reset();
    }

    // The host window's point of the designed form's point.
    TPoint At(int X, int Y) const {
        // FormToPane already allows for the scroll position, so a point must be converted anew
        // after scrolling. Adding the pane's place, (10, 20), gives the host's coordinates.
        const TPoint P = Pane->FormToPane({X, Y});
        return {P.X + Pane->Left(), P.Y + Pane->Top()};
    }
    void Click(int X, int Y, TShiftState Mods = 0) {
        const TPoint P = At(X, Y);
        Backend->Press(TMouseButton::mbLeft, P.X, P.Y, Mods);
        Backend->Release(TMouseButton::mbLeft, P.X, P.Y, Mods);
    }
    // Moves in four steps, the last of them exactly on To whatever the division drops: 13 pixels
    // go as 3, 6, 9, 13. The modifiers go with every event.
    void Drag(TPoint From, TPoint To, TShiftState Mods = 0) {
        const TPoint A = At(From.X, From.Y), B = At(To.X, To.Y);
        Backend->Press(TMouseButton::mbLeft, A.X, A.Y, Mods);
        for (int Step = 1; Step <= 4; ++Step)
            Backend->Move(A.X + (B.X - A.X) * Step / 4, A.Y + (B.Y - A.Y) * Step / 4, Mods);
        Backend->Release(TMouseButton::mbLeft, B.X, B.Y, Mods);
    }
    void Key(std::uint16_t K, TShiftState Mods = 0) { Backend->Stroke(K, 0, Mods); }
    // The empty rectangle asks for the default size, 25 x 25 for this class. The new button is
    // left selected, which tests rely on when they use its handles or the arrow keys without a
    // click. Each placing is an undo step of its own.
    TControl& Button(int X, int Y) {
        return D->Place(TMirageButton::StaticClassInfo(), D->Form(), Rect(X, Y, X, Y));
    }
    // Null both for an unknown name and for a component that is no control. After an undo the
    // tests look controls up here again instead of using references taken before it.
    TControl* Find(const char* Name) {
        return dynamic_cast<TControl*>(D->Form().FindComponent(Name));
    }
    // Only the low 24 bits are compared, so the top byte of a pixel makes no difference.
    std::uint32_t HostPixel(int X, int Y) { return Host->Surface().Pixels().At(X, Y) & 0xFFFFFF; }
    std::uint32_t FormPixel(int X, int Y) {
        return D->Form().Surface().Pixels().At(X, Y) & 0xFFFFFF;
    }

    // Members are destroyed from the last to the first, so the clipboard outlives its use, and the
    // designer outlives the host and the backend, the same order as in TearDown.
    TMemoryClipboard Board;
    TClipboardInUse UseBoard{&Board};
    std::unique_ptr<TDesigner> D;
    std::unique_ptr<TForm> Host;
    TEdit* Edit = nullptr;
    TFormPane* Pane = nullptr;
    std::unique_ptr<THeadlessBackend> Backend;
    // Rectangles in the form's coordinates, gathered since SetUp; a test that counts them clears
    // the list first.
    std::vector<TRect> FormPainted;
};

std::vector<TControl*> Sel(TDesigner& D) {
    return D.Selection();
}

// The nearest grid point, halves upwards, the same on both sides of zero; at the ends of the
// range the last grid point there, without overflowing.
TEST(SnapToGrid, RoundsToTheNearestGridPointUpToTheEndsOfTheRange) {
    // The wanted values below hold for a step of 8 only, so another step stops the build here.
    static_assert(GridStep == 8);
    // -12 lies halfway between -16 and -8 and goes up to -8. INT_MAX is 7 above a multiple of 8,
    // so INT_MAX - 7 is the last grid point; INT_MAX - 11 is halfway to it and goes up, INT_MAX -
    // 12 goes down. INT_MIN is a grid point itself.
    const struct {
        int V, Want;
    } Cases[] = {
        {0, 0},
        {3, 0},
        {4, 8},
        {7, 8},
        {8, 8},
        {11, 8},
        {12, 16},
        {-1, 0},
        {-4, 0},
        {-5, -8},
        {-12, -8},
        {-13, -16},
        {INT_MAX, INT_MAX - 7},
        {INT_MAX - 11, INT_MAX - 7},
        {INT_MAX - 12, INT_MAX - 15},
        {INT_MIN, INT_MIN},
        {INT_MIN + 3, INT_MIN},
        {INT_MIN + 4, INT_MIN + 8},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(SnapToGrid(C.V), C.Want) << C.V;
}

TEST_F(FormPaneTest, ShowsTheFormsSurfaceOnButtonFaceWithHandlesAroundTheSelection) {
    TControl& B = Button(16, 16);
    Backend->Paint();
    // The form's pixels where it shows, grid dots and all.
    for (TPoint P : {TPoint{0, 0}, TPoint{8, 8}, TPoint{3, 5}, TPoint{20, 30}, TPoint{399, 299}})
        EXPECT_EQ(HostPixel(At(P.X, P.Y).X, At(P.X, P.Y).Y), FormPixel(P.X, P.Y))
            << P.X << "," << P.Y;
    // Grid dots lie on multiples of 8. This one is clear of the button at 16 and of its handles,
    // which start at 14.
    EXPECT_EQ(FormPixel(8, 8), 0u) << "a grid dot";
    const std::uint32_t Face = ColorToPixel(clBtnFace) & 0xFFFFFF;
    EXPECT_EQ(HostPixel(At(420, 10).X, At(420, 10).Y), Face) << "beyond the form";
    // Eight handles: the corners and the middles of the sides, filled.
    const TRect R = B.BoundsRect();
    // Right and Bottom lie one past the last pixel, hence the - 1: a button from 16 to 41 has its
    // handles centred on 16, 28 and 40. Each is a square of 5 pixels, so 2 away from the centre is
    // filled and 3 away is the form again.
    const int XS[] = {R.Left, R.Left + R.Width() / 2, R.Right - 1};
    const int YS[] = {R.Top, R.Top + R.Height() / 2, R.Bottom - 1};
    for (int X : XS)
        for (int Y : YS) {
            // The middle of both lists is the centre of the control, which has no handle.
            if (X == XS[1] && Y == YS[1])
                continue;
            for (TPoint O : {TPoint{-2, -2}, TPoint{2, 2}, TPoint{0, 0}}) {
                const TPoint H = At(X + O.X, Y + O.Y);
                EXPECT_EQ(HostPixel(H.X, H.Y), 0u) << X << "," << Y;
            }
            const TPoint Out = At(X - 3, Y - 3);
            EXPECT_EQ(HostPixel(Out.X, Out.Y), FormPixel(X - 3, Y - 3)) << "outside the square";
        }
    D->Select(nullptr);
    Backend->Paint();
    const TPoint Corner = At(R.Left, R.Top);
    EXPECT_EQ(HostPixel(Corner.X - 2, Corner.Y - 2), FormPixel(R.Left - 2, R.Top - 2))
        << "the handles went with the selection";
}

TEST_F(FormPaneTest, ClicksSelectShiftClicksToggleAndABandSelectsWhatItTouches) {
    TControl& A = Button(16, 16);
    TControl& B = Button(80, 16);
    TControl& C = Button(16, 80);
    // Placing left the last button selected, so an empty selection here shows that a click on the
    // bare form clears it.
    Click(300, 200);
    EXPECT_TRUE(Sel(*D).empty());
    Click(20, 20);
    EXPECT_EQ(Sel(*D), std::vector<TControl*>{&A});
    // The vectors are compared in order: a control added with Shift comes after those already
    // selected.
    Click(84, 20, ssShift);
    EXPECT_EQ(Sel(*D), (std::vector<TControl*>{&A, &B}));
    Click(20, 20, ssShift);
    EXPECT_EQ(Sel(*D), std::vector<TControl*>{&B});
    // The band starts on the bare form and ends at 30, inside C, which spans 16 to 41: touching is
    // enough. The next band likewise reaches only part of B and C.
    Drag({8, 60}, {30, 120});
    EXPECT_EQ(Sel(*D), std::vector<TControl*>{&C});
    EXPECT_EQ(C.BoundsRect(), Bounds(16, 80, 25, 25)) << "a band moves nothing";
    Drag({4, 4}, {90, 90});
    EXPECT_EQ(Sel(*D), (std::vector<TControl*>{&A, &B, &C}));
}

TEST_F(FormPaneTest, ADragMovesTheSelectionSnappedAsOneUndoStep) {
    Button(16, 16);
    TControl& B = Button(64, 16);
    Click(20, 20);
    Click(68, 20, ssShift);
    // Pressed in the middle of the first button, away from its handles, to move it and not resize
    // it.
    Drag({28, 28}, {41, 33});
    // 16 + 13 snaps to 32, 16 + 5 to 24; the other keeps its place beside it.
    std::string Text = WriteFormText(D->Form());
    EXPECT_NE(Text.find("Left = 32\n    Top = 24"), std::string::npos) << Text;
    // The grabbed button's snapped move, 16 right and 8 down, is applied to the other as it is: 64
    // + 16 is 80, 16 + 8 is 24.
    EXPECT_EQ(B.BoundsRect(), Bounds(80, 24, 25, 25));
    Key('Z', ssCtrl);
    EXPECT_EQ(Find("MirageButton1")->BoundsRect(), Bounds(16, 16, 25, 25));
    EXPECT_EQ(Find("MirageButton2")->BoundsRect(), Bounds(64, 16, 25, 25));
    // The first undo took back all four moves of the drag, so this one reaches the placing of the
    // second button. Had each move left a step, the button would still be here.
    D->Undo();
    EXPECT_EQ(Find("MirageButton2"), nullptr) << "the whole drag was one step";
}

TEST_F(FormPaneTest, AClickWithoutADragMovesNothing) {
    TControl& B = Button(16, 16);
    // Off the grid on purpose: if one pixel counted as a drag, 17 + 1 would snap to 16 and the
    // button would move.
    B.SetBounds(17, 17, 25, 25);
    const TPoint P = At(30, 30);
    Backend->Press(TMouseButton::mbLeft, P.X, P.Y);
    Backend->Move(P.X + 1, P.Y + 1);
    Backend->Release(TMouseButton::mbLeft, P.X + 1, P.Y + 1);
    EXPECT_EQ(B.BoundsRect(), Bounds(17, 17, 25, 25));
}

TEST_F(FormPaneTest, HandlesResizeSnapped) {
    // The dragged edge is snapped and the opposite one stays. With the right edge taken 40 left,
    // 41 - 40 is 1 and snaps to 0; the left edge at 16 becomes the right one, giving 0 to 16. An
    // edge that lands on its opposite, 41 - 25 = 16, is kept one pixel off.
    const struct {
        TPoint Handle; // relative to the control's top left
        TPoint By;
        TRect Expected;
    } Cases[] = {
        {{24, 24}, {20, 10}, Rect(16, 16, 64, 48)},   // bottom right: 41 + 20 -> 64, 41 + 10 -> 48
        {{0, 0}, {-9, 3}, Rect(8, 16, 41, 41)},       // top left: 16 - 9 -> 8, 16 + 3 -> 16
        {{12, 0}, {30, -14}, Rect(16, 0, 41, 41)},    // top middle: the top only
        {{24, 12}, {-40, 0}, Rect(0, 16, 16, 41)},    // right past the left: 41 - 40 -> 0, over
        {{0, 24}, {40, -40}, Rect(41, 0, 56, 16)},    // bottom left past both: over both ways
        {{24, 24}, {-25, -25}, Rect(16, 16, 17, 17)}, // onto the corner: a pixel is left
        {{24, 0}, {7, -9}, Rect(16, 8, 48, 41)},      // top right: 41 + 7 -> 48, 16 - 9 -> 8
        {{12, 24}, {5, 12}, Rect(16, 16, 41, 56)},    // bottom middle: the bottom only
        {{0, 12}, {9, 20}, Rect(24, 16, 41, 41)},     // left middle: the left only
    };
    for (const auto& C : Cases) {
        // Each case needs a new designer, so that the button is MirageButton1 again at its first
        // size. The fixture stays set up after the last case for the closing TearDown.
        TearDown();
        SetUp();
        TControl& B = Button(16, 16);
        const TPoint H{16 + C.Handle.X, 16 + C.Handle.Y};
        Drag(H, {H.X + C.By.X, H.Y + C.By.Y});
        EXPECT_EQ(B.BoundsRect(), C.Expected) << C.Handle.X << "," << C.Handle.Y;
        D->Undo();
        EXPECT_EQ(Find("MirageButton1")->BoundsRect(), Bounds(16, 16, 25, 25));
    }
}

// Three pixels either way make a drag, two do not.
TEST_F(FormPaneTest, ThreePixelsEitherWayMakeADrag) {
    Pane->SetPlacing(&TPanel::StaticClassInfo());
    // The corners are put in order and snapped one by one: 41 goes to 40 and 44, a half, to 48.
    // Drag's steps here are 0, 1, 2 and 3 pixels, so only the last makes it a drag.
    Drag({44, 44}, {41, 41});
    ASSERT_NE(Find("Panel1"), nullptr);
    EXPECT_EQ(Find("Panel1")->BoundsRect(), Rect(40, 40, 48, 48)) << "up and left: a rectangle";
    Pane->SetPlacing(&TPanel::StaticClassInfo());
    Drag({100, 44}, {98, 42});
    ASSERT_NE(Find("Panel2"), nullptr);
    // A click places at the point pressed: 100 snaps to 104 and 44 to 48. The point of release,
    // (98, 42), would have given (96, 40).
    EXPECT_EQ((TPoint{Find("Panel2")->Left(), Find("Panel2")->Top()}), (TPoint{104, 48}))
        << "a click";
    EXPECT_GT(Find("Panel2")->Width(), 8) << "of the default size";
}

// A click finds the innermost control under it through the panels it lies on, disabled or
// not.
TEST_F(FormPaneTest, AClickSelectsTheInnermostControlEnabledOrNot) {
    TControl& Panel = D->Place(TPanel::StaticClassInfo(), D->Form(), Rect(16, 64, 200, 160));
    TControl& Inner =
        D->Place(TMirageButton::StaticClassInfo(), static_cast<TWinControl&>(Panel), {8, 8, 8, 8});
    TControl& Off =
        D->Place(TMirageButton::StaticClassInfo(), static_cast<TWinControl&>(Panel), {48, 8, 8, 8});
    // A disabled control must still be selectable, or it could not be enabled again from the
    // design.
    Off.SetEnabled(false);
    D->Select(nullptr);
    Click(26, 74); // 16 + 8 + 2, 64 + 8 + 2
    EXPECT_EQ(Sel(*D), std::vector<TControl*>{&Inner});
    Click(66, 74);
    EXPECT_EQ(Sel(*D), std::vector<TControl*>{&Off});
    Click(20, 140);
    EXPECT_EQ(Sel(*D), std::vector<TControl*>{&Panel});
}

// A point on the form is scrolled into view by the least amount; one in view or off the form
// scrolls nothing.
TEST_F(FormPaneTest, ShowPointScrollsTheLeastThatBringsAPointIntoView) {
    D->Select(nullptr);
    // With nothing selected, SetProperty acts on the form itself.
    D->SetProperty("ClientWidth", "900");
    D->SetProperty("ClientHeight", "700");
    Backend->Paint();
    // The pane is 500 x 360; both bars (12 pixels) leave a view of 488 x 348.
    Pane->ShowPoint({479, 339});
    // The form is shown with a margin of 8 pixels, so unscrolled 479 lies at 487, the last column
    // of 488, and 339 at 347, the last row of 348. One pixel further needs a scroll of one.
    EXPECT_EQ(Pane->ScrollPos(), (TPoint{0, 0})) << "the last pixels in view";
    Pane->ShowPoint({480, 340});
    EXPECT_EQ(Pane->ScrollPos(), (TPoint{1, 1}));
    EXPECT_EQ(Pane->FormToPane({480, 340}), (TPoint{487, 347}));
    // Puts (150, 50) off to the left and above, at 150 + 8 - 200 = -42 both ways; the least scroll
    // back brings it to 0.
    Pane->ScrollTo(200, 100);
    Pane->ShowPoint({150, 50});
    EXPECT_EQ(Pane->FormToPane({150, 50}), (TPoint{0, 0})) << "to the near edge";
    const TPoint Kept = Pane->ScrollPos();
    // The first four leave the form in one direction only, the other coordinate being good, so
    // each side is tested by itself. The last is on the form and already in view.
    const TPoint Off[] = {
        {D->Form().Width(), 50}, {150, D->Form().Height()}, {150, -1}, {-1, 50}, {150, 50}};
    for (const TPoint P : Off) {
        Pane->ShowPoint(P);
        EXPECT_EQ(Pane->ScrollPos(), Kept) << P.X << "," << P.Y;
    }
}

TEST_F(FormPaneTest, PlacesByClickAndByDragAndThenSelectsAgain) {
    Pane->SetPlacing(&TPanel::StaticClassInfo());
    Drag({37, 41}, {203, 130});
    TControl* P = Find("Panel1");
    ASSERT_NE(P, nullptr);
    // Each edge snaps by itself: 37 to 40, 41 to 40, 203 to 200, 130 to 128.
    EXPECT_EQ(P->BoundsRect(), Rect(40, 40, 200, 128));
    EXPECT_EQ(Pane->Placing(), nullptr) << "back to selecting";

    // Into the panel under the click, at the grid point; with Shift the class stays chosen.
    Pane->SetPlacing(&TMirageButton::StaticClassInfo());
    Click(61, 50, ssShift);
    TControl* B = Find("MirageButton1");
    ASSERT_NE(B, nullptr);
    EXPECT_EQ(B->Parent(), P);
    // Bounds are relative to the panel at (40, 40): 61 - 40 is 21 and snaps to 24, 50 - 40 is 10
    // and snaps to 8.
    EXPECT_EQ(B->BoundsRect(), Bounds(24, 8, 25, 25));
    EXPECT_EQ(Pane->Placing(), &TMirageButton::StaticClassInfo());
    // Uses the class kept by the Shift click; without Shift this placing is the last. 300 is a
    // half and snaps up to 304.
    Click(300, 200);
    EXPECT_EQ(Find("MirageButton2")->BoundsRect(), Bounds(304, 200, 25, 25));
    EXPECT_EQ(Find("MirageButton2")->Parent(), &D->Form());
    EXPECT_EQ(Pane->Placing(), nullptr);
    Click(300, 200);
    EXPECT_EQ(Find("MirageButton3"), nullptr) << "a click now selects";
}

TEST_F(FormPaneTest, Keys) {
    TControl& P = D->Place(TPanel::StaticClassInfo(), D->Form(), Rect(0, 0, 200, 100));
    TControl& B =
        D->Place(TMirageButton::StaticClassInfo(), static_cast<TWinControl&>(P), Rect(8, 8, 8, 8));
    // Each row starts from the bounds the row before left. An arrow moves by 8, with Ctrl by 1,
    // and Shift changes the size instead. The steps are added without snapping: from 9 a plain
    // left goes to 1, not 0.
    const struct {
        std::uint16_t Key;
        TShiftState Mods;
        TRect Expected;
    } Moves[] = {
        {VK_RIGHT, ssCtrl, Bounds(9, 8, 25, 25)},
        {VK_DOWN, 0, Bounds(9, 16, 25, 25)},
        {VK_LEFT, 0, Bounds(1, 16, 25, 25)},
        {VK_UP, ssCtrl, Bounds(1, 15, 25, 25)},
        {VK_RIGHT, ssShift | ssCtrl, Bounds(1, 15, 26, 25)},
        {VK_DOWN, ssShift, Bounds(1, 15, 26, 33)},
        {VK_LEFT, ssShift | ssCtrl, Bounds(1, 15, 25, 33)},
    };
    for (const auto& M : Moves) {
        Key(M.Key, M.Mods);
        EXPECT_EQ(B.BoundsRect(), M.Expected) << M.Key << " " << M.Mods;
    }
    EXPECT_TRUE(Pane->Focused());

    // Escape selects the parent of the selected control; from a control on the form itself it
    // leaves nothing selected.
    Key(VK_ESCAPE);
    EXPECT_EQ(Sel(*D), std::vector<TControl*>{&P});
    Key(VK_ESCAPE);
    EXPECT_TRUE(Sel(*D).empty());
    // Tab walks the controls; the focus stays in the pane.
    Key(VK_TAB);
    EXPECT_EQ(Sel(*D), std::vector<TControl*>{&P});
    // The panel comes before the button in it, so the walk goes into containers.
    Key(VK_TAB);
    EXPECT_EQ(Sel(*D), std::vector<TControl*>{&B});
    Key(VK_TAB, ssShift);
    EXPECT_EQ(Sel(*D), std::vector<TControl*>{&P});
    EXPECT_TRUE(Pane->Focused());

    Key(VK_DELETE);
    EXPECT_EQ(D->Form().ComponentCount(), 0) << "the panel went with its button";
    Key('Z', ssCtrl);
    EXPECT_NE(Find("MirageButton1"), nullptr);
    Key('Z', ssCtrl | ssShift);
    EXPECT_EQ(Find("MirageButton1"), nullptr);
    // Brings the panel and its button back for the clipboard steps below.
    Key('Z', ssCtrl);

    // Copy and paste through the clipboard.
    D->Select(Find("MirageButton1"));
    Key('C', ssCtrl);
    // With a start of 0, rfind matches only at the beginning, so the copied text must open with
    // the button's object.
    EXPECT_EQ(Board.AsText().rfind("object MirageButton1: TMirageButton", 0), 0u);
    Key('V', ssCtrl);
    ASSERT_NE(Find("MirageButton2"), nullptr);
    // The paste goes into the parent of the selected button, under a new name because the old one
    // is taken.
    EXPECT_EQ(Find("MirageButton2")->Parent(), Find("Panel1"));

    // A paste the reader refuses is reported, and nothing is pasted.
    Board.SetAsText("object X: TNoSuchClass\nend\n");
    std::string Problem;
    Pane->OnProblem = [&](const std::string& Message) { Problem = Message; };
    Key('V', ssCtrl);
    EXPECT_NE(Problem.find("TNoSuchClass"), std::string::npos) << Problem;
    // Panel1, MirageButton1 and the pasted MirageButton2. The count covers controls inside panels
    // too.
    EXPECT_EQ(D->Form().ComponentCount(), 3);
}

TEST_F(FormPaneTest, TabStillMovesTheFocusFromOtherControls) {
    Edit->SetFocus();
    Key(VK_TAB);
    EXPECT_TRUE(Pane->Focused());
    Button(8, 8);
    Key(VK_TAB);
    EXPECT_TRUE(Pane->Focused()) << "the pane keeps Tab";
    EXPECT_FALSE(Sel(*D).empty());
}

TEST_F(FormPaneTest, AMoveRepaintsOnlyTheOldAndTheNewRectangle) {
    // Two rows of six, 40 apart. The eighth is at (48, 48) and has free space on its right, so its
    // move by 8 touches no neighbour.
    for (int I = 0; I < 12; ++I)
        Button(8 + 40 * (I % 6), 8 + 40 * (I / 6));
    TControl* B = Find("MirageButton8");
    ASSERT_NE(B, nullptr);
    D->Select(B);
    Backend->Paint();
    FormPainted.clear();
    const TRect Old = B->BoundsRect();
    const TPoint From{Old.Left + 5, Old.Top + 5};
    const TPoint A = At(From.X, From.Y), To = At(From.X + 8, From.Y);
    // Sent by hand and not through Drag, whose four steps would paint places in between. The
    // checks come before the release, while the button is still held.
    Backend->Press(TMouseButton::mbLeft, A.X, A.Y);
    Backend->Move(To.X, To.Y);
    const TRect New = B->BoundsRect();
    ASSERT_EQ(New, Old.Offset(8, 0));

    // The designed form painted the two rectangles, no more.
    ASSERT_FALSE(FormPainted.empty());
    long long FormArea = 0;
    // A union equal to the larger rectangle means that R lies within it.
    for (const TRect& R : FormPainted) {
        EXPECT_EQ(UnionRect(R, UnionRect(Old, New)), UnionRect(Old, New))
            << R.Left << "," << R.Top << "," << R.Right << "," << R.Bottom;
        FormArea += (long long)R.Width() * R.Height();
    }
    // The union is 33 x 25 = 825 pixels, while the two rectangles apart make 1250, so the overlap
    // must not be painted twice.
    EXPECT_LE(FormArea, (long long)UnionRect(Old, New).Width() * Old.Height());

    // The host owes the pane that much, and the handles around the two rectangles.
    auto Inflated = [&](TRect R) {
        // Handles reach 2 pixels beyond the control's edges; 3 leaves one to spare.
        const TPoint TL = At(R.Left, R.Top);
        return Rect(TL.X - 3, TL.Y - 3, TL.X + R.Width() + 3, TL.Y + R.Height() + 3);
    };
    const TRect Allowed = UnionRect(Inflated(Old), Inflated(New));
    ASSERT_FALSE(Host->DirtyRegion().empty());
    bool NewCovered = false;
    for (const TRect& R : Host->DirtyRegion()) {
        EXPECT_EQ(UnionRect(R, Allowed), Allowed)
            << R.Left << "," << R.Top << "," << R.Right << "," << R.Bottom;
        // The top right pixel of the new place lies outside the old one, so a repaint of the old
        // place alone would not pass.
        const TPoint NewAt = At(New.Right - 1, New.Top);
        NewCovered = NewCovered || R.Contains(NewAt);
    }
    EXPECT_TRUE(NewCovered) << "the new place is owed a paint";
    Backend->Release(TMouseButton::mbLeft, To.X, To.Y);
    Backend->Paint();
    // The row 3 below the top is just clear of the handles, so the host must show the form's own
    // pixels there, from the strip the button left to beyond its new right edge.
    for (int X = New.Left - 2; X < New.Right + 2; ++X)
        EXPECT_EQ(HostPixel(At(X, New.Top + 3).X, At(X, New.Top + 3).Y), FormPixel(X, New.Top + 3))
            << X;
}

TEST_F(FormPaneTest, ScrollsAFormLargerThanThePane) {
    D->Select(nullptr);
    D->SetProperty("ClientWidth", "900");
    D->SetProperty("ClientHeight", "700");
    Backend->Paint();
    EXPECT_EQ(Pane->ScrollPos(), (TPoint{0, 0}));
    // 100 is within range and kept; 5000 is cut to the furthest scroll the form allows.
    Pane->ScrollTo(100, 5000);
    const TPoint Max = Pane->ScrollPos();
    EXPECT_EQ(Max.X, 100);
    EXPECT_GT(Max.Y, 0);
    EXPECT_LT(Max.Y, 700);
    EXPECT_EQ(Pane->PaneToForm(Pane->FormToPane({7, 9})), (TPoint{7, 9}));
    Backend->Paint();
    // Below the view when unscrolled, so the pixels agree only if painting and At use the same
    // scroll.
    const TPoint P = At(400, 600);
    EXPECT_EQ(HostPixel(P.X, P.Y), FormPixel(400, 600));

    // The horizontal bar, dragged to the left, scrolls back.
    Pane->ScrollTo(200, 0);
    // The bar is 12 pixels high, so 6 up from the pane's bottom is its middle.
    const int BarY = Pane->Top() + Pane->Height() - 6;
    const int X0 = Pane->Left() + 200;
    Backend->Press(TMouseButton::mbLeft, X0, BarY);
    Backend->Move(X0 - 40, BarY);
    Backend->Release(TMouseButton::mbLeft, X0 - 40, BarY);
    EXPECT_LT(Pane->ScrollPos().X, 200);
    EXPECT_EQ(Pane->ScrollPos().Y, 0);

    // Back to a small form: no scroll left.
    D->SetProperty("ClientWidth", "300");
    D->SetProperty("ClientHeight", "200");
    EXPECT_EQ(Pane->ScrollPos(), (TPoint{0, 0}));
}

TEST_F(FormPaneTest, LettingGoGivesTheHooksBack) {
    int Changes = 0;
    // SetUp attached the pane before there was an OnChange. It lets go and attaches again so that
    // it takes over a handler whose calls can be counted.
    Pane->Attach(nullptr, nullptr);
    D->OnChange = [&] { ++Changes; };
    Pane->Attach(D.get(), nullptr);
    Button(8, 8);
    EXPECT_EQ(Changes, 1) << "the designer's own handler still runs";
    Pane->Attach(nullptr, nullptr);
    ASSERT_TRUE(D->OnChange);
    // The list is cleared after Invalidate and before Update, so what it holds afterwards was
    // painted by this Update.
    D->Form().Invalidate();
    FormPainted.clear();
    D->Form().Update();
    EXPECT_FALSE(FormPainted.empty()) << "the form's own OnPainted is back";
    // Settles what the host still owes, so that a pending paint found below could only come from
    // the form's own painting.
    Backend->Paint();
    D->Form().Invalidate();
    D->Form().Update();
    EXPECT_FALSE(Host->HasPendingPaint()) << "the pane hears no more";
    Button(40, 8);
    // One more, not two: the handler given back runs once for each change.
    EXPECT_EQ(Changes, 2);
}

} // namespace
