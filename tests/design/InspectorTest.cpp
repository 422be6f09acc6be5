// The object inspector: its rows (order, values as a form file writes them, shared and mixed
// values, sub-objects, events), edits through the designer, refused values, keys, the list of
// names, and what it draws.

#include "TestSupport.h"
#include <design/Designer.h>
#include <design/Inspector.h>

#include <mirage/controls/MiraCtrl.h>
#include <mirage/core/Forms.h>
#include <mirage/display/HeadlessBackend.h>
#include <mirage/graphics/Png.h>
#include <mirage/stdctrls/Edit.h>
#include <mirage/stdctrls/Image.h>
#include <mirage/stdctrls/SpeedButton.h>
#include <mirage/streaming/Streaming.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Rtl;
using namespace MiraCtrl;
using namespace MirageDesign;

namespace {

const char* const FormText = R"(object Form1: TForm
  Caption = 'Form1'
  ClientWidth = 320
  ClientHeight = 240
  object MirageButton1: TMirageButton
    Left = 8
    Top = 8
    Width = 75
    Height = 25
    Caption = 'OK'
    ColorBtn = clRed
    MirageMode = SrcInvert
    OnClick = MirageButton1Click
  end
  object MirageLabel1: TMirageLabel
    Left = 8
    Top = 48
    Caption = 'Label'
  end
end
)";

std::unique_ptr<TDesigner> OpenDesigner() {
    RegisterClasses();
    TFormReadOptions Options;
    Options.ResolveHandler = [](const std::string&) -> THandler {
        return [](TObject*, const TEventArgs&) {};
    };
    std::unique_ptr<TComponent> Root = ReadFormFromString(FormText, Options);
    std::unique_ptr<TCustomForm> Form(dynamic_cast<TCustomForm*>(Root.get()));
    EXPECT_TRUE(Form);
    Root.release();
    return std::make_unique<TDesigner>(std::move(Form), "form1.dfm", TFormEncoding::Text);
}

std::vector<std::string> Labels(const std::vector<TInspectorRow>& Rows) {
    std::vector<std::string> Out;
    for (const TInspectorRow& R : Rows)
        Out.push_back(R.Path);
    return Out;
}

const TInspectorRow* Row(const std::vector<TInspectorRow>& Rows, const std::string& Path) {
    for (const TInspectorRow& R : Rows)
        if (R.Path == Path)
            return &R;
    return nullptr;
}

// The value of a row, or a note that there is none.
std::string ValueAt(const std::vector<TInspectorRow>& Rows, const std::string& Path) {
    const TInspectorRow* R = Row(Rows, Path);
    return R ? R->Value : "<no row " + Path + ">";
}

class TInspectorRowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Designer = OpenDesigner();
        Button = FindComponent<TMirageButton>(Designer->Form(), "MirageButton1");
        Label = FindComponent<TMirageLabel>(Designer->Form(), "MirageLabel1");
        ASSERT_TRUE(Button && Label);
    }

    std::unique_ptr<TDesigner> Designer;
    TMirageButton* Button = nullptr;
    TMirageLabel* Label = nullptr;
};

TEST_F(TInspectorRowsTest, OneButtonInDeclarationOrderWithValuesAsWritten) {
    const auto Rows = InspectorRows({Button}, {}, false);
    const std::vector<std::string> Expected = {
        "Name",       "Tag",        "Left",           "Top",         "Width",       "Height",
        "Cursor",     "Hint",       "HelpType",       "HelpKeyword", "HelpContext", "AllowAllUp",
        "GroupIndex", "Down",       "Caption",        "Enabled",     "Flat",        "Font",
        "Margin",     "ParentFont", "ParentShowHint", "ShowHint",    "Spacing",     "Visible",
        "ColorBtn",   "MirageMode"};
    EXPECT_EQ(Labels(Rows), Expected) << "no events, no sub-rows while Font is closed";
    const struct {
        const char* Path;
        const char* Value;
    } Values[] = {
        {"Name", "MirageButton1"},
        {"Caption", "'OK'"},
        {"MirageMode", "SrcInvert"},
        {"ColorBtn", "clRed"},
        {"Width", "75"},
        {"Margin", "-1"},
        {"Tag", "0"},
        {"Visible", "True"},
        {"Cursor", "crDefault"},
    };
    for (const auto& V : Values)
        EXPECT_EQ(ValueAt(Rows, V.Path), V.Value) << V.Path;
    const TInspectorRow* Font = Row(Rows, "Font");
    ASSERT_TRUE(Font);
    EXPECT_TRUE(Font->Expandable);
    EXPECT_FALSE(Font->Expanded);
    EXPECT_FALSE(Row(Rows, "Margin")->Expandable);
    EXPECT_FALSE(Row(Rows, "Caption")->Mixed);

    Button->SetColorBtn(0x00408040);
    EXPECT_EQ(ValueAt(InspectorRows({Button}, {}, false), "ColorBtn"), "$00408040")
        << "a colour without a name";
}

// A string row shows the value on one line as the writer writes it (a long one in one piece);
// the edit box opens with its characters quoted, which read back as they were.
TEST_F(TInspectorRowsTest, StringsShowOnOneLineAndEditAsTheirCharacters) {
    const struct {
        std::string Caption, Value, EditText;
    } Cases[] = {
        {std::string(200, 'x'), "'" + std::string(200, 'x') + "'",
         "'" + std::string(200, 'x') + "'"},
        {"It's", "'It'#39's'", "'It''s'"},
        {"caf\xC3\xA9", "'caf'#233", "'caf\xC3\xA9'"},
        {"", "''", "''"},
    };
    for (const auto& C : Cases) {
        Label->SetCaption(C.Caption);
        const auto Rows = InspectorRows({Label}, {}, false);
        const TInspectorRow* R = Row(Rows, "Caption");
        ASSERT_TRUE(R);
        EXPECT_EQ(R->Value, C.Value);
        EXPECT_EQ(R->EditText, C.EditText);
        Label->SetCaption("other");
        Designer->Select(Label);
        Designer->SetProperty("Caption", C.EditText);
        EXPECT_EQ(Label->Caption(), C.Caption) << "read back from " << C.EditText;
    }
}

// Picture data shows as its size, not as kilobytes of hex.
TEST(InspectorRows, BinaryDataShowsHowMuchThereIs) {
    TImage Image(nullptr);
    Image.Picture().SetBitmap(TBitmap(3, 2));
    const std::size_t Bytes = Image.Picture().Data().size();
    ASSERT_GT(Bytes, 0u);
    EXPECT_EQ(ValueAt(InspectorRows({&Image}, {"Picture"}, false), "Picture.Data"),
              "(" + std::to_string(Bytes) + " bytes)");
}

TEST_F(TInspectorRowsTest, AnExpandedSubObjectListsItsRowsUnderIt) {
    Button->Font().SetHeight(-15);
    const auto Rows = InspectorRows({Button}, {"Font", "Constraints"}, false);
    const auto L = Labels(Rows);
    auto At = [&](const std::string& Path) {
        return std::find(L.begin(), L.end(), Path) - L.begin();
    };
    const TInspectorRow* Height = Row(Rows, "Font.Height");
    ASSERT_TRUE(Height);
    EXPECT_EQ(Height->Label, "Height");
    EXPECT_EQ(Height->Depth, 1);
    EXPECT_EQ(Height->Value, "-15");
    EXPECT_TRUE(Row(Rows, "Font")->Expanded);
    EXPECT_EQ(ValueAt(Rows, "Font.Style"), "[]");
    EXPECT_TRUE(Row(InspectorRows({Label}, {"Font", "Constraints"}, false), "Constraints.MaxWidth"))
        << "two sub-objects open at once";
    // The sub-rows sit between the Font row and the row after it.
    EXPECT_LT(At("Font"), At("Font.Height"));
    EXPECT_LT(At("Font.Height"), At("Margin"));
    EXPECT_EQ(At("Margin"), At("Font") + 1 + std::count_if(L.begin(), L.end(), [](auto& P) {
                                return P.rfind("Font.", 0) == 0;
                            }));
}

TEST_F(TInspectorRowsTest, EventsAreOnTheirOwnPageWithHandlerNames) {
    const auto Rows = InspectorRows({Button}, {"Font"}, true);
    const std::vector<std::string> Expected = {"OnClick", "OnDblClick", "OnMouseDown",
                                               "OnMouseMove", "OnMouseUp"};
    EXPECT_EQ(Labels(Rows), Expected);
    EXPECT_EQ(ValueAt(Rows, "OnClick"), "MirageButton1Click");
    EXPECT_EQ(ValueAt(Rows, "OnMouseUp"), "");
}

TEST_F(TInspectorRowsTest, SeveralObjectsShareRowsByNameInTheFirstOnesOrder) {
    Label->SetWidth(75);
    const auto Rows = InspectorRows({Button, Label}, {"Font"}, false);
    const struct {
        const char* Path;
        bool Mixed;
        const char* Value;
    } Cases[] = {
        {"Left", false, "8"},  {"Width", false, "75"},   {"Top", true, ""},
        {"Caption", true, ""}, {"MirageMode", true, ""}, {"Visible", false, "True"},
    };
    for (const auto& C : Cases) {
        const TInspectorRow* R = Row(Rows, C.Path);
        ASSERT_TRUE(R) << C.Path;
        EXPECT_EQ(R->Mixed, C.Mixed) << C.Path;
        EXPECT_EQ(R->Value, C.Value) << C.Path;
    }
    for (const char* Only : {"AllowAllUp", "ColorBtn", "Alignment", "Color", "WordWrap"})
        EXPECT_FALSE(Row(Rows, Only)) << Only << " is not on both";
    // A speed button and a label publish Caption and Constraints in opposite orders.
    auto* Speed = new TSpeedButton(&Designer->Form());
    Speed->SetParent(&Designer->Form());
    auto Before = [](const std::vector<TInspectorRow>& R, const char* A, const char* B) {
        const auto L = Labels(R);
        return std::find(L.begin(), L.end(), A) < std::find(L.begin(), L.end(), B);
    };
    EXPECT_TRUE(Before(InspectorRows({Speed, Label}, {}, false), "Constraints", "Caption"));
    EXPECT_TRUE(Before(InspectorRows({Label, Speed}, {}, false), "Caption", "Constraints"));

    EXPECT_FALSE(Row(Rows, "Font.Height")->Mixed);
    EXPECT_FALSE(Row(Rows, "Font.Height")->Value.empty());
    Label->Font().SetHeight(-20);
    const auto After = InspectorRows({Button, Label}, {"Font"}, false);
    EXPECT_TRUE(Row(After, "Font.Height")->Mixed);
    EXPECT_FALSE(Row(After, "Font.Name")->Mixed);
}

// The inspector on a host form of its own, as the design host holds it.
class TInspectorTest : public TInspectorRowsTest {
protected:
    void SetUp() override {
        TInspectorRowsTest::SetUp();
        Host = std::make_unique<TForm>(nullptr);
        Host->SetName("Host");
        Host->SetBounds(0, 0, 260, 560);
        Inspector = new TObjectInspector(Host.get());
        Inspector->SetParent(Host.get());
        Inspector->SetBounds(0, 0, 260, 560);
        Inspector->SetDesigner(Designer.get());
        Backend = std::make_unique<THeadlessBackend>(*Host);
        Designer->Select(Button);
        Inspector->Refresh();
    }

    // What the host does: every change of the designer reaches the inspector.
    void ChainDesigner() {
        Designer->OnChange = [this] { Inspector->Refresh(); };
        Designer->OnSelectionChange = [this] { Inspector->Refresh(); };
    }

    const std::vector<TInspectorRow>& Rows() const { return Inspector->Rows(); }
    // Up and Down until the row of Path is selected.
    void SelectByKeys(const std::string& Path) {
        const int Want = Index(Path);
        ASSERT_GE(Want, 0) << Path;
        for (int Guard = 0; Inspector->SelectedRow() != Want && Guard < 100; ++Guard)
            Backend->KeyDown(Inspector->SelectedRow() < Want ? VK_DOWN : VK_UP);
        ASSERT_EQ(Inspector->SelectedRow(), Want);
    }
    int Index(const std::string& Path) const {
        for (std::size_t I = 0; I < Rows().size(); ++I)
            if (Rows()[I].Path == Path)
                return int(I);
        return -1;
    }
    // The middle of a row's value (or, with Name, its name), in the host's client pixels.
    TPoint At(const std::string& Path, bool Name = false) const {
        const int RowHeight = 18, Grid = RowHeight + 6;
        const int Y = Grid + (Index(Path) - Inspector->TopRow()) * RowHeight + RowHeight / 2;
        return {Name ? 40 : 180, Y};
    }

    std::unique_ptr<TForm> Host;
    TObjectInspector* Inspector = nullptr;
    std::unique_ptr<THeadlessBackend> Backend;
};

// Stands for the design host's form pane: a press gives it the focus (it has TabStop, as the pane
// has) and then selects Target in the designer, as a click on a control there does.
class TPaneLike : public TCustomControl {
public:
    explicit TPaneLike(TComponent* AOwner) : TCustomControl(AOwner) {
        SetControlStyle(csCaptureMouse | csClickEvents | csOpaque);
        SetTabStop(true);
    }
    TDesigner* Designer = nullptr;
    std::string Target;
    std::string CaptionAtPress; // MirageButton1's caption when the press reached the pane

    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override {
        TCustomControl::MouseDown(Button, Shift, X, Y);
        CaptionAtPress = Rtl::FindComponent<TControl>(Designer->Form(), "MirageButton1")->Caption();
        Designer->Select(Rtl::FindComponent<TControl>(Designer->Form(), Target));
    }
};

// The inspector beside a pane on the host form, as the design host lays them out.
class TInspectorBesidePaneTest : public TInspectorTest {
protected:
    void SetUp() override {
        TInspectorTest::SetUp();
        ChainDesigner();
        Host->SetBounds(0, 0, 460, 560);
        Pane = new TPaneLike(Host.get());
        Pane->SetParent(Host.get());
        Pane->SetBounds(260, 0, 200, 560);
        Pane->Designer = Designer.get();
        Pane->Target = "MirageLabel1";
    }
    // Opens the edit of Path with a click and types Text over its value.
    void TypeInto(const std::string& Path, const std::string& Text) {
        Designer->Select(Button);
        Backend->Click(At(Path).X, At(Path).Y);
        ASSERT_TRUE(Inspector->InplaceEdit().Focused()) << Path;
        Backend->Type(Text);
    }
    TPaneLike* Pane = nullptr;
};

TEST_F(TInspectorBesidePaneTest, LeavingTheEditSetsWhatWasTypedBeforeTheClickSelectsElsewhere) {
    TEdit& Edit = Inspector->InplaceEdit();
    TypeInto("Caption", "Typed");
    Backend->Click(300, 100);
    EXPECT_EQ(Pane->CaptionAtPress, "Typed") << "set before the press reached the pane";
    EXPECT_EQ(Button->Caption(), "Typed");
    EXPECT_EQ(Label->Caption(), "Label") << "not on what the click selected";
    EXPECT_EQ(Designer->Selection(), std::vector<TControl*>{Label});
    EXPECT_FALSE(Edit.Visible());
    EXPECT_TRUE(Pane->Focused());
    EXPECT_TRUE(Designer->CanUndo());

    // Refused: the old value, the edit closed, the message kept past the selection the click made.
    TypeInto("Width", "x");
    Backend->Click(300, 100);
    EXPECT_EQ(Button->Width(), 75);
    EXPECT_NE(Inspector->Problem().find("not an integer"), std::string::npos)
        << Inspector->Problem();
    EXPECT_FALSE(Edit.Visible());
    EXPECT_EQ(Designer->Selection(), std::vector<TControl*>{Label});
    EXPECT_EQ(ValueAt(Rows(), "Caption"), "'Label'");

    // Tab takes the focus away too.
    TypeInto("Caption", "ByTab");
    EXPECT_TRUE(Inspector->Problem().empty()) << "a new edit, no old message";
    Backend->KeyDown(VK_TAB);
    EXPECT_EQ(Button->Caption(), "ByTab");
    EXPECT_FALSE(Edit.Visible());
    EXPECT_FALSE(Edit.Focused());
    // Refused, with the selection as it was: the edit closes all the same.
    TypeInto("Width", "z");
    Backend->KeyDown(VK_TAB);
    EXPECT_EQ(Button->Width(), 75);
    EXPECT_NE(Inspector->Problem().find("not an integer"), std::string::npos);
    EXPECT_FALSE(Edit.Visible());
    EXPECT_EQ(Designer->Selection(), std::vector<TControl*>{Button});

    // A click on the inspector's own rows sets it too; refused there, the edit stays open.
    TypeInto("Width", "y");
    Backend->Click(At("Left", true).X, At("Left", true).Y);
    EXPECT_EQ(Button->Width(), 75);
    EXPECT_FALSE(Inspector->Problem().empty());
    EXPECT_TRUE(Edit.Visible());
    EXPECT_EQ(Edit.Text(), "y");
    EXPECT_EQ(Inspector->SelectedRow(), Index("Width")) << "the click went no further";
}

TEST_F(TInspectorTest, EditRowSetsThroughTheDesignerAndTheControlChangesAtOnce) {
    Inspector->EditRow("Caption", "Go");
    EXPECT_EQ(Button->Caption(), "Go");
    EXPECT_EQ(ValueAt(Rows(), "Caption"), "'Go'") << "the rows are read again";
    EXPECT_TRUE(Designer->CanUndo());

    Inspector->EditRow("MirageMode", "SrcCopy");
    EXPECT_EQ(Button->MirageMode(), TMirageCopyMode::SrcCopy);
    EXPECT_EQ(Button->RopCode(), 0x00CC0020u);
    EXPECT_EQ(ValueAt(Rows(), "MirageMode"), "SrcCopy");

    Inspector->EditRow("Font.Height", "-20");
    EXPECT_EQ(Button->Font().Height(), -20);
    EXPECT_TRUE(Row(Rows(), "Font")->Expanded) << "opened on the way";
    EXPECT_EQ(ValueAt(Rows(), "Font.Height"), "-20");

    Inspector->EditRow("ColorBtn", "$000000FF");
    EXPECT_EQ(Button->ColorBtn(), clRed);
    EXPECT_EQ(ValueAt(Rows(), "ColorBtn"), "clRed");

    Inspector->EditRow("Caption", "It's");
    EXPECT_EQ(Button->Caption(), "It's");
    // A row's value, as the form file writes it, pastes back whole.
    Inspector->EditRow("Caption", "'Gr\xC3\xB6\xC3\x9F"
                                  "e'");
    const std::string Shown = ValueAt(Rows(), "Caption");
    ASSERT_EQ(Shown, "'Gr'#246#223'e'");
    Inspector->EditRow("Caption", "Other");
    Inspector->EditRow("Caption", Shown);
    EXPECT_EQ(Button->Caption(), "Gr\xC3\xB6\xC3\x9F"
                                 "e");
    EXPECT_EQ(Inspector->InplaceEdit().Visible(), false);
    EXPECT_TRUE(Inspector->Problem().empty());
    EXPECT_THROW(Inspector->EditRow("NoSuchThing", "1"), EPropertyError);
}

TEST_F(TInspectorTest, ARefusedValueKeepsTheOldOneAndShowsTheMessage) {
    const struct {
        const char* Path;
        const char* Typed;
        const char* Old;
    } Cases[] = {
        {"MirageMode", "Bogus", "SrcInvert"},
        {"Width", "abc", "75"},
        {"Visible", "maybe", "True"},
        {"Font.Style", "[fsNowhere]", "[]"},
    };
    for (const auto& C : Cases) {
        EXPECT_THROW(Inspector->EditRow(C.Path, C.Typed), Rtl::Exception) << C.Path;
        EXPECT_NE(Inspector->Problem().find(C.Typed[0] == '[' ? "fsNowhere" : C.Typed),
                  std::string::npos)
            << Inspector->Problem();
        EXPECT_EQ(ValueAt(Rows(), C.Path), C.Old);
        EXPECT_TRUE(Inspector->InplaceEdit().Visible()) << C.Path << ": the edit stays open";
        EXPECT_EQ(Inspector->InplaceEdit().Text(), C.Typed) << "with what was typed";
    }
    EXPECT_EQ(Button->MirageMode(), TMirageCopyMode::SrcInvert);
    EXPECT_EQ(Button->Width(), 75);
    EXPECT_FALSE(Designer->CanUndo());
    // Esc gives up: the edit closes and the message goes.
    Backend->KeyDown(VK_ESCAPE);
    EXPECT_FALSE(Inspector->InplaceEdit().Visible());
    EXPECT_TRUE(Inspector->Problem().empty());
    // A refused value typed and entered with keys shows the message too, and a good one after
    // it clears it.
    Backend->Click(At("Width").X, At("Width").Y);
    ASSERT_TRUE(Inspector->InplaceEdit().Visible());
    Backend->Type("x");
    Backend->KeyDown(VK_RETURN);
    EXPECT_FALSE(Inspector->Problem().empty());
    EXPECT_EQ(Button->Width(), 75);
    Backend->KeyDown(VK_BACK);
    Backend->Type("90");
    Backend->KeyDown(VK_RETURN);
    EXPECT_TRUE(Inspector->Problem().empty());
    EXPECT_EQ(Button->Width(), 90);
    EXPECT_FALSE(Inspector->InplaceEdit().Visible());
}

TEST_F(TInspectorTest, TheNameRowRenamesOneComponentOrTheForm) {
    ChainDesigner();
    EXPECT_EQ(Index("Name"), 0);
    Inspector->EditRow("Name", "OkButton");
    EXPECT_EQ(Button->Name(), "OkButton");
    EXPECT_EQ(ValueAt(Rows(), "Name"), "OkButton") << "shown bare";
    Inspector->EditRow("Name", "'Quoted'");
    EXPECT_EQ(Button->Name(), "Quoted") << "typed quoted, as a string";
    // Opened with a click: the name bare, as it is shown.
    Backend->Click(At("Name").X, At("Name").Y);
    EXPECT_EQ(Inspector->InplaceEdit().Text(), "Quoted");
    Backend->KeyDown(VK_ESCAPE);

    // Refused: SetName's message, the old name, the edit open with what was typed.
    for (const char* Typed : {"2nd", "MirageLabel1", "form1"}) {
        EXPECT_THROW(Inspector->EditRow("Name", Typed), EComponentError) << Typed;
        EXPECT_NE(Inspector->Problem().find(Typed), std::string::npos) << Inspector->Problem();
        EXPECT_EQ(Button->Name(), "Quoted");
        EXPECT_EQ(ValueAt(Rows(), "Name"), "Quoted");
        EXPECT_TRUE(Inspector->InplaceEdit().Visible());
        EXPECT_EQ(Inspector->InplaceEdit().Text(), Typed);
    }
    Backend->KeyDown(VK_ESCAPE);
    Designer->Undo(); // the form is read again: Button and Label are gone
    EXPECT_EQ(ValueAt(Rows(), "Name"), "OkButton") << "one undo step a rename";

    // The form's row, when nothing is selected; none for several.
    Designer->Select(nullptr);
    EXPECT_EQ(ValueAt(Rows(), "Name"), "Form1");
    Inspector->EditRow("Name", "MainForm");
    EXPECT_EQ(Designer->Form().Name(), "MainForm");
    EXPECT_EQ(ValueAt(Rows(), "Caption"), "'MainForm'") << "the caption was the name";
    Designer->Select(FindComponent<TControl>(Designer->Form(), "OkButton"));
    Designer->ToggleSelected(*FindComponent<TControl>(Designer->Form(), "MirageLabel1"));
    EXPECT_FALSE(Row(Rows(), "Name")) << "several have no one name";
    EXPECT_THROW(Inspector->EditRow("Name", "Both"), EPropertyError);
}

TEST_F(TInspectorTest, EventHandlersAreNamedOnTheEventsPage) {
    Inspector->SetEventsPage(true);
    EXPECT_EQ(ValueAt(Rows(), "OnClick"), "MirageButton1Click");
    Inspector->EditRow("OnDblClick", "ButtonTwice");
    const TPropInfo* P = Button->ClassInfo().FindProperty("OnDblClick");
    EXPECT_EQ(P->GetEventName(*Button), "ButtonTwice");
    EXPECT_EQ(ValueAt(Rows(), "OnDblClick"), "ButtonTwice");
    Inspector->EditRow("OnClick", "");
    EXPECT_EQ(ValueAt(Rows(), "OnClick"), "");
    EXPECT_THROW(Inspector->EditRow("OnClick", "not a name"), Rtl::Exception);
    EXPECT_FALSE(Inspector->Problem().empty());
    // A property named from the events page turns back to the properties.
    Inspector->EditRow("Caption", "Back");
    EXPECT_EQ(Button->Caption(), "Back");
    EXPECT_FALSE(Inspector->EventsPage());
}

TEST_F(TInspectorTest, MouseEditsValuesInPlace) {
    // A click on a value opens the edit with the text selected; typing replaces it.
    Backend->Click(At("Caption").X, At("Caption").Y);
    TEdit& Edit = Inspector->InplaceEdit();
    ASSERT_TRUE(Edit.Visible());
    EXPECT_EQ(Edit.Text(), "'OK'");
    EXPECT_EQ(Edit.SelLength(), 4);
    EXPECT_TRUE(Edit.Focused());
    EXPECT_EQ(Inspector->SelectedRow(), Index("Caption"));
    Backend->Type("Fine");
    Backend->KeyDown(VK_RETURN);
    EXPECT_EQ(Button->Caption(), "Fine");
    EXPECT_FALSE(Edit.Visible());
    EXPECT_TRUE(Inspector->Focused()) << "the keys come back to the rows";
    // A caption the file writes with #nnn opens as its characters, and comes back whole.
    Inspector->EditRow("Caption", "Größe");
    EXPECT_EQ(ValueAt(Rows(), "Caption"), "'Gr'#246#223'e'");
    Backend->Click(At("Caption").X, At("Caption").Y);
    EXPECT_EQ(Edit.Text(), "'Größe'");
    Backend->KeyDown(VK_RETURN);
    EXPECT_EQ(Button->Caption(), "Größe");
    // A click on another row sets what was typed first.
    Backend->Click(At("Caption").X, At("Caption").Y);
    Backend->Type("Typed");
    Backend->Click(At("Left", true).X, At("Left", true).Y);
    EXPECT_EQ(Button->Caption(), "Typed");
    EXPECT_FALSE(Edit.Visible());
    EXPECT_EQ(Inspector->SelectedRow(), Index("Left"));

    // A double click on an enumeration steps to the next name, on a Boolean toggles it.
    Backend->DblClick(At("MirageMode").X, At("MirageMode").Y);
    EXPECT_EQ(Button->MirageMode(), TMirageCopyMode::SrcPaint);
    Backend->DblClick(At("Flat").X, At("Flat").Y);
    EXPECT_TRUE(Button->Flat());
    Backend->DblClick(At("Flat").X, At("Flat").Y);
    EXPECT_FALSE(Button->Flat());
    EXPECT_FALSE(Edit.Visible()) << "names are not typed by default";

    // The button at the right of the selected row drops the names down; a click picks one.
    Backend->Click(At("MirageMode").X, At("MirageMode").Y);
    const int ModeY = At("MirageMode").Y;
    Backend->Click(255, ModeY);
    ASSERT_TRUE(Inspector->ListOpen());
    // Ten of the fifteen names show, above the last row (there is no room below it), the
    // current one (SrcPaint) at the list's foot; the one above it is picked.
    Backend->Click(180, ModeY - 18 * 2);
    EXPECT_FALSE(Inspector->ListOpen());
    EXPECT_EQ(Button->MirageMode(), TMirageCopyMode::SrcInvert);
    // A click on the button again closes the list without a change.
    Backend->Click(255, ModeY);
    ASSERT_TRUE(Inspector->ListOpen());
    Backend->Click(255, ModeY);
    EXPECT_FALSE(Inspector->ListOpen());
    EXPECT_EQ(Button->MirageMode(), TMirageCopyMode::SrcInvert);

    // A click on the +/- box opens Font; Esc while editing leaves the value alone.
    Backend->Click(8, At("Font").Y);
    ASSERT_TRUE(Row(Rows(), "Font")->Expanded);
    Backend->Click(At("Font.Height").X, At("Font.Height").Y);
    Backend->Type("-30");
    Backend->KeyDown(VK_ESCAPE);
    EXPECT_NE(Button->Font().Height(), -30);
    Backend->Click(8, At("Font").Y);
    EXPECT_FALSE(Row(Rows(), "Font")->Expanded);
    EXPECT_FALSE(Row(Rows(), "Font.Height"));
}

TEST_F(TInspectorTest, KeysMoveTheSelectionAndScrollItIntoView) {
    Inspector->SetBounds(0, 0, 260, 200);
    Inspector->SetFocus();
    const int Fit = (200 - 24) / 18;
    ASSERT_GT(int(Rows().size()), Fit);
    Backend->KeyDown(VK_HOME);
    EXPECT_EQ(Inspector->SelectedRow(), 0);
    for (int I = 0; I < Fit + 2; ++I)
        Backend->KeyDown(VK_DOWN);
    EXPECT_EQ(Inspector->SelectedRow(), Fit + 2);
    EXPECT_EQ(Inspector->TopRow(), 3) << "the selected row is the last in view";
    Backend->KeyDown(VK_END);
    EXPECT_EQ(Inspector->SelectedRow(), int(Rows().size()) - 1);
    EXPECT_EQ(Inspector->TopRow(), int(Rows().size()) - Fit);
    for (int I = 0; I < Fit; ++I)
        Backend->KeyDown(VK_UP);
    EXPECT_EQ(Inspector->TopRow(), Inspector->SelectedRow());
    // Enter edits the selected row (a click on the row in view reaches the same row).
    Backend->KeyDown(VK_RETURN);
    ASSERT_TRUE(Inspector->InplaceEdit().Visible());
    Backend->KeyDown(VK_ESCAPE);
    // Right opens a sub-object, Left closes it.
    SelectByKeys("Font");
    Backend->KeyDown(VK_RIGHT);
    EXPECT_TRUE(Row(Rows(), "Font")->Expanded);
    Backend->KeyDown(VK_LEFT);
    EXPECT_FALSE(Row(Rows(), "Font")->Expanded);
    // F4 drops the names of an enumeration down; Down and Enter pick the next one.
    SelectByKeys("MirageMode");
    Backend->KeyDown(VK_F1 + 3);
    ASSERT_TRUE(Inspector->ListOpen());
    Backend->KeyDown(VK_DOWN);
    Backend->KeyDown(VK_RETURN);
    EXPECT_EQ(Button->MirageMode(), TMirageCopyMode::SrcPaint);
}

TEST_F(TInspectorTest, EveryDesignerChangeIsReadAgainWithTheOpenRowsKept) {
    ChainDesigner();
    const std::string Height = ValueAt(InspectorRows({Button}, {"Font"}, false), "Font.Height");
    Inspector->EditRow("Font.Height", "-12");
    Designer->MoveSelection(16, 0);
    EXPECT_EQ(ValueAt(Rows(), "Left"), "24");
    Designer->Select(Label);
    EXPECT_TRUE(Row(Rows(), "WordWrap")) << "the label's rows";
    EXPECT_TRUE(Row(Rows(), "Font")->Expanded) << "Font stays open by its path";
    Designer->ToggleSelected(*Button);
    EXPECT_TRUE(Row(Rows(), "Caption")->Mixed);
    Designer->Undo();
    Designer->Undo();
    // An undo may make the form's controls anew.
    Button = FindComponent<TMirageButton>(Designer->Form(), "MirageButton1");
    Label = FindComponent<TMirageLabel>(Designer->Form(), "MirageLabel1");
    ASSERT_TRUE(Button && Label);
    Designer->Select(Button);
    EXPECT_EQ(ValueAt(Rows(), "Left"), "8");
    EXPECT_EQ(ValueAt(Rows(), "Font.Height"), Height);
    // An edit open when the selection changes goes: its row belongs to other objects.
    Backend->Click(At("Caption").X, At("Caption").Y);
    ASSERT_TRUE(Inspector->InplaceEdit().Visible());
    Designer->Select(Label);
    EXPECT_FALSE(Inspector->InplaceEdit().Visible());
}

TEST_F(TInspectorTest, PaintsTabsRowsTheEditAndTheProblem) {
    Host->SetBounds(0, 0, 260, 740);
    Inspector->SetBounds(0, 0, 260, 740);
    Inspector->EditRow("Font.Height", "-13");
    EXPECT_THROW(Inspector->EditRow("MirageMode", "Bogus"), Rtl::Exception);
    Backend->Paint();
    const TSurface S = Host->Surface().Pixels();
    WritePng(MirageTest::OutputPath("inspector.png"), S);
    auto Px = [&](int X, int Y) { return PixelToColor(S.At(X, Y)); };
    // Pixels of R other than Background (text, lines, boxes).
    auto Ink = [&](TRect R, TColor Background) {
        int N = 0;
        for (int Y = R.Top; Y < R.Bottom; ++Y)
            for (int X = R.Left; X < R.Right; ++X)
                N += Px(X, Y) != ColorToRGB(Background);
        return N;
    };
    auto Reddish = [&](TRect R) {
        int N = 0;
        for (int Y = R.Top; Y < R.Bottom; ++Y)
            for (int X = R.Left; X < R.Right; ++X) {
                const TColor C = Px(X, Y);
                N += (C & 0xFF) > 160 && ((C >> 8) & 0xFF) < 120 && ((C >> 16) & 0xFF) < 120;
            }
        return N;
    };
    const int Row0 = 24; // the first row, below the tabs
    auto RowTop = [&](const std::string& Path) { return Row0 + Index(Path) * 18; };
    EXPECT_EQ(Inspector->TopRow(), 0) << "every row fits";

    const int Mode = RowTop("MirageMode");
    EXPECT_GT(Ink({0, Mode, 117, Mode + 17}, clWindow), 1500) << "the selected row is lit";
    EXPECT_EQ(Px(100, Mode + 8), ColorToRGB(clHighlight));
    const TEdit& Edit = Inspector->InplaceEdit();
    EXPECT_EQ(Edit.Top(), Mode);
    EXPECT_EQ(Px(Edit.Left(), Edit.Top() + 5), ColorToRGB(clHighlight)) << "the edit's frame";
    EXPECT_GT(Ink({Edit.Left() + 3, Edit.Top() + 3, Edit.Left() + 60, Edit.Top() + 15}, clWindow),
              20)
        << "the typed text";
    EXPECT_GT(Reddish({0, 710, 260, 740}), 20) << "the message in red at the bottom";
    EXPECT_EQ(Reddish({0, 24, 260, 700}), 0);

    const int Left = RowTop("Left");
    EXPECT_GT(Ink({4, Left + 2, 60, Left + 15}, clWindow), 10) << "a name";
    EXPECT_GT(Ink({122, Left + 2, 200, Left + 15}, clWindow), 5) << "a value";
    EXPECT_EQ(Px(150, Left + 17), ColorToRGB(clBtnFace)) << "the line under a row";
    const int Height = RowTop("Font.Height");
    EXPECT_EQ(Ink({4, Height + 2, 27, Height + 15}, clWindow), 0) << "a sub-row is indented";
    EXPECT_GT(Ink({29, Height + 2, 70, Height + 15}, clWindow), 10) << "its name";
    const int Font = RowTop("Font");
    EXPECT_EQ(Px(4, Font + 4), ColorToRGB(clBtnShadow)) << "the -/+ box";

    // The names of an enumeration dropped down under (here: over) the row, the current one lit.
    Backend->KeyDown(VK_ESCAPE);
    Backend->Click(255, Mode + 8);
    ASSERT_TRUE(Inspector->ListOpen());
    Backend->Paint();
    const TSurface L = Host->Surface().Pixels();
    WritePng(MirageTest::OutputPath("inspector-list.png"), L);
    EXPECT_EQ(PixelToColor(L.At(200, Mode - 9)), ColorToRGB(clHighlight)) << "SrcInvert, lit";
    EXPECT_EQ(PixelToColor(L.At(200, Mode - 27)), ColorToRGB(clWindow)) << "SrcErase";
    EXPECT_EQ(PixelToColor(L.At(118, Mode - 100)), ColorToRGB(clWindowFrame)) << "its frame";
}

} // namespace
