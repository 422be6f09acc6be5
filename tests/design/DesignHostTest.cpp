// The design host as a whole: scripts with the host's own lines, the window's title and keys,
// closing with unsaved changes, and that what the pane shows is what the saved file renders.

#include <design/DesignHost.h>
#include <design/Designer.h>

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

struct DesignHostTest : ::testing::Test {
    TMemoryClipboard Board;
    TClipboardInUse UseBoard{&Board};
    std::unique_ptr<TDesignHost> Host;
    std::unique_ptr<THeadlessBackend> Backend;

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
    void Play(const std::string& Script) {
        TScriptHost S = Host->ScriptHost();
        RunEventScript(*Backend, ParseEventScript(Script, "design.txt", S.VerbNames()), &S);
        Backend->Paint();
    }
    std::string PlayError(const std::string& Script) {
        try {
            Play(Script);
        } catch (const EParserError& E) {
            return E.what();
        }
        return "";
    }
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
    Play("palette TMirageLabel\nclick 16 16\n"
         "palette TMiraSpeedBtn\nclick 16 64\n"
         "palette TMirageButton\nclick 120 64\n"
         "inspect MirageMode SrcInvert\ninspect Font.Height -16\n"
         "down left 130 74\nmove 150 80\nmove 170 90\nup left 170 90\n");
    TControl* Button = Find("MirageButton1");
    ASSERT_TRUE(Button);
    EXPECT_EQ((TPoint{Button->Left(), Button->Top()}), (TPoint{160, 80}))
        << "dragged by grid steps";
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
    Play("palette TMirageButton\nclick 8 8\ninspect Name OkButton\n"
         "click 300 200\ninspect Name MainForm\nkey ctrl+s\n");
    EXPECT_EQ(Host->Window().Caption(), "MainForm - host-rename.dfm");
    std::unique_ptr<TComponent> Saved = ReadFormFile(Host->Designer().FileName());
    EXPECT_EQ(Saved->Name(), "MainForm");
    EXPECT_TRUE(Saved->FindComponent("OkButton"));
    Play("click 300 200\nkey ctrl+z\n");
    EXPECT_EQ(Host->Window().Caption(), "Form1 - host-rename.dfm *");
}

// Every error of a script or an edit is told with its line; the form keeps what it had.
TEST_F(DesignHostTest, ErrorsNameTheirLine) {
    New("host-errors.dfm");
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
    EXPECT_TRUE(Host->CanClose());
    EXPECT_EQ(Asked, 1);
    const std::vector<std::uint8_t> Bytes = ReadFileBytes(Path);
    EXPECT_EQ(DetectEncoding(Bytes), TFormEncoding::Binary);
    std::unique_ptr<TComponent> Saved = ReadFormFromBytes(Bytes);
    EXPECT_TRUE(Saved->FindComponent("Shape1"));
}

// What the pane shows of the form, with nothing selected, is the saved file rendered in design
// mode, pixel for pixel.
TEST_F(DesignHostTest, ThePaneShowsWhatTheSavedFileRenders) {
    New("host-render.dfm");
    Play("palette TMirageLabel\nclick 16 16\ninspect Caption 'Over the grid'\n"
         "palette TMirageButton\nclick 120 48\ninspect MirageMode MergePaint\n"
         "palette TMiraSpeedBtn\nclick 16 96\ninspect MirageMode SrcAnd\n"
         "click 300 250\nkey ctrl+s\n");
    TCustomForm& Designed = Host->Designer().Form();
    std::unique_ptr<TComponent> Root = ReadFormFile(Host->Designer().FileName());
    auto* Saved = dynamic_cast<TCustomForm*>(Root.get());
    ASSERT_TRUE(Saved);
    Saved->SetDesigning(true, true);
    Saved->PaintAll();
    Host->Window().PaintAll();
    const TPoint O = Host->FormToWindow({0, 0});
    const TSurface& Window = Host->Window().Surface().Pixels();
    const TSurface& Rendered = Saved->Surface().Pixels();
    ASSERT_EQ(Rendered.Width, Designed.ClientWidth());
    int Differ = 0;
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
