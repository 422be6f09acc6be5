// TMiraSpeedBtn: the overlay over the speed button's finished face, when it is flat or being
// pressed; its defaults, setters and published properties; and speed buttons and
// TMirageButtons with the same group number on one parent keeping separate groups.

#include <mirage/controls/MiraCtrl.h>
#include <mirage/core/Forms.h>
#include <mirage/streaming/Streaming.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Rtl;
using namespace MiraCtrl;

namespace {

// A TMiraSpeedBtn and a plain TSpeedButton side by side, treated alike, so each paint of the
// one can be compared with the other pixel by pixel.
struct MiraSpeedBtnFixture : ::testing::Test {
    // Owns both buttons through their constructors, so whichever pair exists at the end goes with
    // the form.
    TForm F{nullptr};
    // Null at first, which makes the deletes in the first Recreate harmless.
    TMiraSpeedBtn* Mira = nullptr;
    TSpeedButton* Plain = nullptr;
    static constexpr int W = 30, H = 26;
    // The client area of 80 x 40 holds both buttons without overlap: Mira covers columns 5 to 34,
    // Plain 45 to 74, both from row 5.
    void SetUp() override {
        F.SetClientWidth(80);
        F.SetClientHeight(40);
        F.SetColor(clWhite);
        Recreate();
    }
    // Gives a table row two fresh buttons, so that no group, latch, disabled or design state is
    // carried over from the row before. Pointers taken earlier are dangling afterwards.
    void Recreate() {
        delete Mira;
        delete Plain;
        Mira = new TMiraSpeedBtn(&F);
        Mira->SetBounds(5, 5, W, H);
        Mira->SetParent(&F);
        Plain = new TSpeedButton(&F);
        Plain->SetBounds(45, 5, W, H);
        Plain->SetParent(&F);
        for (TSpeedButton* B : Both())
            B->SetCaption("Go");
    }
    // Built anew on each call, so it holds the current pair after a Recreate.
    std::vector<TSpeedButton*> Both() { return {Mira, Plain}; }
    // X and Y count from the button's own top left corner; the 5 and 45 here must match the bounds
    // set in Recreate.
    TColor MiraPx(int X, int Y) { return PixelToColor(F.Surface().Pixels().At(5 + X, 5 + Y)); }
    TColor PlainPx(int X, int Y) { return PixelToColor(F.Surface().Pixels().At(45 + X, 5 + Y)); }
    // Pixels where Mira differs from what Want makes of the plain button's pixel.
    template <class Fn> int Mismatches(Fn Want) {
        // Counts over all 30 x 26 = 780 pixels; each comparison adds 0 or 1.
        int N = 0;
        for (int Y = 0; Y < H; ++Y)
            for (int X = 0; X < W; ++X)
                N += MiraPx(X, Y) != Want(PlainPx(X, Y));
        return N;
    }
    int NotPlain() {
        return Mismatches([](TColor P) { return P; });
    }
    // With the defaults the overlay is green copied with SRCAND.
    int NotGreened() {
        // Keeps the green byte alone: silver 0xC0C0C0 becomes 0x00C000, white becomes 0x00FF00,
        // black stays black.
        return Mismatches([](TColor P) { return P & 0x0000FF00; });
    }
};

} // namespace

TEST(MiraSpeedBtn, DefaultsThroughTheSetters) {
    TMiraSpeedBtn B(nullptr);
    EXPECT_EQ(B.ColorBtn(), 0x0000FF00);
    EXPECT_EQ(B.MirageMode(), TMirageCopyMode::SrcAnd);
    EXPECT_EQ(B.RopCode(), 0x008800C6u);
    EXPECT_EQ(B.PaintCounts().Invalidates, 2) << "SetColorBtn and SetMirageMode each asked";
    EXPECT_EQ(B.ClassName(), "TMiraSpeedBtn");
    EXPECT_EQ(B.ClassInfo().UnitName, "MiraCtrl");
    EXPECT_TRUE(B.InheritsFrom(TSpeedButton::StaticClassInfo()));
    // Everything else is the speed button's.
    EXPECT_FALSE(B.Flat());
    EXPECT_TRUE(B.Transparent());
    EXPECT_EQ(B.Width(), 23);
    EXPECT_EQ(B.State(), TButtonState::bsUp);
}

TEST(MiraSpeedBtn, SettersAskForPaintingOnlyOnChange) {
    TMiraSpeedBtn B(nullptr);
    // The constructor has already counted two requests, which would hide what the setters below
    // do.
    B.ResetPaintCounts();
    B.SetColorBtn(0x0000FF00);
    B.SetMirageMode(TMirageCopyMode::SrcAnd);
    EXPECT_EQ(B.PaintCounts().Invalidates, 0);
    B.SetColorBtn(clRed);
    EXPECT_EQ(B.ColorBtn(), clRed);
    EXPECT_EQ(B.PaintCounts().Invalidates, 1);
    B.SetColorBtn(clBtnFace);
    EXPECT_EQ(B.ColorBtn(), clBtnFace) << "any colour value is taken as it is";
    B.SetMirageMode(TMirageCopyMode::Blackness);
    EXPECT_EQ(B.RopCode(), 0x00000042u);
    // Red, clBtnFace and Blackness make one request each. Repaints stays at 0 because the setters
    // only ask and leave the painting for later.
    EXPECT_EQ(B.PaintCounts().Invalidates, 3);
    EXPECT_EQ(B.PaintCounts().Repaints, 0);
}

TEST(MiraSpeedBtn, PublishesTheSpeedButtonsPropertiesThenMirageModeAndColorBtn) {
    std::vector<std::string> Plain, Mira;
    for (const TPropInfo* P : TSpeedButton::StaticClassInfo().AllProperties())
        Plain.push_back(P->Name);
    for (const TPropInfo* P : TMiraSpeedBtn::StaticClassInfo().AllProperties())
        Mira.push_back(P->Name);
    std::vector<std::string> Want = Plain;
    Want.push_back("MirageMode");
    Want.push_back("ColorBtn");
    // Compares the whole lists, so an inherited property that is lost, doubled or out of order
    // fails too.
    EXPECT_EQ(Mira, Want);

    TMiraSpeedBtn B(nullptr);
    for (const char* Name : {"MirageMode", "ColorBtn"}) {
        const TPropInfo* P = TMiraSpeedBtn::StaticClassInfo().FindProperty(Name);
        ASSERT_NE(P, nullptr) << Name;
        EXPECT_FALSE(P->Default.has_value()) << Name << " has no default: always written";
        EXPECT_TRUE(P->IsStored(B)) << Name;
        EXPECT_FALSE(P->IsDefault(B)) << Name << " is written with its default value too";
    }
    EXPECT_EQ(TMiraSpeedBtn::StaticClassInfo().FindProperty("MirageMode")->Kind,
              TPropKind::Enumeration);
    EXPECT_EQ(TMiraSpeedBtn::StaticClassInfo().FindProperty("ColorBtn")->Kind, TPropKind::Color);
}

// When the overlay shows: flat, or the down state (held by the mouse); never the latched
// (exclusive) state of a button that is not flat.
TEST_F(MiraSpeedBtnFixture, OverlayByLookAndState) {
    // The rows spell out one rule: the overlay shows when Flat is set or the state is bsDown.
    // Pressing a latched button leaves it in bsExclusive, so without Flat that row expects no
    // overlay.
    enum class TDo { Nothing, Press, Latch, Disable, Design, PressLatched };
    struct TRow {
        const char* Name;
        bool Flat;
        TDo Do;
        TButtonState State;
        bool Overlay;
    } Rows[] = {
        {"up", false, TDo::Nothing, TButtonState::bsUp, false},
        {"held down", false, TDo::Press, TButtonState::bsDown, true},
        {"latched in its group", false, TDo::Latch, TButtonState::bsExclusive, false},
        {"latched and pressed again", false, TDo::PressLatched, TButtonState::bsExclusive, false},
        {"disabled", false, TDo::Disable, TButtonState::bsDisabled, false},
        {"design time", false, TDo::Design, TButtonState::bsUp, false},
        {"flat up", true, TDo::Nothing, TButtonState::bsUp, true},
        {"flat held down", true, TDo::Press, TButtonState::bsDown, true},
        {"flat latched", true, TDo::Latch, TButtonState::bsExclusive, true},
        {"flat disabled", true, TDo::Disable, TButtonState::bsDisabled, true},
        {"flat at design time", true, TDo::Design, TButtonState::bsUp, true},
    };
    for (const TRow& R : Rows) {
        SCOPED_TRACE(R.Name);
        Recreate();
        // Both buttons get the same treatment, so the plain one shows the face that Mira must have
        // beneath its overlay.
        for (TSpeedButton* B : Both()) {
            B->SetFlat(R.Flat);
            switch (R.Do) {
            case TDo::Nothing:
                break;
            case TDo::Press:
                // Goes straight to the button and not through the form's mouse routing; the point
                // (4, 4) is in the button's own coordinates.
                B->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeMouseLParam(4, 4));
                break;
            case TDo::PressLatched:
            // Both latch cases share this setup; only PressLatched then adds the press.
            case TDo::Latch:
                // The two need different group numbers: they share a parent and are one kind of
                // button, so in a common group latching Plain would release Mira.
                B->SetGroupIndex(B == Mira ? 1 : 2);
                B->SetDown(true);
                if (R.Do == TDo::PressLatched)
                    B->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeMouseLParam(4, 4));
                break;
            case TDo::Disable:
                B->SetEnabled(false);
                break;
            case TDo::Design:
                B->SetDesigning(true);
                break;
            }
        }
        F.PaintAll();
        // Checks the state first, so that a pixel mismatch below is about painting and not about a
        // button that never reached the state.
        EXPECT_EQ(Mira->State(), R.State);
        if (R.Overlay) {
            EXPECT_EQ(NotGreened(), 0) << "every pixel of the face is the face AND green";
            // Shows that the tint changed something; a face that was already pure green would pass
            // the check above without any overlay.
            EXPECT_GT(NotPlain(), 0);
        } else {
            EXPECT_EQ(NotPlain(), 0) << "exactly the plain speed button";
        }
    }
}

TEST_F(MiraSpeedBtnFixture, WhiteTurnsGreenAndBlackStaysBlackWhilePressed) {
    Mira->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeMouseLParam(4, 4));
    F.PaintAll();
    // The sunken frame: highlight (white) outside at the bottom right, dark shadow (black)
    // inside at the top left; the face is silver.
    EXPECT_EQ(MiraPx(W - 1, H - 1), clLime);
    EXPECT_EQ(MiraPx(1, 1), clBlack);
    // 0x808080 AND 0x00FF00 gives 0x008000.
    EXPECT_EQ(MiraPx(0, 0), 0x008000) << "grey shadow keeps its green part";
    // The point (3, 22) lies inside the frame and left of the caption, so it shows the bare face.
    EXPECT_EQ(MiraPx(3, H - 4), 0x00C000) << "silver face";
    EXPECT_EQ(PixelToColor(F.Surface().Pixels().At(2, 2)), clWhite) << "outside the button";

    // The release takes the overlay away at the next paint.
    Mira->Perform(WM_LBUTTONUP, 0, MakeMouseLParam(4, 4));
    // Update paints only what is pending, unlike PaintAll, so this also proves that the release
    // itself asked for a repaint.
    F.Update();
    EXPECT_EQ(MiraPx(W - 1, H - 1), clBlack) << "raised again: the dark shadow, no overlay";
    EXPECT_EQ(MiraPx(3, H - 4), 0xC0C0C0);
}

TEST_F(MiraSpeedBtnFixture, FlatTransparentTintsTheParentAndRepaintsItFreshEachTime) {
    Mira->SetFlat(true);
    F.PaintAll();
    // Column 15, row 2 lies above the caption, where a flat transparent button shows its parent.
    EXPECT_EQ(MiraPx(W / 2, 2), clLime) << "the white form, tinted";
    Mira->Repaint();
    Mira->Repaint();
    // Green AND green is still green, so repeated tinting cannot be seen here; the XOR step below
    // is the stricter check.
    EXPECT_EQ(MiraPx(W / 2, 2), clLime);
    Mira->SetMirageMode(TMirageCopyMode::SrcInvert);
    F.Update();
    // 0xFFFFFF XOR 0x00FF00 is 0xFF00FF. Had the overlay gone over the lime left from the last
    // paint, the result would be black, so fuchsia proves that the parent was drawn afresh.
    EXPECT_EQ(MiraPx(W / 2, 2), clFuchsia) << "white XOR green";
}

// Speed buttons and TMirageButtons use the same message number for their groups, and each kind
// leaves the other's messages alone.
TEST(MiraSpeedBtnGroups, SpeedButtonsAndMirageButtonsOnOneParentFormSeparateGroups) {
    TForm F(nullptr);
    auto* S1 = new TMiraSpeedBtn(&F);
    auto* S2 = new TSpeedButton(&F);
    auto* M1 = new TMirageButton(&F);
    auto* M2 = new TMirageButton(&F);
    // The parent comes before any group number, since group members find each other through their
    // common parent.
    for (TControl* C : std::vector<TControl*>{S1, S2, M1, M2})
        C->SetParent(&F);
    S1->SetGroupIndex(1);
    S2->SetGroupIndex(1);
    M1->SetGroupIndex(1);
    M2->SetGroupIndex(1);

    // One button of each kind is down before the checks, so a message that crossed between the
    // kinds would release one of them.
    S1->SetDown(true);
    M1->SetDown(true);
    EXPECT_TRUE(S1->Down()) << "a TMirageButton going down leaves the speed buttons alone";
    S2->SetDown(true);
    EXPECT_FALSE(S1->Down()) << "speed buttons, TMiraSpeedBtn among them, are one group";
    EXPECT_TRUE(M1->Down()) << "a speed button going down leaves the TMirageButtons alone";
    M2->SetDown(true);
    EXPECT_FALSE(M1->Down());
    EXPECT_TRUE(S2->Down());

    // Set on one member, AllowAllUp spreads to the rest of its group, but only among buttons of
    // its own kind.
    M1->SetAllowAllUp(true);
    EXPECT_TRUE(M2->AllowAllUp());
    EXPECT_FALSE(S1->AllowAllUp()) << "AllowAllUp is not shared across the kinds either";
    EXPECT_FALSE(S2->AllowAllUp());
    S1->SetAllowAllUp(true);
    EXPECT_TRUE(S2->AllowAllUp());
    // The opposite value is tried as well: clearing it for the TMirageButtons must leave the speed
    // buttons' setting on.
    M1->SetAllowAllUp(false);
    EXPECT_TRUE(S2->AllowAllUp());
}

// Both properties are written whatever their values, after everything the speed button
// writes, MirageMode first and by name.
TEST(MiraSpeedBtn, FormFilesAlwaysCarryMirageModeThenColorBtn) {
    RegisterClasses();
    struct TRow {
        TMirageCopyMode Mode;
        TColor Color;
        const char* ModeLine;
        const char* ColorLine;
    } Rows[] = {
        {TMirageCopyMode::SrcAnd, 0x0000FF00, "MirageMode = SrcAnd", "ColorBtn = clLime"},
        {TMirageCopyMode::Blackness, clBlack, "MirageMode = Blackness", "ColorBtn = clBlack"},
        // A colour without a name: how it is spelled is the writer's business.
        {TMirageCopyMode::SrcPaint, 0x00123456, "MirageMode = SrcPaint", "ColorBtn = "},
    };
    for (const TRow& R : Rows) {
        SCOPED_TRACE(R.ModeLine);
        TForm F(nullptr);
        F.SetName("Form1");
        auto* B = new TMiraSpeedBtn(&F);
        B->SetName("Btn");
        B->SetParent(&F);
        // Makes the speed button write a property of its own, which marks where the inherited ones
        // stand in the text.
        B->SetFlat(true);
        B->SetMirageMode(R.Mode);
        B->SetColorBtn(R.Color);
        const std::string Text = WriteFormText(F);
        const std::size_t Flat = Text.find("Flat = True");
        const std::size_t Mode = Text.find(R.ModeLine);
        const std::size_t Color = Text.find(R.ColorLine);
        // These must be asserted before the order is compared: npos is the largest size_t, so a
        // missing line would count as coming last and pass EXPECT_LT.
        ASSERT_NE(Flat, std::string::npos) << Text;
        ASSERT_NE(Mode, std::string::npos) << Text;
        ASSERT_NE(Color, std::string::npos) << Text;
        EXPECT_LT(Flat, Mode);
        EXPECT_LT(Mode, Color);

        // Reads the text back, which also covers the nameless colour: its line is matched only up
        // to the equals sign, but the value must return as 0x00123456.
        std::unique_ptr<TComponent> Root(ReadFormFromString(Text));
        auto* Read = dynamic_cast<TMiraSpeedBtn*>(Root->FindComponent("Btn"));
        ASSERT_NE(Read, nullptr);
        EXPECT_EQ(Read->MirageMode(), R.Mode);
        // The raster code is not in the text; it must follow from the mode that was read, which
        // indexes the table.
        EXPECT_EQ(Read->RopCode(), MirageRopCodes[std::size_t(R.Mode)]);
        EXPECT_EQ(Read->ColorBtn(), R.Color);
        EXPECT_TRUE(Read->Flat());
    }
}
