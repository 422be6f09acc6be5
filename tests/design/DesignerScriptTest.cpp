// The designer's rules as scripts played on the design host: what the form shows after each
// step is what the file it saves reads to.

#include <design/DesignHost.h>
#include <design/Designer.h>

#include <mirage/controls/MiraCtrl.h>
#include <mirage/core/Clipboard.h>
#include <mirage/display/EventScript.h>
#include <mirage/display/HeadlessBackend.h>
#include <mirage/packages/Palette.h>
#include <mirage/stdctrls/Label.h>
#include <mirage/streaming/Streaming.h>

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

using namespace Rtl;
using namespace MirageDesign;

namespace {

// A file name of the test running, so that tests run side by side write files of their own.
std::string PerTest(const std::string& Head, const std::string& Tail) {
    return Head + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + Tail;
}

struct DesignerScriptTest : ::testing::Test {
    TMemoryClipboard Board;
    TClipboardInUse UseBoard{&Board};
    std::string Path;
    std::unique_ptr<TDesignHost> Host;
    std::unique_ptr<THeadlessBackend> Backend;

    void SetUp() override {
        RegisterStandardComponents();
        MiraCtrl::Register();
        Path = MirageTest::OutputPath(PerTest("designer-script", ".dfm"));
        std::filesystem::remove(Path);
        Host = std::make_unique<TDesignHost>(TDesigner::New(Path));
        Backend = std::make_unique<THeadlessBackend>(Host->Window());
        Backend->Paint();
    }
    void TearDown() override {
        Backend.reset();
        Host.reset();
    }
    void Play(const std::string& Script) {
        TScriptHost S = Host->ScriptHost();
        RunEventScript(*Backend, ParseEventScript(Script, "design.txt", S.VerbNames()), &S);
        Backend->Paint();
    }
    TDesigner& D() { return Host->Designer(); }
    // The designed form as saved, read back and written again.
    std::string SavedAndReadBack() {
        const std::string Copy = MirageTest::OutputPath(PerTest("designer-script", "-copy.dfm"));
        D().SaveCopy(Copy);
        auto Again = TDesigner::Open(Copy);
        return WriteFormText(Again->Form());
    }
};

// A label sizes itself: dragged larger by its corner, it keeps the size it has in its file, and
// undo and redo do not change it.
TEST_F(DesignerScriptTest, ALabelDraggedLargerKeepsItsFilesSizeThroughUndoAndRedo) {
    Play("palette TLabel\nclick 16 16\n");
    auto* L = dynamic_cast<TLabel*>(D().Form().FindComponent("Label1"));
    ASSERT_NE(L, nullptr);
    const TRect Placed = L->BoundsRect();
    // The bottom right handle, dragged down and right.
    const TPoint Corner{Placed.Right - 1, Placed.Bottom - 1};
    Play("down left " + std::to_string(Corner.X) + " " + std::to_string(Corner.Y) +
         "\nmove 80 60\nmove 100 80\nup left 100 80\n");
    const std::string Dragged = WriteFormText(D().Form());
    EXPECT_EQ(SavedAndReadBack(), Dragged);
    L = dynamic_cast<TLabel*>(D().Form().FindComponent("Label1"));
    EXPECT_EQ(L->BoundsRect(), Placed) << "the size of its caption";
    Play("key ctrl+z\nkey ctrl+shift+z\n");
    EXPECT_EQ(WriteFormText(D().Form()), Dragged);
    EXPECT_EQ(SavedAndReadBack(), Dragged);

    // Made to not size itself, it takes the drag.
    Play("inspect AutoSize False\ndown left " + std::to_string(Corner.X) + " " +
         std::to_string(Corner.Y) + "\nmove 80 60\nmove 100 80\nup left 100 80\n");
    L = dynamic_cast<TLabel*>(D().Form().FindComponent("Label1"));
    EXPECT_EQ(L->BoundsRect(), Rect(Placed.Left, Placed.Top, 104, 80)) << "snapped";
    const std::string Larger = WriteFormText(D().Form());
    EXPECT_EQ(SavedAndReadBack(), Larger);
    Play("key ctrl+z\nkey ctrl+shift+z\n");
    EXPECT_EQ(WriteFormText(D().Form()), Larger);
}

// A label and its edit box, copied and pasted: the new label's FocusControl is the new edit box,
// in the designer and in the file.
TEST_F(DesignerScriptTest, APastedLabelFocusesThePastedEditBox) {
    D().PasteText("object Name: TLabel\n  Left = 8\n  Top = 8\n  FocusControl = Entry\nend\n"
                  "object Entry: TEdit\n  Left = 8\n  Top = 24\nend\n");
    Play("key ctrl+c\nkey ctrl+v\n");
    const std::string Text = WriteFormText(D().Form());
    EXPECT_NE(Text.find("FocusControl = Edit1"), std::string::npos) << Text;
    EXPECT_NE(Text.find("FocusControl = Entry"), std::string::npos) << Text;
    EXPECT_EQ(SavedAndReadBack(), Text);
}

} // namespace
