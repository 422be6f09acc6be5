// Random runs of designer actions: after every action the form is what its own text reads to,
// an action that is refused changes nothing, and undoing everything gives back the start, redoing
// everything the state after the actions.

#include <design/Designer.h>

#include <mirage/controls/MiraCtrl.h>
#include <mirage/core/Clipboard.h>
#include <mirage/packages/Palette.h>
#include <mirage/stdctrls/Edit.h>
#include <mirage/stdctrls/Image.h>
#include <mirage/stdctrls/Label.h>
#include <mirage/stdctrls/Panel.h>
#include <mirage/stdctrls/Shape.h>
#include <mirage/stdctrls/SpeedButton.h>
#include <mirage/streaming/Streaming.h>

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace Rtl;
using namespace MirageDesign;

namespace {

// Two states are equal when both the form text and the selection are, the selection in its order.
// Controls are kept by name and not by pointer, since an undo or redo may free a control and read
// a new one in its place.
struct TState {
    std::string Text;
    std::vector<std::string> Selected;
    friend bool operator==(const TState&, const TState&) = default;
    friend void PrintTo(const TState& S, std::ostream* Out) {
        *Out << "selected:";
        for (const std::string& N : S.Selected)
            *Out << " " << N;
        *Out << "\n" << S.Text;
    }
};

TState StateOf(const TDesigner& D) {
    TState S{WriteFormText(D.Form()), {}};
    for (TControl* C : D.Selection())
        S.Selected.push_back(C->Name());
    return S;
}

// The text of the form that Text reads to, as the designer reads it.
std::string Reread(const std::string& Text) {
    TForm Form(nullptr);
    // Set before the reading, so that the form is read in the state the designer's own form has.
    Form.SetDesigning(true);
    TFormReadOptions O;
    // A designed form can carry OnClick = ThingClick with no such function in the test, so every
    // name resolves to a handler that does nothing.
    O.ResolveHandler = [](const std::string&) -> THandler {
        return [](TObject*, const TEventArgs&) {};
    };
    ReadFormIntoFromString(Form, Text, O);
    return WriteFormText(Form);
}

// A run is repeated by its seed only while the number and order of the Pick calls stay the same;
// an added draw changes what follows it. Log gets the action's name before the call that may
// raise, so a refused action is named too.
class TRandomRun {
public:
    TRandomRun(TDesigner& D, unsigned Seed) : FD(D), FRandom(Seed) {}

    // One random action; its name and what it did go to Log.
    void Act(std::ostringstream& Log) {
        // Sixteen kinds, equally likely: placing and undoing have two numbers each, so each of
        // them comes up 2 times in 16; 15 falls to default.
        const int Kind = Pick(0, 15);
        switch (Kind) {
        case 0:
        case 1: {
            static const TClassInfo* const Classes[] = {&MiraCtrl::TMirageButton::StaticClassInfo(),
                                                        &TPanel::StaticClassInfo(),
                                                        &TLabel::StaticClassInfo(),
                                                        &TEdit::StaticClassInfo(),
                                                        &MiraCtrl::TMirageLabel::StaticClassInfo(),
                                                        &MiraCtrl::TMiraSpeedBtn::StaticClassInfo(),
                                                        &TShape::StaticClassInfo(),
                                                        &TImage::StaticClassInfo(),
                                                        &TSpeedButton::StaticClassInfo(),
                                                        &TPanel::StaticClassInfo()};
            const TClassInfo& Class = *Classes[Pick(0, int(std::size(Classes)) - 1)];
            const TPoint At{Pick(0, 380), Pick(0, 280)};
            TWinControl& Parent = FD.ContainerAt(At);
            const TPoint O = Parent.FormOrigin(), F = FD.Form().FormOrigin();
            // Place wants the parent's coordinates and At is in the form's. With the parent's
            // origin 40 right of and 30 below the form's, At (100, 90) becomes (60, 60).
            const int X = At.X - (O.X - F.X), Y = At.Y - (O.Y - F.Y);
            const bool Drag = Pick(0, 1) == 1;
            Log << "place " << Class.Name << " " << X << " " << Y << (Drag ? " drag" : "");
            FD.Place(Class, Parent,
                     Drag ? Rect(X, Y, X + Pick(1, 120), Y + Pick(1, 90)) : Rect(X, Y, X, Y));
            break;
        }
        case 2: {
            const int DX = Pick(-12, 12), DY = Pick(-12, 12);
            Log << "move " << DX << " " << DY;
            FD.MoveSelection(DX, DY);
            break;
        }
        case 3: {
            // A height of 5, which the set action can give, shrunk by 12 asks for -7, so sizes
            // below zero are tried as well.
            const int DW = Pick(-12, 24), DH = Pick(-12, 24);
            Log << "resize " << DW << " " << DH;
            FD.ResizeSelection(DW, DH);
            break;
        }
        case 4: {
            // Property and value as a form file writes them. Not every class has each property,
            // and some values work against each other, such as a MaxHeight of 10 on a taller
            // control; a refusal is a normal outcome that the test catches.
            static const char* const Values[][2] = {
                {"Caption", "'Some words'"},
                {"Caption", "''"},
                {"Width", "77"},
                {"Height", "5"},
                {"Left", "-20"},
                {"AutoSize", "False"},
                {"AutoSize", "True"},
                {"Font.Height", "-19"},
                {"Alignment", "taRightJustify"},
                {"WordWrap", "True"},
                {"Visible", "False"},
                {"Align", "alTop"},
                {"Align", "alClient"},
                {"Align", "alNone"},
                {"Color", "clRed"},
                {"ParentFont", "True"},
                {"Text", "'typed'"},
                {"MirageMode", "SrcInvert"},
                {"ClientWidth", "300"},
                {"Font.Style", "[fsBold]"},
                {"TabOrder", "0"},
                {"TabOrder", "2"},
                {"Anchors", "[akLeft,akRight,akBottom]"},
                {"Constraints.MinWidth", "50"},
                {"Constraints.MaxHeight", "10"},
                {"Layout", "tlCenter"},
                {"Transparent", "True"},
                {"Shape", "stCircle"},
                {"Font.Name", "'Arial'"},
                {"BorderWidth", "3"},
                {"BevelOuter", "bvNone"},
                {"ShowAccelChar", "False"},
                {"Caption", "'&Amp and a longer line'"},
                {"Align", "alRight"},
                {"Align", "alBottom"},
                {"AutoSize", "True"},
                {"Width", "3"},
            };
            const auto& V = Values[Pick(0, int(std::size(Values)) - 1)];
            Log << "set " << V[0] << " " << V[1];
            FD.SetProperty(V[0], V[1]);
            break;
        }
        case 5: {
            // Inspected() gives the form when nothing is selected, so front() has an element to
            // return.
            const std::vector<TComponent*> Targets = FD.Inspected();
            TComponent& C = *Targets.front();
            static const char* const Names[] = {"Box", "Go", "Label1", "Panel1", "Form1", "1st"};
            std::string Name = Names[Pick(0, 5)];
            if (Pick(0, 3) == 0)
                Name += std::to_string(Pick(1, 9));
            // One time in ten the name is one character over the 255 a form file holds. The log
            // keeps just the first 12 characters.
            if (Pick(0, 9) == 0)
                Name = std::string(256, 'L');
            Log << "rename " << C.Name() << " " << Name.substr(0, 12);
            FD.Rename(C, Name);
            break;
        }
        case 6:
            Log << "delete";
            FD.DeleteSelection();
            break;
        case 7:
            Log << "copy, paste";
            FD.CopySelection();
            FD.Paste();
            break;
        case 8: {
            Log << "gesture";
            if (FD.Selection().empty())
                break;
            TControl& C = *FD.Selection().front();
            FD.BeginGesture();
            for (int I = Pick(1, 4); I > 0; --I) {
                // Each step starts from the bounds the last one left. A width of 10 changed by -16
                // would be -6, which max turns into 1.
                const TRect R = Bounds(C.Left() + Pick(-16, 16), C.Top() + Pick(-16, 16),
                                       std::max(1, C.Width() + Pick(-16, 16)),
                                       std::max(1, C.Height() + Pick(-16, 16)));
                Log << " " << R.Left << "," << R.Top << "," << R.Width() << "," << R.Height();
                FD.SetControlBounds(C, R);
            }
            FD.EndGesture();
            break;
        }
        case 9:
        case 10:
            Log << "undo";
            FD.Undo();
            break;
        case 11:
            Log << "redo";
            FD.Redo();
            break;
        case 12: {
            std::vector<TControl*> All;
            // The form owns the controls inside panels too, so nested ones are picked as well.
            for (int I = 0; I < FD.Form().ComponentCount(); ++I)
                if (auto* C = dynamic_cast<TControl*>(FD.Form().Components(I)))
                    All.push_back(C);
            Log << "select";
            // The empty list is tested first, since Pick(0, -1) below would be no valid range.
            if (All.empty() || Pick(0, 4) == 0) {
                FD.Select(nullptr);
                break;
            }
            TControl* C = All[std::size_t(Pick(0, int(All.size()) - 1))];
            Log << " " << C->Name();
            if (Pick(0, 2) == 0)
                FD.ToggleSelected(*C);
            else
                FD.Select(C);
            break;
        }
        case 13:
            Log << "select parent, next, rectangle";
            if (Pick(0, 2) == 0)
                FD.SelectParent();
            else if (Pick(0, 1))
                FD.SelectNext(Pick(0, 1) == 1);
            else
                FD.SelectRect(FD.Form(), Bounds(Pick(0, 300), Pick(0, 200), 100, 100));
            break;
        case 14:
            Log << "handler";
            // Two times in three a handler name, otherwise the empty name, which stands for no
            // handler.
            FD.SetEventHandler("OnClick", Pick(0, 2) ? "ThingClick" : "");
            break;
        default:
            Log << "paste a label and its edit box";
            // Once Label1 and Edit1 are taken the pasted ones get new names, and FocusControl has
            // to follow to the new edit box.
            FD.PasteText("object Label1: TLabel\n  Left = 8\n  Top = 200\n  FocusControl = Edit1\n"
                         "end\nobject Edit1: TEdit\n  Left = 8\n  Top = 220\nend\n");
            break;
        }
    }

private:
    // Both ends are included, hence the size minus 1 where an array is indexed; Low must not be
    // above High.
    int Pick(int Low, int High) { return std::uniform_int_distribution<int>(Low, High)(FRandom); }

    TDesigner& FD;
    std::mt19937 FRandom;
};

class DesignerSoakTest : public ::testing::TestWithParam<unsigned> {
protected:
    void SetUp() override {
        MiraCtrl::RegisterClasses();
        RegisterStandardComponents();
    }
    // Board comes before UseBoard, which is given its address: members are destroyed in reverse
    // order, so the clipboard outlives its use.
    TMemoryClipboard Board;
    TClipboardInUse UseBoard{&Board};
};

TEST_P(DesignerSoakTest, ThreeHundredActionsUndoneAndRedone) {
    const unsigned Seed = GetParam();
    auto D =
        TDesigner::New(MirageTest::OutputPath("designer-soak-" + std::to_string(Seed) + ".dfm"));
    TRandomRun Run(*D, Seed);
    const TState Start = StateOf(*D);
    std::ostringstream Log;
    for (int Step = 1; Step <= 300; ++Step) {
        Log << Step << ": ";
        const TState Before = StateOf(*D);
        try {
            Run.Act(Log);
        } catch (const Exception& E) {
            Log << " (refused: " << E.what() << ")";
            // The selection is part of the state, so a refused action must leave that alone too.
            // Exceptions of other types are not taken as refusals and fail the test.
            ASSERT_EQ(StateOf(*D), Before) << "a refused action changed the form\n" << Log.str();
        }
        Log << "\n";
        const std::string Text = WriteFormText(D->Form());
        ASSERT_EQ(Reread(Text), Text) << "the form is not what its text reads to\n" << Log.str();
    }
    const TState After = StateOf(*D);
    // The random actions may end on an undo, which leaves steps to redo that lie beyond After.
    const bool Pending = D->CanRedo();
    // Counted, since selecting and edits without effect make no step and 300 actions may give far
    // fewer undo steps. Redoing exactly this many ends at After and not beyond it.
    int Steps = 0;
    while (D->CanUndo()) {
        ASSERT_NO_THROW(D->Undo()) << Log.str();
        ++Steps;
    }
    EXPECT_EQ(StateOf(*D), Start) << "undone " << Steps << " steps\n" << Log.str();
    // The steps undone, redone; the ones that were still to redo stay so.
    for (int I = 0; I < Steps; ++I)
        ASSERT_NO_THROW(D->Redo()) << Log.str();
    EXPECT_EQ(StateOf(*D), After) << "redone " << Steps << " steps\n" << Log.str();
    EXPECT_EQ(D->CanRedo(), Pending);
    // And what is saved opens as that.
    D->Save();
    // The file holds no selection, so just the text is compared.
    auto Again = TDesigner::Open(D->FileName());
    EXPECT_EQ(WriteFormText(Again->Form()), After.Text);
}

// Range leaves out its end: seeds 1 to 8, eight runs.
INSTANTIATE_TEST_SUITE_P(Seeds, DesignerSoakTest, ::testing::Range(1u, 9u));

} // namespace
