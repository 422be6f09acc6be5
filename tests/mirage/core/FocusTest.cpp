// Keyboard focus and key routing, played through event scripts on a form built in code.

#include <mirage/core/Forms.h>
#include <mirage/display/EventScript.h>
#include <mirage/display/HeadlessBackend.h>
#include <mirage/stdctrls/Panel.h>
#include <mirage/stdctrls/SpeedButton.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

using namespace Rtl;

namespace {

// Form1 holds, in tab order: B, A, Box (no tab stop) with C and D, Hidden, Off (disabled).
class TFocusFixture : public ::testing::Test {
protected:
    // The tab order differs from the order of creation: A is made first but gets 1, B gets 0. Box
    // is widened from 18 to 60 so that it covers x 40 to 99 of the form, with C at 40 to 57 and D
    // at 70 to 87; from 88 on it is bare, which the click tests use.
    void SetUp() override {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetName("Form1");
        Form->SetBounds(0, 0, 200, 100);
        A = Add("A", Form.get(), 0, 1);
        B = Add("B", Form.get(), 20, 0);
        Box = Add("Box", Form.get(), 40, 2);
        // Box itself is passed over by Tab, but the walk still goes into it to find C and D.
        Box->SetTabStop(false);
        Box->SetWidth(60);
        C = Add("C", Box, 0, 0);
        D = Add("D", Box, 30, 1);
        Hidden = Add("Hidden", Form.get(), 120, 3);
        Hidden->SetVisible(false);
        Off = Add("Off", Form.get(), 140, 4);
        Off->SetEnabled(false);
        // Box, Hidden and Off are not watched, so an event that reached one of them would leave no
        // line in Log.
        for (TWinControl* W : {static_cast<TWinControl*>(Form.get()), static_cast<TWinControl*>(A),
                               static_cast<TWinControl*>(B), static_cast<TWinControl*>(C),
                               static_cast<TWinControl*>(D)})
            Watch(*W);
    }

    // The form owns every panel, also those inside Box; Parent only decides where a panel lies and
    // among which siblings its tab order counts. That is why SetParent comes before SetTabOrder.
    TPanel* Add(const char* Name, TWinControl* Parent, int X, int TabOrder) {
        auto* P = new TPanel(Form.get());
        P->SetName(Name);
        P->SetParent(Parent);
        P->SetBounds(X, 0, 18, 18);
        P->SetTabOrder(TabOrder);
        P->SetTabStop(true);
        return P;
    }

    // Every key and focus event of the form and the panels, one line each.
    void Watch(TWinControl& W) {
        std::string N = W.Name();
        W.OnEnter = [this, N](TObject*) { Log << N << " OnEnter\n"; };
        W.OnExit = [this, N](TObject*) { Log << N << " OnExit\n"; };
        // The key comes by reference. The logging handlers leave it as it is, because setting it
        // to 0 would count as taking the key and end its route.
        W.OnKeyDown = [this, N](TObject*, std::uint16_t& K, TShiftState) {
            Log << N << " OnKeyDown " << K << "\n";
        };
        W.OnKeyUp = [this, N](TObject*, std::uint16_t& K, TShiftState) {
            Log << N << " OnKeyUp " << K << "\n";
        };
        W.OnKeyPress = [this, N](TObject*, char32_t& K) {
            Log << N << " OnKeyPress " << std::uint32_t(K) << "\n";
        };
    }

    // Empties the log first, so the result holds only the lines of this script. Running even an
    // empty script shows the form, and that gives the focus to the first control if none has it.
    std::string Run(const std::string& Script) {
        Log.str("");
        RunEventScript(*Form, Script, "focus.txt");
        return Log.str();
    }

    std::string ActiveName() const {
        return Form->ActiveControl() ? Form->ActiveControl()->Name() : "-";
    }

    std::ostringstream Log;
    std::unique_ptr<TForm> Form;
    // Owned by Form. A test that deletes one must not use its pointer again, nor the pointers of
    // the controls inside it.
    TPanel *A, *B, *Box, *C, *D, *Hidden, *Off;
};

TEST_F(TFocusFixture, TabWalksTheTabOrderDepthFirstSkippingHiddenAndDisabled) {
    struct {
        const char* Script;
        const char* Want;
    } const Cases[] = {
        {"", "B"}, // the showing gives the focus to the first
        {"key tab", "A"},
        {"key tab\nkey tab", "C"},
        {"key tab\nkey tab\nkey tab", "D"},
        {"key tab\nkey tab\nkey tab\nkey tab", "B"}, // wraps past Hidden and Off
        {"key shift+tab", "D"},
        {"key tab\nkey shift+tab", "B"},
        {"key tab\nkey tab\nkey shift+tab", "A"},
        {"key ctrl+tab", "B"},
    };
    for (const auto& Case : Cases) {
        // Each case starts without an active control, so the showing puts the focus on B before
        // the first key. From there the ring is B, A, C, D and back to B: one shift+tab from B
        // gives D, and ctrl+tab moves nothing.
        Form->SetActiveControl(nullptr);
        Run(Case.Script);
        EXPECT_EQ(ActiveName(), Case.Want) << Case.Script;
    }
    // From no focus at all, either way round.
    Form->SetActiveControl(nullptr);
    // With no control to start from, forward takes the first of the ring and backward the last.
    Form->SelectNext(nullptr, true);
    EXPECT_EQ(ActiveName(), "B");
    Form->SetActiveControl(nullptr);
    Form->SelectNext(nullptr, false);
    EXPECT_EQ(ActiveName(), "D");
}

TEST_F(TFocusFixture, EnterAndExitFollowTheFocus) {
    // The focus moves when Tab goes down, so the release, key 9, is already reported by the
    // control that gained it. The click at x 45 hits C, which begins at 40, and brings no key
    // lines.
    EXPECT_EQ(Run("key tab\nclick 45 5\nkey tab"), "B OnEnter\n"
                                                   "B OnExit\nA OnEnter\nA OnKeyUp 9\n"
                                                   "A OnExit\nC OnEnter\n"
                                                   "C OnExit\nD OnEnter\nD OnKeyUp 9\n")
        << "the showing focuses B, the click on C focuses it; OnKeyDown of Tab never comes, "
           "the form took it";
    EXPECT_TRUE(D->Focused());
    EXPECT_FALSE(C->Focused());
}

TEST_F(TFocusFixture, AClickFocusesOnlyAControlWithTabStop) {
    Run("click 45 5");
    EXPECT_EQ(ActiveName(), "C");
    Run("click 90 5"); // on Box, outside its children
    EXPECT_EQ(ActiveName(), "C");
    Run("click 190 50"); // on the form
    EXPECT_EQ(ActiveName(), "C");
}

TEST_F(TFocusFixture, CanFocusNeedsEveryParentShowingAndEnabled) {
    EXPECT_TRUE(C->CanFocus());
    Box->SetEnabled(false);
    EXPECT_FALSE(C->CanFocus());
    // A control that cannot take the focus refuses with an exception instead of ignoring the call.
    EXPECT_THROW(C->SetFocus(), EInvalidOperation);
    Box->SetEnabled(true);
    Box->SetVisible(false);
    EXPECT_FALSE(C->CanFocus());
    // The showing gives B; with Box hidden the ring is only B and A, so two tabs lead back to B.
    Run("key tab\nkey tab");
    EXPECT_EQ(ActiveName(), "B") << "Box's children are skipped while it is hidden";
    EXPECT_FALSE(Form->CanFocus());
    // A focused control hidden since takes no keys; the form does.
    Box->SetVisible(true);
    // Box has to be visible again by now, or this call would throw as above.
    C->SetFocus();
    Box->SetVisible(false);
    // KeyPreview is off here: the form gets the keys in place of the hidden control, not ahead of
    // it. The key itself is 65, the character it types is 97.
    EXPECT_EQ(Run("key a"), "Form1 OnKeyDown 65\nForm1 OnKeyPress 97\nForm1 OnKeyUp 65\n");
}

TEST_F(TFocusFixture, AControlFreedWhileFocusedLeavesNoActiveControl) {
    D->SetFocus();
    // The focus does not pass to a neighbour; the form is simply left without an active control.
    delete D;
    EXPECT_EQ(Form->ActiveControl(), nullptr);
    C->SetFocus();
    delete Box; // frees C with it
    EXPECT_EQ(Form->ActiveControl(), nullptr);
    Run("key a\ntype x");
    EXPECT_EQ(ActiveName(), "B") << "the showing gives the focus again";
    // A control moved to another form takes no focus along.
    TForm Other(nullptr);
    // B is still owned by Form but is now a child of Other, so the old form has to drop it as its
    // active control.
    B->SetParent(&Other);
    EXPECT_EQ(Form->ActiveControl(), nullptr);
}

TEST_F(TFocusFixture, AnExitHandlerMayMoveTheFocusOrFreeTheNewControl) {
    B->SetFocus();
    // Runs inside A->SetFocus(), while B is being left. The inner call wins, so the outer one must
    // not go on and make A active after all.
    B->OnExit = [this](TObject*) { D->SetFocus(); };
    A->SetFocus();
    EXPECT_EQ(ActiveName(), "D");
    B->OnExit.Clear();
    // Frees the very control that is about to receive the focus. Nobody gets it then, not even D,
    // which has already been left.
    D->OnExit = [this](TObject*) { delete A; };
    A->SetFocus();
    EXPECT_EQ(Form->ActiveControl(), nullptr);
}

TEST_F(TFocusFixture, KeysGoToTheFocusedControlAfterTheFormWithKeyPreview) {
    C->SetFocus();
    struct {
        bool Preview;
        bool FormEats;
        const char* Want;
    } const Cases[] = {
        {false, false, "C OnKeyDown 65\nC OnKeyPress 97\nC OnKeyUp 65\n"},
        {true, false,
         "Form1 OnKeyDown 65\nC OnKeyDown 65\nForm1 OnKeyPress 97\nC OnKeyPress 97\n"
         "Form1 OnKeyUp 65\nC OnKeyUp 65\n"},
        {true, true, "Form1 OnKeyDown 65\nForm1 OnKeyPress 97\nForm1 OnKeyUp 65\n"},
        {false, true, "C OnKeyDown 65\nC OnKeyPress 97\nC OnKeyUp 65\n"},
    };
    for (const auto& Case : Cases) {
        Form->SetKeyPreview(Case.Preview);
        // These replace the handlers that Watch installed, and they stay for the cases that
        // follow. The order of the cases therefore matters: the plain ones come first, and the
        // last one shows that without KeyPreview a form that would eat the keys is not even asked.
        if (Case.FormEats) {
            Form->OnKeyDown = [this](TObject*, std::uint16_t& Key, TShiftState) {
                Log << "Form1 OnKeyDown " << Key << "\n";
                // A key of 0 means taken, so C no longer sees it. Press and release are cleared
                // separately, each by its own handler.
                Key = 0;
            };
            Form->OnKeyPress = [this](TObject*, char32_t& Key) {
                Log << "Form1 OnKeyPress " << std::uint32_t(Key) << "\n";
                Key = 0;
            };
            Form->OnKeyUp = [this](TObject*, std::uint16_t& Key, TShiftState) {
                Log << "Form1 OnKeyUp " << Key << "\n";
                Key = 0;
            };
        }
        EXPECT_EQ(Run("key a"), Case.Want) << Case.Preview << Case.FormEats;
    }
}

TEST_F(TFocusFixture, ShiftStateAndCharacterChangesReachTheControl) {
    C->SetFocus();
    TShiftState Seen = 0;
    char32_t Typed = 0;
    C->OnKeyDown = [&](TObject*, std::uint16_t&, TShiftState S) { Seen = S; };
    Form->SetKeyPreview(true);
    // With KeyPreview the form's handler comes first, and C receives the same character variable
    // after the change.
    Form->OnKeyPress = [](TObject*, char32_t& K) { K = U'\u00FC'; };
    C->OnKeyPress = [&](TObject*, char32_t& K) { Typed = K; };
    Run("key ctrl+left");
    // Compared for equality, so no flag other than the modifier may be set.
    EXPECT_EQ(Seen, TShiftState(ssCtrl));
    Run("key ctrl+shift+left");
    EXPECT_EQ(Seen, TShiftState(ssCtrl | ssShift));
    Run("key u");
    EXPECT_EQ(Typed, U'\u00FC') << "the form's KeyPress changed it";
}

} // namespace

namespace {

// An accelerator goes to the children in z-order (graphic ones first), into each windowed
// child's own before the next one, and stops at the first that takes it.
TEST(Accelerators, GoDepthFirstInZOrderAndStopAtTheFirstTaker) {
    TForm Form(nullptr);
    Form.SetBounds(0, 0, 300, 100);
    THeadlessBackend H(Form);
    std::string Log;
    // The handler keeps the caption as a bare pointer, which holds because every caption passed in
    // is a string literal.
    auto Button = [&](const char* Caption, TWinControl* Parent, int X) {
        auto* B = new TSpeedButton(&Form);
        B->SetCaption(Caption);
        B->SetBounds(X, 0, 20, 20);
        B->SetParent(Parent);
        B->OnClick = [&Log, Caption](TObject*) { Log += std::string(Caption) + " "; };
        return B;
    };
    auto Panel = [&](TWinControl* Parent, int X) {
        auto* P = new TPanel(&Form);
        P->SetBounds(X, 0, 90, 90);
        P->SetParent(Parent);
        return P;
    };
    TPanel* First = Panel(&Form, 0);
    TPanel* Inner = Panel(First, 0);
    Button("&Go", Inner, 0);
    Button("&Hi", Inner, 30);
    TPanel* Second = Panel(&Form, 100);
    // The mark stands before the o, so this button answers to O and not to G.
    Button("G&o", Second, 0);
    Button("&Up", Second, 30);
    // Each of the four letters has one taker at this point, two of them on the panel within a
    // panel, so the log shows that every button can be reached.
    for (char32_t C : {U'g', U'u', U'o', U'h'})
        H.Key(C, ssAlt);
    EXPECT_EQ(Log, "&Go &Up G&o &Hi ");
    Log.clear();
    Button("&Only", &Form, 200); // a graphic child of the form comes before every panel
    Button("&Go too", &Form, 230);
    // Two buttons now answer to G. The one directly on the form is asked first and takes it, so
    // "&Go" two panels down is not clicked.
    H.Key(U'g', ssAlt);
    EXPECT_EQ(Log, "&Go too ");
}

} // namespace

namespace {

// Windowed children take tab orders 0, 1, 2 ... as they are inserted; a key a handler takes
// counts as handled; a character a handler changes is the one the accelerators see.
TEST(KeyRouting, TabOrdersHandledKeysAndChangedCharacters) {
    TForm Form(nullptr);
    Form.SetBounds(0, 0, 200, 100);
    THeadlessBackend H(Form);
    auto* First = new TPanel(&Form);
    First->SetParent(&Form);
    auto* Second = new TPanel(&Form);
    Second->SetParent(&Form);
    EXPECT_EQ(First->TabOrder(), 0);
    EXPECT_EQ(Second->TabOrder(), 1);
    auto* Go = new TSpeedButton(&Form);
    Go->SetCaption("&Go");
    Go->SetParent(&Form);
    int Clicks = 0;
    Go->OnClick = [&](TObject*) { ++Clicks; };
    First->SetFocus();
    First->OnKeyDown = [](TObject*, std::uint16_t& Key, TShiftState) {
        if (Key == VK_F1)
            Key = 0;
    };
    // The handler sets F1 to 0, which is reported as handled. F12 passes through it unchanged and
    // is reported as not handled.
    EXPECT_TRUE(H.KeyDown(VK_F1));
    EXPECT_FALSE(H.KeyDown(VK_F12));
    First->OnKeyPress = [](TObject*, char32_t& Key) {
        if (Key == U'x')
            Key = U'g';
    };
    // The focused panel turns x into g, and only then are the accelerators tried, so "&Go" is
    // clicked although no G was typed and Alt was not held.
    H.Key(U'x');
    EXPECT_EQ(Clicks, 1) << "the accelerator of the character as the handler left it";
}

} // namespace
