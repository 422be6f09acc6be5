// TMirageButton's painting, on real pixels through the paint cycle: the edge by look, the overlay
// over the whole control, the caption's place, the state that painting brings in line with
// Enabled, and golden pictures of the common states.

#include "TestSupport.h"

#include <mirage/controls/MiraCtrl.h>
#include <mirage/core/Forms.h>
#include <mirage/core/Mouse.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>

using namespace Rtl;
using namespace MiraCtrl;

namespace {

// Two colours in diagonal bands three pixels wide; neither is a colour the edge uses.
constexpr TColor StripeA = 0x0040C0E0;
constexpr TColor StripeB = 0x00E0A060;

TColor Stripe(int X, int Y) {
    return ((X + Y) / 3) % 2 == 0 ? StripeA : StripeB;
}

class TStripes : public TGraphicControl {
public:
    explicit TStripes(TComponent* Owner) : TGraphicControl(Owner) {
        SetControlStyle(ControlStyle() | csOpaque);
    }
    void Paint() override {
        // In form coordinates, so the bands run on unbroken under every control.
        for (int Y = 0; Y < Height(); ++Y)
            for (int X = 0; X < Width(); ++X)
                Canvas().SetPixel(X, Y, Stripe(X + Left(), Y + Top()));
    }
};

enum class TEdge { None, Raised, Sunken };

const char* EdgeName(TEdge E) {
    switch (E) {
    case TEdge::None:
        return "none";
    case TEdge::Raised:
        return "raised";
    case TEdge::Sunken:
        return "sunken";
    }
    return "?";
}

// The colour a one-pixel DrawEdge of kind E leaves at (X, Y) of a W x H control, if any: the
// top and left sides in one colour, the bottom and right sides (with the top-right and
// bottom-left corners) in the other.
std::optional<TColor> EdgeColour(TEdge E, int X, int Y, int W, int H) {
    if (E == TEdge::None)
        return std::nullopt;
    const TColor Highlight = clWhite, Shadow = clGray; // clBtnHighlight, clBtnShadow
    const TColor TopLeft = E == TEdge::Raised ? Highlight : Shadow;
    const TColor BottomRight = E == TEdge::Raised ? Shadow : Highlight;
    if (Y == H - 1 || X == W - 1)
        return BottomRight;
    if (Y == 0 || X == 0)
        return TopLeft;
    return std::nullopt;
}

TColor At(TForm& F, int X, int Y) {
    return PixelToColor(F.Surface().Pixels().At(X, Y));
}

// A form striped all over, with one button on it at (BX, BY).
struct TPaintFixture : ::testing::Test {
    static constexpr int BX = 10, BY = 5;
    TForm F{nullptr};
    TMirageButton* B = nullptr;

    void SetUp() override {
        ResetSysColors();
        SetCursorPos({-1000, -1000}); // nowhere near the form
        F.SetClientWidth(100);
        F.SetClientHeight(40);
        auto* Back = new TStripes(&F);
        Back->SetBounds(0, 0, 100, 40);
        Back->SetParent(&F);
        B = new TMirageButton(&F);
        B->SetBounds(BX, BY, 25, 25);
        B->SetParent(&F);
    }

    // The button and a one-pixel ring around it. Inside, Want gives the expected colour at the
    // button's coordinates; the ring must still show the stripes.
    void ExpectPicture(const std::function<TColor(int, int)>& Want) {
        int Bad = 0;
        for (int Y = BY - 1; Y <= BY + B->Height(); ++Y)
            for (int X = BX - 1; X <= BX + B->Width(); ++X) {
                const bool Inside =
                    X >= BX && X < BX + B->Width() && Y >= BY && Y < BY + B->Height();
                const TColor Expected = Inside ? Want(X - BX, Y - BY) : Stripe(X, Y);
                if (At(F, X, Y) != Expected && ++Bad <= 5)
                    ADD_FAILURE() << "at (" << X - BX << ", " << Y - BY
                                  << ") of the button: " << std::hex << At(F, X, Y) << ", want "
                                  << Expected;
            }
        EXPECT_EQ(Bad, 0);
    }
    // What lies on the control's canvas just before the overlay is copied.
    TColor Beneath(TEdge E, int X, int Y) {
        return EdgeColour(E, X, Y, B->Width(), B->Height()).value_or(Stripe(X + BX, Y + BY));
    }
    // A white overlay copied with SrcAnd leaves the canvas as it was, so the edge shows plainly.
    void ShowEdgeThroughOverlay() {
        B->SetColorBtn(clWhite);
        B->SetMirageMode(TMirageCopyMode::SrcAnd);
    }
    void ExpectEdge(TEdge E) {
        SCOPED_TRACE(EdgeName(E));
        ExpectPicture([&](int X, int Y) { return Beneath(E, X, Y); });
    }
};

// --- The edge ------------------------------------------------------------------------------

enum class TLook { Up, Pressed, Exclusive, DisabledDown };

// Brings B to look L; a press is made at (X, Y) of the button.
void Show(TMirageButton& B, TLook L, int X, int Y) {
    switch (L) {
    case TLook::Up:
        break;
    case TLook::Pressed:
        B.MouseDown(TMouseButton::mbLeft, 0, X, Y);
        break;
    case TLook::Exclusive:
        B.SetGroupIndex(1);
        B.SetDown(true);
        break;
    case TLook::DisabledDown:
        B.SetGroupIndex(1);
        B.SetDown(true);
        B.SetEnabled(false);
        break;
    }
}

struct TEdgeCase {
    const char* Name;
    bool Flat;
    TLook Look;
    bool MouseInside;
    bool Designing;
    TEdge Want;
};

void PrintTo(const TEdgeCase& C, std::ostream* OS) {
    *OS << C.Name;
}

const TEdgeCase EdgeCases[] = {
    {"Up", false, TLook::Up, false, false, TEdge::Raised},
    {"UpUnderThePointer", false, TLook::Up, true, false, TEdge::Raised},
    {"Pressed", false, TLook::Pressed, false, false, TEdge::Sunken},
    {"Exclusive", false, TLook::Exclusive, false, false, TEdge::Sunken},
    {"DisabledWhileDown", false, TLook::DisabledDown, false, false, TEdge::Raised},
    {"FlatUp", true, TLook::Up, false, false, TEdge::None},
    {"FlatHot", true, TLook::Up, true, false, TEdge::Raised},
    {"FlatDesigning", true, TLook::Up, false, true, TEdge::Raised},
    {"FlatPressed", true, TLook::Pressed, false, false, TEdge::Sunken},
    {"FlatExclusive", true, TLook::Exclusive, false, false, TEdge::Sunken},
    {"FlatExclusiveHot", true, TLook::Exclusive, true, false, TEdge::Sunken},
    {"FlatDisabledWhileDown", true, TLook::DisabledDown, false, false, TEdge::None},
    {"FlatDisabledUnderThePointer", true, TLook::DisabledDown, true, false, TEdge::None},
    {"FlatDisabledDesigning", true, TLook::DisabledDown, false, true, TEdge::Raised},
};

class MirageButtonEdge : public TPaintFixture, public ::testing::WithParamInterface<TEdgeCase> {};

} // namespace

TEST_P(MirageButtonEdge, FollowsFlatPointerDesignerAndState) {
    const TEdgeCase& C = GetParam();
    ShowEdgeThroughOverlay();
    if (C.MouseInside) {
        // Only a flat, enabled button takes the pointer; the flag outlives a change of Flat.
        B->SetFlat(true);
        B->Perform(CM_MOUSEENTER, 0, 0);
        ASSERT_TRUE(B->MouseInside());
    }
    B->SetFlat(C.Flat);
    if (C.Designing)
        B->SetDesigning(true);
    Show(*B, C.Look, 5, 5);
    F.PaintAll();
    const ButtonState WantState[] = {ButtonState::Up, ButtonState::Pressed, ButtonState::Exclusive,
                                     ButtonState::Disabled};
    EXPECT_EQ(B->State(), WantState[int(C.Look)]);
    EXPECT_EQ(B->MouseInside(), C.MouseInside);
    ExpectEdge(C.Want);
}

INSTANTIATE_TEST_SUITE_P(Cases, MirageButtonEdge, ::testing::ValuesIn(EdgeCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// --- The overlay ---------------------------------------------------------------------------

namespace {

struct TOverlayCase {
    const char* Name;
    TMirageCopyMode Mode;
    TColor ColorBtn;
    TColor (*Combine)(TColor Beneath, TColor Overlay);
};

void PrintTo(const TOverlayCase& C, std::ostream* OS) {
    *OS << C.Name;
}

const TOverlayCase OverlayCases[] = {
    // The overlay replaces everything: the edge is gone, only ColorBtn remains.
    {"SrcCopyHidesTheEdge", TMirageCopyMode::SrcCopy, clYellow, [](TColor, TColor S) { return S; }},
    // Every pixel of the control changes, the edge's too.
    {"SrcInvertChangesEveryPixel", TMirageCopyMode::SrcInvert, clWhite,
     [](TColor D, TColor S) { return TColor((D ^ S) & 0xFFFFFF); }},
    {"SrcAndInTheDefaultGreen", TMirageCopyMode::SrcAnd, 0x0000FF00,
     [](TColor D, TColor S) { return D & S; }},
    {"SrcPaint", TMirageCopyMode::SrcPaint, clNavy, [](TColor D, TColor S) { return D | S; }},
    {"DstInvertIgnoresTheOverlay", TMirageCopyMode::DstInvert, clRed,
     [](TColor D, TColor) { return TColor(~D & 0xFFFFFF); }},
};

class MirageButtonOverlay : public TPaintFixture,
                            public ::testing::WithParamInterface<TOverlayCase> {};

} // namespace

TEST_P(MirageButtonOverlay, CoversTheWholeControlAndMeetsTheEdge) {
    const TOverlayCase& C = GetParam();
    B->SetColorBtn(C.ColorBtn);
    B->SetMirageMode(C.Mode);
    F.PaintAll();
    ExpectPicture(
        [&](int X, int Y) { return C.Combine(Beneath(TEdge::Raised, X, Y), C.ColorBtn); });

    // Painted again from a fresh background, the picture is the same (nothing accumulates).
    B->Repaint();
    ExpectPicture(
        [&](int X, int Y) { return C.Combine(Beneath(TEdge::Raised, X, Y), C.ColorBtn); });
}

INSTANTIATE_TEST_SUITE_P(Modes, MirageButtonOverlay, ::testing::ValuesIn(OverlayCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(TPaintFixture, CanvasKeepsTheRopCodeAsItsCopyModeAfterAPaint) {
    for (int Mode = 0; Mode < MirageCopyModeCount; ++Mode) {
        B->SetMirageMode(TMirageCopyMode(Mode));
        B->Canvas().SetCopyMode(cmSrcCopy);
        F.PaintAll();
        EXPECT_EQ(std::uint32_t(B->Canvas().CopyMode()), MirageRopCodes[std::size_t(Mode)])
            << *MirageCopyModeEnum().NameOf(Mode);
    }
}

TEST_F(TPaintFixture, PaintingRequestsNoFurtherPainting) {
    B->SetCaption("Ok");
    B->SetGroupIndex(1);
    B->SetDown(true);
    F.PaintAll();
    B->ResetPaintCounts();
    F.PaintAll();
    EXPECT_EQ(B->PaintCounts().Paints, 1);
    EXPECT_EQ(B->PaintCounts().Invalidates, 0);
    EXPECT_EQ(B->PaintCounts().Repaints, 0);
    EXPECT_FALSE(F.HasPendingPaint());
}

// --- The caption's place -------------------------------------------------------------------

namespace {

struct TPositionCase {
    int Length, FontHeight, Width, Height;
    bool Pressed;
    TPoint Want;
};

} // namespace

TEST(MirageButtonCaption, PositionComesFromFontHeightAndLengthAlone) {
    const TPositionCase Cases[] = {
        {2, -11, 25, 25, false, {7, 7}},
        {2, -11, 25, 25, true, {8, 8}},
        {3, -11, 25, 25, false, {5, 7}}, // (3 * -11) div 2 is -16, not -17
        {0, -11, 25, 25, false, {13, 7}},
        {2, 11, 25, 25, false, {18, 18}}, // a positive height is used unchanged
        {6, -11, 75, 25, false, {21, 7}},
        {2, -11, 5, 5, false, {-2, -2}}, // -5 div 2 is -2, not -3
    };
    for (const TPositionCase& C : Cases) {
        TPoint P = CaptionPosition(C.Width, C.Height, C.FontHeight, C.Length, C.Pressed);
        EXPECT_EQ(P.X, C.Want.X) << C.Length << " chars, height " << C.FontHeight << ", " << C.Width
                                 << "x" << C.Height << (C.Pressed ? " pressed" : "");
        EXPECT_EQ(P.Y, C.Want.Y) << C.Length << " chars, height " << C.FontHeight << ", " << C.Width
                                 << "x" << C.Height << (C.Pressed ? " pressed" : "");
    }
}

namespace {

struct TCaptionCase {
    const char* Name;
    std::string Caption;
    int FontHeight, Width, Height;
    TLook Look;
    TPoint Want; // where the caption's cell must start
};

void PrintTo(const TCaptionCase& C, std::ostream* OS) {
    *OS << C.Name;
}

const TCaptionCase CaptionCases[] = {
    {"Up", "Mm", -11, 25, 25, TLook::Up, {7, 7}},
    {"Pressed", "Mm", -11, 25, 25, TLook::Pressed, {8, 8}},
    {"Exclusive", "Mm", -11, 25, 25, TLook::Exclusive, {8, 8}},
    {"DisabledWhileDownIsNotShifted", "Mm", -11, 25, 25, TLook::DisabledDown, {7, 7}},
    {"AmpersandIsACharacter", "&M", -11, 25, 25, TLook::Up, {7, 7}},
    {"ThreeCharacters", "MMM", -11, 25, 25, TLook::Up, {5, 7}},
    {"Empty", "", -11, 25, 25, TLook::Up, {13, 7}},
    {"PositiveHeight", "Mm", 11, 25, 25, TLook::Up, {18, 18}},
    {"Wide", "Mirage", -11, 75, 25, TLook::Up, {21, 7}},
    {"Tiny", "Mm", -11, 5, 5, TLook::Up, {-2, -2}},
};

class MirageButtonCaptionInk : public TPaintFixture,
                               public ::testing::WithParamInterface<TCaptionCase> {};

// The bounding box of the pixels that are not white, in the button's coordinates.
struct TInk {
    TRect Box{0, 0, 0, 0};
    int Count = 0;
};

TInk InkOf(TForm& F, int X0, int Y0, int W, int H) {
    TInk Ink;
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X) {
            if (At(F, X0 + X, Y0 + Y) == clWhite)
                continue;
            if (Ink.Count++ == 0)
                Ink.Box = {X, Y, X + 1, Y + 1};
            Ink.Box = UnionRect(Ink.Box, {X, Y, X + 1, Y + 1});
        }
    return Ink;
}

} // namespace

// With SrcCopy and a white ColorBtn the control shows nothing but the overlay: white, with the
// caption in black. The caption must be exactly the text written with its cell's top-left
// corner at the expected place, clipped to the control.
TEST_P(MirageButtonCaptionInk, LiesWhereThePositionSays) {
    const TCaptionCase& C = GetParam();
    B->SetBounds(BX, BY, C.Width, C.Height);
    B->SetColorBtn(clWhite);
    B->SetMirageMode(TMirageCopyMode::SrcCopy);
    B->Font().SetColor(clBlack);
    B->Font().SetHeight(C.FontHeight);
    B->SetCaption(C.Caption);
    Show(*B, C.Look, 1, 1);
    F.PaintAll();

    TBitmap Want(C.Width, C.Height);
    Want.Canvas().Brush().SetColor(clWhite);
    Want.Canvas().Brush().SetStyle(TBrushStyle::bsSolid);
    Want.Canvas().FillRect(Rect(0, 0, C.Width, C.Height));
    Want.Canvas().Font().Assign(B->Font());
    Want.Canvas().TextOut(C.Want.X, C.Want.Y, C.Caption);
    ExpectPicture([&](int X, int Y) { return PixelToColor(Want.Pixels().At(X, Y)); });

    const TInk Ink = InkOf(F, BX, BY, C.Width, C.Height);
    if (C.Caption.empty()) {
        EXPECT_EQ(Ink.Count, 0) << "a plain ColorBtn fill";
    } else {
        ASSERT_GT(Ink.Count, 0);
        EXPECT_GE(Ink.Box.Left, std::max(C.Want.X, 0));
        EXPECT_GE(Ink.Box.Top, std::max(C.Want.Y, 0));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MirageButtonCaptionInk, ::testing::ValuesIn(CaptionCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(TPaintFixture, PressingMovesTheInkOnePixelRightAndDown) {
    B->SetColorBtn(clWhite);
    B->SetMirageMode(TMirageCopyMode::SrcCopy);
    B->Font().SetColor(clBlack);
    B->SetCaption("Ok"); // narrow enough to stay inside when shifted
    F.PaintAll();
    const TInk Up = InkOf(F, BX, BY, 25, 25);
    B->MouseDown(TMouseButton::mbLeft, 0, 1, 1);
    F.Update();
    const TInk Pressed = InkOf(F, BX, BY, 25, 25);
    ASSERT_GT(Up.Count, 0);
    EXPECT_EQ(Pressed.Count, Up.Count);
    EXPECT_EQ(Pressed.Box, Up.Box.Offset(1, 1));
    EXPECT_GE(Up.Box.Left, 7);
    EXPECT_GE(Up.Box.Top, 7);
}

// --- State and Enabled ---------------------------------------------------------------------

TEST_F(TPaintFixture, ADisabledButtonTurnsDisabledAndStopsTrackingWhenNextPainted) {
    B->SetParent(nullptr);
    B->SetGroupIndex(1);
    B->MouseDown(TMouseButton::mbLeft, 0, 5, 5);
    ASSERT_TRUE(B->Tracking());
    B->SetEnabled(false);
    EXPECT_EQ(B->State(), ButtonState::Pressed) << "nothing was painted yet";
    EXPECT_TRUE(B->Tracking());

    B->SetParent(&F);
    ShowEdgeThroughOverlay();
    F.PaintAll();
    EXPECT_EQ(B->State(), ButtonState::Disabled);
    EXPECT_FALSE(B->Tracking());
    ExpectEdge(TEdge::Raised);
}

namespace {

struct TReenableCase {
    const char* Name;
    std::function<void(TMirageButton&)> Prepare;
    ButtonState Want;
    TEdge Edge;
};

void PrintTo(const TReenableCase& C, std::ostream* OS) {
    *OS << C.Name;
}

const TReenableCase ReenableCases[] = {
    {"DownInAGroup",
     [](TMirageButton& B) {
         B.SetGroupIndex(1);
         B.SetDown(true);
     },
     ButtonState::Exclusive, TEdge::Sunken},
    {"UpInAGroup", [](TMirageButton& B) { B.SetGroupIndex(1); }, ButtonState::Up, TEdge::Raised},
    {"DownWithGroupIndexZero",
     [](TMirageButton& B) {
         B.SetGroupIndex(1);
         B.SetDown(true);
         B.SetGroupIndex(0);
         ASSERT_TRUE(B.Down());
     },
     ButtonState::Up, TEdge::Raised},
    {"PressedWhenDisabled", [](TMirageButton& B) { B.MouseDown(TMouseButton::mbLeft, 0, 5, 5); },
     ButtonState::Up, TEdge::Raised},
};

class MirageButtonReenabled : public TPaintFixture,
                              public ::testing::WithParamInterface<TReenableCase> {};

} // namespace

TEST_P(MirageButtonReenabled, ReturnsToTheStateItsDownAndGroupGive) {
    const TReenableCase& C = GetParam();
    ShowEdgeThroughOverlay();
    C.Prepare(*B);
    F.PaintAll();
    B->SetEnabled(false); // repaints at once
    ASSERT_EQ(B->State(), ButtonState::Disabled);
    ExpectEdge(TEdge::Raised);

    B->SetEnabled(true); // and again
    EXPECT_EQ(B->State(), C.Want);
    ExpectEdge(C.Edge);
}

INSTANTIATE_TEST_SUITE_P(Cases, MirageButtonReenabled, ::testing::ValuesIn(ReenableCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// --- Golden pictures -----------------------------------------------------------------------

namespace {

struct TGoldenCase {
    const char* Name;
    std::function<void(TMirageButton&)> Prepare;
    std::string Caption;
};

void PrintTo(const TGoldenCase& C, std::ostream* OS) {
    *OS << C.Name;
}

const TGoldenCase GoldenCases[] = {
    {"up", [](TMirageButton&) {}, "Ok"},
    {"pressed", [](TMirageButton& B) { B.MouseDown(TMouseButton::mbLeft, 0, 5, 5); }, "Ok"},
    {"flat_up", [](TMirageButton& B) { B.SetFlat(true); }, "Ok"},
    {"flat_hot",
     [](TMirageButton& B) {
         B.SetFlat(true);
         B.Perform(CM_MOUSEENTER, 0, 0);
     },
     "Ok"},
    {"flat_designing",
     [](TMirageButton& B) {
         B.SetFlat(true);
         B.SetDesigning(true);
     },
     "Ok"},
    {"disabled", [](TMirageButton& B) { B.SetEnabled(false); }, "Ok"},
    {"exclusive_empty",
     [](TMirageButton& B) {
         B.SetGroupIndex(1);
         B.SetDown(true);
     },
     ""},
};

class MirageButtonGolden : public ::testing::TestWithParam<TGoldenCase> {};

} // namespace

// A 40 x 25 button in its default colours (green, SrcAnd) on a striped form of 50 x 35. Where a
// caption is drawn, glyph rendering may differ slightly between font builds.
TEST_P(MirageButtonGolden, MatchesThePicture) {
    const TGoldenCase& C = GetParam();
    ResetSysColors();
    SetCursorPos({-1000, -1000});
    TForm F(nullptr);
    F.SetClientWidth(50);
    F.SetClientHeight(35);
    auto* Back = new TStripes(&F);
    Back->SetBounds(0, 0, 50, 35);
    Back->SetParent(&F);
    auto* B = new TMirageButton(&F);
    B->SetBounds(5, 5, 40, 25);
    B->SetCaption(C.Caption);
    B->SetParent(&F);
    C.Prepare(*B);
    F.PaintAll();
    const MirageTest::TGoldenTolerance Tolerance =
        C.Caption.empty() ? MirageTest::TGoldenTolerance{} : MirageTest::TGoldenTolerance{48, 12};
    EXPECT_EQ(MirageTest::CompareWithGolden(
                  F.Surface().Pixels(),
                  std::string("controls/golden/mirage_button_") + C.Name + ".png", Tolerance),
              "");
}

INSTANTIATE_TEST_SUITE_P(States, MirageButtonGolden, ::testing::ValuesIn(GoldenCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// --- Painting a part ------------------------------------------------------------------------

namespace {

// A striped form of W x H with one button on it, its caption "Abc".
struct TPartForm {
    TForm F{nullptr};
    TMirageButton* B = nullptr;
    TPartForm(int W, int H, TRect Button, TMirageCopyMode Mode, TLook Look) {
        ResetSysColors();
        SetCursorPos({-1000, -1000});
        F.SetClientWidth(W);
        F.SetClientHeight(H);
        auto* Back = new TStripes(&F);
        Back->SetBounds(0, 0, W, H);
        Back->SetParent(&F);
        B = new TMirageButton(&F);
        B->SetBounds(Button.Left, Button.Top, Button.Width(), Button.Height());
        B->SetCaption("Abc");
        B->SetMirageMode(Mode);
        B->SetParent(&F);
        Show(*B, Look, 3, 3);
    }
    // Spoils the whole surface, so only what a paint draws afterwards can match.
    void Spoil() {
        const TSurface S = F.Surface().Pixels();
        for (int Y = 0; Y < S.Height; ++Y)
            std::fill(S.Row(Y), S.Row(Y) + S.Width, 0x00FF00FFu);
    }
};

// R of two surfaces, pixel for pixel: "" when equal.
std::string CompareRegion(TForm& A, TForm& B, const TRect& R) {
    for (int Y = R.Top; Y < R.Bottom; ++Y)
        for (int X = R.Left; X < R.Right; ++X)
            if (At(A, X, Y) != At(B, X, Y)) {
                std::ostringstream OS;
                OS << "at (" << X << ", " << Y << "): " << std::hex << At(A, X, Y) << " against "
                   << At(B, X, Y);
                return OS.str();
            }
    return "";
}

// Modes that take the overlay, the destination and the pattern, and the looks that move the
// caption.
const TMirageCopyMode PartModes[] = {TMirageCopyMode::SrcAnd, TMirageCopyMode::SrcCopy,
                                     TMirageCopyMode::SrcInvert, TMirageCopyMode::PatInvert,
                                     TMirageCopyMode::MergeCopy};
const TLook PartLooks[] = {TLook::Up, TLook::Exclusive};

} // namespace

// The overlay is made only for the part being painted; painted in tiles that cut through the
// edge and the caption, the button is the same to the pixel as painted whole.
TEST(MirageButtonPart, PaintedInTilesEqualsPaintedWhole) {
    const struct { int W, H; } Tiles[] = {{7, 5}, {1, 40}, {60, 1}, {13, 11}};
    for (TMirageCopyMode Mode : PartModes)
        for (TLook Look : PartLooks)
            for (const auto& T : Tiles) {
                SCOPED_TRACE(*MirageCopyModeEnum().NameOf(int(Mode)) + " look " +
                             std::to_string(int(Look)) + " tiles " + std::to_string(T.W) + " x " +
                             std::to_string(T.H));
                TPartForm Whole(60, 40, Bounds(6, 4, 45, 30), Mode, Look);
                Whole.F.PaintAll();
                TPartForm Tiled(60, 40, Bounds(6, 4, 45, 30), Mode, Look);
                Tiled.F.PaintAll();
                Tiled.Spoil();
                for (int Y = 0; Y < 40; Y += T.H)
                    for (int X = 0; X < 60; X += T.W)
                        Tiled.F.PaintRect(Bounds(X, Y, T.W, T.H));
                EXPECT_EQ(CompareRegion(Tiled.F, Whole.F, {0, 0, 60, 40}), "");
            }
}

// A button far beyond the bitmap limit paints the part of it on the form: centred over a small
// form, it shows what a button of the form's size shows there (its edge lies off the form).
TEST(MirageButtonPart, AHugeButtonPaintsThePartOnTheForm) {
    constexpr int Size = 20000, FormSize = 200, Off = (Size - FormSize) / 2;
    ASSERT_GT(std::size_t(Size) * Size * 4, GetBitmapLimit());
    const TRect Interior{1, 1, FormSize - 1, FormSize - 1};
    for (TMirageCopyMode Mode : PartModes)
        for (TLook Look : PartLooks) {
            SCOPED_TRACE(*MirageCopyModeEnum().NameOf(int(Mode)) + " look " +
                         std::to_string(int(Look)));
            TPartForm Small(FormSize, FormSize, Bounds(0, 0, FormSize, FormSize), Mode, Look);
            Small.F.PaintAll();
            TPartForm Huge(FormSize, FormSize, Bounds(-Off, -Off, Size, Size), Mode, Look);
            ASSERT_NO_THROW(Huge.F.PaintAll());
            EXPECT_EQ(CompareRegion(Huge.F, Small.F, Interior), "");
            // A small rectangle through the caption, painted alone.
            Huge.Spoil();
            const TRect Part = Bounds(90, 92, 17, 9);
            ASSERT_NO_THROW(Huge.F.PaintRect(Part));
            EXPECT_EQ(CompareRegion(Huge.F, Small.F, Part), "");
        }
}
