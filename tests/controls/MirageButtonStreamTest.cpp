/*
 * Checks how TMirageButton is stored in form files and loaded back. Forms come either from literal
 * text through the Read helper or from buttons built in code, and are then written as text or
 * binary. The tests compare the button state, the written lines and, in one case, the painted
 * pixels. They cover group behaviour during loading, which properties are written and in what
 * order, and which ones the class refuses.
 */
#include <mirage/controls/MiraCtrl.h>
#include <mirage/core/Forms.h>
#include <mirage/stdctrls/Panel.h>
#include <mirage/streaming/Streaming.h>

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Rtl;
using namespace MiraCtrl;

namespace {

// Classes are registered before parsing because the text names them only as strings. The resolver
// hands back a do-nothing handler for whatever name it is asked for, so a form text may name event
// handlers that exist nowhere.
std::unique_ptr<TComponent> Read(const std::string& Text) {
    RegisterClasses();
    TFormReadOptions Options;
    Options.ResolveHandler = [](const std::string&) -> THandler {
        return [](TObject*, const TEventArgs&) {};
    };
    return ReadFormFromString(Text, Options);
}

// The reference points into the tree under Root, so it is good only as long as Root lives.
TMirageButton& Button(TComponent& Root, const char* Name) {
    auto* B = FindComponent<TMirageButton>(Root, Name);
    EXPECT_NE(B, nullptr) << Name;
    return *B;
}

} // namespace

TEST(MirageButtonStreaming, AGroupLoadsWithExactlyItsStoredDownMember) {
    // Green is stored down after Red was: Red's own stored Down arrives first, then Green's
    // going down raises it, as the group message reaches siblings already loaded.
    auto Root = Read(R"(object F: TForm
  object Red: TMirageButton
    GroupIndex = 1
    Down = True
  end
  object Green: TMirageButton
    GroupIndex = 1
    Down = True
  end
  object Blue: TMirageButton
    AllowAllUp = True
    GroupIndex = 1
  end
end
)");
    EXPECT_FALSE(Button(*Root, "Red").Down());
    EXPECT_EQ(Button(*Root, "Red").State(), ButtonState::Up);
    EXPECT_TRUE(Button(*Root, "Green").Down());
    EXPECT_EQ(Button(*Root, "Green").State(), ButtonState::Exclusive);
    EXPECT_FALSE(Button(*Root, "Blue").Down());
    EXPECT_TRUE(Button(*Root, "Green").AllowAllUp())
        << "Blue's AllowAllUp reached the members loaded before it";
}

TEST(MirageButtonStreaming, WritesDefaultsOutAndColorBtnAndMirageModeAlways) {
    TForm F(nullptr);
    F.SetName("F");
    auto* B = new TMirageButton(&F);
    B->SetName("B");
    B->SetParent(&F);
    std::string Text = WriteFormText(F);
    // Cutting at the button's header drops the form's own properties from the comparison. The cut
    // falls after the header's indent, so the first expected line has none, and the last "end" is
    // the form's.
    std::string Body = Text.substr(Text.find("object B: TMirageButton"));
    EXPECT_EQ(Body, "object B: TMirageButton\n"
                    "    Left = 0\n"
                    "    Top = 0\n"
                    "    Width = 25\n"
                    "    Height = 25\n"
                    "    ColorBtn = clLime\n"
                    "    MirageMode = SrcAnd\n"
                    "  end\n"
                    "end\n");

    B->SetGroupIndex(3);
    B->SetAllowAllUp(true);
    B->SetDown(true);
    B->SetCaption("Go");
    B->SetFlat(true);
    B->SetMargin(2);
    B->SetSpacing(-5);
    // This colour is expected as a plain decimal number: 0x123456 is 18 * 65536 + 52 * 256 + 86 =
    // 1193046.
    B->SetColorBtn(TColor(0x123456));
    B->SetMirageMode(TMirageCopyMode::PatInvert);
    B->SetShowHint(true);
    // ParentFont is never set here, yet "ParentFont = False" is expected below: giving the button
    // a font height of its own ends its use of the parent's font.
    B->Font().SetHeight(-20);
    Text = WriteFormText(F);
    Body = Text.substr(Text.find("object B: TMirageButton"));
    const char* InOrder[] = {"AllowAllUp = True", "GroupIndex = 3",     "Down = True",
                             "Caption = 'Go'",    "Flat = True",        "Font.Height = -20",
                             "Margin = 2",        "ParentFont = False", "ShowHint = True",
                             "Spacing = -5",      "ColorBtn = 1193046", "MirageMode = PatInvert"};
    std::size_t At = 0;
    // Each search starts where the previous line was found, so a line that comes too early counts
    // as missing. Other lines may stand in between, and the assert stops before npos could become
    // a start position.
    for (const char* Line : InOrder) {
        std::size_t Next = Body.find(Line, At);
        ASSERT_NE(Next, std::string::npos) << Line << " missing or out of order in\n" << Body;
        At = Next;
    }
    // Holds in two cases: ParentShowHint is not written at all, so both searches give npos, or its
    // first appearance is with the value False.
    EXPECT_EQ(Body.find("ParentShowHint"), Body.find("ParentShowHint = False"));
}

TEST(MirageButtonStreaming, TwoGroupsOnTwoPanelsRoundTripThroughBothEncodings) {
    auto Root = Read(R"(object F: TForm
  ClientHeight = 100
  ClientWidth = 200
  object P1: TPanel
    Width = 100
    Height = 100
    Caption = ''
    TabOrder = 0
    object A1: TMirageButton
      GroupIndex = 1
      Down = True
      Caption = 'A'
      ColorBtn = clRed
      MirageMode = SrcPaint
    end
    object B1: TMirageButton
      Top = 30
      GroupIndex = 1
      Caption = 'B'
      ColorBtn = clRed
      MirageMode = SrcPaint
    end
  end
  object P2: TPanel
    Left = 100
    Width = 100
    Height = 100
    Caption = ''
    TabOrder = 1
    object A2: TMirageButton
      AllowAllUp = True
      GroupIndex = 1
      Down = True
      Caption = 'A'
      Flat = True
      ColorBtn = clBlue
      MirageMode = NotSrcCopy
    end
  end
end
)");
    EXPECT_TRUE(Button(*Root, "A1").Down()) << "A2, on another panel, is another group";
    EXPECT_TRUE(Button(*Root, "A2").Down());
    // A2 stores AllowAllUp = True under the same GroupIndex, so False here shows that the setting
    // did not cross to the other panel.
    EXPECT_FALSE(Button(*Root, "A1").AllowAllUp());

    std::string Text = WriteFormText(*Root);
    std::vector<std::uint8_t> Binary = WriteFormBinary(*Root);
    // Converts the bytes straight to text without building a form, which checks the two writers
    // against each other before loading comes into play.
    EXPECT_EQ(ObjectBinaryToText(Binary), Text);
    RegisterClasses();
    std::unique_ptr<TComponent> Again(ReadFormFromBytes(Binary));
    EXPECT_EQ(WriteFormText(*Again), Text);

    auto& F1 = static_cast<TCustomForm&>(*Root);
    auto& F2 = static_cast<TCustomForm&>(*Again);
    // Both forms must be painted before their surfaces are compared; an empty string from the
    // comparison means no difference.
    F1.PaintAll();
    F2.PaintAll();
    EXPECT_EQ(MirageTest::CompareSurfaces(F1.Surface().Pixels(), F2.Surface().Pixels()), "");
}

TEST(MirageButtonStreaming, ADownButtonThatLeftItsGroupIsWrittenDownAndReadUp) {
    // GroupIndex 0 keeps a down button down; the form file says so, but a button without a
    // group takes no Down when it is read.
    TForm F(nullptr);
    F.SetName("F");
    auto* B = new TMirageButton(&F);
    B->SetName("B");
    B->SetParent(&F);
    B->SetGroupIndex(1);
    B->SetDown(true);
    B->SetGroupIndex(0);
    ASSERT_TRUE(B->Down());
    const std::string Text = WriteFormText(F);
    EXPECT_NE(Text.find("    Down = True\n"), std::string::npos) << Text;
    // The group index is back at its default and so is left out, which means the file holds a Down
    // with no group to go with it.
    EXPECT_EQ(Text.find("GroupIndex"), std::string::npos) << Text;

    for (const std::string& Encoding : {std::string("text"), std::string("binary")}) {
        RegisterClasses();
        std::unique_ptr<TComponent> Again(
            Encoding == "text" ? ReadFormFromString(Text) : ReadFormFromBytes(WriteFormBinary(F)));
        // This local hides the Read function for the rest of the loop body.
        TMirageButton& Read = Button(*Again, "B");
        EXPECT_FALSE(Read.Down()) << Encoding;
        EXPECT_EQ(Read.State(), ButtonState::Up) << Encoding;
        // Down is gone after one load, so writing the loaded form does not give the first text
        // again.
        EXPECT_EQ(WriteFormText(*Again).find("Down"), std::string::npos) << Encoding;
    }
}

TEST(MirageButtonStreaming, PublishesExactlyItsOwnListInItsOrder) {
    // After what TGraphicControl publishes already; no layout properties (Align, Anchors,
    // Constraints) of its own, so a form that sets them is refused where they would be lost.
    std::vector<std::string> Own;
    // Left, Top, Width and Height are written for a button too, but are not in the list below
    // because they are inherited.
    for (const TPropInfo& P : TMirageButton::StaticClassInfo().Properties)
        Own.push_back(P.Name);
    const std::vector<std::string> Want{
        "AllowAllUp",  "GroupIndex",  "Down",      "Caption",    "Enabled",
        "Flat",        "Font",        "Margin",    "ParentFont", "ParentShowHint",
        "ShowHint",    "Spacing",     "Visible",   "OnClick",    "OnDblClick",
        "OnMouseDown", "OnMouseMove", "OnMouseUp", "ColorBtn",   "MirageMode"};
    EXPECT_EQ(Own, Want);
    // Each line is put alone into a small form with one button, so one refused property cannot
    // hide that another was accepted.
    for (const char* Line : {"Align = alTop", "Anchors = [akRight]", "Constraints.MinWidth = 10"})
        EXPECT_THROW(Read(std::string("object F: TForm\n  object B: TMirageButton\n    ") + Line +
                          "\n  end\nend\n"),
                     EReadError)
            << Line;
}
