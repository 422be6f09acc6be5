// The design host as a whole: scripts with the host's own lines, the window's title and keys,
// closing with unsaved changes, and that what the pane shows is what the saved file renders.

#include <design/DesignHost.h>
#include <design/Designer.h>
#include <design/Inspector.h>

#include <mirage/base/Keys.h>

#include <mirage/controls/MiraCtrl.h>
#include <mirage/core/Clipboard.h>
#include <mirage/display/EventScript.h>
#include <mirage/display/HeadlessBackend.h>
#include <mirage/graphics/Png.h>
#include <mirage/packages/Palette.h>
#include <mirage/streaming/Streaming.h>

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

using namespace Rtl;
using namespace MiraCtrl;
using namespace MirageDesign;

namespace {

// Owns a host, its headless backend and a clipboard held in memory. The backend refers to the
// host's window, so it is declared after the host and goes first, and the clipboard is declared
// before both to outlive them.
struct DesignHostTest : ::testing::Test {
    TMemoryClipboard Board;
    TClipboardInUse UseBoard{&Board};
    std::unique_ptr<TDesignHost> Host;
    std::unique_ptr<THeadlessBackend> Backend;

    // Makes the host for a designer and paints once, so that a test starts with nothing left to
    // repaint. An earlier backend still refers to the earlier host's window, so a test that opens
    // a second host calls TearDown first.
    void Open(std::unique_ptr<TDesigner> D) {
        RegisterStandardComponents();
        MiraCtrl::Register();
        Host = std::make_unique<TDesignHost>(std::move(D));
        Backend = std::make_unique<THeadlessBackend>(Host->Window());
        Backend->Paint();
    }
    void New(const std::string& Name) {
        const std::string Path = MirageTest::OutputPath(Name);
        std::filesystem::remove(Path);
        Open(TDesigner::New(Path));
    }
    // Runs a script against the window. The host's verb names go to the parser so that lines such
    // as palette and inspect are accepted next to clicks and keys, and the closing paint clears
    // the dirty region. An error leaves before that paint.
    void Play(const std::string& Script) {
        TScriptHost S = Host->ScriptHost();
        RunEventScript(*Backend, ParseEventScript(Script, "design.txt", S.VerbNames()), &S);
        Backend->Paint();
    }
    // Gives the message of the parser error a script raises, or an empty string when it runs
    // through. Any other exception passes on and fails the test.
    std::string PlayError(const std::string& Script) {
        try {
            Play(Script);
        } catch (const EParserError& E) {
            return E.what();
        }
        return "";
    }
    // Null when no component has the name or it is not a control. Undo and redo can replace the
    // components, so tests look a control up again after them instead of keeping the pointer.
    TControl* Find(const char* Name) {
        return dynamic_cast<TControl*>(Host->Designer().Form().FindComponent(Name));
    }
    void TearDown() override {
        Backend.reset();
        Host.reset();
    }
};

// A form made from nothing: the three controls placed from the palette, one edited in the
// inspector, one dragged and the drag undone, saved, and read back.
TEST_F(DesignHostTest, AFormIsMadeFromNothingAndSaved) {
    New("host-new.dfm");
    // Placing selects the new control, so both inspect lines edit the button, the last one placed.
    // The drag starts inside it at (130, 74) and ends at (170, 90), 40 right and 16 down, which
    // takes it from (120, 64) to (160, 80).
    Play("palette TMirageLabel\nclick 16 16\n"
         "palette TMiraSpeedBtn\nclick 16 64\n"
         "palette TMirageButton\nclick 120 64\n"
         "inspect MirageMode SrcInvert\ninspect Font.Height -16\n"
         "down left 130 74\nmove 150 80\nmove 170 90\nup left 170 90\n");
    TControl* Button = Find("MirageButton1");
    ASSERT_TRUE(Button);
    EXPECT_EQ((TPoint{Button->Left(), Button->Top()}), (TPoint{160, 80}))
        << "dragged by grid steps";
    // One undo takes back both mouse moves, as the drag is a single step, and leaves the inspector
    // edits made before it, which the saved file shows below.
    Play("key ctrl+z\n");
    Button = Find("MirageButton1");
    ASSERT_TRUE(Button);
    EXPECT_EQ((TPoint{Button->Left(), Button->Top()}), (TPoint{120, 64})) << "the drag undone";
    EXPECT_NE(Host->Window().Caption().find(" *"), std::string::npos) << Host->Window().Caption();
    Play("key ctrl+s\n");
    EXPECT_EQ(Host->Window().Caption(), "Form1 - host-new.dfm");

    std::unique_ptr<TComponent> Saved = ReadFormFile(Host->Designer().FileName());
    auto* B = dynamic_cast<TMirageButton*>(Saved->FindComponent("MirageButton1"));
    ASSERT_TRUE(B);
    EXPECT_EQ(B->MirageMode(), TMirageCopyMode::SrcInvert);
    EXPECT_EQ(B->Font().Height(), -16);
    EXPECT_EQ(B->Left(), 120);
    EXPECT_TRUE(Saved->FindComponent("MirageLabel1"));
    EXPECT_TRUE(Saved->FindComponent("MiraSpeedBtn1"));
}

// The Name row renames; the title follows the form's name.
TEST_F(DesignHostTest, RenamingTheFormRetitlesTheWindow) {
    New("host-rename.dfm");
    // The click at (300, 200) hits empty ground and selects the form, so the second Name edit
    // renames the form and not the button.
    Play("palette TMirageButton\nclick 8 8\ninspect Name OkButton\n"
         "click 300 200\ninspect Name MainForm\nkey ctrl+s\n");
    EXPECT_EQ(Host->Window().Caption(), "MainForm - host-rename.dfm");
    std::unique_ptr<TComponent> Saved = ReadFormFile(Host->Designer().FileName());
    EXPECT_EQ(Saved->Name(), "MainForm");
    EXPECT_TRUE(Saved->FindComponent("OkButton"));
    // The click makes no undo step, so the undo takes back the form's renaming, the last change.
    // That differs from the saved file, hence the star.
    Play("click 300 200\nkey ctrl+z\n");
    EXPECT_EQ(Host->Window().Caption(), "Form1 - host-rename.dfm *");
}

// Every error of a script or an edit is told with its line; the form keeps what it had.
TEST_F(DesignHostTest, ErrorsNameTheirLine) {
    New("host-errors.dfm");
    // The cases run one after another on the same form. The fourth places a button before its
    // third line fails, and that button is the one looked at after the loop.
    struct {
        const char* Script;
        const char* Want;
    } const Cases[] = {
        {"palette TNoSuchThing", "design.txt:1:1: "},
        {"palette", "design.txt:1:1: expected 'palette CLASS'"},
        {"paint\ninspect Caption", "design.txt:2:1: expected 'inspect PROPERTY VALUE'"},
        {"palette TMirageButton\nclick 8 8\ninspect MirageMode Bogus", "design.txt:3:1: "},
        {"inspect NoSuchProperty 1", "design.txt:1:1: "},
    };
    for (const auto& C : Cases) {
        const std::string Error = PlayError(C.Script);
        // Want has to stand at the very start. A script that raised nothing gives an empty string
        // and fails here as well.
        EXPECT_EQ(Error.rfind(C.Want, 0), 0u) << C.Script << "\n" << Error;
    }
    TControl* B = Find("MirageButton1");
    ASSERT_TRUE(B);
    EXPECT_EQ(static_cast<TMirageButton*>(B)->MirageMode(), TMirageButton(nullptr).MirageMode())
        << "a refused value leaves the old one";
}

// Ctrl+S writes the encoding the file was read in; closing asks only while there are changes.
TEST_F(DesignHostTest, SavesInTheFilesEncodingAndAsksBeforeClosing) {
    const std::string Path = MirageTest::OutputPath("host-binary.dfm");
    {
        TForm F(nullptr);
        F.SetName("Binary1");
        WriteFormFile(F, Path, TFormEncoding::Binary);
    }
    Open(TDesigner::Open(Path));
    EXPECT_EQ(Host->Window().Caption(), "Binary1 - host-binary.dfm");
    EXPECT_TRUE(Host->CanClose());
    Play("palette TShape\nclick 40 40\n");
    EXPECT_FALSE(Host->CanClose()) << "unsaved changes, nobody to ask";
    int Asked = 0;
    Host->ConfirmClose = [&] {
        ++Asked;
        return false;
    };
    EXPECT_FALSE(Host->CanClose());
    EXPECT_EQ(Asked, 1);
    Play("key ctrl+s\n");
    // Once saved, CanClose agrees without calling ConfirmClose, so the count stays at 1.
    EXPECT_TRUE(Host->CanClose());
    EXPECT_EQ(Asked, 1);
    const std::vector<std::uint8_t> Bytes = ReadFileBytes(Path);
    EXPECT_EQ(DetectEncoding(Bytes), TFormEncoding::Binary);
    std::unique_ptr<TComponent> Saved = ReadFormFromBytes(Bytes);
    EXPECT_TRUE(Saved->FindComponent("Shape1"));
}

// Where no message box can be shown, Ctrl+Q warns in the status line and a second Ctrl+Q
// discards; a change between the two withdraws the warning: an undo back to the saved form
// leaves no word of unsaved changes (and closes at once), and a change after it is warned of
// anew instead of discarded.
TEST_F(DesignHostTest, AChangeWithdrawsTheWarningAboutClosing) {
    New("host-warned.dfm");
    Play("key ctrl+s\n");
    Host->ConfirmClose = [&] { return Host->WarnBeforeClose(); };
    int Quits = 0;
    Host->OnQuit = [&] { ++Quits; };
    auto Warned = [&] { return Host->Status().find("unsaved changes") != std::string::npos; };

    Play("palette TShape\nclick 40 40\nkey ctrl+q\n");
    EXPECT_EQ(Quits, 0);
    EXPECT_TRUE(Warned()) << Host->Status();
    Play("key ctrl+z\n");
    EXPECT_FALSE(Host->Designer().Modified());
    EXPECT_EQ(Host->Window().Caption().find('*'), std::string::npos) << Host->Window().Caption();
    EXPECT_FALSE(Warned()) << "undone back to the saved form: " << Host->Status();

    Play("key ctrl+shift+z\nkey ctrl+q\n");
    EXPECT_EQ(Quits, 0) << "a change after the warning is warned of again, not discarded";
    EXPECT_TRUE(Warned()) << Host->Status();
    Play("key ctrl+q\n");
    EXPECT_EQ(Quits, 1) << "the second close discards";

    Play("key ctrl+z\nkey ctrl+q\n");
    EXPECT_EQ(Quits, 2) << "nothing unsaved: closes without asking";
    EXPECT_FALSE(Warned()) << Host->Status();
}

// What the pane shows of the form, with nothing selected, is the saved file rendered in design
// mode, pixel for pixel.
TEST_F(DesignHostTest, ThePaneShowsWhatTheSavedFileRenders) {
    New("host-render.dfm");
    // Each control is edited right after it is placed, while it is still selected. The last click,
    // on empty ground, deselects them so that no selection marks are in the pane's picture.
    Play("palette TMirageLabel\nclick 16 16\ninspect Caption 'Over the grid'\n"
         "palette TMirageButton\nclick 120 48\ninspect MirageMode MergePaint\n"
         "palette TMiraSpeedBtn\nclick 16 96\ninspect MirageMode SrcAnd\n"
         "click 300 250\nkey ctrl+s\n");
    TCustomForm& Designed = Host->Designer().Form();
    std::unique_ptr<TComponent> Root = ReadFormFile(Host->Designer().FileName());
    auto* Saved = dynamic_cast<TCustomForm*>(Root.get());
    ASSERT_TRUE(Saved);
    // The form in the pane is in design mode, so the one read from the file has to be put in the
    // same mode before the two pictures can be compared.
    Saved->SetDesigning(true, true);
    Saved->PaintAll();
    Host->Window().PaintAll();
    const TPoint O = Host->FormToWindow({0, 0});
    const TSurface& Window = Host->Window().Surface().Pixels();
    const TSurface& Rendered = Saved->Surface().Pixels();
    ASSERT_EQ(Rendered.Width, Designed.ClientWidth());
    int Differ = 0;
    // Pixels of the form that fall beyond the window's right or bottom edge are left out, since
    // reading them would go outside the window's surface.
    for (int Y = 0; Y < Rendered.Height; ++Y)
        for (int X = 0; X < Rendered.Width; ++X)
            if (O.X + X < Window.Width && O.Y + Y < Window.Height &&
                Window.At(O.X + X, O.Y + Y) != Rendered.At(X, Y))
                ++Differ;
    EXPECT_EQ(Differ, 0);
    if (Differ) {
        WritePng(MirageTest::OutputPath("host-render-window.png"), Window);
        WritePng(MirageTest::OutputPath("host-render-saved.png"), Rendered);
    }
}

} // namespace

namespace {

// Each editing action as a script on a new form, checked on the file --save would write: what
// must be in it and what must not.
TEST_F(DesignHostTest, EveryEditingActionReachesTheSavedFile) {
    // Positions snap to the nearest multiple of 8: 13 becomes 16 and 21 becomes 24.
    const std::string Button = "palette TMirageButton\nclick 13 21\n"; // at 16, 24; 25 x 25
    // The corner (203, 101) snaps to (200, 104), so a panel from (16, 16) is 184 wide and 88 high.
    const std::string Panel = "palette TPanel\ndown left 16 16\nmove 100 60\nup left 203 101\n";
    const std::string Nothing = "click 390 290\n"; // the form selected
    // Has and HasNot are plain substrings of the saved text, so the indentation counts: two more
    // spaces mean one parent deeper. The expected numbers follow from the script. On the panel at
    // 16 a click at 40 gives 40 - 16 = 24; the drag from (20, 28) to (60, 44) adds 40 and 16 to
    // (16, 24) and gives (56, 40); the handle pulled to (64, 64) gives 64 - 16 = 48 by 64 - 24 =
    // 40; the arrows give 16 + 1 + 8 = 25.
    struct {
        const char* What;
        std::string Script;
        std::vector<std::string> Has;
        std::vector<std::string> HasNot;
    } const Cases[] = {
        {"place by a click, on the grid point",
         Button,
         {"object MirageButton1: TMirageButton\n    Left = 16\n    Top = 24\n    Width = 25\n"
          "    Height = 25\n    Caption = 'MirageButton1'"},
         {}},
        {"place by a drag, snapped",
         Panel,
         {"object Panel1: TPanel\n    Left = 16\n    Top = 16\n    Width = 184\n    Height = 88"},
         {}},
        {"place on a panel: the panel is the parent",
         Panel + "palette TMirageButton\nclick 40 40\n",
         {"    object MirageButton1: TMirageButton\n      Left = 24\n      Top = 24"},
         {}},
        {"the choice goes after placing: the next click selects",
         Button + "click 200 200\n",
         {"MirageButton1"},
         {"MirageButton2"}},
        {"a drag moves, by grid steps",
         Button + Nothing + "down left 20 28\nmove 40 36\nmove 60 44\nup left 60 44\n",
         {"Left = 56\n    Top = 40\n    Width = 25"},
         {}},
        {"a handle resizes",
         Button + "down left 40 48\nmove 52 56\nmove 64 64\nup left 64 64\n",
         {"Left = 16\n    Top = 24\n    Width = 48\n    Height = 40"},
         {}},
        {"arrows move: by a pixel with Ctrl, by a grid step without",
         Button + "key ctrl+right\nkey ctrl+down\nkey right\n",
         {"Left = 25\n    Top = 25\n"},
         {}},
        {"Shift+arrows resize",
         Button + "key shift+ctrl+right\nkey shift+down\n",
         {"Width = 26\n    Height = 33\n"},
         {}},
        {"Delete removes", Button + "key delete\n", {}, {"MirageButton1"}},
        {"Delete takes what a panel holds",
         Panel + "palette TMirageButton\nclick 40 40\nkey escape\nkey delete\n",
         {},
         {"Panel1", "MirageButton1"}},
        {"a rectangle on empty ground selects what it touches",
         Button + "palette TMirageButton\nclick 80 24\n" + Nothing +
             "down left 4 4\nmove 30 30\nup left 90 40\nkey delete\n",
         {},
         {"MirageButton1", "MirageButton2"}},
        {"Shift+click adds to the selection",
         Button + "palette TMirageButton\nclick 80 24\nclick 20 28\n"
                  "click 84 28 shift\nkey delete\n",
         {},
         {"MirageButton1", "MirageButton2"}},
        {"Tab walks the controls",
         Button + "palette TMirageButton\nclick 80 24\nclick 20 28\nkey tab\nkey delete\n",
         {"MirageButton1"},
         {"MirageButton2"}},
        {"copy and paste as form text, renamed and offset",
         Button + "key ctrl+c\nkey ctrl+v\n",
         {"object MirageButton1: TMirageButton\n    Left = 16\n    Top = 24",
          "object MirageButton2: TMirageButton\n    Left = 24\n    Top = 32"},
         {}},
        {"undo and redo",
         Button + "palette TShape\nclick 80 80\nkey ctrl+z\nkey ctrl+z\nkey ctrl+shift+z\n",
         {"MirageButton1"},
         {"Shape1"}},
        {"an edit in the inspector",
         Button + "inspect Caption 'Go'\ninspect Font.Height -16\n",
         {"Caption = 'Go'", "Font.Height = -16"},
         {}},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        // gtest calls TearDown only once per test, so the loop does it by hand: the old backend
        // has to go before New replaces the host whose window it refers to. A fresh form also
        // starts the names at 1 again.
        TearDown();
        New("host-action.dfm");
        Play(C.Script);
        const std::string Saved = MirageTest::OutputPath("host-action-saved.dfm");
        Host->Designer().SaveCopy(Saved);
        const std::string Text = ReadTextFileBounded(Saved);
        for (const std::string& Want : C.Has)
            EXPECT_NE(Text.find(Want), std::string::npos) << "wanted:\n"
                                                          << Want << "\nin:\n"
                                                          << Text;
        for (const std::string& Not : C.HasNot)
            EXPECT_EQ(Text.find(Not), std::string::npos) << "not wanted: " << Not << "\nin:\n"
                                                         << Text;
    }
}

} // namespace

namespace {

// A move repaints the old and the new place in the pane and the inspector's rows that changed,
// not the whole inspector.
TEST_F(DesignHostTest, AMoveRepaintsOnlyWhatChanged) {
    New("host-repaint.dfm");
    Play("palette TMirageButton\nclick 16 16\n");
    TControl& Inspector = Host->Inspector();
    const TRect LeftValue = Host->Inspector().ValueRect("Left");
    const TRect TopValue = Host->Inspector().ValueRect("Top");
    ASSERT_FALSE(LeftValue.IsEmpty());
    ASSERT_TRUE(Host->Window().DirtyRegion().empty());
    // Ctrl+Right moves the button one pixel, so Left changes and Top does not. No paint follows
    // the stroke here, which keeps the dirty rectangles to be examined.
    Backend->Stroke(VK_RIGHT, 0, ssCtrl);
    const TRect InspectorBox = Inspector.BoundsRect();
    int InInspector = 0;
    bool LeftDirty = false;
    for (const TRect& R : Host->Window().DirtyRegion()) {
        if (!IntersectRect(R, InspectorBox).IsEmpty()) {
            // A rectangle that meets the inspector counts with its whole area, and overlapping
            // ones count twice, so the sum can only overstate what is repainted there.
            InInspector += R.Width() * R.Height();
            // ValueRect is relative to the inspector and the dirty region to the window, so the
            // row is shifted by the inspector's position.
            const TRect L = LeftValue.Offset(Inspector.Left(), Inspector.Top());
            LeftDirty = LeftDirty || !IntersectRect(R, L).IsEmpty();
        }
    }
    EXPECT_TRUE(LeftDirty) << "the Left row shows the new place";
    EXPECT_LE(InInspector, 2 * InspectorBox.Width() * (LeftValue.Height() + 2))
        << "no more of the inspector than its Left row";
    EXPECT_FALSE(TopValue.IsEmpty());
}

} // namespace

namespace {

// In the window, an edit the form refuses is told in the status line and the host goes on; undo
// and redo reach the form from wherever the focus is, but an edit box.
TEST_F(DesignHostTest, ARefusedEditIsToldAndUndoWorksFromTheInspector) {
    New("host-window.dfm");
    // Placed by hand: no script host, so errors are the window's to tell.
    TControl& B = Host->Designer().Place(TMirageButton::StaticClassInfo(), Host->Designer().Form(),
                                         Rect(16, 16, 16, 16));
    Backend->Paint();
    // This is no form text, so the paste is refused with a place in the clipboard's text and adds
    // no component.
    Board.SetAsText("hello world");
    EXPECT_NO_THROW(Backend->Stroke('V', 0, ssCtrl));
    EXPECT_EQ(Host->Status().find("clipboard:1:"), 1u) << Host->Status();
    EXPECT_EQ(Host->Designer().Form().ComponentCount(), 1);

    Host->Inspector().EditRow("Caption", "'Go'");
    EXPECT_EQ(B.Caption(), "Go");
    Backend->Stroke('Z', 0, ssCtrl);
    TControl* Now = dynamic_cast<TControl*>(Host->Designer().Form().FindComponent("MirageButton1"));
    ASSERT_TRUE(Now);
    EXPECT_EQ(Now->Caption(), "MirageButton1") << "undone from the inspector";
    Backend->Stroke('Z', 0, ssCtrl | ssShift);
    Now = dynamic_cast<TControl*>(Host->Designer().Form().FindComponent("MirageButton1"));
    ASSERT_TRUE(Now);
    EXPECT_EQ(Now->Caption(), "Go") << "and redone";
}

} // namespace

namespace {

// Ctrl+S while a value is being typed in the inspector saves it with that value.
TEST_F(DesignHostTest, SavingSetsWhatIsBeingTyped) {
    New("host-typing.dfm");
    Play("palette TMirageButton\nclick 16 16\n");
    TControl& Inspector = Host->Inspector();
    const TRect Value = Host->Inspector().ValueRect("Caption");
    ASSERT_FALSE(Value.IsEmpty());
    // The value's rectangle is relative to the inspector, so the inspector's position is added; 4
    // more pixels land inside the cell.
    Backend->Click(Inspector.Left() + Value.Left + 4, Inspector.Top() + Value.Top + 4);
    Backend->Type("Typed");
    // No Enter comes before Ctrl+S, so the text is still in the edit box. Were it set only after
    // the file was written, the designer would count as modified below.
    Backend->Stroke('S', 0, ssCtrl);
    const std::string Text = ReadTextFileBounded(Host->Designer().FileName());
    EXPECT_NE(Text.find("Caption = 'Typed'"), std::string::npos) << Text;
    EXPECT_FALSE(Host->Designer().Modified());
}

} // namespace
