/*
 * Checks the designer rule by rule through its own calls: placing, selecting, moving, pasting,
 * renaming, undoing, saving and opening. Tests start on a new form that SetUp makes, act on it
 * through D, and judge the outcome by the controls' properties, by the text the form is written
 * as, and by counts of the change notices. Undo and redo may free controls and read new ones in
 * their place, so a control is looked up by name again after them. Where an action is refused, the
 * tests look for the exception, the unchanged text or the missing undo step.
 */
#include <design/Designer.h>

#include <mirage/controls/MiraCtrl.h>
#include <mirage/core/Clipboard.h>
#include <mirage/packages/Palette.h>
#include <mirage/stdctrls/Edit.h>
#include <mirage/stdctrls/Label.h>
#include <mirage/stdctrls/Panel.h>
#include <mirage/streaming/Streaming.h>

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace Rtl;
using namespace MiraCtrl;
using namespace MirageDesign;

namespace {

// A file name of the test running, so that tests run side by side write files of their own.
std::string PerTest(const std::string& Head, const std::string& Tail) {
    // current_test_info() is null while no test runs, so call this from a test or its SetUp alone.
    // In the test SelectionRules, "designer" and ".dfm" give designer-SelectionRules.dfm.
    return Head + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + Tail;
}

const TClassInfo& ButtonClass() {
    return TMirageButton::StaticClassInfo();
}
const TClassInfo& PanelClass() {
    return TPanel::StaticClassInfo();
}

class DesignerTest : public ::testing::Test {
protected:
    // Some tests call this again inside a loop to start over: the assignment to D drops the old
    // designer with its form and undo steps, and references into that form end with it. Changes
    // and SelectionChanges run on.
    void SetUp() override {
        RegisterClasses();
        RegisterStandardComponents();
        D = TDesigner::New(MirageTest::OutputPath(PerTest("designer", ".dfm")));
        // Set after New, so nothing done while making the form is counted.
        D->OnChange = [this] { ++Changes; };
        D->OnSelectionChange = [this] { ++SelectionChanges; };
    }

    // The empty rectangle means a click: the button takes its default size of 25 by 25 at the
    // nearest grid point, and becomes the selection.
    TControl& PlaceButton(int X, int Y) {
        return D->Place(ButtonClass(), D->Form(), Rect(X, Y, X, Y));
    }
    // Null when the name is not there or belongs to something that is no control. Controls inside
    // panels are found too, as the form owns them.
    TControl* Find(const char* Name) {
        return dynamic_cast<TControl*>(D->Form().FindComponent(Name));
    }
    std::string Text() { return WriteFormText(D->Form()); }

    // Declared before UseBoard and D, so that it is destroyed after both and the clipboard is
    // still there while they go.
    TMemoryClipboard Board;
    TClipboardInUse UseBoard{&Board};
    std::unique_ptr<TDesigner> D;
    int Changes = 0;
    int SelectionChanges = 0;
};

TEST_F(DesignerTest, PlacesNamedCaptionedSnappedControlsOfTheirDefaultSize) {
    // The grid step is 8 and the nearest point counts: 13 goes to 16 and 21 to 24.
    TControl& A = PlaceButton(13, 21);
    EXPECT_EQ(A.Name(), "MirageButton1");
    EXPECT_EQ(A.Caption(), "MirageButton1");
    EXPECT_EQ(A.BoundsRect(), Bounds(16, 24, 25, 25)) << "the grid point, the size of a new one";
    EXPECT_TRUE(A.HasState(csDesigning));
    EXPECT_EQ(A.Parent(), &D->Form());
    // What was placed is selected, alone. Later tests lean on this when they copy or change right
    // after placing.
    EXPECT_EQ(D->Selection(), std::vector<TControl*>{&A});
    EXPECT_EQ(PlaceButton(0, 0).Name(), "MirageButton2");

    // A drag gives the rectangle, snapped.
    TControl& Dragged = D->Place(ButtonClass(), D->Form(), Rect(3, 5, 50, 44));
    // Each edge snaps by itself: 3 to 0, 5 to 8, 50 to 48, and 44, halfway, up to 48.
    EXPECT_EQ(Dragged.BoundsRect(), Rect(0, 8, 48, 48));
    // A drag within one grid step gives one a grid step in size.
    EXPECT_EQ(D->Place(ButtonClass(), D->Form(), Rect(3, 5, 4, 6)).BoundsRect(), Rect(0, 8, 8, 16));

    // The first free number, after one in the middle went.
    D->Select(Find("MirageButton2"));
    D->DeleteSelection();
    // Buttons 1, 3 and 4 remain, so 2 is the first gap; 5 would mean counting on from the highest.
    EXPECT_EQ(PlaceButton(100, 100).Name(), "MirageButton2");
    EXPECT_EQ(D->UniqueName(PanelClass()), "Panel1");
}

TEST_F(DesignerTest, PlacesIntoThePanelUnderTheClick) {
    TControl& P = D->Place(PanelClass(), D->Form(), Rect(40, 40, 240, 140));
    ASSERT_EQ(P.Name(), "Panel1");
    EXPECT_EQ(P.Caption(), "Panel1");
    // ContainerAt takes the form's coordinates: (50, 50) lies in the panel's 40 to 240 by 40 to
    // 140, (20, 20) outside it.
    EXPECT_EQ(&D->ContainerAt({50, 50}), &P);
    EXPECT_EQ(&D->ContainerAt({20, 20}), &D->Form());
    // Placed at (8, 8) in the panel, the button covers 48 to 73 each way on the form, so (55, 55)
    // further down is a point on it.
    TControl& B = D->Place(ButtonClass(), D->ContainerAt({50, 50}), Rect(9, 9, 9, 9));
    EXPECT_EQ(B.Parent(), &P);
    EXPECT_EQ(B.BoundsRect(), Bounds(8, 8, 25, 25)) << "in the panel's coordinates";
    // The button is no container: a click on it places into the panel under it.
    EXPECT_EQ(&D->ContainerAt({55, 55}), &P);
    EXPECT_NE(Text().find("    object MirageButton1: TMirageButton"), std::string::npos) << Text();
}

TEST_F(DesignerTest, SelectionRules) {
    TControl& P = D->Place(PanelClass(), D->Form(), Rect(0, 0, 200, 100));
    TControl& A = D->Place(ButtonClass(), static_cast<TWinControl&>(P), Rect(8, 8, 8, 8));
    TControl& B = PlaceButton(8, 160);
    TControl& C = PlaceButton(80, 160);

    D->Select(&A);
    D->ToggleSelected(B);
    EXPECT_EQ(D->Selection(), (std::vector<TControl*>{&A, &B}));
    D->ToggleSelected(A);
    EXPECT_EQ(D->Selection(), std::vector<TControl*>{&B});
    EXPECT_EQ(D->Inspected(), std::vector<TComponent*>{&B});

    // What the rectangle touches, on that parent only.
    D->SelectRect(D->Form(), Rect(30, 150, 81, 170));
    // B covers 8 to 33 across and C starts at 80, so a rectangle from 30 to 81 cuts a little into
    // both without holding either whole.
    EXPECT_EQ(D->Selection(), (std::vector<TControl*>{&B, &C}));
    D->SelectRect(D->Form(), Rect(300, 250, 310, 260));
    EXPECT_TRUE(D->Selection().empty());
    EXPECT_EQ(D->Inspected(), std::vector<TComponent*>{&D->Form()});

    D->Select(&A);
    D->SelectParent();
    EXPECT_EQ(D->Selection(), std::vector<TControl*>{&P});
    // The panel's parent is the form, which is not itself selected: the selection becomes empty.
    D->SelectParent();
    EXPECT_TRUE(D->Selection().empty());

    // Tab walks in creation order and wraps; Shift+Tab backwards.
    D->SelectNext(true);
    // With nothing selected the walk began at the first control. The order is P, A, B, C, so C
    // wraps to P, and backwards P wraps to C.
    EXPECT_EQ(D->Selection(), std::vector<TControl*>{&P});
    D->Select(&C);
    D->SelectNext(true);
    EXPECT_EQ(D->Selection(), std::vector<TControl*>{&P});
    D->SelectNext(false);
    EXPECT_EQ(D->Selection(), std::vector<TControl*>{&C});
    D->SelectNext(false);
    EXPECT_EQ(D->Selection(), std::vector<TControl*>{&B});

    const int Before = SelectionChanges;
    D->Select(&B);
    EXPECT_EQ(SelectionChanges, Before) << "selecting what is selected is no change";
}

TEST_F(DesignerTest, MovesAndResizesTheSelectionAsOneStepEach) {
    TControl& A = PlaceButton(8, 8);
    TControl& B = PlaceButton(48, 8);
    D->Select(&A);
    D->ToggleSelected(B);
    // Moving does not snap: 8 plus 1 stays 9. The sizes below follow the same way, 25 - 1 = 24 and
    // 25 + 8 = 33.
    D->MoveSelection(1, 8);
    EXPECT_EQ(A.BoundsRect(), Bounds(9, 16, 25, 25));
    EXPECT_EQ(B.BoundsRect(), Bounds(49, 16, 25, 25));
    D->ResizeSelection(-1, 8);
    EXPECT_EQ(A.BoundsRect(), Bounds(9, 16, 24, 33));
    EXPECT_EQ(B.BoundsRect(), Bounds(49, 16, 24, 33));
    D->Undo();
    TControl* A1 = Find("MirageButton1");
    ASSERT_NE(A1, nullptr);
    EXPECT_EQ(A1->BoundsRect(), Bounds(9, 16, 25, 25));
    EXPECT_EQ(D->Selection().size(), 2u) << "the selection is kept by name";
    D->Undo();
    EXPECT_EQ(Find("MirageButton2")->BoundsRect(), Bounds(48, 8, 25, 25));
}

TEST_F(DesignerTest, AGestureIsOneUndoStepAndOnlyWhenItChangedSomething) {
    TControl& A = PlaceButton(8, 8);
    TFreeTracker AAlive(&A);
    const std::string Placed = Text();
    // A gesture opened and closed with nothing between. Were it kept as a step, the Undo would
    // take that one and the button would still be there.
    D->BeginGesture();
    D->EndGesture();
    D->Undo();
    EXPECT_EQ(Find("MirageButton1"), nullptr) << "an empty gesture made no step of its own";
    D->Redo();

    TControl* B = Find("MirageButton1");
    ASSERT_NE(B, nullptr);
    // (The new one may take the freed one's address: its going is what tells.)
    EXPECT_FALSE(AAlive) << "redone: read again";
    D->BeginGesture();
    // Seven bounds, X from 16 to 64 in steps of 8, inside one gesture make a single step.
    for (int X = 16; X <= 64; X += 8)
        D->SetControlBounds(*B, Bounds(X, 8, 25, 25));
    D->EndGesture();
    EXPECT_EQ(B->Left(), 64);
    EXPECT_TRUE(D->CanUndo());
    D->Undo();
    EXPECT_EQ(Text(), Placed) << "the whole drag came back at once";

    // A drag that ends where it began is no step.
    D->Redo();
    B = Find("MirageButton1");
    const std::string Dragged = Text();
    D->BeginGesture();
    // Out to (80, 80) and back to (64, 8), where the first drag left it. If this made a step, the
    // Undo would give the Dragged text and not Placed.
    D->SetControlBounds(*B, Bounds(80, 80, 25, 25));
    D->SetControlBounds(*B, Bounds(64, 8, 25, 25));
    D->EndGesture();
    D->Undo();
    EXPECT_EQ(Text(), Placed) << "the undo undid the first drag";
    D->Redo();
    EXPECT_EQ(Text(), Dragged);
}

TEST_F(DesignerTest, DeleteTakesTheChildrenAlongAndUndoBringsThemBack) {
    TControl& P = D->Place(PanelClass(), D->Form(), Rect(0, 0, 200, 100));
    D->Place(ButtonClass(), static_cast<TWinControl&>(P), Rect(8, 8, 8, 8));
    TControl& Other = PlaceButton(8, 160);
    // A child selected with its parent is no trouble.
    D->Select(&P);
    // The panel takes the button with it, so the button must not be deleted a second time on its
    // own account.
    D->ToggleSelected(*Find("MirageButton1"));
    D->DeleteSelection();
    EXPECT_EQ(Find("Panel1"), nullptr);
    EXPECT_EQ(Find("MirageButton1"), nullptr);
    EXPECT_EQ(D->Form().ComponentCount(), 1);
    EXPECT_EQ(D->Form().Controls(0), &Other);
    EXPECT_TRUE(D->Selection().empty());
    D->Undo();
    TControl* Child = Find("MirageButton1");
    ASSERT_NE(Child, nullptr);
    EXPECT_EQ(Child->Parent(), Find("Panel1"));
    EXPECT_TRUE(Child->HasState(csDesigning));

    // Copied with its parent, a child is written once, inside it.
    D->Select(Find("Panel1"));
    D->ToggleSelected(*Child);
    const std::string Copied = D->SelectionText();
    EXPECT_EQ(Copied.find("object MirageButton1"), Copied.rfind("object MirageButton1")) << Copied;
    EXPECT_NE(Copied.find("  object MirageButton1"), std::string::npos) << Copied;
}

TEST_F(DesignerTest, CopyAndPasteRoundTrip) {
    TControl& A = PlaceButton(8, 8);
    A.SetHint("tip");
    D->CopySelection();
    const std::string Copied = Board.AsText();
    EXPECT_EQ(Copied.rfind("object MirageButton1: TMirageButton\n", 0), 0u) << Copied;
    EXPECT_EQ(Copied, D->SelectionText());

    D->Paste();
    TControl* Copy = Find("MirageButton2");
    ASSERT_NE(Copy, nullptr);
    EXPECT_EQ(Copy->Hint(), "tip");
    EXPECT_EQ(Copy->Caption(), "MirageButton1") << "the text's caption, as pasted";
    EXPECT_EQ(Copy->BoundsRect(), Bounds(16, 16, 25, 25)) << "a grid step off the original";
    EXPECT_TRUE(Copy->HasState(csDesigning));
    EXPECT_EQ(D->Selection(), std::vector<TControl*>{Copy});
    D->Undo();
    EXPECT_EQ(Find("MirageButton2"), nullptr);

    // Pasted again and again, each copy a grid step off the one before.
    D->Select(Find("MirageButton1"));
    // The undo freed the name MirageButton2, so the copies are 2, 3 and 4, at 16, 24 and 32.
    for (int I = 0; I < 3; ++I)
        D->Paste();
    EXPECT_EQ(Find("MirageButton4")->BoundsRect(), Bounds(32, 32, 25, 25));
}

TEST_F(DesignerTest, PastesTextFromAFormFileIntoTheSelectedPanelRenamingWhatIsTaken) {
    TControl& P = D->Place(PanelClass(), D->Form(), Rect(0, 0, 200, 100));
    PlaceButton(8, 160);
    // A selected container receives the paste; the text's Left and Top then count from its corner.
    D->Select(&P);
    D->PasteText(R"(object Panel1: TPanel
  Left = 24
  Top = 16
  Width = 100
  Height = 50
  object MirageButton1: TMirageButton
    Left = 4
    Top = 4
    Caption = 'Go'
  end
end
object Extra: TMirageButton
  Left = 120
end
)");
    // Panel1 and MirageButton1 are taken, so the pasted ones get the next free numbers; Extra is
    // free and stays.
    TControl* Inner = Find("Panel2");
    TControl* Button = Find("MirageButton2");
    TControl* Extra = Find("Extra");
    ASSERT_NE(Inner, nullptr);
    ASSERT_NE(Button, nullptr);
    ASSERT_NE(Extra, nullptr);
    EXPECT_EQ(Inner->Parent(), &P);
    EXPECT_EQ(Extra->Parent(), &P);
    EXPECT_EQ(Button->Parent(), Inner);
    EXPECT_EQ(Button->Caption(), "Go");
    EXPECT_EQ(Inner->BoundsRect(), Bounds(24, 16, 100, 50));
    // Only the outermost pasted objects are selected, in the order of the text; the button comes
    // along inside Inner.
    EXPECT_EQ(D->Selection(), (std::vector<TControl*>{Inner, Extra}));
    EXPECT_TRUE(Button->HasState(csDesigning));
}

TEST_F(DesignerTest, RefusedPasteTextRaisesAndPastesNothing) {
    PlaceButton(8, 8);
    const std::string Before = Text();
    // Says is a part of the message to look for, with line and column after the word clipboard. In
    // the first case A could be read by itself and only B fails, so a paste that worked object by
    // object would leave A behind.
    const struct {
        const char* Text;
        const char* Says;
    } Cases[] = {
        {"object A: TMirageButton\n  Left = 1\nend\nobject B: TNoSuchClass\nend\n", "TNoSuchClass"},
        {"object A: TMirageButton\n  MirageMode = Bogus\nend\n", "Bogus"},
        {"object A: TMirageButton\n  Left = 'x'\nend\n", "clipboard:2:"},
        // Placed in the text as pasted: columns of the first line, the end of a text that
        // stops inside an object.
        {"hello world", "clipboard:1:7: "},
        {"object A: TMirageButton\n  Left = 1\n", "clipboard:3:1: "},
        {"object A: TMirageButton\n  Left = 1", "clipboard:2:11: "},
    };
    for (const auto& C : Cases) {
        try {
            D->PasteText(C.Text);
            ADD_FAILURE() << C.Text << " was pasted";
        } catch (const Exception& E) {
            EXPECT_NE(std::string(E.what()).find(C.Says), std::string::npos) << E.what();
        }
        EXPECT_EQ(Text(), Before) << C.Text;
        EXPECT_EQ(D->Form().ComponentCount(), 1);
    }
    D->Undo();
    EXPECT_EQ(D->Form().ComponentCount(), 0) << "the refused pastes made no undo steps";
}

TEST_F(DesignerTest, SetPropertyGoesThroughTheSetterAndARefusalKeepsTheOldValue) {
    auto& A = static_cast<TMirageButton&>(PlaceButton(8, 8));
    D->SetProperty("MirageMode", "SrcInvert");
    EXPECT_EQ(A.MirageMode(), TMirageCopyMode::SrcInvert);
    D->SetProperty("Font.Height", "-20");
    EXPECT_EQ(A.Font().Height(), -20);

    EXPECT_THROW(D->SetProperty("MirageMode", "Bogus"), EConvertError);
    EXPECT_EQ(A.MirageMode(), TMirageCopyMode::SrcInvert);

    // With a panel selected too, the button was set before the panel refused: it gets its
    // value back.
    TControl& P = D->Place(PanelClass(), D->Form(), Rect(0, 80, 100, 120));
    D->Select(Find("MirageButton1"));
    D->ToggleSelected(P);
    EXPECT_THROW(D->SetProperty("MirageMode", "SrcAnd"), EConvertError);
    // Giving the value back may mean reading the form again, so the button is looked up and A no
    // longer used.
    auto* Again = static_cast<TMirageButton*>(Find("MirageButton1"));
    EXPECT_EQ(Again->MirageMode(), TMirageCopyMode::SrcInvert);
    D->Undo();
    EXPECT_EQ(Find("Panel1"), nullptr) << "the refusal made no undo step";

    // The form itself when nothing is selected.
    D->Select(nullptr);
    // The quotes are the form file's and not part of the caption. A value without them is taken as
    // well, as in the rename test below.
    D->SetProperty("Caption", "'Hello'");
    EXPECT_EQ(D->Form().Caption(), "Hello");
}

TEST_F(DesignerTest, RenameFollowsCaptionsThatWereTheNameAndReferences) {
    TControl& P = D->Place(PanelClass(), D->Form(), Rect(40, 40, 240, 140));
    TControl& B = PlaceButton(8, 8);
    auto& L =
        static_cast<TLabel&>(D->Place(TLabel::StaticClassInfo(), D->Form(), Rect(8, 160, 8, 160)));
    L.SetFocusControl(&static_cast<TWinControl&>(P));
    D->Select(&L);
    D->SetProperty("Caption", "Own");
    const int Before = Changes;

    D->Rename(P, "Tools");
    // Rename changes the component in place: P, L and B stay good until the Undo further down.
    EXPECT_EQ(P.Name(), "Tools");
    EXPECT_EQ(P.Caption(), "Tools") << "a caption that was the name follows it";
    EXPECT_EQ(Find("Tools"), &P);
    EXPECT_EQ(Find("Panel1"), nullptr);
    EXPECT_GT(Changes, Before) << "the views hear of it";
    const std::string Written = Text();
    EXPECT_NE(Written.find("object Tools: TPanel"), std::string::npos) << Written;
    EXPECT_NE(Written.find("FocusControl = Tools"), std::string::npos)
        << "a reference is written by the new name";
    D->Rename(L, "Hint1");
    EXPECT_EQ(L.Caption(), "Own") << "a caption of its own stays";
    D->Rename(B, "Go");
    EXPECT_EQ(B.Caption(), "MirageButton1") << "a speed button keeps its caption (no csSetCaption)";
    // Names compare without regard to case, and the component being renamed is left out of the
    // search for a clash.
    D->Rename(P, "TOOLS");
    EXPECT_EQ(P.Name(), "TOOLS") << "its own name in other letters is no clash";

    // The form: its caption follows; its components' names are taken for it.
    D->Rename(D->Form(), "MainForm");
    EXPECT_EQ(D->Form().Name(), "MainForm");
    EXPECT_EQ(D->Form().Caption(), "MainForm");
    EXPECT_EQ(Text().rfind("object MainForm: TForm", 0), 0u) << Text();

    // Undo: the old name and caption, and the selection kept by its old name.
    D->Select(&P);
    // Selected now, the panel must be selected again after the undo, when no control is called Box
    // any more.
    D->Rename(P, "Box");
    D->Undo();
    TControl* Back = Find("TOOLS");
    ASSERT_NE(Back, nullptr);
    EXPECT_EQ(Back->Caption(), "TOOLS");
    EXPECT_EQ(D->Selection(), std::vector<TControl*>{Back});
    EXPECT_NE(Text().find("FocusControl = TOOLS"), std::string::npos);
}

TEST_F(DesignerTest, RenameRefusesWhatIsNoNameOrTakenInSetNamesWords) {
    TControl& P = D->Place(PanelClass(), D->Form(), Rect(40, 40, 240, 140));
    PlaceButton(8, 8);
    TComponent& Form = D->Form();
    // Message is compared whole, so these are the exact words. A name too long is cut to its first
    // 32 characters in the message. Names compare without regard to case, so form1 meets Form1.
    const struct {
        TComponent* Target;
        std::string Name;
        std::string Message;
    } Cases[] = {
        {&P, "", "'' is not a valid component name"},
        {&P, "1st", "'1st' is not a valid component name"},
        {&P, "two words", "'two words' is not a valid component name"},
        {&P, "Gr\xC3\xBCn", "'Gr\xC3\xBCn' is not a valid component name"},
        {&Form, "Form-1", "'Form-1' is not a valid component name"},
        // The longest name a form file holds is 255 characters.
        {&P, std::string(256, 'N'),
         "'" + std::string(32, 'N') +
             "...' is not a valid component name: it is longer than 255 characters"},
        {&Form, "F" + std::string(299, '1'),
         "'F" + std::string(31, '1') +
             "...' is not a valid component name: it is longer than 255 characters"},
        // A reference to it would be written as a value and read back as another.
        {&P, "nil", "'nil' is not a valid component name: a form file reads it as a value"},
        {&P, "TRUE", "'TRUE' is not a valid component name: a form file reads it as a value"},
        {&P, "false", "'false' is not a valid component name: a form file reads it as a value"},
        {&Form, "Null", "'Null' is not a valid component name: a form file reads it as a value"},
        {&P, "mirageBUTTON1", "A component named mirageBUTTON1 already exists"},
        {&P, "form1", "A component named form1 already exists"},
        {&Form, "panel1", "A component named panel1 already exists"},
    };
    const std::string Before = Text();
    const int ChangesBefore = Changes;
    for (const auto& C : Cases) {
        try {
            D->Rename(*C.Target, C.Name);
            ADD_FAILURE() << C.Name << " was taken";
        } catch (const EComponentError& E) {
            EXPECT_EQ(E.Message(), C.Message);
        }
        EXPECT_EQ(Text(), Before) << C.Name << ": nothing changes";
        // SetName itself refuses as Rename does.
        if (C.Name.size() > 255 || C.Message.find("as a value") != std::string::npos) {
            // These two kinds of name would not come back from a file, so the component refuses
            // them as well, without the designer in between.
            EXPECT_THROW(C.Target->ValidateName(C.Name), EComponentError);
            EXPECT_THROW(C.Target->SetName(C.Name), EComponentError);
            EXPECT_EQ(Text(), Before);
        }
    }
    EXPECT_EQ(Changes, ChangesBefore);
    // Exactly the same name ends without a step or a notice; the same name in other letters would
    // be a change.
    D->Rename(P, "Panel1");
    EXPECT_EQ(Changes, ChangesBefore) << "the same name is no change";
    D->Undo();
    EXPECT_EQ(Find("MirageButton1"), nullptr) << "no undo step of their own: placing is undone";
    TForm Stranger(nullptr);
    EXPECT_THROW(D->Rename(Stranger, "Other"), EInvalidOperation);
}

TEST_F(DesignerTest, EveryKindOfChangeIsUndoneAndRedone) {
    // Every Change starts from a panel with a button in it, and the button, placed last, is the
    // selection.
    const struct {
        const char* What;
        std::function<void(TDesigner&)> Change;
    } Cases[] = {
        {"place", [](TDesigner& D) { D.Place(ButtonClass(), D.Form(), Rect(80, 80, 80, 80)); }},
        {"move", [](TDesigner& D) { D.MoveSelection(8, 0); }},
        {"resize", [](TDesigner& D) { D.ResizeSelection(1, 1); }},
        {"delete", [](TDesigner& D) { D.DeleteSelection(); }},
        {"paste",
         [](TDesigner& D) { D.PasteText("object MirageButton1: TMirageButton\nLeft = 40\nend"); }},
        {"property", [](TDesigner& D) { D.SetProperty("Caption", "Changed"); }},
        {"event", [](TDesigner& D) { D.SetEventHandler("OnClick", "ButtonClick"); }},
        {"rename", [](TDesigner& D) { D.Rename(*D.Selection().front(), "Renamed"); }},
        {"rename the form", [](TDesigner& D) { D.Rename(D.Form(), "MainForm"); }},
        {"form property from its default",
         [](TDesigner& D) {
             // KeyPreview at its default is left out of the text, so the undo has to reset a
             // property that the text it returns to does not mention.
             D.Select(nullptr);
             D.SetProperty("KeyPreview", "True");
         }},
        {"form size",
         [](TDesigner& D) {
             D.Select(nullptr);
             D.SetProperty("ClientWidth", "512");
         }},
    };
    for (const auto& C : Cases) {
        SetUp();
        TControl& P = D->Place(PanelClass(), D->Form(), Rect(0, 0, 200, 100));
        D->Place(ButtonClass(), static_cast<TWinControl&>(P), Rect(8, 8, 8, 8));
        const std::string Before = Text();
        C.Change(*D);
        const std::string After = Text();
        // Guards the checks after it: a change without effect would pass them for nothing.
        EXPECT_NE(After, Before) << C.What;
        D->Undo();
        EXPECT_EQ(Text(), Before) << C.What;
        D->Redo();
        EXPECT_EQ(Text(), After) << C.What;
        EXPECT_FALSE(D->CanRedo()) << C.What;
    }
}

TEST_F(DesignerTest, AnEditThatChangesNothingIsNoUndoStep) {
    D->Place(TLabel::StaticClassInfo(), D->Form(), Rect(8, 8, 8, 8));
    TControl& B = PlaceButton(80, 8);
    const std::string Placed = Text();
    const int Before = Changes;
    // A label sizes itself: a resize gives it the size it has.
    D->Select(Find("Label1"));
    D->ResizeSelection(16, 16);
    D->SetProperty("Width", "200");
    D->Select(&B);
    // The button has no handler and its caption is already its name, so neither call has anything
    // to change.
    D->SetEventHandler("OnClick", "");
    D->SetProperty("Caption", "MirageButton1");
    EXPECT_EQ(Text(), Placed);
    EXPECT_EQ(Changes, Before) << "no change to tell";
    // One Undo reaches the button's placing, the last real step; none of the four edits lies above
    // it.
    D->Undo();
    EXPECT_EQ(Find("MirageButton1"), nullptr) << "the undo undid the placing";
}

TEST_F(DesignerTest, ModifiedFollowsTheSavedState) {
    EXPECT_FALSE(D->Modified());
    PlaceButton(8, 8);
    EXPECT_TRUE(D->Modified());
    // Modified follows the state saved or opened and is no flag that a change sets for good: going
    // back clears it.
    D->Undo();
    EXPECT_FALSE(D->Modified()) << "undone back to the state opened";
    D->Redo();
    D->Save();
    EXPECT_FALSE(D->Modified());
    D->MoveSelection(8, 8);
    EXPECT_TRUE(D->Modified());
    D->Undo();
    EXPECT_FALSE(D->Modified()) << "undone back to the state saved";
    // One step before the saved state counts as modified too: the file holds a button that the
    // form no longer has.
    D->Undo();
    EXPECT_TRUE(D->Modified());
    // A new change where the saved state was among the steps to redo: no way back to it.
    D->SetProperty("Caption", "X");
    // With the button unplaced, nothing was selected and the form's own caption was set. The steps
    // to redo went, and the saved state among them, so no number of undos comes back to it.
    EXPECT_TRUE(D->Modified());
    EXPECT_FALSE(D->CanRedo()) << "a new change: the steps undone are gone";
    D->Undo();
    EXPECT_TRUE(D->Modified());
}

TEST_F(DesignerTest, OpensAndSavesInTheFilesOwnEncodingKeepingHandlerNames) {
    const std::string Source = R"(object Main: TForm
  Caption = 'Main'
  ClientHeight = 200
  ClientWidth = 300
  object Go: TMirageButton
    Left = 8
    Top = 8
    Caption = 'Go'
    OnClick = GoClick
  end
end
)";
    // Both encodings run the same steps; the binary file is turned into text at the end so that
    // the same searches serve both.
    for (TFormEncoding Encoding : {TFormEncoding::Text, TFormEncoding::Binary}) {
        const bool Binary = Encoding == TFormEncoding::Binary;
        const std::string Path =
            MirageTest::OutputPath(Binary ? "designer-bin.dfm" : "designer-text.dfm");
        // The options are made in a lambda called on the spot. GoClick is no function here, so it
        // resolves to an empty handler.
        std::unique_ptr<TComponent> Made = ReadFormFromString(Source, [] {
            TFormReadOptions O;
            O.ResolveHandler = [](const std::string&) -> THandler {
                return [](TObject*, const TEventArgs&) {};
            };
            return O;
        }());
        WriteFormFile(*Made, Path, Encoding);

        auto Opened = TDesigner::Open(Path);
        EXPECT_EQ(Opened->Encoding(), Encoding);
        EXPECT_TRUE(Opened->Form().HasState(csDesigning));
        EXPECT_TRUE(Opened->Form().FindComponent("Go")->HasState(csDesigning));
        EXPECT_FALSE(Opened->Modified());
        Opened->Select(dynamic_cast<TControl*>(Opened->Form().FindComponent("Go")));
        Opened->MoveSelection(8, 0);
        Opened->Save();
        EXPECT_FALSE(Opened->Modified());

        const std::vector<std::uint8_t> Saved = ReadFileBytes(Path);
        EXPECT_EQ(DetectEncoding(Saved), Encoding);
        const std::string Text =
            Binary ? ObjectBinaryToText(Saved) : std::string(Saved.begin(), Saved.end());
        EXPECT_NE(Text.find("OnClick = GoClick"), std::string::npos) << Text;
        EXPECT_NE(Text.find("Left = 16"), std::string::npos) << Text;
        EXPECT_EQ(Text.find("Designing"), std::string::npos);
    }
}

TEST_F(DesignerTest, OpenRaisesTheReadersErrors) {
    const std::string Path = MirageTest::OutputPath("designer-broken.dfm");
    const std::string Broken = "object F: TForm\n  object B: TNoSuchButton\n  end\nend\n";
    WriteFileBytes(Path,
                   std::span(reinterpret_cast<const std::uint8_t*>(Broken.data()), Broken.size()));
    EXPECT_THROW(TDesigner::Open(Path), EClassNotFound);
    // Depends on no test writing a file of this name to the output folder.
    EXPECT_THROW(TDesigner::Open(MirageTest::OutputPath("no-such-form.dfm")), EReadError);
}

TEST_F(DesignerTest, NamesAndHandlerNamesOfTheLongestLengthAFileHoldsReadBack) {
    TControl& B = PlaceButton(8, 8);
    // One letter and 254 more make 255, the longest that fits; the handler with one y added is 256
    // and is refused.
    const std::string Name = "B" + std::string(254, 'x');
    const std::string Handler = "H" + std::string(254, 'y');
    D->Rename(B, Name);
    D->SetEventHandler("OnClick", Handler);
    EXPECT_THROW(D->SetEventHandler("OnClick", Handler + "y"), EConvertError);
    try {
        D->SetEventHandler("OnClick", std::string(300, 'z'));
        ADD_FAILURE() << "a handler name of 300 characters was taken";
    } catch (const EConvertError& E) {
        EXPECT_NE(std::string(E.what()).find("OnClick"), std::string::npos) << E.what();
        EXPECT_NE(std::string(E.what()).find("255"), std::string::npos) << E.what();
    }
    D->Save();
    auto Again = TDesigner::Open(D->FileName());
    EXPECT_EQ(WriteFormText(Again->Form()), Text());
    EXPECT_NE(Text().find("OnClick = " + Handler + "\n"), std::string::npos);
}

TEST_F(DesignerTest, APastedGroupsReferencesNameThePastedCopies) {
    auto& L =
        static_cast<TLabel&>(D->Place(TLabel::StaticClassInfo(), D->Form(), Rect(8, 8, 8, 8)));
    auto& E = static_cast<TWinControl&>(
        D->Place(TEdit::StaticClassInfo(), D->Form(), Rect(8, 32, 8, 32)));
    auto& Other = static_cast<TWinControl&>(
        D->Place(TEdit::StaticClassInfo(), D->Form(), Rect(8, 64, 8, 64)));
    auto& Lone =
        static_cast<TLabel&>(D->Place(TLabel::StaticClassInfo(), D->Form(), Rect(160, 8, 160, 8)));
    // The names so far: L is Label1, E Edit1, Other Edit2, Lone Label2. L refers to something that
    // is copied with it, Lone to something that is not.
    L.SetFocusControl(&E);
    Lone.SetFocusControl(&Other);
    D->Select(&L);
    D->ToggleSelected(E);
    D->ToggleSelected(Lone);
    D->CopySelection();
    D->Paste();
    // Copies take the next free numbers in the order of the text: Label3, Edit3, Label4.
    auto* L2 = dynamic_cast<TLabel*>(Find("Label3"));
    auto* E2 = dynamic_cast<TWinControl*>(Find("Edit3"));
    auto* Lone2 = dynamic_cast<TLabel*>(Find("Label4"));
    ASSERT_TRUE(L2 && E2 && Lone2) << Text();
    EXPECT_EQ(L2->FocusControl(), E2) << "the copy of the edit box pasted with it";
    EXPECT_EQ(Lone2->FocusControl(), Find("Edit2")) << "one not pasted stays as it was";
    EXPECT_EQ(static_cast<TLabel*>(Find("Label1"))->FocusControl(), Find("Edit1"));

    // Pasted again, from text whose names are all taken, and into a panel.
    TControl& P = D->Place(PanelClass(), D->Form(), Rect(200, 100, 390, 290));
    D->Select(&P);
    // Here Label1 becomes Label5 and Edit1 Edit4, and the reference goes along. Lone names Edit2,
    // which is not in the text, so it means the form's own.
    D->PasteText("object Label1: TLabel\n  FocusControl = Edit1\nend\n"
                 "object Edit1: TEdit\n  Top = 40\nend\n"
                 "object Lone: TLabel\n  FocusControl = Edit2\nend\n");
    auto* L5 = dynamic_cast<TLabel*>(Find("Label5"));
    ASSERT_NE(L5, nullptr) << Text();
    EXPECT_EQ(L5->Parent(), &P);
    EXPECT_EQ(L5->FocusControl(), Find("Edit4"));
    EXPECT_EQ(static_cast<TLabel*>(Find("Lone"))->FocusControl(), Find("Edit2"));

    // Two of one name in the text: the reference is to the first.
    D->Select(nullptr);
    D->PasteText("object Label1: TLabel\n  FocusControl = Edit1\nend\n"
                 "object Edit1: TEdit\nend\nobject Edit1: TEdit\nend\n");
    EXPECT_EQ(static_cast<TLabel*>(Find("Label6"))->FocusControl(), Find("Edit5")) << Text();
    EXPECT_NE(Find("Edit6"), nullptr);

    // A reference to a component this form does not have (deleted since the copy, or on the
    // form the text came from) is dropped, as the rest pastes.
    D->PasteText("object Label1: TLabel\n  FocusControl = Gone\nend\n");
    auto* L7 = dynamic_cast<TLabel*>(Find("Label7"));
    ASSERT_NE(L7, nullptr) << Text();
    EXPECT_EQ(L7->FocusControl(), nullptr);
}

TEST_F(DesignerTest, PastedObjectsWithoutNamesAreNamedAndAFailedPlacementNamesWhatAndWhere) {
    D->PasteText("object TLabel\n  Caption = 'No name'\nend\n");
    TControl* L = Find("Label1");
    ASSERT_NE(L, nullptr) << Text();
    EXPECT_EQ(L->Caption(), "No name");
    try {
        D->Place(TForm::StaticClassInfo(), D->Form(), Rect(8, 8, 8, 8));
        ADD_FAILURE() << "a form was placed on the form";
    } catch (const Exception& E) {
        // The message gives the name the control would have had: Form1 is the designed form, so
        // the next is Form2.
        EXPECT_EQ(std::string(E.what()), "placing Form2 (TForm) on Form1: "
                                         "A form cannot be placed on another control");
    }
    try {
        D->PasteText("object TForm\nend\n");
        ADD_FAILURE() << "a form was pasted on the form";
    } catch (const Exception& E) {
        EXPECT_NE(std::string(E.what()).find("clipboard:1:1: cannot place Form2: TForm inside "),
                  std::string::npos)
            << E.what();
    }
    EXPECT_EQ(D->Form().ComponentCount(), 1);
}

TEST_F(DesignerTest, APasteOrAPlacementThatWouldNestDeeperThanAFileHoldsIsRefusedWhereItIs) {
    // Panels in panels: the form is at level 1, the deepest panel at 63.
    TWinControl* Into = &D->Form();
    // Levels 2 to 63 make 62 panels, Panel1 to Panel62, each inside the one before.
    for (int Level = 2; Level <= 63; ++Level)
        Into = &static_cast<TWinControl&>(D->Place(PanelClass(), *Into, Rect(0, 0, 100, 100)));
    // The deepest panel receives the paste. Since the refusal keeps the selection, the second
    // paste goes there too.
    D->Select(static_cast<TControl*>(Into));
    const std::string Before = Text();
    try {
        D->PasteText("object A: TPanel\n  Left = 8\n  object B: TPanel\n  end\nend\n");
        ADD_FAILURE() << "pasted 64 levels deep";
    } catch (const EReadError& E) {
        // A at 64, B at 65 (plain values such as Left and Top add no level).
        EXPECT_EQ(std::string(E.what()),
                  "clipboard:3:3: pasted into Panel62, this would nest deeper than 64 levels, "
                  "the most a form file holds");
    }
    EXPECT_EQ(Text(), Before);
    // A alone, at 64, reads back; a control placed in it would be at 65.
    D->PasteText("object A: TPanel\n  Left = 8\nend\n");
    TControl* A = Find("A");
    ASSERT_NE(A, nullptr);
    try {
        // A is at the last level allowed, so anything in it is refused, here as a component error,
        // where the paste raised a read error.
        D->Place(ButtonClass(), static_cast<TWinControl&>(*A), Rect(0, 0, 0, 0));
        ADD_FAILURE() << "placed at 65";
    } catch (const EComponentError& E) {
        EXPECT_EQ(std::string(E.what()), "placing MirageButton1 (TMirageButton) on A: this would "
                                         "nest deeper than 64 levels, the most a form file holds");
    }
    D->Save();
    auto Again = TDesigner::Open(D->FileName());
    EXPECT_EQ(WriteFormText(Again->Form()), Text());
}

TEST_F(DesignerTest, APasteThatWouldMakeMoreObjectsThanAFileHoldsIsRefused) {
    TFormLimits Limits;
    // The form itself counts as one object, and nested objects count too. Three are there already,
    // so 3 + 4 = 7 is refused and 3 + 3 = 6 is taken.
    Limits.MaxObjects = 6;
    D->SetLimits(Limits);
    PlaceButton(8, 8);
    PlaceButton(48, 8);
    const std::string Before = Text();
    // The form and two buttons: three more fit, not four.
    try {
        D->PasteText("object A: TPanel\n  object B: TPanel\n  end\nend\n"
                     "object C: TPanel\nend\nobject E: TPanel\nend\n");
        ADD_FAILURE() << "pasted a seventh object";
    } catch (const EReadError& E) {
        EXPECT_EQ(std::string(E.what()),
                  "clipboard:7:1: pasting 4 objects onto a form of 3 would make more than 6 "
                  "objects, the most a form file holds");
    }
    EXPECT_EQ(Text(), Before);
    D->PasteText("object A: TPanel\n  object B: TPanel\n  end\nend\nobject C: TPanel\nend\n");
    EXPECT_EQ(D->Form().ComponentCount(), 5);
}

TEST_F(DesignerTest, AControlThatSizesItselfKeepsTheSizeItsFileGivesIt) {
    // The form as its own text reads to, written again.
    auto Reread = [](const std::string& Written) {
        TForm Form(nullptr);
        Form.SetDesigning(true);
        TFormReadOptions O;
        O.ResolveHandler = [](const std::string&) -> THandler {
            return [](TObject*, const TEventArgs&) {};
        };
        ReadFormIntoFromString(Form, Written, O);
        return WriteFormText(Form);
    };
    // Each Change works on the control placed just before it, which is selected; the cases try to
    // give a control a size by different roads.
    const struct {
        const char* What;
        std::function<void(TDesigner&)> Change;
    } Cases[] = {
        {"resized", [](TDesigner& D) { D.ResizeSelection(40, 40); }},
        {"dragged",
         [](TDesigner& D) {
             TControl& C = *D.Selection().front();
             D.BeginGesture();
             D.SetControlBounds(C, Bounds(C.Left(), C.Top(), 96, 64));
             D.EndGesture();
         }},
        {"given a size", [](TDesigner& D) { D.SetProperty("Height", "70"); }},
        {"anchored on a form made narrower",
         [](TDesigner& D) {
             // Held at both sides, the control is squeezed when the form's width goes down to 20.
             D.SetProperty("Anchors", "[akLeft,akRight]");
             D.Select(nullptr);
             D.SetProperty("ClientWidth", "20");
         }},
        {"placed by a drag",
         [](TDesigner& D) {
             const TClassInfo& Class = D.Selection().front()->ClassInfo();
             D.Place(Class, D.Form(), Rect(160, 160, 260, 260));
         }},
    };
    // A label anchored or aligned in a panel that is resized.
    const struct {
        const char* Anchors;
        const char* Align;
        const char* WordWrap;
    } Inside[] = {
        {"[akLeft,akRight]", "alNone", "False"},
        {"[akLeft,akTop,akRight,akBottom]", "alNone", "False"},
        {"[akLeft,akRight]", "alNone", "True"},
        {"[akRight]", "alTop", "True"},
    };
    // The panel's width of 200 becomes 10 or 250 and its height 50. At 10 wide, just 2 pixels
    // remain to the right of the label's Left of 8.
    for (const auto& I : Inside)
        for (int DW : {-190, 50}) {
            SetUp();
            TControl& P = D->Place(PanelClass(), D->Form(), Rect(0, 0, 200, 100));
            D->Place(TLabel::StaticClassInfo(), static_cast<TWinControl&>(P), Rect(8, 8, 8, 8));
            // The label is still selected from its placing, so these three go to it; the panel is
            // selected only afterwards.
            D->SetProperty("Anchors", I.Anchors);
            D->SetProperty("Align", I.Align);
            D->SetProperty("WordWrap", I.WordWrap);
            D->Select(&P);
            D->ResizeSelection(DW, -50);
            EXPECT_EQ(Reread(Text()), Text()) << I.Anchors << " " << I.Align << " " << DW;
        }

    for (const TClassInfo* Class : {&TLabel::StaticClassInfo(), &TEdit::StaticClassInfo()})
        for (const auto& C : Cases) {
            SetUp();
            D->Place(*Class, D->Form(), Rect(8, 8, 8, 8));
            const std::string Placed = Text();
            // The placed form has to pass by itself, or a failure after Change would say nothing
            // about Change.
            EXPECT_EQ(Reread(Placed), Placed) << Class->Name;
            C.Change(*D);
            const std::string After = Text();
            EXPECT_EQ(Reread(After), After) << Class->Name << " " << C.What;
            // A change that made no step, such as resizing a label, lets Undo and Redo run over
            // the placing instead; both ways the text must end as it was.
            if (D->CanUndo()) {
                D->Undo();
                D->Redo();
            }
            EXPECT_EQ(Text(), After) << Class->Name << " " << C.What << ": undone and redone";
        }
}

} // namespace
