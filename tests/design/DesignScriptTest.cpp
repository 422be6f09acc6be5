// Design scripts played on forms read from files and checked on the file --save writes, read
// back: values the reader would refuse are refused where they enter, references are set by
// name, pointer positions keep every bit, a control at the far end of the range is walked to
// and dragged without overflowing, and every error names its script line.

#include <design/DesignHost.h>
#include <design/Designer.h>
#include <design/Inspector.h>

#include <mirage/controls/MiraCtrl.h>
#include <mirage/core/Clipboard.h>
#include <mirage/display/EventScript.h>
#include <mirage/display/HeadlessBackend.h>
#include <mirage/packages/Palette.h>
#include <mirage/stdctrls/Edit.h>
#include <mirage/stdctrls/Label.h>
#include <mirage/stdctrls/Panel.h>
#include <mirage/streaming/Streaming.h>

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <memory>
#include <string>

using namespace Rtl;
using namespace MirageDesign;

namespace {

const char* const LabelAndEdit = "object Form1: TForm\n"
                                 "  ClientWidth = 400\n"
                                 "  ClientHeight = 300\n"
                                 "  object Label1: TLabel\n"
                                 "    Left = 8\n"
                                 "    Top = 8\n"
                                 "    Caption = 'Name'\n"
                                 "  end\n"
                                 "  object Edit1: TEdit\n"
                                 "    Left = 8\n"
                                 "    Top = 40\n"
                                 "  end\n"
                                 "end\n";

struct DesignScriptTest : ::testing::Test {
    TMemoryClipboard Board;
    TClipboardInUse UseBoard{&Board};
    std::unique_ptr<TDesignHost> Host;
    std::unique_ptr<THeadlessBackend> Backend;
    std::string Saved;

    // Opens Text as the file NAME.dfm; --save writes NAME-saved.dfm.
    void Open(const std::string& Name, const std::string& Text) {
        const std::string Path = MirageTest::OutputPath(Name + ".dfm");
        std::ofstream(Path, std::ios::binary) << Text;
        OpenFile(Path);
        Saved = MirageTest::OutputPath(Name + "-saved.dfm");
    }
    void OpenFile(const std::string& Path) {
        RegisterStandardComponents();
        MiraCtrl::Register();
        Host = std::make_unique<TDesignHost>(TDesigner::Open(Path));
        Backend = std::make_unique<THeadlessBackend>(Host->Window());
        Backend->Paint();
        Saved = MirageTest::OutputPath("design-script-saved.dfm");
    }
    void Play(const std::string& Script) {
        TScriptHost S = Host->ScriptHost();
        RunEventScript(*Backend, ParseEventScript(Script, "design.txt", S.VerbNames()), &S);
        Backend->Run();
    }
    std::string PlayError(const std::string& Script) {
        try {
            Play(Script);
        } catch (const EParserError& E) {
            return E.what();
        }
        return "";
    }
    // What --save writes, read back.
    std::unique_ptr<TComponent> SaveAndRead() {
        Host->Designer().SaveCopy(Saved);
        return ReadFormFile(Saved);
    }
    void TearDown() override {
        Backend.reset();
        Host.reset();
    }
};

template <class T> T* Child(TComponent& Root, const char* Name) {
    return dynamic_cast<T*>(Root.FindComponent(Name));
}

// Each value is refused at its line with the reader's rule and the limit; the saved file keeps
// what the form had and reads back.
TEST_F(DesignScriptTest, ValuesTheReaderRefusesAreRefusedAtTheirLine) {
    const std::string Label = "click 10 10\n"; // selects Label1
    struct {
        std::string Script;
        std::string Want;
    } const Cases[] = {
        {Label + "inspect Color $1FFFFFFFF",
         "design.txt:2:1: integer 8589934591 out of range for property 'Color' of Label1 (from "
         "-2147483648 to 4294967295)"},
        {"set Label1.Color -2147483649",
         "design.txt:1:1: integer -2147483649 out of range for property 'Color' of Label1 (from "
         "-2147483648 to 4294967295)"},
        {"set Label1.Font.Color 4294967296",
         "design.txt:1:1: integer 4294967296 out of range for property 'Font.Color' of Label1 "
         "(from -2147483648 to 4294967295)"},
        {"set Edit1.Left 2147483648",
         "design.txt:1:1: integer 2147483648 out of range for property 'Left' of Edit1 (from "
         "-2147483648 to 2147483647)"},
        {"set Edit1.Top -2147483649",
         "design.txt:1:1: integer -2147483649 out of range for property 'Top' of Edit1 (from "
         "-2147483648 to 2147483647)"},
        {Label + "inspect Cursor 40000",
         "design.txt:2:1: integer 40000 out of range for property 'Cursor' of Label1 (from "
         "-32768 to 32767)"},
        {Label + "inspect FocusControl Nope",
         "design.txt:2:1: unknown component 'Nope' for property 'FocusControl' of Label1"},
        {"set Label1.FocusControl Label1",
         "design.txt:1:1: component 'Label1' is a TLabel, not a TWinControl (property "
         "'FocusControl' of Label1)"},
        {"set Label1.FocusControl Other.Edit1",
         "design.txt:1:1: unknown component 'Other.Edit1' for property 'FocusControl' of Label1"},
        {"set Label1.FocusControl Form1.Form1",
         "design.txt:1:1: unknown component 'Form1.Form1' for property 'FocusControl' of Label1"},
        {"set Label1.FocusControl 'Edit 1'",
         "design.txt:1:1: unknown component 'Edit 1' for property 'FocusControl' of Label1"},
        {"resize 0 300", "design.txt:1:8: '0' is too small: a window is at least 1 x 1 pixels"},
        {"paint\nresize 640 0",
         "design.txt:2:12: '0' is too small: a window is at least 1 x 1 pixels"},
    };
    for (const auto& C : Cases) {
        Open("script-refused", LabelAndEdit);
        EXPECT_EQ(PlayError(C.Script), C.Want) << C.Script;
        std::unique_ptr<TComponent> Root = SaveAndRead();
        auto* L = Child<TLabel>(*Root, "Label1");
        ASSERT_TRUE(L) << C.Script;
        EXPECT_EQ(L->Color(), TLabel(nullptr).Color()) << C.Script;
        EXPECT_EQ(L->Font().Color(), TLabel(nullptr).Font().Color()) << C.Script;
        EXPECT_EQ(L->FocusControl(), nullptr) << C.Script;
        EXPECT_EQ(Child<TEdit>(*Root, "Edit1")->Left(), 8) << C.Script;
    }
}

// The ends of each range are taken and read back as they were given.
TEST_F(DesignScriptTest, TheEndsOfTheRangesAreTakenAndReadBack) {
    struct {
        const char* Value;
        TColor Want;
    } const Colours[] = {
        {"$FFFFFFFF", TColor(-1)},          {"4294967295", TColor(-1)},
        {"-2147483648", TColor(INT32_MIN)}, {"$80000005", TColor(0x80000005u)},
        {"$00FF8040", TColor(0x00FF8040)},
    };
    for (const auto& C : Colours) {
        Open("script-colours", LabelAndEdit);
        Play(std::string("click 10 10\ninspect Color ") + C.Value + "\n");
        std::unique_ptr<TComponent> Root = SaveAndRead();
        EXPECT_EQ(Child<TLabel>(*Root, "Label1")->Color(), C.Want) << C.Value;
    }
    Open("script-ints", LabelAndEdit);
    Play("set Edit1.Left -2147483648\nset Edit1.Top 2147483647\n");
    std::unique_ptr<TComponent> Root = SaveAndRead();
    EXPECT_EQ(Child<TEdit>(*Root, "Edit1")->Left(), INT_MIN);
    EXPECT_EQ(Child<TEdit>(*Root, "Edit1")->Top(), INT_MAX);
}

// A caption of more than the reader's string limit stays out; one of the limit goes in.
TEST_F(DesignScriptTest, AStringLongerThanTheReaderTakesIsRefused) {
    Open("script-long", LabelAndEdit);
    const std::size_t Limit = TFormLimits{}.MaxStringBytes;
    EXPECT_EQ(PlayError("paint\nset Label1.Caption " + std::string(Limit + 1, 'x') + "\n"),
              "design.txt:2:1: a string of 16777217 bytes for property 'Caption' of Label1 is "
              "longer than the reader's limit of 16777216 bytes");
    EXPECT_EQ(Child<TLabel>(*SaveAndRead(), "Label1")->Caption(), "Name");
    Play("click 10 10\ninspect Caption " + std::string(Limit, 'y') + "\n");
    EXPECT_EQ(Child<TLabel>(*SaveAndRead(), "Label1")->Caption().size(), Limit);
}

// FocusControl is set from the inspector by the name of a component of the form ('' and nil
// clear it), and the saved file reads back with it.
TEST_F(DesignScriptTest, AReferenceIsSetFromTheInspectorByName) {
    Open("script-focus", LabelAndEdit);
    Play("click 10 10\ninspect FocusControl Edit1\n");
    const TInspectorRow* Row = nullptr;
    for (const TInspectorRow& R : Host->Inspector().Rows())
        if (R.Path == "FocusControl")
            Row = &R;
    ASSERT_TRUE(Row);
    EXPECT_EQ(Row->Value, "Edit1");
    std::unique_ptr<TComponent> Root = SaveAndRead();
    auto* L = Child<TLabel>(*Root, "Label1");
    EXPECT_EQ(L->FocusControl(), Child<TEdit>(*Root, "Edit1"));
    // The form's own name, and the form itself.
    Play("set Label1.FocusControl Form1.Edit1\n");
    EXPECT_EQ(Child<TLabel>(*SaveAndRead(), "Label1")->FocusControl()->Name(), "Edit1");
    Play("set Label1.FocusControl Form1\n");
    Root = SaveAndRead();
    EXPECT_EQ(Child<TLabel>(*Root, "Label1")->FocusControl(), Root.get());
    for (const char* None : {"''", "nil"}) {
        Play("set Label1.FocusControl Edit1\nclick 10 10\ninspect FocusControl " +
             std::string(None) + "\n");
        EXPECT_EQ(Child<TLabel>(*SaveAndRead(), "Label1")->FocusControl(), nullptr) << None;
    }
    // One undo step each: undone, the edit box is the label's again.
    Play("key ctrl+z\n");
    EXPECT_EQ(Child<TLabel>(*SaveAndRead(), "Label1")->FocusControl()->Name(), "Edit1");
}

// Pointer positions beyond 16 bits reach the pane whole: a drag to 40000, 40000 makes a panel
// that large, and a click at 40000 on a form that wide places there (scrolled to first).
TEST_F(DesignScriptTest, PointerPositionsAreTakenWhole) {
    Open("script-far-drag", LabelAndEdit);
    Play("palette TPanel\ndown left 100 100\nmove 40000 40000\nup left 40000 40000\n");
    std::unique_ptr<TComponent> Root = SaveAndRead();
    auto* P = Child<TPanel>(*Root, "Panel1");
    ASSERT_TRUE(P);
    EXPECT_EQ(P->BoundsRect(), Rect(104, 104, 40000, 40000));

    Open("script-far-click", "object Form1: TForm\n  ClientWidth = 40100\n"
                             "  ClientHeight = 100\nend\n");
    Play("palette TPanel\nclick 40000 40\npalette TPanel\nclick 20 40\n");
    Root = SaveAndRead();
    P = Child<TPanel>(*Root, "Panel1");
    ASSERT_TRUE(P);
    EXPECT_EQ((TPoint{P->Left(), P->Top()}), (TPoint{40000, 40}));
    P = Child<TPanel>(*Root, "Panel2");
    ASSERT_TRUE(P) << "scrolled back to the left";
    EXPECT_EQ((TPoint{P->Left(), P->Top()}), (TPoint{24, 40}));
}

// The fuzz regression form with controls at the ends of the range: walked with Tab (the
// handles of each drawn), clicked and dragged towards the far left, saved and read back.
TEST_F(DesignScriptTest, ControlsAtTheFarEndAreWalkedAndDraggedWithoutOverflowing) {
    OpenFile(MirageTest::SourcePath(
        "tests/data/fuzz-regressions/form_text/controls-at-the-far-end.dfm"));
    Play("key tab\npaint\nkey tab\npaint\nkey tab\npaint\nkey shift+tab\nkey escape\nclick 5 5\n");
    std::unique_ptr<TComponent> Root = SaveAndRead();
    EXPECT_EQ(Child<TPanel>(*Root, "P")->Left(), INT_MAX);
    EXPECT_EQ(Child<TPanel>(*Root, "Q")->Top(), INT_MIN);
    // A panel dragged to the far left ends at the last grid point there.
    Play("palette TPanel\nclick 16 16\n"
         "down left 20 20\nmove -2147483648 20\nmove -2147483000 20\nup left -2147483648 20\n");
    Root = SaveAndRead();
    auto* Dragged = Child<TPanel>(*Root, "Panel1");
    ASSERT_TRUE(Dragged);
    EXPECT_EQ(Dragged->Left(), INT_MIN);
    EXPECT_EQ(Dragged->Top(), 16);
}

// A paste the reader refuses is told at the line that pasted, with the reader's own place.
TEST_F(DesignScriptTest, AReaderErrorWhilePlayingNamesTheScriptLine) {
    Open("script-paste", LabelAndEdit);
    Board.SetAsText("object X: TPanel\n  Left = (\nend\n");
    const std::string Error = PlayError("paint\nkey ctrl+v\n");
    EXPECT_EQ(Error.rfind("design.txt:2:1: clipboard:", 0), 0u) << Error;
    EXPECT_EQ(SaveAndRead()->ComponentCount(), 2);
}

} // namespace
