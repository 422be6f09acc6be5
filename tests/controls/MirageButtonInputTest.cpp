// TMirageButton's input handling driven through the input router of a headless backend: the
// pointer moves, presses and releases as a user's would, and the test watches the button's
// fields, the events it fires (through the event tracer) and its paint requests.

#include <mirage/controls/MiraCtrl.h>
#include <mirage/core/Forms.h>
#include <mirage/display/EventScript.h>
#include <mirage/display/HeadlessBackend.h>
#include <mirage/stdctrls/Shape.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <sstream>

using namespace Rtl;
using namespace MiraCtrl;

namespace {

using TLines = std::vector<std::string>;

// A form of 120 x 80 at (300, 200) on the screen with a 40 x 20 button at (10, 10).
struct TButtonInput : ::testing::Test {
    // Members are built in this order and destroyed in reverse. Btn and H both need the form, so
    // Form comes first. Tracer comes last because it writes to Out and is bound to the form, so it
    // must go before either of them.
    std::unique_ptr<TForm> Form = MakeForm();
    // A plain pointer, since the button is created with the form as its owner. Tests that delete
    // it either put a new one here or do not touch Btn again.
    TMirageButton* Btn = AddButton("MirageButton1", 10);
    THeadlessBackend H{*Form};
    std::ostringstream Out;
    std::unique_ptr<TEventTracer> Tracer;

    static std::unique_ptr<TForm> MakeForm() {
        auto F = std::make_unique<TForm>(nullptr);
        F->SetName("Form1");
        F->SetBounds(300, 200, 120, 80);
        return F;
    }
    TMirageButton* AddButton(const std::string& Name, int Left) {
        auto* B = new TMirageButton(Form.get());
        B->SetName(Name);
        B->SetBounds(Left, 10, 40, 20);
        B->SetParent(Form.get());
        return B;
    }
    // A test that binds handlers or replaces the button afterwards has to call Trace again.
    void SetUp() override { Trace(); }
    // (Re)binds the tracer, after the test has bound handlers of its own by name.
    void Trace() {
        // The old tracer goes before the new one is built, so two are never bound to the form at
        // once. A plain assignment would build the new one first.
        Tracer.reset();
        Tracer = std::make_unique<TEventTracer>(*Form, Out);
        // Paints whatever the setup requested and then zeroes the counters, so that a test counts
        // only the requests of its own actions.
        H.Paint();
        Btn->ResetPaintCounts();
    }
    // The events fired since the last call, without OnMouseMove.
    TLines Events() {
        // Reading empties Out, so each call returns only what was fired since the one before.
        // Calling it and ignoring the result discards the events so far.
        TLines L;
        std::istringstream In(Out.str());
        Out.str("");
        for (std::string Line; std::getline(In, Line);)
            if (Line.find(" OnMouseMove ") == std::string::npos)
                L.push_back(Line);
        return L;
    }
    // Positions relative to the button.
    void Move(int X, int Y) { H.Move(10 + X, 10 + Y); }
    // Adds the button's origin: Press(5, 5) presses at (15, 15) on the form, and the event reports
    // 5 5 again. Calls made directly on H, such as H.Click(15, 15), take form positions.
    void Press(int X, int Y, TMouseButton B = TMouseButton::mbLeft) { H.Press(B, 10 + X, 10 + Y); }
    void Release(int X, int Y, TMouseButton B = TMouseButton::mbLeft) {
        H.Release(B, 10 + X, 10 + Y);
    }
    // Both counters run from the last ResetPaintCounts. An invalidate leaves the painting for
    // later, while a repaint paints before it returns.
    int Invalidates() const { return Btn->PaintCounts().Invalidates; }
    int Repaints() const { return Btn->PaintCounts().Repaints; }
};

} // namespace

// Follows the state through a whole drag. Each change between Pressed and Up costs one invalidate:
// 1 for the press, 2 after leaving, 3 after coming back.
TEST_F(TButtonInput, PressDragOutAndBackThenReleaseInsideClicks) {
    Move(5, 5);
    Press(5, 5);
    EXPECT_EQ(Btn->State(), ButtonState::Pressed);
    EXPECT_TRUE(Btn->Tracking());
    EXPECT_EQ(Invalidates(), 1);

    // X 50 is past the button's width of 40 but is 60 on the form, so the pointer is still inside
    // the window.
    Move(50, 5);
    EXPECT_EQ(Btn->State(), ButtonState::Up) << "dragged out";
    EXPECT_EQ(Invalidates(), 2);
    Move(60, -30); // outside the window: the capture still brings the move
    EXPECT_EQ(Invalidates(), 2) << "no change of state, no request";
    Move(5, 6);
    EXPECT_EQ(Btn->State(), ButtonState::Pressed) << "dragged back";
    EXPECT_EQ(Invalidates(), 3);

    Release(5, 6);
    EXPECT_EQ(Btn->State(), ButtonState::Up);
    EXPECT_FALSE(Btn->Tracking());
    // OnMouseUp comes before OnClick. The drag leaves no trace here because Events drops the move
    // lines.
    EXPECT_EQ(Events(), (TLines{"MirageButton1 OnMouseDown mbLeft 5 5",
                                "MirageButton1 OnMouseUp mbLeft 5 6", "MirageButton1 OnClick"}));
}

TEST_F(TButtonInput, TheMoveThatLeavesReachesTheButtonWithItsRelativePosition) {
    Move(5, 5);
    Press(5, 5);
    // Drops the lines of the first move and the press. The test then reads Out itself, since
    // Events would filter out the very line it wants.
    Out.str("");
    Move(-8, 30);
    EXPECT_EQ(Out.str(), "MirageButton1 OnMouseMove -8 30\n");
}

// The release counts as inside for X from 0 to 39 and Y from 0 to 20. The bottom edge is included
// and the right edge is not, so (39, 20) clicks while (40, 0) and (0, 21) do not.
TEST_F(TButtonInput, ReleaseIsInsideUpToTheRowBelowButNotTheColumnRight) {
    struct {
        int X, Y;
        bool Clicks;
    } const Cases[] = {
        {40, 0, false}, // (ClientWidth, 0)
        {0, 20, true},  // (0, ClientHeight)
        {39, 20, true}, {0, 21, false}, {-1, 0, false}, {0, -1, false}, {39, 0, true},
    };
    for (const auto& C : Cases) {
        Move(5, 5);
        Press(5, 5);
        Move(C.X, C.Y);
        Release(C.X, C.Y);
        // Time passes between the cases, since the next press falls on the same point and could
        // otherwise be taken for the second half of a double click.
        H.Advance(1000);
        TLines E = Events();
        // The check for an empty list has to come first, because back() on an empty vector is
        // undefined.
        bool Clicked = !E.empty() && E.back() == "MirageButton1 OnClick";
        EXPECT_EQ(Clicked, C.Clicks) << "release at " << C.X << "," << C.Y;
        EXPECT_EQ(Btn->State(), ButtonState::Up);
    }
}

// A right press fires OnMouseDown and OnMouseUp but leaves the state at Up, starts no tracking and
// ends in no OnClick.
TEST_F(TButtonInput, TheRightButtonOnlyFiresItsEvents) {
    Move(5, 5);
    Press(5, 5, TMouseButton::mbRight);
    EXPECT_EQ(Btn->State(), ButtonState::Up);
    EXPECT_FALSE(Btn->Tracking());
    Release(5, 5, TMouseButton::mbRight);
    EXPECT_EQ(Events(), (TLines{"MirageButton1 OnMouseDown mbRight 5 5",
                                "MirageButton1 OnMouseUp mbRight 5 5"}));
    // Neither counter goes below zero, so a sum of 0 means that both are 0.
    EXPECT_EQ(Invalidates() + Repaints(), 0);
}

// The release of either mouse button ends a press that is being tracked. The click therefore comes
// with the right release, and the left one that follows finds no press to finish and fires
// OnMouseUp alone.
TEST_F(TButtonInput, ARightReleaseDuringALeftPressEndsThePress) {
    Move(5, 5);
    Press(5, 5);
    Press(5, 5, TMouseButton::mbRight);
    Release(6, 6, TMouseButton::mbRight);
    EXPECT_FALSE(Btn->Tracking());
    Release(6, 6);
    // OnClick appears once, between the two OnMouseUp events.
    EXPECT_EQ(Events(), (TLines{"MirageButton1 OnMouseDown mbLeft 5 5",
                                "MirageButton1 OnMouseDown mbRight 5 5",
                                "MirageButton1 OnMouseUp mbRight 6 6", "MirageButton1 OnClick",
                                "MirageButton1 OnMouseUp mbLeft 6 6"}));

    // Released outside: the press ends without a click.
    H.Advance(1000);
    Press(5, 5);
    Press(5, 5, TMouseButton::mbRight);
    // X 45 is past the width of 40, so the right release ends the press outside the button, and
    // the left release has nothing left to click.
    Release(45, 5, TMouseButton::mbRight);
    Release(45, 5);
    TLines E = Events();
    EXPECT_EQ(std::count(E.begin(), E.end(), "MirageButton1 OnClick"), 0);
    EXPECT_EQ(Btn->State(), ButtonState::Up);
}

// Without a group the second press is handled like the first, so the sequence of down, up and
// click simply runs twice and OnDblClick is not fired.
TEST_F(TButtonInput, ADoubleClickOnAPushButtonIsTwoClicks) {
    H.DblClick(15, 15);
    EXPECT_EQ(Events(),
              (TLines{"MirageButton1 OnMouseDown mbLeft 5 5", "MirageButton1 OnMouseUp mbLeft 5 5",
                      "MirageButton1 OnClick", "MirageButton1 OnMouseDown mbLeft 5 5",
                      "MirageButton1 OnMouseUp mbLeft 5 5", "MirageButton1 OnClick"}));
}

// With a group index other than 0 the second press also fires OnDblClick, right after its
// OnMouseDown. The release that follows still clicks.
TEST_F(TButtonInput, ADoubleClickOnAGroupedButtonFiresOnDblClickBetweenItsClicks) {
    Btn->SetGroupIndex(1);
    H.DblClick(15, 15);
    EXPECT_EQ(Events(), (TLines{"MirageButton1 OnMouseDown mbLeft 5 5",
                                "MirageButton1 OnMouseUp mbLeft 5 5", "MirageButton1 OnClick",
                                "MirageButton1 OnMouseDown mbLeft 5 5", "MirageButton1 OnDblClick",
                                "MirageButton1 OnMouseUp mbLeft 5 5", "MirageButton1 OnClick"}));
    EXPECT_TRUE(Btn->Down()) << "AllowAllUp is false: the second release keeps it down";
    EXPECT_EQ(Btn->State(), ButtonState::Exclusive);
}

// The order matters to handlers: by the time OnClick runs, the group is settled and the member
// that was down is up again.
TEST_F(TButtonInput, AClickOnAnUpMemberRaisesTheDownOneBeforeOnClick) {
    auto* Other = AddButton("MirageButton2", 60);
    Btn->SetGroupIndex(1);
    Other->SetGroupIndex(1);
    Other->SetDown(true);
    // Starts as true, so the check below also fails if the handler never runs.
    bool OtherDownInClick = true;
    Form->RegisterHandler("Button1Click",
                          [&](TObject*, const TEventArgs&) { OtherDownInClick = Other->Down(); });
    const TPropInfo* OnClick = Btn->ClassInfo().FindProperty("OnClick");
    // Binds the handler together with its name, which is what GetEventName returns at the end.
    OnClick->SetEvent(*Btn, "Button1Click", *Form->FindHandler("Button1Click"));
    // The tracer made in SetUp was bound before this handler existed, so it is bound again to take
    // the handler in.
    Trace();
    H.Click(15, 15);
    EXPECT_TRUE(Btn->Down());
    EXPECT_FALSE(OtherDownInClick) << "the registered handler runs behind the tracer";
    EXPECT_EQ(Events().back(), "MirageButton1 OnClick");
    EXPECT_EQ(OnClick->GetEventName(*Btn), "Button1Click") << "the tracer keeps the name";
}

// The accelerator goes straight to OnClick: no mouse events, no change of Down even in a group,
// and no painting. H.Key returns true when the key was taken, and false for the disabled button.
TEST_F(TButtonInput, AcceleratorClicksAnEnabledButtonOnly) {
    Btn->SetCaption("&Go");
    Btn->SetGroupIndex(1);
    // SetCaption requests a paint of its own, which must not count against the key press.
    Btn->ResetPaintCounts();
    EXPECT_TRUE(H.Key(U'g', ssAlt)) << "Result 1";
    EXPECT_EQ(Events(), (TLines{"MirageButton1 OnClick"}));
    EXPECT_FALSE(Btn->Down()) << "the accelerator does not toggle";
    EXPECT_EQ(Btn->State(), ButtonState::Up);
    EXPECT_EQ(Invalidates() + Repaints(), 0);

    Btn->SetEnabled(false);
    EXPECT_FALSE(H.Key(U'g', ssAlt));
    EXPECT_TRUE(Events().empty());
}

// Disabling the button ends the press at once, yet the release still reaches it: OnMouseUp is
// fired and OnClick is not.
TEST_F(TButtonInput, AButtonDisabledDuringAPressDoesNotClick) {
    Move(5, 5);
    Press(5, 5);
    Btn->SetEnabled(false); // repaints at once: Paint ends the press
    EXPECT_EQ(Btn->State(), ButtonState::Disabled);
    EXPECT_FALSE(Btn->Tracking());
    Release(5, 5);
    EXPECT_EQ(Events(), (TLines{"MirageButton1 OnMouseDown mbLeft 5 5",
                                "MirageButton1 OnMouseUp mbLeft 5 5"}));
}

// Entering and leaving paint differently: entering repaints at once, leaving only invalidates.
// During a press the hot look is held wherever the pointer goes, and the release decides whether
// it stays.
TEST_F(TButtonInput, AFlatButtonTracksThePointer) {
    Btn->SetFlat(true);
    // Uses up the request made by SetFlat, so that the count of 1 below belongs to entering alone.
    H.Paint();
    Btn->ResetPaintCounts();
    Move(5, 5);
    EXPECT_TRUE(Btn->MouseInside());
    EXPECT_EQ(Repaints(), 1) << "entering paints at once";
    EXPECT_EQ(Invalidates(), 0);
    Move(50, 5);
    EXPECT_FALSE(Btn->MouseInside());
    EXPECT_EQ(Invalidates(), 1) << "leaving paints later";
    EXPECT_EQ(Repaints(), 1);

    Move(5, 5);
    Press(5, 5);
    Move(50, 5);
    EXPECT_TRUE(Btn->MouseInside()) << "a press keeps the hot look while dragged out";
    Move(50, 50);
    EXPECT_TRUE(Btn->MouseInside());
    Release(50, 50);
    EXPECT_FALSE(Btn->MouseInside()) << "released outside";

    Move(5, 5);
    Press(5, 5);
    Release(5, 5);
    EXPECT_TRUE(Btn->MouseInside()) << "released inside: the pointer is still over it";
}

// The pointer does not move after SetEnabled(true), so the button has to find out for itself that
// the pointer is over it.
TEST_F(TButtonInput, EnablingAFlatButtonUnderThePointerMakesItHot) {
    Btn->SetFlat(true);
    Btn->SetEnabled(false);
    Move(5, 5);
    EXPECT_FALSE(Btn->MouseInside()) << "a disabled button is not entered";
    Btn->ResetPaintCounts();
    Btn->SetEnabled(true);
    EXPECT_TRUE(Btn->MouseInside());
    // At least one, because the change of Enabled and the entering may each repaint.
    EXPECT_GE(Repaints(), 1);
    H.Paint();
    // The router agrees with the button after the next paint: both take the pointer to be over it.
    EXPECT_EQ(H.Router().Hovered(), Btn);
    EXPECT_TRUE(Btn->MouseInside());
}

// The handler deletes the button while its click is still being delivered. Btn dangles from then
// on, so the checks go through the form and the router only.
TEST_F(TButtonInput, AButtonDestroyedByItsOwnOnClickLeavesTheRouterWhole) {
    Form->RegisterHandler("Gone", [&](TObject*, const TEventArgs&) { delete Btn; });
    Btn->ClassInfo().FindProperty("OnClick")->SetEvent(*Btn, "Gone", *Form->FindHandler("Gone"));
    // A flat button follows the pointer, so the router has a hovered control to forget when the
    // button goes.
    Btn->SetFlat(true);
    Trace();
    H.Click(15, 15);
    EXPECT_EQ(Form->ControlCount(), 0);
    H.Move(16, 16);
    H.Paint();
    // (16, 16) was on the button. With the button gone, the form itself lies under the pointer.
    EXPECT_EQ(H.Router().Hovered(), Form.get());
}

TEST_F(TButtonInput, AReleaseOutsideClicksNothingAndPaintsByTheButtonsKind) {
    struct {
        const char* Name;
        int GroupIndex;
        bool Down, Flat;
        ButtonState WantState;
        int WantInvalidates, WantRepaints;
    } const Cases[] = {
        // The moves have shown Up already: the release itself asks for nothing.
        {"push button", 0, false, false, ButtonState::Up, 0, 0},
        // Grouped: repainted at once, in its down look if it is down.
        {"grouped, up", 1, false, false, ButtonState::Up, 0, 1},
        {"grouped, down", 1, true, false, ButtonState::Exclusive, 0, 1},
        // The hot look held through the press is dropped once the pointer is found outside.
        {"grouped, flat", 1, false, true, ButtonState::Up, 1, 1},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Btn->SetGroupIndex(C.GroupIndex);
        // Down has to follow GroupIndex, since a button outside a group ignores SetDown(true).
        Btn->SetDown(C.Down);
        Btn->SetFlat(C.Flat);
        Move(5, 5);
        Press(5, 5);
        Move(50, 5);
        // Paints what the press and the drag requested and then clears the counters and events, so
        // that the release is measured alone.
        H.Paint();
        Btn->ResetPaintCounts();
        Events();
        Release(50, 5);
        EXPECT_EQ(Events(), (TLines{"MirageButton1 OnMouseUp mbLeft 50 5"}));
        EXPECT_EQ(Btn->State(), C.WantState);
        EXPECT_EQ(Btn->Down(), C.Down);
        EXPECT_FALSE(Btn->Tracking());
        EXPECT_FALSE(Btn->MouseInside());
        EXPECT_EQ(Invalidates(), C.WantInvalidates);
        EXPECT_EQ(Repaints(), C.WantRepaints);
        // The next case starts from a fresh button.
        H.Advance(1000);
        // The tracer is bound again after the exchange, so that it hears the new button.
        delete Btn;
        Btn = AddButton("MirageButton1", 10);
        Trace();
    }
}

// Clicks a member that is already down. With AllowAllUp it goes up, without it the click leaves it
// down. OnClick runs in both cases.
TEST_F(TButtonInput, AClickOnTheDownMemberRaisesItOnlyWhenAllowAllUp) {
    for (bool Allow : {true, false}) {
        SCOPED_TRACE(Allow ? "AllowAllUp" : "not AllowAllUp");
        Btn->SetGroupIndex(1);
        Btn->SetAllowAllUp(Allow);
        Btn->SetDown(true);
        // Empty until the handler runs, so a click that never arrived differs from one that saw
        // Down as false.
        std::optional<bool> DownInClick;
        Form->RegisterHandler("Button1Click",
                              [&](TObject*, const TEventArgs&) { DownInClick = Btn->Down(); });
        Btn->ClassInfo().FindProperty("OnClick")->SetEvent(*Btn, "Button1Click",
                                                           *Form->FindHandler("Button1Click"));
        // Binds the tracer over the new handler and clears the invalidate that SetDown(true)
        // requested.
        Trace();
        H.Click(15, 15);
        // With Allow true the button starts down and the handler sees false. With Allow false it
        // sees true.
        EXPECT_EQ(DownInClick, std::optional<bool>(!Allow)) << "OnClick sees the new Down";
        EXPECT_EQ(Btn->Down(), !Allow);
        EXPECT_EQ(Btn->State(), Allow ? ButtonState::Up : ButtonState::Exclusive);
        EXPECT_EQ(Repaints(), 1) << "painted once, at once: raised by SetDown, or kept down";
        EXPECT_EQ(Invalidates(), 0);
        H.Advance(1000);
        delete Btn;
        Btn = AddButton("MirageButton1", 10);
    }
}

// Hiding the button does not switch off its accelerator, unlike disabling it. The click asks for
// no paint.
TEST_F(TButtonInput, AnInvisibleButtonsAcceleratorStillClicks) {
    Btn->SetCaption("&Go");
    Btn->SetVisible(false);
    Trace();
    EXPECT_TRUE(H.Key(U'g', ssAlt));
    EXPECT_EQ(Events(), (TLines{"MirageButton1 OnClick"}));
    EXPECT_EQ(Invalidates() + Repaints(), 0);
}

// The reverse of enabling under the pointer: the flag kept while disabled is out of date, and
// SetEnabled(true) corrects it.
TEST_F(TButtonInput, EnablingAFlatButtonThePointerLeftWhileDisabledDropsItsHotLook) {
    Btn->SetFlat(true);
    Move(5, 5);
    ASSERT_TRUE(Btn->MouseInside());
    Btn->SetEnabled(false);
    Move(80, 50); // the leave reaches a disabled button, which keeps its flag
    ASSERT_TRUE(Btn->MouseInside());
    Btn->ResetPaintCounts();
    Btn->SetEnabled(true);
    EXPECT_FALSE(Btn->MouseInside());
    EXPECT_EQ(Invalidates(), 1) << "the leave it sent itself";
    EXPECT_EQ(Repaints(), 1) << "the change of Enabled";
}

// Click and hover are decided differently. The click goes by the button's own rectangle, the hover
// by the topmost control under the pointer.
TEST_F(TButtonInput, AfterAReleaseTheHoverIsLookedUpWithDisabledControlsOnTopCounted) {
    // A disabled control over the right half of the button hides that half from the pointer.
    auto* Cover = new TShape(Form.get());
    // Covers X 20 to 39 of the button. The press at X 5 is in the open, the release at X 30 is
    // under the cover.
    Cover->SetBounds(30, 10, 20, 20);
    Cover->SetEnabled(false);
    Cover->SetParent(Form.get());
    Btn->SetFlat(true);
    Trace();
    Move(5, 5);
    Press(5, 5);
    Move(30, 5);
    Release(30, 5);
    EXPECT_EQ(Events().back(), "MirageButton1 OnClick") << "released over the button's area";
    EXPECT_FALSE(Btn->MouseInside()) << "but the pointer is over the control on top";
}

TEST_F(TButtonInput, APushButtonMadePlainDuringAPressForgetsItsHoverAtTheRelease) {
    Btn->SetFlat(true);
    Move(5, 5);
    Press(5, 5);
    ASSERT_TRUE(Btn->MouseInside());
    Btn->SetFlat(false); // from here on nothing tracks the pointer for it
    Move(50, 5);
    Release(50, 5);
    EXPECT_FALSE(Btn->MouseInside());
    // Made flat again, the button would show a flag left over from the press, which is why the
    // release has to clear it.
    Btn->SetFlat(true);
    H.Paint();
    EXPECT_FALSE(Btn->MouseInside()) << "no hot look with the pointer elsewhere";
}

// While a press on one flat button of a group is dragged over its mate, only the pressed button
// hears the pointer come and go; the mate lights up once the release ends the capture.
TEST_F(TButtonInput, AFlatGroupMateStaysDarkWhileAPressIsDraggedOverIt) {
    TMirageButton* Mate = AddButton("MirageButton2", 60);
    for (TMirageButton* B : {Btn, Mate}) {
        B->SetFlat(true);
        B->SetGroupIndex(1);
    }
    H.Paint();
    // Scripts use form positions: (20, 20) is on Btn and (70, 20) on Mate, which starts at X 60.
    auto Play = [&](const char* Script) { RunEventScript(H, ParseEventScript(Script, "drag")); };
    Play("move 20 20\ndown left 20 20\nmove 70 20\nmove 75 22\npaint");
    EXPECT_FALSE(Mate->MouseInside()) << "entered while the press was held elsewhere";
    EXPECT_TRUE(Btn->MouseInside()) << "the pressed one keeps its hot look while dragged out";
    // While the press holds the capture, the router names no hovered control, not even the mate
    // under the pointer.
    EXPECT_EQ(H.Router().Hovered(), nullptr);
    Play("move 20 20\nmove 70 20");
    EXPECT_FALSE(Mate->MouseInside()) << "nor when the pointer comes back over it";
    Play("up left 70 20\npaint");
    EXPECT_TRUE(Mate->MouseInside()) << "entered once the release ends the capture";
    EXPECT_FALSE(Btn->MouseInside());
    EXPECT_EQ(H.Router().Hovered(), Mate);
    EXPECT_FALSE(Btn->Down()) << "released outside: nothing went down";
    EXPECT_FALSE(Mate->Down());
}

// A form in the designer: its controls hear no enter or leave, so a flat button never lights.
TEST_F(TButtonInput, AFlatButtonInTheDesignerHearsNoEnterOrLeave) {
    TMirageButton* Mate = AddButton("MirageButton2", 60);
    Btn->SetFlat(true);
    Mate->SetFlat(true);
    // Set after both buttons are on the form, so that they are there when the form turns to design
    // mode.
    Form->SetDesigning(true, true);
    TLines Log;
    Btn->OnMouseEnter = [&](TObject*) { Log.push_back("enter"); };
    Btn->OnMouseLeave = [&](TObject*) { Log.push_back("leave"); };
    // Crosses from one button to the other and back, then leaves the window, so there would be
    // several enters and leaves to log.
    RunEventScript(
        H, ParseEventScript("move 20 20\nmove 70 20\nmove 20 20\nmove 500 500\npaint", "design"));
    EXPECT_EQ(Log, TLines{});
    EXPECT_FALSE(Btn->MouseInside());
    EXPECT_FALSE(Mate->MouseInside());
    EXPECT_EQ(H.Router().Hovered(), nullptr);
}
