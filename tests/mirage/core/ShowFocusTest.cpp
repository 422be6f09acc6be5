// The focus a form has when it is shown: its ActiveControl as the form file stores it, or else
// the first control in tab order; nothing while it is designed.

#include <mirage/core/Forms.h>
#include <mirage/display/HeadlessBackend.h>
#include <mirage/display/SdlBackend.h>
#include <mirage/stdctrls/Edit.h>
#include <mirage/stdctrls/Panel.h>
#include <mirage/streaming/Streaming.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

using namespace Rtl;

namespace {

// Form1 holds, in tab order: Box (a panel, no tab stop) with Inner, then First, then Second. The
// ActiveControl line stands before the controls it may name, as the library writes it.
std::string FocusForm(const std::string& FormLines, const std::string& SecondLines = "") {
    return "object Form1: TForm\n"
           "  Left = 0\n"
           "  Top = 0\n" +
           FormLines +
           "  Caption = 'Focus'\n"
           "  ClientHeight = 120\n"
           "  ClientWidth = 240\n"
           "  object Box: TPanel\n"
           "    Left = 0\n"
           "    Top = 0\n"
           "    Width = 240\n"
           "    Height = 40\n"
           "    TabOrder = 0\n"
           "    object Inner: TEdit\n"
           "      Left = 8\n"
           "      Top = 8\n"
           "      Width = 100\n"
           "      Height = 21\n"
           "      TabOrder = 0\n"
           "      Text = 'inner'\n"
           "    end\n"
           "  end\n"
           "  object First: TEdit\n"
           "    Left = 8\n"
           "    Top = 50\n"
           "    Width = 100\n"
           "    Height = 21\n"
           "    TabOrder = 1\n"
           "    Text = 'first'\n"
           "  end\n"
           "  object Second: TEdit\n"
           "    Left = 8\n"
           "    Top = 80\n"
           "    Width = 100\n"
           "    Height = 21\n" +
           SecondLines +
           "    TabOrder = 2\n"
           "    Text = 'second'\n"
           "  end\n"
           "end\n";
}

std::unique_ptr<TForm> ReadForm(const std::string& Text) {
    TFormReadOptions Options;
    Options.FileName = "focus.dfm";
    std::unique_ptr<TComponent> Root = ReadFormFromString(Text, Options);
    auto* Form = dynamic_cast<TForm*>(Root.get());
    if (!Form)
        return nullptr;
    Root.release();
    return std::unique_ptr<TForm>(Form);
}

std::string FocusName(const TCustomForm& Form) {
    return Form.ActiveControl() ? Form.ActiveControl()->Name() : "-";
}

TEST(ShowFocus, AStoredActiveControlIsReadForwardKeptUntilShownAndWrittenBack) {
    auto Form = ReadForm(FocusForm("  ActiveControl = Second\n"));
    ASSERT_NE(Form, nullptr);
    auto* Second = dynamic_cast<TEdit*>(Form->FindComponent("Second"));
    ASSERT_NE(Second, nullptr);
    EXPECT_EQ(Form->ActiveControl(), nullptr) << "a form that is not shown has no focus";
    EXPECT_FALSE(Second->Focused());
    EXPECT_EQ(Form->StoredActiveControl(), Second);

    // Written where the library writes it, after the place and before the caption; read back,
    // the same again.
    const std::string Written = WriteFormText(*Form);
    const auto At = Written.find("  ActiveControl = Second\n");
    ASSERT_NE(At, std::string::npos) << Written;
    EXPECT_LT(Written.find("  Top = 0\n"), At);
    EXPECT_GT(Written.find("  Caption = "), At);
    auto Again = ReadForm(Written);
    ASSERT_NE(Again, nullptr);
    EXPECT_EQ(WriteFormText(*Again), Written);

    // Shown: the stored control takes the focus before the first in tab order, its text
    // selected, so that typing replaces it.
    THeadlessBackend Backend(*Form);
    EXPECT_EQ(FocusName(*Form), "Second");
    EXPECT_EQ(Second->SelText(), "second");
    Backend.Type("typed");
    EXPECT_EQ(Second->Text(), "typed");
    EXPECT_NE(WriteFormText(*Form).find("  ActiveControl = Second\n"), std::string::npos);
    // The focus moves on and its control goes: what the file named does not come back.
    delete Form->FindComponent("First");
    EXPECT_EQ(Form->StoredActiveControl(), Second);
    auto* Inner = dynamic_cast<TEdit*>(Form->FindComponent("Inner"));
    Inner->SetFocus();
    delete Inner;
    EXPECT_EQ(Form->StoredActiveControl(), nullptr);

    // Without the line nothing is written.
    auto Plain = ReadForm(FocusForm(""));
    ASSERT_NE(Plain, nullptr);
    EXPECT_EQ(WriteFormText(*Plain).find("ActiveControl"), std::string::npos);
}

TEST(ShowFocus, TheShowingFocusesTheStoredControlOrElseTheFirstThatCanTakeIt) {
    struct {
        const char* FormLines;
        const char* SecondLines;
        bool Designing;
        const char* Want;
        const char* Stored; // what the form writes as its ActiveControl after
    } const Cases[] = {
        {"", "", false, "Inner", "Inner"}, // depth first, past the panel that is no tab stop
        {"  ActiveControl = Second\n", "", false, "Second", "Second"},
        {"  ActiveControl = Box\n", "", false, "Box", "Box"}, // stored: taken without a tab stop
        {"  ActiveControl = Second\n", "    Enabled = False\n", false, "Inner", "Inner"},
        {"  ActiveControl = Second\n", "    Visible = False\n", false, "Inner", "Inner"},
        {"  ActiveControl = Second\n", "", true, "-", "Second"}, // the designer keeps it
        {"", "", true, "-", "-"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(std::string(Case.FormLines) + Case.SecondLines +
                     (Case.Designing ? "designing" : ""));
        auto Form = ReadForm(FocusForm(Case.FormLines, Case.SecondLines));
        ASSERT_NE(Form, nullptr);
        if (Case.Designing)
            Form->SetDesigning(true, true);
        THeadlessBackend Backend(*Form);
        EXPECT_EQ(FocusName(*Form), Case.Want);
        TWinControl* Stored = Form->StoredActiveControl();
        EXPECT_EQ(Stored ? Stored->Name() : "-", Case.Stored);
    }

    // No control that can take the focus: the form keeps it.
    auto Form = ReadForm(FocusForm("", "    TabStop = False\n"));
    ASSERT_NE(Form, nullptr);
    for (const char* Name : {"Inner", "First"})
        static_cast<TWinControl*>(Form->FindComponent(Name))->SetEnabled(false);
    THeadlessBackend Backend(*Form);
    EXPECT_EQ(FocusName(*Form), "-");
}

TEST(ShowFocus, AFocusGivenBeforeTheShowingStaysAndAFormShownInPlaceTakesItsOwn) {
    auto Form = ReadForm(FocusForm("  ActiveControl = Second\n"));
    auto Next = ReadForm(FocusForm(""));
    ASSERT_TRUE(Form && Next);
    static_cast<TWinControl*>(Form->FindComponent("First"))->SetFocus();
    THeadlessBackend Backend(*Form);
    EXPECT_EQ(FocusName(*Form), "First");
    Backend.SetForm(*Next);
    EXPECT_EQ(FocusName(*Next), "Inner");
}

TEST(ShowFocus, ActiveControlMustNameAControlOfTheForm) {
    try {
        ReadForm(FocusForm("  ActiveControl = Form1\n"));
        ADD_FAILURE() << "the form itself was taken";
    } catch (const EReadError& E) {
        const std::string Message = E.what();
        EXPECT_NE(Message.find("focus.dfm:4:"), std::string::npos) << Message;
        EXPECT_NE(Message.find("ActiveControl"), std::string::npos) << Message;
    }
}

// In code, while the form is designed: kept for the showing, never focused; dropped when the
// control goes or leaves the form.
TEST(ShowFocus, WhileDesignedActiveControlIsKeptAndDroppedWithItsControl) {
    TForm Form(nullptr);
    Form.SetBounds(0, 0, 200, 100);
    auto Add = [&](const char* Name) {
        auto* E = new TEdit(&Form);
        E->SetName(Name);
        E->SetParent(&Form);
        return E;
    };
    TEdit* A = Add("A");
    TEdit* B = Add("B");
    Form.SetDesigning(true, true);
    Form.SetActiveControl(B);
    EXPECT_EQ(Form.ActiveControl(), nullptr);
    EXPECT_EQ(Form.StoredActiveControl(), B);
    TForm Other(nullptr);
    TEdit Stranger(&Other);
    Stranger.SetParent(&Other);
    EXPECT_THROW(Form.SetActiveControl(&Stranger), EInvalidOperation);
    EXPECT_THROW(Form.SetActiveControl(&Form), EInvalidOperation);
    EXPECT_EQ(Form.StoredActiveControl(), B);
    B->SetParent(nullptr);
    EXPECT_EQ(Form.StoredActiveControl(), nullptr) << "taken off the form";
    B->SetParent(&Form);
    Form.SetActiveControl(B);
    delete B;
    EXPECT_EQ(Form.StoredActiveControl(), nullptr) << "freed";
    Form.SetActiveControl(A);
    Form.SetDesigning(false, true);
    THeadlessBackend Backend(Form);
    EXPECT_TRUE(A->Focused());
}

// SDL's offscreen driver while one lives, as a user would ask for it.
struct TOffscreenDriver {
    std::optional<std::string> Was;
    TOffscreenDriver() {
        if (const char* V = std::getenv("SDL_VIDEODRIVER"))
            Was = V;
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    }
    ~TOffscreenDriver() {
        if (Was)
            ::setenv("SDL_VIDEODRIVER", Was->c_str(), 1);
        else
            ::unsetenv("SDL_VIDEODRIVER");
    }
};

TEST(ShowFocus, AWindowGivesTheFocusWhenItOpensAndWhenItShowsAnotherForm) {
    TOffscreenDriver Offscreen;
    auto Form = ReadForm(FocusForm("  ActiveControl = Second\n"));
    auto Next = ReadForm(FocusForm(""));
    ASSERT_TRUE(Form && Next);
    TSdlBackend Window(*Form);
    EXPECT_EQ(FocusName(*Form), "Second");
    Window.SetForm(*Next);
    EXPECT_EQ(FocusName(*Next), "Inner");
}

} // namespace
