// What a control follows of its parent (ParentColor, ParentFont, ParentShowHint): it takes the
// parent's value when it is put on the parent in code and once it has been read from a form
// file, where its own stored properties decide what it follows; a form saved again stores no
// value the control took from its parent.

#include <mirage/core/Forms.h>
#include <mirage/stdctrls/Label.h>
#include <mirage/stdctrls/Panel.h>
#include <mirage/streaming/Streaming.h>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

using namespace Rtl;

namespace {

// What a control ends up with of the three.
struct TFollowed {
    std::string Name;
    TColor Color;
    bool ParentColor;
    int FontHeight;
    bool ParentFont;
    bool ShowHint;
    bool ParentShowHint;
    bool operator==(const TFollowed&) const = default;
};

std::ostream& operator<<(std::ostream& OS, const TFollowed& F) {
    return OS << F.Name << ": Color " << std::hex << F.Color << std::dec << " ParentColor "
              << F.ParentColor << " Font.Height " << F.FontHeight << " ParentFont " << F.ParentFont
              << " ShowHint " << F.ShowHint << " ParentShowHint " << F.ParentShowHint;
}

TFollowed Followed(const TControl& C) {
    return {C.Name(),       C.Color(),    C.ParentColor(),   C.Font().Height(),
            C.ParentFont(), C.ShowHint(), C.ParentShowHint()};
}

// The text of the children, from the first one to the end of the form.
std::string Children(const std::string& Text) {
    const std::size_t At = Text.find("\n  object ");
    return At == std::string::npos ? std::string() : Text.substr(At);
}

struct TReadCase {
    const char* Name;
    const char* Text;
    std::vector<TFollowed> Want;
    bool SavedAsRead; // the library would have written these children so
};

void PrintTo(const TReadCase& C, std::ostream* OS) {
    *OS << C.Name;
}

// Labels that do not size themselves: what they store does not hang on the font's metrics.
const TReadCase ReadCases[] = {
    {"OnAYellowForm",
     R"(object F: TForm
  Color = clYellow
  Font.Height = -15
  ShowHint = True
  object L: TLabel
    Left = 8
    Top = 8
    Width = 40
    Height = 20
    AutoSize = False
    Caption = 'Label1'
  end
end
)",
     {{"L", clYellow, true, -15, true, true, true}},
     true},
    {"ThroughAPanelThatFollowsTheForm",
     // A panel keeps its own colour unless it says it follows.
     R"(object F: TForm
  Color = clYellow
  ShowHint = True
  object P: TPanel
    Left = 0
    Top = 0
    Width = 185
    Height = 41
    ParentColor = True
    TabOrder = 0
    object L: TLabel
      Left = 8
      Top = 8
      Width = 40
      Height = 20
      AutoSize = False
      Caption = 'Label1'
    end
  end
end
)",
     {{"P", clYellow, true, -11, true, true, true}, {"L", clYellow, true, -11, true, true, true}},
     true},
    {"OnAYellowPanel",
     R"(object F: TForm
  object P: TPanel
    Left = 0
    Top = 0
    Width = 185
    Height = 41
    Color = clYellow
    ParentShowHint = False
    ShowHint = True
    TabOrder = 0
    object L: TLabel
      Left = 8
      Top = 8
      Width = 40
      Height = 20
      AutoSize = False
      Caption = 'Label1'
    end
  end
end
)",
     {{"P", clYellow, false, -11, true, true, false}, {"L", clYellow, true, -11, true, true, true}},
     true},
    {"OwnValuesStoredStay",
     // What the label stores of its own is kept, and it stops following there.
     R"(object F: TForm
  Color = clYellow
  ShowHint = True
  object L: TLabel
    Left = 8
    Top = 8
    Width = 40
    Height = 20
    AutoSize = False
    Caption = 'Label1'
    Color = clRed
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clWindowText
    Font.Height = -20
    Font.Name = 'MS Sans Serif'
    Font.Style = []
    ParentColor = False
    ParentFont = False
    ParentShowHint = False
    ShowHint = False
  end
end
)",
     {{"L", clRed, false, -20, false, false, false}},
     true},
    {"FollowingStoredAfterOwnValues",
     // A file that gives a value and then says the label follows: it follows.
     R"(object F: TForm
  Color = clYellow
  ShowHint = True
  object L: TLabel
    Left = 8
    Top = 8
    Width = 40
    Height = 20
    AutoSize = False
    Caption = 'Label1'
    Color = clRed
    Font.Height = -20
    ShowHint = False
    ParentColor = True
    ParentFont = True
    ParentShowHint = True
  end
end
)",
     {{"L", clYellow, true, -11, true, true, true}},
     false},
};

class ParentPropertiesRead : public ::testing::TestWithParam<TReadCase> {};

} // namespace

TEST_P(ParentPropertiesRead, ControlsTakeWhatTheyFollowAndSaveNone) {
    const TReadCase& C = GetParam();
    std::unique_ptr<TComponent> Root(ReadFormFromString(C.Text));
    auto& F = dynamic_cast<TForm&>(*Root);
    std::vector<TFollowed> Got;
    for (const TFollowed& W : C.Want)
        Got.push_back(Followed(dynamic_cast<TControl&>(*F.FindComponent(W.Name))));
    EXPECT_EQ(Got, C.Want);

    // The label paints in the colour it took.
    auto& L = dynamic_cast<TLabel&>(*F.FindComponent("L"));
    F.PaintAll();
    const TPoint Corner = L.ClientToScreen({L.Width() - 1, L.Height() - 1});
    const TPoint OnForm = F.ScreenToClient(Corner);
    EXPECT_EQ(PixelToColor(F.Surface().Pixels().At(OnForm.X, OnForm.Y)), C.Want.back().Color);

    const std::string Saved = WriteFormText(F);
    if (C.SavedAsRead) {
        EXPECT_EQ(Children(Saved), Children(C.Text));
    }
    // Saved and read again, it is as it was.
    std::unique_ptr<TComponent> Again(ReadFormFromString(Saved));
    EXPECT_EQ(WriteFormText(*Again), Saved);
    std::vector<TFollowed> Reread;
    for (const TFollowed& W : C.Want)
        Reread.push_back(Followed(dynamic_cast<TControl&>(*Again->FindComponent(W.Name))));
    EXPECT_EQ(Reread, C.Want);
}

INSTANTIATE_TEST_SUITE_P(Cases, ParentPropertiesRead, ::testing::ValuesIn(ReadCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(ParentPropertiesRead, ChangesOfTheParentAfterTheReadReachTheFollowers) {
    std::unique_ptr<TComponent> Root(ReadFormFromString(ReadCases[1].Text));
    auto& F = dynamic_cast<TForm&>(*Root);
    F.SetColor(clAqua);
    F.SetShowHint(false);
    F.Font().SetHeight(-13);
    for (const char* Name : {"P", "L"})
        EXPECT_EQ(Followed(dynamic_cast<TControl&>(*F.FindComponent(Name))),
                  (TFollowed{Name, clAqua, true, -13, true, false, true}));
}

TEST(ParentPropertiesInCode, AControlPutOnAParentTakesWhatItFollows) {
    TForm F(nullptr);
    F.SetColor(clYellow);
    F.SetShowHint(true);
    F.Font().SetHeight(-15);
    // A panel that already holds a label, and a label with a colour of its own.
    auto* P = new TPanel(&F);
    P->SetName("P");
    P->SetParentColor(true); // a panel keeps its own colour unless told to follow
    EXPECT_EQ(P->Color(), clBtnFace);
    auto* L = new TLabel(&F);
    L->SetName("L");
    L->SetParent(P);
    auto* Own = new TLabel(&F);
    Own->SetName("Own");
    Own->SetColor(clRed);
    Own->SetShowHint(false);
    P->SetParent(&F);
    Own->SetParent(&F);
    auto* Plain = new TPanel(&F);
    Plain->SetParent(&F);
    EXPECT_EQ(Plain->Color(), clBtnFace) << "a panel has a colour of its own";
    EXPECT_EQ(Followed(*P), (TFollowed{"P", clYellow, true, -15, true, true, true}));
    EXPECT_EQ(Followed(*L), (TFollowed{"L", clYellow, true, -15, true, true, true}));
    EXPECT_EQ(Followed(*Own), (TFollowed{"Own", clRed, false, -15, true, false, false}));
    // The hint flag reaches the children of the children, as the colour does.
    F.SetShowHint(false);
    F.SetColor(clAqua);
    EXPECT_EQ(Followed(*L), (TFollowed{"L", clAqua, true, -15, true, false, true}));
    EXPECT_EQ(Followed(*Own), (TFollowed{"Own", clRed, false, -15, true, false, false}));
    // Following again takes the parent's value at once.
    F.SetShowHint(true);
    Own->SetParentColor(true);
    Own->SetParentShowHint(true);
    EXPECT_EQ(Followed(*Own), (TFollowed{"Own", clAqua, true, -15, true, true, true}));
}
