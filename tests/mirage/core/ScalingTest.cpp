// Scaling a form read at another density than the screen's: MulDiv's rounding, the edges of
// controls, fonts, the client size, Scaled = False, densities that cannot be scaled from, and
// what is written afterwards.

#include <mirage/base/MulDiv.h>
#include <mirage/core/Forms.h>
#include <mirage/core/Scaling.h>
#include <mirage/stdctrls/Label.h>
#include <mirage/stdctrls/Panel.h>
#include <mirage/stdctrls/Shape.h>
#include <mirage/streaming/Streaming.h>

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

using namespace Rtl;

namespace {

// The screen at a density for the length of a test.
struct TScreenAt {
    explicit TScreenAt(int Dpi) { Screen().SetPixelsPerInch(Dpi); }
    ~TScreenAt() { Screen().SetPixelsPerInch(DefaultPixelsPerInch); }
};

std::unique_ptr<TCustomForm> Read(const std::string& Text) {
    std::unique_ptr<TComponent> Root(ReadFormFromString(Text));
    auto* Form = dynamic_cast<TCustomForm*>(Root.get());
    if (!Form)
        return nullptr;
    Root.release();
    return std::unique_ptr<TCustomForm>(Form);
}

TControl& Find(TComponent& Root, const char* Name) {
    auto* C = dynamic_cast<TControl*>(Root.FindComponent(Name));
    if (!C)
        throw std::runtime_error(std::string("no control ") + Name);
    return *C;
}

std::string Form(int Dpi, const std::string& Extra, const std::string& Children) {
    return "object F: TForm\n  Left = 30\n  Top = 40\n  ClientHeight = 199\n  ClientWidth = 301\n"
           "  Font.Height = -11\n" +
           Extra + "  PixelsPerInch = " + std::to_string(Dpi) + "\n  TextHeight = 13\n" + Children +
           "end\n";
}

} // namespace

TEST(MulDiv, RoundsHalfAwayFromZeroAndSaturates) {
    const struct {
        int N, M, D, Want;
    } Cases[] = {
        {5, 1, 2, 3},
        {-5, 1, 2, -3},
        {7, 1, 2, 4},
        {-7, 1, 2, -4},
        {13, 96, 120, 10},
        {17, 96, 120, 14},
        {-11, 96, 120, -9},
        {-11, 192, 96, -22},
        {5, -1, 2, -3},
        {5, 1, -2, -3},
        {-5, -1, -2, -3},
        {1, 1, 0, -1},
        {INT_MAX, 2, 1, INT_MAX},
        {INT_MIN, 2, 1, INT_MIN},
        {INT_MAX, INT_MAX, INT_MAX, INT_MAX},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(MulDiv(C.N, C.M, C.D), C.Want) << C.N << " * " << C.M << " / " << C.D;
}

TEST(Screen, KeepsItsDensityWithinTheHostsRange) {
    TScreenAt At(DefaultPixelsPerInch);
    EXPECT_EQ(Screen().PixelsPerInch(), 96);
    for (int Bad : {0, -96, MinPixelsPerInch - 1, MaxPixelsPerInch + 1}) {
        Screen().SetPixelsPerInch(Bad);
        EXPECT_EQ(Screen().PixelsPerInch(), 96) << Bad;
    }
    Screen().SetPixelsPerInch(144);
    EXPECT_EQ(Screen().PixelsPerInch(), 144);
    // A form made in code is laid out at the screen's density.
    TForm Made(nullptr);
    EXPECT_EQ(Made.PixelsPerInch(), 144);
}

// The edges scale: Left and Top, then Left + Width and Top + Height; the size is between them.
// Ratios of 96/120 round no value by a half; 96/192 rounds many.
TEST(FormScaling, ControlEdgesAndFontsRoundAsMulDivDoes) {
    const struct {
        int FileDpi, ScreenDpi;
        int L, T, W, H;
        int WantL, WantT, WantW, WantH;
    } Cases[] = {
        // 3 -> 2.4, 6 -> 4.8: the size stays 3 where scaling it alone would give 2.
        {120, 96, 3, 13, 3, 17, 2, 10, 3, 14},
        {120, 96, 6, 0, 4, 1, 5, 0, 3, 1},
        {120, 96, -7, -13, 20, 20, -6, -10, 16, 16},
        // Halves away from zero: 5 -> 3, 10 -> 5, -5 -> -3, 0 -> 0.
        {192, 96, 5, -5, 5, 5, 3, -3, 2, 3},
        {96, 192, 5, 7, 11, 1, 10, 14, 22, 2},
        {96, 96, 5, 7, 11, 1, 5, 7, 11, 1},
        // At the far ends the edges saturate and the size is what still fits.
        {96, 192, INT_MAX, INT_MIN, 100, 100, INT_MAX, INT_MIN, 0, 0},
        {192, 96, INT_MAX, INT_MIN, INT_MAX, INT_MAX, 1073741824, -1073741824, 1073741823,
         1073741823},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(std::to_string(C.FileDpi) + " read at " + std::to_string(C.ScreenDpi));
        TScreenAt At(C.ScreenDpi);
        auto F = Read(Form(C.FileDpi, "",
                           "  object S: TShape\n    Left = " + std::to_string(C.L) +
                               "\n    Top = " + std::to_string(C.T) +
                               "\n    Width = " + std::to_string(C.W) +
                               "\n    Height = " + std::to_string(C.H) + "\n  end\n"));
        ASSERT_NE(F, nullptr);
        TControl& S = Find(*F, "S");
        EXPECT_EQ(S.Left(), C.WantL);
        EXPECT_EQ(S.Top(), C.WantT);
        EXPECT_EQ(S.Width(), C.WantW);
        EXPECT_EQ(S.Height(), C.WantH);
        EXPECT_EQ(F->PixelsPerInch(), C.ScreenDpi);
    }
}

TEST(FormScaling, A120DpiFormReadAt96) {
    TScreenAt At(96);
    auto F = Read(Form(120, "",
                       "  object A: TShape\n    Left = 3\n    Top = 13\n    Width = 3\n"
                       "    Height = 17\n  end\n"
                       "  object B: TShape\n    Left = 6\n    Top = 13\n    Width = 4\n"
                       "    Height = 17\n  end\n"
                       "  object P: TPanel\n    Left = 10\n    Top = 10\n    Width = 100\n"
                       "    Height = 50\n    Font.Height = -13\n"
                       "    object Inner: TShape\n      Left = 7\n      Top = 1\n"
                       "      Width = 9\n      Height = 2\n    end\n"
                       "    object Own: TLabel\n      Left = 0\n      Top = 20\n"
                       "      Width = 50\n      Height = 16\n      AutoSize = False\n"
                       "      Font.Height = 17\n    end\n"
                       "    object Inherits: TLabel\n      Left = 0\n      Top = 30\n"
                       "      Width = 50\n      Height = 16\n      AutoSize = False\n    end\n"
                       "  end\n"));
    ASSERT_NE(F, nullptr);
    // The form: its client size and font, not its place on the screen.
    EXPECT_EQ(F->Left(), 30);
    EXPECT_EQ(F->Top(), 40);
    EXPECT_EQ(F->ClientWidth(), 241);  // 240.8
    EXPECT_EQ(F->ClientHeight(), 159); // 159.2
    EXPECT_EQ(F->Surface().Width(), 241);
    EXPECT_EQ(F->Font().Height(), -9); // -8.8
    EXPECT_EQ(F->TextHeight(), 10);    // 10.4
    EXPECT_EQ(F->PixelsPerInch(), 96);
    // Neighbours still touch: A's right edge is B's left one.
    TControl& A = Find(*F, "A");
    TControl& B = Find(*F, "B");
    EXPECT_EQ(A.Left() + A.Width(), B.Left());
    EXPECT_EQ(B.BoundsRect(), Bounds(5, 10, 3, 14));
    // Inside the panel, in the panel's coordinates.
    EXPECT_EQ(Find(*F, "P").BoundsRect(), Bounds(8, 8, 80, 40));
    EXPECT_EQ(Find(*F, "Inner").BoundsRect(), Bounds(6, 1, 7, 1)); // 5.6, 0.8 .. 12.8, 2.4
    EXPECT_EQ(Find(*F, "P").Font().Height(), -10);                 // -10.4
    EXPECT_EQ(Find(*F, "Own").Font().Height(), 14);                // 13.6, a cell height
    // A font taken from the parent is the parent's scaled one, not scaled a second time.
    EXPECT_TRUE(Find(*F, "Inherits").ParentFont());
    EXPECT_EQ(Find(*F, "Inherits").Font().Height(), -10);
}

TEST(FormScaling, NotScaledWhenScaledIsFalseOrTheDensityIsNoDensity) {
    TScreenAt At(192);
    const std::string Shape =
        "  object S: TShape\n    Left = 10\n    Top = 20\n    Width = 30\n    Height = 40\n  end\n";
    const struct {
        const char* Why;
        int FileDpi;
        const char* Extra;
        int WantDpi;
    } Cases[] = {
        {"Scaled = False", 96, "  Scaled = False\n", 96},
        {"Scaled = False at 120", 120, "  Scaled = False\n", 120},
        {"the screen's own density", 192, "", 192},
        {"a density of 0", 0, "", 0},
        {"a negative density", -96, "", -96},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Why);
        auto F = Read(Form(C.FileDpi, C.Extra, Shape));
        ASSERT_NE(F, nullptr);
        EXPECT_EQ(Find(*F, "S").BoundsRect(), Bounds(10, 20, 30, 40));
        EXPECT_EQ(F->ClientWidth(), 301);
        EXPECT_EQ(F->Font().Height(), -11);
        EXPECT_EQ(F->PixelsPerInch(), C.WantDpi);
    }
    // What is not scaled is written as it was read.
    auto F = Read(Form(120, "  Scaled = False\n", Shape));
    const std::string Text = WriteFormText(*F);
    EXPECT_NE(Text.find("PixelsPerInch = 120"), std::string::npos) << Text;
    EXPECT_NE(Text.find("Scaled = False"), std::string::npos) << Text;
    EXPECT_NE(Text.find("Width = 30"), std::string::npos) << Text;
}

// Writing a scaled form stores the new density with the new sizes; reading that at the same
// screen density changes nothing more, in either encoding.
TEST(FormScaling, ARoundTripAfterScalingWritesTheNewDensity) {
    TScreenAt At(192);
    auto F = Read(Form(96, "",
                       "  object P: TPanel\n    Left = 10\n    Top = 20\n    Width = 30\n"
                       "    Height = 40\n    Font.Height = -13\n  end\n"));
    ASSERT_NE(F, nullptr);
    const std::string Text = WriteFormText(*F);
    for (const char* Want : {"PixelsPerInch = 192", "ClientWidth = 602", "ClientHeight = 398",
                             "Font.Height = -22", "Font.Height = -26", "Left = 20", "Top = 40",
                             "Width = 60", "Height = 80", "TextHeight = 26", "Left = 30\n"}) {
        EXPECT_NE(Text.find(Want), std::string::npos) << Want << " in\n" << Text;
    }
    EXPECT_EQ(Text.find("Scaled"), std::string::npos) << "Scaled = True is the default";
    auto Again = Read(Text);
    ASSERT_NE(Again, nullptr);
    EXPECT_EQ(WriteFormText(*Again), Text);
    std::unique_ptr<TComponent> FromBinary(ReadFormFromBytes(WriteFormBinary(*F)));
    EXPECT_EQ(WriteFormText(*FromBinary), Text);
}

// Reading into a form that exists scales what that read brings, from the file's density.
TEST(FormScaling, AReadIntoAnExistingFormScalesOnce) {
    TScreenAt At(192);
    TForm Existing(nullptr);
    ReadFormIntoFromString(Existing, Form(96, "",
                                          "  object S: TShape\n    Left = 1\n    Top = 2\n"
                                          "    Width = 3\n    Height = 4\n  end\n"));
    EXPECT_EQ(Find(Existing, "S").BoundsRect(), Bounds(2, 4, 6, 8));
    EXPECT_EQ(Existing.ClientWidth(), 602);
    EXPECT_EQ(Existing.PixelsPerInch(), 192);
}

// A control the form had before a read that does not name it was scaled when it was read; the
// next read, of a file laid out at 96, leaves it where it is.
TEST(FormScaling, AReadIntoAFormLeavesTheControlsItDoesNotBring) {
    TScreenAt At(192);
    TForm Existing(nullptr);
    ReadFormIntoFromString(Existing, Form(96, "",
                                          "  object Old: TShape\n    Left = 1\n    Top = 2\n"
                                          "    Width = 3\n    Height = 4\n  end\n"));
    ReadFormIntoFromString(Existing, Form(96, "",
                                          "  object New: TShape\n    Left = 5\n    Top = 6\n"
                                          "    Width = 7\n    Height = 8\n  end\n"));
    EXPECT_EQ(Find(Existing, "Old").BoundsRect(), Bounds(2, 4, 6, 8));
    EXPECT_EQ(Find(Existing, "New").BoundsRect(), Bounds(10, 12, 14, 16));
    EXPECT_EQ(Existing.ClientWidth(), 602);
}

// A form built in code (the demo) is scaled whole: no control of it is being read.
TEST(FormScaling, AFormBuiltInCodeScalesEveryControl) {
    TForm F(nullptr);
    F.SetPixelsPerInch(96);
    F.SetClientWidth(100);
    auto* P = new TPanel(&F);
    P->SetBounds(10, 20, 30, 40);
    P->SetParent(&F);
    auto* S = new TShape(&F);
    S->SetBounds(1, 2, 3, 4);
    S->SetParent(P);
    ScaleForm(F, 144);
    EXPECT_EQ(P->BoundsRect(), Bounds(15, 30, 45, 60));
    EXPECT_EQ(S->BoundsRect(), Bounds(2, 3, 4, 6)); // left 1.5 -> 2, right 6; top 3, bottom 9
    EXPECT_EQ(F.ClientWidth(), 150);
    EXPECT_EQ(F.PixelsPerInch(), 144);
}

namespace {
std::vector<std::string>* ScalerLog = nullptr;
void RecordingScaler(TControl& C, int M, int D) {
    if (ScalerLog)
        ScalerLog->push_back(C.Name() + " " + std::to_string(M) + "/" + std::to_string(D) + " " +
                             std::to_string(C.Width()));
}
} // namespace

// What other units keep on a control (constraints) is scaled through a registered scaler,
// once for each control and the form, before the bounds change.
TEST(FormScaling, RegisteredScalersSeeEveryControlBeforeItsBoundsChange) {
    AddControlScaler(RecordingScaler);
    AddControlScaler(RecordingScaler); // once is enough
    std::vector<std::string> Log;
    ScalerLog = &Log;
    {
        TScreenAt At(192);
        auto F = Read(Form(96, "",
                           "  object P: TPanel\n    Width = 30\n"
                           "    object S: TShape\n      Width = 5\n    end\n  end\n"));
    }
    ScalerLog = nullptr;
    EXPECT_EQ(Log, (std::vector<std::string>{"F 192/96 301", "P 192/96 30", "S 192/96 5"}));
}

// Constraints scale like the edges (0 stays 0), and the new limits meet the new bounds, not the
// old ones: a panel at its greatest width, scaled down, ends at the new greatest width.
TEST(FormScaling, ConstraintsScaleWithTheForm) {
    struct {
        int Screen, File;
        int MinW, MaxW, MinH, MaxH; // the panel's limits after the read
        TRect Bounds;               // and its bounds
        int FormMaxWidth;
    } const Cases[] = {
        {192, 96, 100, 200, 40, 80, Bounds(20, 20, 200, 80), 800},
        {96, 120, 40, 80, 16, 32, Bounds(8, 8, 80, 32), 320},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(std::to_string(C.File) + " read at " + std::to_string(C.Screen));
        TScreenAt At(C.Screen);
        auto F = Read(Form(C.File, "  Constraints.MaxWidth = 400\n",
                           "  object P: TPanel\n    Left = 10\n    Top = 10\n"
                           "    Width = 100\n    Height = 40\n"
                           "    Constraints.MaxHeight = 40\n    Constraints.MaxWidth = 100\n"
                           "    Constraints.MinHeight = 20\n    Constraints.MinWidth = 50\n"
                           "  end\n"));
        ASSERT_NE(F, nullptr);
        const TSizeConstraints& K = Find(*F, "P").Constraints();
        EXPECT_EQ(K.MinWidth(), C.MinW);
        EXPECT_EQ(K.MaxWidth(), C.MaxW);
        EXPECT_EQ(K.MinHeight(), C.MinH);
        EXPECT_EQ(K.MaxHeight(), C.MaxH);
        EXPECT_EQ(Find(*F, "P").BoundsRect(), C.Bounds);
        EXPECT_EQ(F->Constraints().MaxWidth(), C.FormMaxWidth);
        EXPECT_EQ(F->Constraints().MinWidth(), 0) << "no bound stays no bound";
    }
}
