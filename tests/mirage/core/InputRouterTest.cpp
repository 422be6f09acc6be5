/*
 * Feeds a TInputRouter with pointer, button and key events and compares the messages that reach
 * the controls of a small form. Probe controls write each message they receive into the log of
 * their TRouterWorld, and the tests empty it with Take or Hover between steps. The router
 * remembers the captured control, the hovered one and the last press from call to call, so the
 * order of the calls matters. Time passes only when a test raises Clock, and after a change made
 * behind the router's back the tests call Recheck.
 */
#include <mirage/core/InputRouter.h>

#include <mirage/core/Forms.h>
#include <mirage/core/Mouse.h>
#include <mirage/stdctrls/Label.h>

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <memory>

using namespace Rtl;

namespace {

using TLog = std::vector<std::string>;

// Writes the mouse, enter/leave and dialog-character messages it receives into a log as
// "Name message x y", and answers a dialog character that its caption marks as accelerator.
template <class Base> class TProbeOf : public Base {
public:
    TProbeOf(TComponent* Owner, TLog* Log) : Base(Owner), FLog(Log) {}
    // Adds the button mask from WParam to the mouse lines. Off by default, so that most expected
    // lines stay short.
    bool LogKeys = false;

    void WndProc(TMessage& M) override {
        // Messages that are not listed here go on to the base class without a line.
        static const std::map<std::uint32_t, const char*> Names = {
            {WM_MOUSEMOVE, "move"},     {WM_LBUTTONDOWN, "ldown"}, {WM_LBUTTONUP, "lup"},
            {WM_LBUTTONDBLCLK, "ldbl"}, {WM_RBUTTONDOWN, "rdown"}, {WM_RBUTTONUP, "rup"},
            {WM_RBUTTONDBLCLK, "rdbl"}, {WM_MBUTTONDOWN, "mdown"}, {WM_MBUTTONUP, "mup"},
            {CM_MOUSEENTER, "enter"},   {CM_MOUSELEAVE, "leave"},  {CM_DIALOGCHAR, "char"},
        };
        auto It = Names.find(M.Msg);
        if (It != Names.end()) {
            std::string Line = this->Name() + " " + It->second;
            // Only the mouse messages carry a position in LParam; enter, leave and dialog
            // characters get just the name of the message.
            if (M.Msg >= WM_MOUSEMOVE && M.Msg <= WM_MBUTTONDBLCLK) {
                Line +=
                    " " + std::to_string(MouseX(M.LParam)) + " " + std::to_string(MouseY(M.LParam));
                if (LogKeys)
                    Line += " keys " + std::to_string(M.WParam);
            }
            if (M.Msg == CM_DIALOGCHAR)
                Line += " " + std::string(1, char(AsDialogChar(M).CharCode));
            // Logged before the message is handled, so the line stands even if a handler then
            // destroys this control, and nested messages follow the one that caused them.
            FLog->push_back(Line);
        }
        // A graphic probe answers for itself and stops here. A windowed one goes on to its base
        // class, which passes the character to its children.
        if (M.Msg == CM_DIALOGCHAR && !IsWinControl(this)) {
            if (IsAccel(AsDialogChar(M).CharCode, this->Caption()))
                M.Result = 1;
            return;
        }
        // Nothing may use this object after the call, because a handler run from it may have
        // deleted the control.
        Base::WndProc(M);
    }

private:
    TLog* FLog;
};
using TProbe = TProbeOf<TGraphicControl>;
using TProbePanel = TProbeOf<TCustomControl>;
using TProbeForm = TProbeOf<TForm>;

// A form of 100 x 80 at (200, 100) on the screen:
//   A (10,10 20x20) and B (40,10 20x20), graphic; panel P (10,40 60x30) holding C (5,5 10x10),
//   which lies at (15,45) on the form.
struct TRouterWorld {
    // Declared first, so it is destroyed last: the form and its probes hold a pointer to it.
    // Router comes after Form for the same reason, as it is bound to the form.
    TLog Log;
    std::unique_ptr<TProbeForm> Form = std::make_unique<TProbeForm>(nullptr, &Log);
    TProbe* A = Add<TProbe>("A", Form.get(), 10, 10, 20, 20);
    TProbe* B = Add<TProbe>("B", Form.get(), 40, 10, 20, 20);
    TProbePanel* P = Add<TProbePanel>("P", Form.get(), 10, 40, 60, 30);
    TProbe* C = Add<TProbe>("C", P, 5, 5, 10, 10);
    TInputRouter Router{*Form};
    std::uint32_t Clock = 1000;

    // With the form at (200, 100), a screen position cannot be mistaken for one on the form.
    TRouterWorld() {
        Form->SetName("Form");
        Form->SetBounds(200, 100, 100, 80);
        Form->PaintAll();
    }

    // The form owns every control, whatever its parent. Among graphic siblings the one added last
    // lies on top, but windowed controls lie above all graphic ones.
    template <class T> T* Add(const char* Name, TWinControl* Parent, int L, int T_, int W, int H) {
        auto* X = new T(Form.get(), &Log);
        X->SetName(Name);
        X->SetBounds(L, T_, W, H);
        X->SetParent(Parent);
        return X;
    }

    // Press and Release do not move Clock, so two clicks in a row on the same spot make a double
    // click unless the test raises it in between.
    void Press(int X, int Y, TMouseButton Btn = TMouseButton::mbLeft) {
        Router.ButtonPressed(Btn, X, Y, Clock);
    }
    void Release(int X, int Y, TMouseButton Btn = TMouseButton::mbLeft) {
        Router.ButtonReleased(Btn, X, Y, Clock);
    }
    void Click(int X, int Y) {
        Press(X, Y);
        Release(X, Y);
    }
    // Leaves the log empty, so the next check sees only what came after this one.
    TLog Take() { return std::exchange(Log, {}); }
    // Only the lines of one kind ("enter"/"leave", or mouse messages).
    TLog Hover() {
        // Uses up the whole log; the lines that are filtered out are gone as well.
        TLog Out;
        for (const auto& L : Take())
            if (L.ends_with(" enter") || L.ends_with(" leave"))
                Out.push_back(L);
        return Out;
    }
};

// The test framework builds a new fixture for each test. Tests that loop over cases which alter
// the controls make a TRouterWorld of their own for each case.
struct TRouterFixture : ::testing::Test, TRouterWorld {};

// Every enter is followed by the same control's leave before the next enter.
::testing::AssertionResult PairedEnterLeave(const TLog& Log) {
    // The name of the control that was entered and not yet left, empty if there is none. "A enter"
    // followed by "B enter" fails here, and so does "B leave" while A is inside.
    std::string Inside;
    for (const auto& L : Log) {
        std::string Name = L.substr(0, L.find(' '));
        if (L.ends_with(" enter")) {
            if (!Inside.empty())
                return ::testing::AssertionFailure()
                       << Name << " entered while " << Inside << " was not left";
            Inside = Name;
        } else if (L.ends_with(" leave")) {
            if (Name != Inside)
                return ::testing::AssertionFailure()
                       << Name << " left while " << Inside << " was under the pointer";
            Inside.clear();
        }
    }
    // An enter still open at the end of the log is accepted.
    return ::testing::AssertionSuccess();
}

} // namespace

TEST_F(TRouterFixture, PressesReachTheTopmostEnabledControlInItsOwnCoordinates) {
    // Covers x 50 to 69 and y 15 to 24, so a press at (55, 20) goes to Cover and one at (45, 15)
    // still to B.
    Add<TProbe>("Cover", Form.get(), 50, 15, 20, 10); // over B's right half
    Add<TProbe>("Under", Form.get(), 0, 60, 20, 20);  // beneath the panel
    auto* Off = Add<TProbe>("Off", Form.get(), 75, 60, 10, 10);
    // A disabled or hidden control is passed over, and the press goes to what lies beneath it,
    // here the form.
    Off->SetEnabled(false);
    auto* Gone = Add<TProbe>("Gone", Form.get(), 85, 60, 10, 10);
    Gone->Hide();
    struct {
        int X, Y;
        const char* Want;
    } const Cases[] = {
        {12, 13, "A ldown 2 3"},      {29, 29, "A ldown 19 19"},    {30, 10, "Form ldown 30 10"},
        {45, 15, "B ldown 5 5"},      {55, 20, "Cover ldown 5 5"},  {17, 47, "C ldown 2 2"},
        {60, 60, "P ldown 50 20"},    {12, 65, "P ldown 2 25"},     {5, 75, "Under ldown 5 15"},
        {78, 62, "Form ldown 78 62"}, {88, 62, "Form ldown 88 62"},
    };
    for (const auto& Case : Cases) {
        // Moving there first takes care of the enter and move lines, so the press is the first
        // line after Take.
        Router.PointerMoved(Case.X, Case.Y);
        Take();
        Click(Case.X, Case.Y);
        // Carries the next press past the double-click time, so each one arrives as ldown.
        Clock += 1000;
        TLog Got = Take();
        ASSERT_FALSE(Got.empty());
        EXPECT_EQ(Got.front(), Case.Want) << "at " << Case.X << "," << Case.Y;
    }
}

TEST_F(TRouterFixture, CaptureSendsMovesAndTheReleaseAnywhereWithRelativePositions) {
    A->LogKeys = true;
    Router.PointerMoved(12, 12);
    Press(12, 12);
    EXPECT_EQ(Router.Captured(), A);
    Take();
    Router.PointerMoved(95, 75);   // over the form, far from A
    Router.PointerMoved(150, -20); // outside the window
    // A second button pressed during the capture also goes to A, and its release does not end the
    // capture, because the left button is still down.
    Press(150, -20, TMouseButton::mbRight);
    Release(150, -20, TMouseButton::mbRight);
    EXPECT_EQ(Router.Captured(), A) << "the left button is still held";
    Release(0, 0);
    EXPECT_EQ(Router.Captured(), nullptr);
    // Positions are relative to A at (10, 10), so (95, 75) becomes 85 65 and (150, -20) becomes
    // 140 -30. The mask is 1 for the left button, 3 for both, and 0 in the last line, since a
    // release reports the buttons that remain down.
    TLog Mouse;
    for (const auto& L : Take())
        if (L.starts_with("A ") && !L.ends_with("enter") && !L.ends_with("leave"))
            Mouse.push_back(L);
    // The release at (0, 0) comes where the pointer was not: the move there comes first.
    EXPECT_EQ(Mouse,
              (TLog{"A move 85 65 keys 1", "A move 140 -30 keys 1", "A rdown 140 -30 keys 3",
                    "A rup 140 -30 keys 1", "A move -10 -10 keys 1", "A lup -10 -10 keys 0"}));

    // The release at (0, 0) ended the capture over bare form, so the form had already been
    // entered; its leave comes first now.
    Router.PointerMoved(45, 15);
    EXPECT_EQ(Take(), (TLog{"Form leave", "B enter", "B move 5 5"})) << "no capture any more";
}

// Positions travel whole in a mouse message: the library's 16-bit words stay where its record
// reads them, and MouseX and MouseY give back every int.
TEST(MouseLParam, KeepsEveryBitOfThePositionAndTheLibrarysWords) {
    // The ends of the 16-bit range, values just beyond it, and the ends of int.
    const int Values[] = {0, 1, -1, 32767, -32768, 40000, -40000, 65536, INT_MAX, INT_MIN};
    for (int X : Values)
        for (int Y : Values) {
            // Every pair is tried, because a negative X could spill its sign bits into Y if the
            // two were joined carelessly.
            const std::intptr_t L = MakeMouseLParam(X, Y);
            EXPECT_EQ(MouseX(L), X) << X << "," << Y;
            EXPECT_EQ(MouseY(L), Y) << X << "," << Y;
            // The record sees only the low 16 bits of each coordinate: 40000 reads as -25536
            // there, while MouseX still gives 40000.
            const TWMMouse M = AsMouse(TMessage{WM_MOUSEMOVE, 0, L, 0});
            EXPECT_EQ(M.XPos, std::int16_t(X)) << X << "," << Y;
            EXPECT_EQ(M.YPos, std::int16_t(Y)) << X << "," << Y;
            // X fills bits 0 to 15 and Y bits 16 to 31; what is left of both coordinates has to
            // travel above these.
            EXPECT_EQ(std::uint32_t(L),
                      std::uint32_t(std::uint16_t(X)) | std::uint32_t(std::uint16_t(Y)) << 16)
                << "the low 32 bits are the library's";
        }
}

// A control holding the pointer hears of it however far it goes, beyond 16 bits too, and at
// the ends of the range without overflowing.
TEST_F(TRouterFixture, ACapturingControlHearsFarPositionsWhole) {
    Router.PointerMoved(12, 12);
    Press(12, 12);
    ASSERT_EQ(Router.Captured(), A);
    Take();
    // Less A's origin of 10 this gives 40000 and -40000, neither of which fits into 16 bits.
    Router.PointerMoved(40010, -39990);
    // INT_MIN less 10 would overflow, so the position stops at INT_MIN. INT_MAX less 10 is an
    // ordinary 2147483637.
    Router.PointerMoved(INT_MIN, INT_MAX);
    Release(INT_MIN, INT_MAX);
    TLog Mouse;
    for (const auto& L : Take())
        if (L.starts_with("A ") && !L.ends_with("enter") && !L.ends_with("leave"))
            Mouse.push_back(L);
    EXPECT_EQ(Mouse, (TLog{"A move 40000 -40000", "A move -2147483648 2147483637",
                           "A lup -2147483648 2147483637"}));
}

TEST_F(TRouterFixture, NoCaptureWithoutCsCaptureMouse) {
    // Without this style the press is still delivered to A, but it no longer ties the pointer to
    // it.
    A->SetControlStyle(A->ControlStyle() & ~csCaptureMouse);
    Router.PointerMoved(12, 12);
    Press(12, 12);
    EXPECT_EQ(Router.Captured(), nullptr);
    Router.PointerMoved(45, 15);
    Release(45, 15);
    TLog Got = Take();
    EXPECT_EQ(Got.back(), "B lup 5 5")
        << "moves and the release go to the control under the pointer";
}

TEST_F(TRouterFixture, EnterAndLeavePairUpHoweverThePointerJumps) {
    // Some points lie outside the window, which is 100 wide: x 99 is still on the form, 100 is
    // not. A jump outside brings a leave with no enter after it, and the step from (0, 0) to (99,
    // 79) brings neither.
    const TPoint Path[] = {{12, 12}, {17, 47}, {200, 200}, {45, 15}, {60, 60}, {13, 13},
                           {-1, 5},  {16, 46}, {0, 0},     {99, 79}, {100, 79}};
    for (TPoint P : Path)
        Router.PointerMoved(P.X, P.Y);
    // The path already ended outside, so this must not produce a second leave.
    Router.PointerLeft();
    TLog Got = Hover();
    EXPECT_TRUE(PairedEnterLeave(Got));
    EXPECT_EQ(Got, (TLog{"A enter", "A leave", "C enter", "C leave", "B enter", "B leave",
                         "P enter", "P leave", "A enter", "A leave", "C enter", "C leave",
                         "Form enter", "Form leave"}));
    EXPECT_EQ(Router.Hovered(), nullptr);
}

// A backend may report a press or a release where no move took the pointer (a script, a
// touch); the control there hears of it as a window system tells it: entered, moved over,
// pressed. A press where the pointer already is brings no move.
TEST_F(TRouterFixture, APressOrReleaseElsewhereIsPrecededByTheMoveThere) {
    Router.PointerMoved(12, 12);
    Take();
    Press(45, 15);
    EXPECT_EQ(Take(), (TLog{"A leave", "B enter", "B move 5 5", "B ldown 5 5"}));
    Release(45, 15);
    EXPECT_EQ(Take(), (TLog{"B lup 5 5"}));
    Router.PointerLeft();
    Take();
    // Takes the next press out of the double-click time of the last one, so that it is logged as
    // ldown.
    Clock += 1000;
    Press(45, 15);
    EXPECT_EQ(Take(), (TLog{"B enter", "B move 5 5", "B ldown 5 5"})) << "back in the window";
}

// While A holds the capture only A hears the pointer come and go; B, under the pointer, is
// entered once the release has ended the capture.
TEST_F(TRouterFixture, OnlyTheCapturingControlIsEnteredAndLeftDuringCapture) {
    Router.PointerMoved(12, 12);
    Press(12, 12);
    Router.PointerMoved(45, 15);
    Router.PointerMoved(12, 12);
    Release(12, 12);
    EXPECT_EQ(Take(), (TLog{"A enter", "A move 2 2", "A ldown 2 2", "A leave", "A move 35 5",
                            "A enter", "A move 2 2", "A lup 2 2"}));
    Clock += 1000;
    Press(12, 12);
    // Relative to A these points are 35 5 and 7 37. The pointer passes over C without entering it,
    // and the release away from the last point brings the move back to 35 5 first.
    Router.PointerMoved(45, 15);
    Router.PointerMoved(17, 47);
    Release(45, 15);
    EXPECT_EQ(Take(), (TLog{"A ldown 2 2", "A leave", "A move 35 5", "A move 7 37", "A move 35 5",
                            "A lup 35 5", "B enter"}));
    EXPECT_EQ(Router.Hovered(), B);
}

// Controls in the designer hear no enter or leave; one that is not in it still does.
TEST_F(TRouterFixture, ControlsInTheDesignerAreNeitherEnteredNorLeft) {
    A->SetDesigning(true);
    C->SetDesigning(true);
    // Meets A and C, which are in the designer, and B and P, which are not. Only the latter two
    // leave lines.
    const TPoint Path[] = {{12, 12}, {45, 15}, {17, 47}, {12, 12}, {60, 60}};
    for (TPoint P : Path)
        Router.PointerMoved(P.X, P.Y);
    Router.PointerLeft();
    EXPECT_EQ(Hover(), (TLog{"B enter", "B leave", "P enter", "P leave"}));

    // Put into the designer while under the pointer, B is forgotten without a word.
    Router.PointerMoved(45, 15);
    B->SetDesigning(true);
    // The pointer has not moved, so this call is what makes the router look at B again and drop
    // it. B gets no leave, hence "B enter" is followed directly by "P enter".
    Router.Recheck();
    Router.PointerMoved(60, 60);
    EXPECT_EQ(Hover(), (TLog{"B enter", "P enter"}));
}

TEST_F(TRouterFixture, AControlChangedUnderThePointerIsLeft) {
    struct {
        const char* What;
        // Takes the world as a parameter, because the change applies to the fresh one of the case
        // and not to the fixture.
        std::function<void(TRouterWorld&)> Change;
        TLog Want;
    } const Cases[] = {
        {"hidden", [](TRouterWorld& F) { F.C->Hide(); }, {"C leave", "P enter"}},
        {"disabled", [](TRouterWorld& F) { F.C->SetEnabled(false); }, {"C leave", "P enter"}},
        {"moved", [](TRouterWorld& F) { F.C->SetLeft(30); }, {"C leave", "P enter"}},
        {"parent hidden", [](TRouterWorld& F) { F.P->Hide(); }, {"C leave", "Form enter"}},
        {"removed", [](TRouterWorld& F) { F.C->SetParent(nullptr); }, {"C leave", "P enter"}},
        {"destroyed", [](TRouterWorld& F) { delete F.C; }, {"P enter"}},
        {"covered",
         [](TRouterWorld& F) { F.Add<TProbe>("D", F.P, 0, 0, 30, 30); },
         {"C leave", "D enter"}},
    };
    for (const auto& Case : Cases) {
        TRouterWorld F;
        // The point lies on C at (15, 45), with P beneath it and the form beneath P. That decides
        // who is entered once C or P is out of the way.
        F.Router.PointerMoved(17, 47);
        F.Take();
        Case.Change(F);
        // The pointer stays where it is while the control beneath it changes. A destroyed C can no
        // longer hear its leave, so that case has only the enter of P.
        F.Router.Recheck();
        EXPECT_EQ(F.Hover(), Case.Want) << Case.What;
    }
}

TEST_F(TRouterFixture, HandlersThatChangeTheFormDuringEnterAndLeaveDoNotBreakThePairing) {
    // A hides itself when entered, B destroys itself when entered.
    A->OnMouseEnter = [this](TObject*) { A->Hide(); };
    B->OnMouseEnter = [this](TObject*) { delete B; };
    Router.PointerMoved(12, 12);
    Router.PointerMoved(45, 15);
    Router.PointerMoved(17, 47);
    // A hides during its own enter and is left at once for the form. B is deleted during its
    // enter, so it has no leave, and the form is entered again in its place before the pointer
    // goes on to C.
    TLog Got = Hover();
    EXPECT_EQ(Got, (TLog{"A enter", "A leave", "Form enter", "Form leave", "B enter", "Form enter",
                         "Form leave", "C enter"}));
}

TEST_F(TRouterFixture, DoubleClickNeedsTimeDistanceButtonAndCsDoubleClicks) {
    struct {
        const char* What;
        std::uint32_t Dt;
        int Dx, Dy;
        TMouseButton Second;
        bool DoubleClicks;
        const char* Want;
    } const Cases[] = {
        {"quick", 100, 0, 0, TMouseButton::mbLeft, true, "A ldbl 2 2"},
        {"at the time limit", 500, 0, 0, TMouseButton::mbLeft, true, "A ldbl 2 2"},
        {"too late", 501, 0, 0, TMouseButton::mbLeft, true, "A ldown 2 2"},
        {"4 px away", 10, 4, 4, TMouseButton::mbLeft, true, "A ldbl 6 6"},
        {"5 px away", 10, 5, 0, TMouseButton::mbLeft, true, "A ldown 7 2"},
        {"other button", 10, 0, 0, TMouseButton::mbRight, true, "A rdown 2 2"},
        {"no csDoubleClicks", 10, 0, 0, TMouseButton::mbLeft, false, "A ldown 2 2"},
    };
    for (const auto& Case : Cases) {
        // A new world for each case, so that no earlier press or changed style counts towards the
        // next.
        TRouterWorld F;
        if (!Case.DoubleClicks)
            F.A->SetControlStyle(F.A->ControlStyle() & ~csDoubleClicks);
        F.Click(12, 12);
        // The time between the two presses. 500 still makes a double click, 501 does not.
        F.Clock += Case.Dt;
        // A shift of 4 in both directions at once still counts, so the limit holds for each axis
        // by itself; 5 along one axis is too far.
        F.Press(12 + Case.Dx, 12 + Case.Dy, Case.Second);
        TLog Got = F.Take();
        // The press is the last line; when the second position differs from the first, a move
        // comes before it.
        EXPECT_EQ(Got.back(), Case.Want) << Case.What;
    }

    // The third press of a quick triple click starts afresh; a right double click is rdbl.
    Click(12, 12);
    Click(12, 12);
    // The double click has used up the first two presses, so this one is a plain ldown although it
    // comes at the same time and place.
    Press(12, 12);
    Release(12, 12);
    Press(12, 12, TMouseButton::mbRight);
    Release(12, 12, TMouseButton::mbRight);
    Press(12, 12, TMouseButton::mbRight);
    TLog Presses;
    for (const auto& L : Take())
        if (L.find("down") != std::string::npos || L.find("dbl") != std::string::npos)
            Presses.push_back(L);
    EXPECT_EQ(Presses,
              (TLog{"A ldown 2 2", "A ldbl 2 2", "A ldown 2 2", "A rdown 2 2", "A rdbl 2 2"}));
}

TEST_F(TRouterFixture, TheSecondPressOnAnotherControlIsNoDoubleClick) {
    A->SetBounds(10, 10, 20, 20);
    B->SetBounds(30, 10, 20, 20); // adjacent: (29,12) and (31,12) are 2 px apart
    // The two presses share time and button and are only 2 px apart, so the different control
    // alone rules out a double click.
    Click(29, 12);
    Press(31, 12);
    EXPECT_EQ(Take().back(), "B ldown 1 2");
}

TEST_F(TRouterFixture, AcceleratorsReachAControlOnAPanelAsDialogChar) {
    C->SetCaption("&Save");
    B->SetCaption("&Open");
    // The letter matches "&Save" without regard to case. The character starts at the form and is
    // handed down, so the form's line is first and that of the taker last.
    EXPECT_TRUE(Router.KeyTyped(U's', ssAlt));
    TLog Got = Take();
    EXPECT_EQ(Got.front(), "Form char s");
    EXPECT_EQ(Got.back(), "C char s") << "broadcast through the panel to its child";
    EXPECT_TRUE(Router.KeyTyped(U'O'));
    EXPECT_EQ(Take().back(), "B char O") << "without Alt too: no control takes characters";
    EXPECT_FALSE(Router.KeyTyped(U'x', ssAlt));
    // The unanswered x has left a line with each control that was asked. They are cleared so that
    // the check for an empty log covers only the next two calls.
    Take();
    EXPECT_FALSE(Router.KeyTyped(U's', ssCtrl));
    EXPECT_FALSE(Router.KeyTyped(0x1B));
    EXPECT_TRUE(Take().empty()) << "control characters and Escape are not dialog characters";
}

TEST_F(TRouterFixture, CursorPositionIsKeptInScreenCoordinates) {
    Router.PointerMoved(17, 47);
    // The form's origin is added: 200 + 17 is 217 and 100 + 47 is 147.
    EXPECT_EQ(CursorPos(), (TPoint{217, 147}));
    EXPECT_EQ(FindDragTarget(CursorPos(), false), C);
    C->SetEnabled(false);
    // The second argument admits disabled controls, so C is still found.
    EXPECT_EQ(FindDragTarget(CursorPos(), true), C);
    // Once the pointer has left, the position that is kept finds no control any more, even with
    // disabled ones admitted.
    Router.PointerLeft();
    EXPECT_EQ(FindDragTarget(CursorPos(), true), nullptr);
}

TEST_F(TRouterFixture, SurvivesControlsDestroyedByTheirHandlers) {
    // From its own OnClick.
    A->SetControlStyle(A->ControlStyle() | csClickEvents);
    // Runs during the release, while the router knows A as both its captured and its hovered
    // control. It has to forget both, after which the form is what lies under the pointer.
    A->OnClick = [this](TObject*) { delete A; };
    Router.PointerMoved(12, 12);
    Click(12, 12);
    EXPECT_EQ(Router.Captured(), nullptr);
    EXPECT_EQ(Router.Hovered(), Form.get());

    // While it has the capture: the later moves and the release go elsewhere.
    Router.PointerMoved(45, 15);
    Press(45, 15);
    ASSERT_EQ(Router.Captured(), B);
    // Here the control goes away between two events, not inside a handler, and the router must
    // notice that before it sends the next move.
    delete B;
    Router.PointerMoved(50, 20);
    Release(50, 20);
    EXPECT_EQ(Router.Captured(), nullptr);

    // From its own press, with the pointer over it.
    C->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) { delete C; };
    Router.PointerMoved(17, 47);
    // C is gone when this returns, so it does not keep the capture. The release at (18, 48) goes
    // to P at (10, 40) as 8 8.
    Press(17, 47);
    Router.PointerMoved(18, 48);
    Release(18, 48);
    EXPECT_EQ(Router.Hovered(), P);
    EXPECT_EQ(Take().back(), "P lup 8 8") << "what lies under the pointer takes over";
}

TEST_F(TRouterFixture, SurvivesTheFormDestroyedByAHandler) {
    // Destroys the form with all its controls, among them C, whose handler is running. The router
    // is a member of the world and not of the form, so it lives on.
    C->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int, int) { Form.reset(); };
    Router.PointerMoved(17, 47);
    Click(17, 47);
    EXPECT_EQ(Router.Form(), nullptr);
    // From here on the router has no form, and each call must simply do nothing; a typed character
    // is reported as not taken.
    Router.PointerMoved(12, 12);
    Click(12, 12);
    Router.Recheck();
    EXPECT_FALSE(Router.KeyTyped(U'a', ssAlt));
    EXPECT_EQ(Router.Hovered(), nullptr);
}
