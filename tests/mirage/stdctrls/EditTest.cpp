// TEdit: typing, caret and selection moves, clipboard, limits and drawing, played as scripts.

#include <mirage/stdctrls/Edit.h>

#include "TestSupport.h"
#include <mirage/core/Clipboard.h>
#include <mirage/core/Forms.h>
#include <mirage/core/Timer.h>
#include <mirage/display/EventScript.h>
#include <mirage/display/HeadlessBackend.h>
#include <mirage/stdctrls/SpeedButton.h>
#include <mirage/streaming/Streaming.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace Rtl;

namespace {

class TEditFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetName("Form1");
        Form->SetBounds(0, 0, 200, 60);
        Edit = new TEdit(Form.get());
        Edit->SetName("Edit1");
        Edit->SetParent(Form.get());
        Edit->SetBounds(10, 10, 120, 21);
        Edit->SetText("");
        Edit->OnChange = [this](TObject*) { ++Changes; };
    }

    void Run(const std::string& Script) { RunEventScript(*Form, Script, "edit.txt"); }

    // Columns of the edit's inner area that hold a pixel other than the background.
    int InkColumns(int FromX, int ToX) {
        const TSurface S = Form->Surface().Pixels();
        int Count = 0;
        for (int X = FromX; X < ToX; ++X)
            for (int Y = 13; Y < 28; ++Y)
                if ((S.Bits[Y * int(S.Stride) + X] & 0xFFFFFF) != 0xFFFFFF) {
                    ++Count;
                    break;
                }
        return Count;
    }

    // Whether a caret stands in the first edit: a column of the text area dark from top to
    // bottom (no letter of a line fills the whole area).
    bool CaretDrawn() {
        const TSurface S = Form->Surface().Pixels();
        for (int X = 13; X < 127; ++X) {
            bool Full = true;
            for (int Y = 13; Y < 28 && Full; ++Y)
                Full = (S.Bits[Y * int(S.Stride) + X] & 0xFFFFFF) == 0;
            if (Full)
                return true;
        }
        return false;
    }

    std::unique_ptr<TForm> Form;
    TEdit* Edit = nullptr;
    int Changes = 0;
};

TEST_F(TEditFixture, KeySequencesGiveTextCaretAndSelection) {
    struct {
        const char* Script;
        const char* Text;
        int Caret;
        int SelStart;
        int SelLength;
    } const Cases[] = {
        {"type hello", "hello", 5, 5, 0},
        {"type hello\nkey home\ntype X", "Xhello", 1, 1, 0},
        {"type hello\nkey home\nkey end\nkey left\ntype Y", "hellYo", 5, 5, 0},
        {"type one two three\nkey ctrl+left", "one two three", 8, 8, 0},
        {"type one two three\nkey ctrl+left\nkey ctrl+left\nkey ctrl+left\nkey ctrl+left",
         "one two three", 0, 0, 0},
        {"type one two three\nkey home\nkey ctrl+right", "one two three", 4, 4, 0},
        {"type one two three\nkey home\nkey ctrl+right\nkey ctrl+right\nkey ctrl+right",
         "one two three", 13, 13, 0},
        {"type abcdef\nkey shift+left\nkey shift+left", "abcdef", 4, 4, 2},
        {"type abcdef\nkey home\nkey shift+right\nkey shift+right\nkey shift+left", "abcdef", 1, 0,
         1},
        {"type abcdef\nkey shift+home\nkey right", "abcdef", 6, 6, 0},
        {"type abcdef\nkey shift+left\nkey shift+left\nkey backspace", "abcd", 4, 4, 0},
        {"type abcdef\nkey home\nkey shift+ctrl+right\nkey delete", "", 0, 0, 0},
        {"type abcdef\nkey left\nkey left\nkey backspace\nkey delete", "abcf", 3, 3, 0},
        {"type abc\nkey home\nkey backspace\nkey end\nkey delete", "abc", 3, 3, 0},
        {"type abc def\nkey ctrl+backspace", "abc ", 4, 4, 0},
        {"type abc\nkey ctrl+a", "abc", 3, 0, 3},
        {"type abc\nkey ctrl+a\ntype Z", "Z", 1, 1, 0},
        {"type Grüße 蜃気楼", "Grüße 蜃気楼", 9, 9, 0},
        {"type Grüße 蜃気楼\nkey backspace\nkey ctrl+left\nkey left\nkey backspace", "Grüß 蜃気", 4,
         4, 0},
        {"type Grüße\nkey home\nkey right\nkey right\nkey delete\nkey shift+right", "Grße", 3, 2,
         1},
        {"type abc\nkey shift+left\nkey ctrl+c\nkey end\nkey ctrl+v\nkey ctrl+v", "abccc", 5, 5, 0},
        {"type abcd\nkey shift+home\nkey ctrl+x\ntype z\nkey shift+insert", "zabcd", 5, 5, 0},
    };
    for (const auto& C : Cases) {
        Edit->SetText("");
        Edit->SetFocus();
        Run(C.Script);
        EXPECT_EQ(Edit->Text(), C.Text) << C.Script;
        EXPECT_EQ(Edit->CaretPos(), C.Caret) << C.Script;
        EXPECT_EQ(Edit->SelStart(), C.SelStart) << C.Script;
        EXPECT_EQ(Edit->SelLength(), C.SelLength) << C.Script;
    }
}

TEST_F(TEditFixture, MaxLengthAndReadOnlyLimitTyping) {
    Edit->SetFocus();
    Edit->SetMaxLength(4);
    Clipboard().SetAsText("xyz\n");
    Run("type abc\nkey ctrl+v\ntype q");
    EXPECT_EQ(Edit->Text(), "abcx") << "paste cut to the room left; no newline";
    Edit->SetText("Grüße 蜃気楼");
    EXPECT_EQ(Edit->Text(), "Grüße 蜃気楼") << "text set in code is kept whole";
    Edit->SetMaxLength(0);
    Edit->SetReadOnly(true);
    Changes = 0;
    Run("key end\ntype more\nkey backspace\nkey ctrl+x\nkey shift+left\nkey ctrl+c");
    EXPECT_EQ(Edit->Text(), "Grüße 蜃気楼");
    EXPECT_EQ(Changes, 0);
    EXPECT_EQ(Clipboard().AsText(), "楼") << "copy still works";
}

// Keys at the edges of the selection, the clipboard and the limits.
TEST_F(TEditFixture, SelectionClipboardAndLimitsAtTheirEdges) {
    struct {
        const char* Script;
        int MaxLength;
        bool ReadOnly;
        const char* Text;
        int SelStart;
        int SelLength;
        const char* Clip;
    } const Cases[] = {
        {"type abcdef\nkey shift+left\nkey shift+left\nkey left", 0, false, "abcdef", 4, 0,
         "before"},
        {"type abcd\nkey shift+left\nkey shift+left\ntype xy", 4, false, "abxy", 4, 0, "before"},
        {"type abcd\nkey shift+left\nkey shift+delete", 0, false, "abc", 3, 0, "d"},
        {"type abc\nkey ctrl+alt+a", 0, false, "abc", 3, 0, "before"},
        {"type abc\nkey ctrl+a\nkey ctrl+x", 0, true, "", 0, 0, "before"},
        {"type abc\nkey ctrl+a\nkey shift+delete", 0, true, "", 0, 0, "before"},
    };
    for (const auto& C : Cases) {
        Edit->SetReadOnly(false);
        Edit->SetMaxLength(C.MaxLength);
        Edit->SetText("");
        Edit->SetFocus();
        Clipboard().SetAsText("before");
        if (C.ReadOnly) {
            Edit->SetText("abc");
            Edit->SetReadOnly(true);
        }
        Run(C.Script);
        EXPECT_EQ(Edit->Text(), C.ReadOnly ? "abc" : C.Text) << C.Script;
        if (!C.ReadOnly) {
            EXPECT_EQ(Edit->SelStart(), C.SelStart) << C.Script;
            EXPECT_EQ(Edit->SelLength(), C.SelLength) << C.Script;
        }
        EXPECT_EQ(Clipboard().AsText(), C.Clip) << C.Script;
    }
    // Pasted control characters are dropped, tabs among them.
    Edit->SetReadOnly(false);
    Edit->SetMaxLength(0);
    Edit->SetText("");
    Clipboard().SetAsText("a\tb\x7F"
                          "c\x01"
                          "d\x1F");
    Run("key ctrl+v");
    EXPECT_EQ(Edit->Text(), "abcd");
    // A double click past the end of trailing blanks selects the blanks.
    Edit->SetText("ab   ");
    Run("dblclick 120 20");
    EXPECT_EQ(Edit->SelStart(), 2);
    EXPECT_EQ(Edit->SelLength(), 3);
}

// The caret stays just inside the text area: at its last column when it goes right, a third of
// the area back when it goes left past the text scrolled out; text set in code starts unscrolled.
// The selection is painted exactly as wide as its text.
TEST_F(TEditFixture, ScrollingKeepsTheCaretJustInsideAndTheSelectionItsWidth) {
    TCanvas& C = Form->Canvas();
    C.Font().Assign(Edit->Font());
    const int Avail = 120 - 2 * 3 - 1; // the margins, and a column for the caret
    const std::string Ms(60, 'm');
    Edit->SetFocus();
    Edit->SetText(Ms);
    Edit->SetSelStart(60);
    Form->PaintAll();
    EXPECT_EQ(Edit->ScrollX(), C.TextWidth(Ms) - Avail);
    Run("key backspace\nkey backspace\nkey backspace"); // no room left empty at the right
    EXPECT_EQ(Edit->ScrollX(), C.TextWidth(Ms.substr(0, 57)) - Avail);
    Edit->SetSelStart(0);
    Form->PaintAll();
    Edit->SetSelStart(40);
    Form->PaintAll();
    EXPECT_EQ(Edit->ScrollX(), C.TextWidth(Ms.substr(0, 40)) - Avail);
    Edit->SetSelStart(20);
    Form->PaintAll();
    EXPECT_EQ(Edit->ScrollX(), std::max(0, C.TextWidth(Ms.substr(0, 20)) - Avail / 3));
    Edit->SetText(std::string(50, 'w'));
    EXPECT_EQ(Edit->ScrollX(), 0);
    Edit->SetText("ooo");
    Edit->SelectAll();
    Form->PaintAll();
    const TSurface S = Form->Surface().Pixels();
    auto Px = [&](int X) { return S.Bits[13 * int(S.Stride) + X] & 0xFFFFFF; };
    const int End = 13 + C.TextWidth("ooo");
    EXPECT_EQ(Px(13), ColorToPixel(clHighlight));
    EXPECT_EQ(Px(End - 1), ColorToPixel(clHighlight));
    EXPECT_NE(Px(End), ColorToPixel(clHighlight));
}

TEST_F(TEditFixture, OnChangeFiresOncePerChange) {
    Edit->SetFocus();
    Changes = 0;
    Run("type ab\nkey left\nkey backspace\nkey home\nkey backspace");
    EXPECT_EQ(Changes, 3);
}

TEST_F(TEditFixture, TabMovesBetweenEditsAndAClickFocuses) {
    auto* Second = new TEdit(Form.get());
    Second->SetName("Edit2");
    Second->SetParent(Form.get());
    Second->SetBounds(10, 35, 120, 21);
    Second->SetText("");
    Run("type one\nkey tab\ntype two\nkey shift+tab\nkey end\ntype !");
    EXPECT_EQ(Edit->Text(), "one!");
    EXPECT_EQ(Second->Text(), "two");
    Run("click 100 45\ntype 2");
    EXPECT_EQ(Second->Text(), "two2");
    EXPECT_TRUE(Second->Focused());
}

// AutoSelect: entered by Tab (or by the form's showing) the whole text is selected and typing
// replaces it; a click places the caret and selects nothing. Without AutoSelect the caret stays
// where it was. Stored only when False.
TEST_F(TEditFixture, AutoSelectOnTabNotOnClick) {
    auto* Second = new TEdit(Form.get());
    Second->SetName("Edit2");
    Second->SetParent(Form.get());
    Second->SetBounds(10, 35, 120, 21);
    struct {
        bool AutoSelect;
        const char* Script; // the showing focuses Edit1 first
        int SelLength;
        const char* Text;
    } const Cases[] = {
        {true, "key tab", 5, "hello"},
        {true, "key tab\ntype X", 0, "X"},
        {true, "key tab\nkey shift+tab\nkey tab", 5, "hello"}, // every entry again
        {true, "click 100 45", 0, "hello"},
        {true, "click 100 45\ntype X", 0, "helloX"},
        {true, "dblclick 100 45", 5, "hello"}, // the word under the pointer
        {false, "key tab", 0, "hello"},
        {false, "key tab\ntype X", 0, "Xhello"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Script + std::string(Case.AutoSelect ? "" : " without AutoSelect"));
        Form->SetActiveControl(nullptr);
        Second->SetText("hello");
        Second->SetSelStart(0);
        Second->SetAutoSelect(Case.AutoSelect);
        Run(Case.Script);
        EXPECT_TRUE(Second->Focused());
        EXPECT_EQ(Second->SelLength(), Case.SelLength);
        EXPECT_EQ(Second->Text(), Case.Text);
    }
    // Entered by the showing: Edit1 holds its text selected.
    Form->SetActiveControl(nullptr);
    Edit->SetText("shown");
    Run("paint");
    EXPECT_EQ(Edit->SelText(), "shown");

    std::unique_ptr<TComponent> Root(ReadFormFromString("object F: TForm\n"
                                                        "  object E: TEdit\n"
                                                        "    AutoSelect = False\n"
                                                        "  end\n"
                                                        "  object D: TEdit\n"
                                                        "  end\n"
                                                        "end\n"));
    auto* E = dynamic_cast<TEdit*>(Root->FindComponent("E"));
    ASSERT_NE(E, nullptr);
    EXPECT_FALSE(E->AutoSelect());
    EXPECT_TRUE(dynamic_cast<TEdit*>(Root->FindComponent("D"))->AutoSelect());
    const std::string Written = WriteFormText(*Root);
    const std::string Line = "    AutoSelect = False\n";
    const auto At = Written.find(Line);
    ASSERT_NE(At, std::string::npos) << Written;
    EXPECT_EQ(Written.find("AutoSelect", At + Line.size()), std::string::npos)
        << "True is not stored";
}

TEST_F(TEditFixture, AcceleratorsNeedAltWhileAnEditTakesCharacters) {
    auto* Go = new TSpeedButton(Form.get());
    Go->SetParent(Form.get());
    Go->SetBounds(140, 10, 40, 20);
    Go->SetCaption("&Go");
    int Clicks = 0;
    Go->OnClick = [&Clicks](TObject*) { ++Clicks; };
    Edit->SetTabStop(false); // so that the showing focuses nothing
    Run("key g");
    EXPECT_EQ(Clicks, 1) << "no control has the focus: plain letters are accelerators";
    Edit->SetFocus();
    Run("key g\nkey G");
    EXPECT_EQ(Clicks, 1);
    EXPECT_EQ(Edit->Text(), "gG");
    Run("key alt+g\nkey g alt");
    EXPECT_EQ(Clicks, 3);
    EXPECT_EQ(Edit->Text(), "gG");
}

TEST_F(TEditFixture, MouseClickDragAndDoubleClickSelect) {
    Edit->SetText("alpha beta gamma");
    Run("click 12 20");
    EXPECT_TRUE(Edit->Focused());
    EXPECT_EQ(Edit->CaretPos(), 0);
    Run("down left 12 20\nmove 300 20\nup left 300 20");
    EXPECT_EQ(Edit->SelLength(), 16) << "a drag past the end selects to the end";
    Run("dblclick 60 20"); // inside "beta"
    EXPECT_EQ(Edit->SelText(), "beta");
}

// A click puts the caret at the character boundary nearest the pointer, the first of two as
// near: every column of the text area, scrolled or not, against the widths of the prefixes.
TEST_F(TEditFixture, AClickTakesTheNearestBoundaryAtEveryColumn) {
    struct TCase {
        const char* Text;
        const char* Mask;
        bool ScrolledToEnd;
    };
    const TCase Cases[] = {
        {"iWm.i W", "", false},
        {"a\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E b", "", false}, // two, three and four bytes
        {"ab\xE2\x82z\xA9q", "", false},                        // broken sequences
        {"e\xCC\x81"
         "e\xCC\x81"
         "mm\xCC\x81\xCC\x81"
         "m",
         "", false}, // marks of no width
        {"iWm.i W", "*", false},
        {"mmmm iiii WWWW .... mmmm iiii WWWW .... mmmm", "", true},
        {"mmmm iiii WWWW .... mmmm iiii WWWW .... mmmm", "\u2022", true},
    };
    THeadlessBackend Backend(*Form);
    for (const TCase& Case : Cases) {
        Edit->SetPasswordChar(Case.Mask);
        Edit->SetText(Case.Text);
        Edit->SetFocus();
        if (Case.ScrolledToEnd) {
            Edit->SetSelStart(1000);
            Form->PaintAll();
            ASSERT_GT(Edit->ScrollX(), 0) << Case.Text;
        }
        const int ScrollX = Edit->ScrollX();
        // The boundaries of the text, each with the width of what is shown before it.
        const std::string Text = Edit->Text();
        std::vector<std::pair<int, int>> Widths; // character index, width
        TCanvas& C = Form->Canvas();
        C.Font().Assign(Edit->Font());
        std::string Shown;
        int Index = 0;
        for (std::size_t Pos = 0;; ++Index) {
            Widths.push_back({Index, C.TextWidth(Shown)});
            if (Pos == Text.size())
                break;
            std::size_t Next = Pos + 1;
            while (Next < Text.size() && (static_cast<unsigned char>(Text[Next]) & 0xC0) == 0x80)
                ++Next;
            Shown += *Case.Mask ? std::string(Case.Mask) : Text.substr(Pos, Next - Pos);
            Pos = Next;
        }
        for (int X = 10; X < 132; ++X) {
            const int Target = X - 10 - 3 + ScrollX; // the edit's left, then its margin
            int Want = 0, BestDist = INT32_MAX;
            for (auto [I, W] : Widths)
                if (std::abs(W - Target) < BestDist) {
                    BestDist = std::abs(W - Target);
                    Want = I;
                }
            Backend.Click(X, 20);
            ASSERT_EQ(Edit->CaretPos(), Want) << Case.Text << " mask " << Case.Mask << " x " << X;
            ASSERT_EQ(Edit->ScrollX(), ScrollX) << "a click alone scrolls nothing";
        }
    }
}

TEST_F(TEditFixture, PasswordCharHidesTextAndIsNotCopied) {
    // "secret" behind the character looks exactly like six of it typed, caret included.
    Edit->SetFocus();
    for (const std::string Mask : {"*", "\u2022"}) {
        Edit->SetPasswordChar("");
        Edit->SetText("");
        std::string Six;
        for (int I = 0; I < 6; ++I)
            Six += Mask;
        Run("type " + Six);
        TBitmap Masked;
        Masked.CopyFrom(Form->Surface().Pixels());
        Edit->SetText("");
        Edit->SetPasswordChar(Mask);
        Run("type secret");
        EXPECT_EQ(MirageTest::CompareSurfaces(Form->Surface().Pixels(), Masked.Pixels()), "")
            << Mask;
        EXPECT_EQ(Edit->Text(), "secret");
        Clipboard().SetAsText("before");
        Run("key ctrl+a\nkey ctrl+c\nkey ctrl+x");
        EXPECT_EQ(Clipboard().AsText(), "before");
        EXPECT_EQ(Edit->Text(), "secret");
        Edit->SetPasswordChar("");
        Run("paint");
        EXPECT_NE(MirageTest::CompareSurfaces(Form->Surface().Pixels(), Masked.Pixels()), "");
    }
}

TEST_F(TEditFixture, FocusShowsAsFrameSelectionAndCaret) {
    Edit->SetText("word");
    Edit->SelectAll();
    auto Px = [this](int X, int Y) {
        const TSurface S = Form->Surface().Pixels();
        return S.Bits[Y * int(S.Stride) + X] & 0xFFFFFF;
    };
    Form->PaintAll(); // not shown: no focus
    const auto FrameOff = Px(10, 20);
    const auto InsideOff = Px(15, 20);
    Edit->SetFocus();
    Run("paint");
    EXPECT_NE(Px(10, 20), FrameOff) << "the frame changes colour with the focus";
    EXPECT_EQ(Px(10, 20), ColorToPixel(clHighlight));
    EXPECT_NE(Px(15, 20), InsideOff) << "the selection shows while focused";
    Run("key tab"); // the only control: the focus stays
    EXPECT_TRUE(Edit->Focused());
}

TEST_F(TEditFixture, ALongTextScrollsToKeepTheCaretInView) {
    Edit->SetFocus();
    Run("type " + std::string(60, 'm'));
    Form->PaintAll();
    EXPECT_GT(Edit->ScrollX(), 0);
    // The caret stands at the right end of the text area, in the font's colour.
    const TSurface S = Form->Surface().Pixels();
    bool CaretSeen = false;
    for (int X = 110; X < 127; ++X)
        if ((S.Bits[20 * int(S.Stride) + X] & 0xFFFFFF) == 0)
            CaretSeen = CaretSeen || ((S.Bits[14 * int(S.Stride) + X] & 0xFFFFFF) == 0 &&
                                      (S.Bits[26 * int(S.Stride) + X] & 0xFFFFFF) == 0);
    EXPECT_TRUE(CaretSeen);
    Run("key home"); // painted by the script's paint cycle, as the move asked
    EXPECT_EQ(Edit->ScrollX(), 0);
    EXPECT_GT(InkColumns(13, 30), 0) << "the start of the text shows again";
    // Nothing is drawn outside the edit's bounds.
    EXPECT_EQ(S.Bits[20 * int(S.Stride) + 135], S.Bits[50 * int(S.Stride) + 190]);
}

TEST_F(TEditFixture, CaretBlinksWhileFocusedAndShowsAgainOnEveryKeyAndClick) {
    const int TimersBefore = ApplicationTimers().Count();
    Edit->SetText("ab");
    Form->PaintAll(); // not shown: no focus
    EXPECT_FALSE(CaretDrawn());
    EXPECT_FALSE(Edit->Blinking()) << "no timer runs while the edit has no focus";
    EXPECT_EQ(ApplicationTimers().Count(), TimersBefore);
    // Each step: a script, then whether the caret shows after it.
    struct {
        const char* Script;
        bool Shown;
    } const Steps[] = {
        {"key home", true},  {"wait 529", true},  {"wait 1", false},      {"wait 530", true},
        {"wait 530", false}, {"type c", true},    {"wait 529", true},     {"wait 1", false},
        {"key left", true},  {"wait 530", false}, {"click 100 20", true}, {"wait 529", true},
        {"wait 530", false}, {"wait 530", true},
    };
    for (const auto& Step : Steps) {
        Run(Step.Script);
        EXPECT_EQ(CaretDrawn(), Step.Shown) << Step.Script;
        EXPECT_EQ(Edit->CaretShown(), Step.Shown) << Step.Script;
    }
    EXPECT_EQ(Edit->Text(), "cab");
    EXPECT_TRUE(Edit->Blinking());
    EXPECT_EQ(ApplicationTimers().Count(), TimersBefore + 1);

    // The focus moves on: the blink stops there and starts on the other edit.
    auto* Second = new TEdit(Form.get());
    Second->SetParent(Form.get());
    Second->SetBounds(10, 35, 120, 21);
    Run("wait 530\nkey tab");
    EXPECT_TRUE(Second->Focused());
    EXPECT_FALSE(Edit->Blinking());
    EXPECT_TRUE(Edit->CaretShown()) << "shown again for when the focus comes back";
    EXPECT_TRUE(Second->Blinking());
    EXPECT_EQ(ApplicationTimers().Count(), TimersBefore + 1);
    Run("key shift+tab\nwait 529");
    EXPECT_TRUE(CaretDrawn()) << "focus coming back starts the blink afresh";
    EXPECT_FALSE(Second->Blinking());

    // The focus lost without a CM_EXIT (taken off the form), or the form put into the designer:
    // the next tick ends the blink, the caret shown.
    Edit->SetParent(nullptr);
    Run("wait 1\nwait 530");
    EXPECT_FALSE(Edit->Blinking());
    EXPECT_TRUE(Edit->CaretShown());
    Second->SetFocus();
    Form->SetDesigning(true);
    Run("wait 530\nwait 530");
    EXPECT_FALSE(Second->Blinking());
    EXPECT_TRUE(Second->CaretShown());
    Form->SetDesigning(false);
    Edit->SetParent(Form.get());
}

TEST_F(TEditFixture, AutoSizeTakesTheHeightFromTheFontWithinTheConstraints) {
    EXPECT_TRUE(Edit->AutoSize());
    EXPECT_EQ(Edit->Height(), 21) << "the default font gives the usual height";
    Edit->SetHeight(40);
    EXPECT_EQ(Edit->Height(), 40) << "a height set in code stays until the font changes";
    Edit->Font().SetHeight(Edit->Font().Height() * 2);
    const int Tall = Edit->Height();
    EXPECT_GT(Tall, 30);
    EXPECT_LT(Tall, 40);
    EXPECT_EQ(Edit->Width(), 120) << "the width stays";
    Edit->Constraints().SetMaxHeight(25);
    EXPECT_EQ(Edit->Height(), 25);
    Edit->Constraints().SetMaxHeight(0);
    Edit->Font().SetHeight(Edit->Font().Height() / 2);
    EXPECT_EQ(Edit->Height(), 21);
    Edit->SetAutoSize(false);
    Edit->Font().SetHeight(Edit->Font().Height() * 2);
    EXPECT_EQ(Edit->Height(), 21) << "without AutoSize the height stays";
    Edit->SetAutoSize(true);
    EXPECT_EQ(Edit->Height(), Tall);

    // Read from a file: the height the font asks for once the read is over, whatever the file
    // says; the file's height without AutoSize.
    for (const bool Auto : {true, false}) {
        std::unique_ptr<TComponent> Root(ReadFormFromString(
            std::string("object F: TForm\n  object E: TEdit\n    Height = 40\n") +
            (Auto ? "" : "    AutoSize = False\n") + "    Font.Height = -22\n  end\nend\n"));
        auto* E = dynamic_cast<TEdit*>(Root->FindComponent("E"));
        ASSERT_NE(E, nullptr);
        EXPECT_EQ(E->AutoSize(), Auto);
        EXPECT_EQ(E->Height(), Auto ? Tall : 40);
    }
}

} // namespace
