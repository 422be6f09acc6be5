// Layout: aligned children take their edges in order, anchored ones follow their parent's size,
// constraints clamp every size, and a resized window repaints only what changed.

#include <mirage/core/Forms.h>
#include <mirage/display/EventScript.h>
#include <mirage/stdctrls/Panel.h>
#include <mirage/stdctrls/Shape.h>
#include <mirage/streaming/Streaming.h>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

using namespace Rtl;

namespace {

// Fills its bounds with one colour and counts its paints.
class TSwatch : public TGraphicControl {
public:
    TSwatch(TComponent* Owner, TColor Color) : TGraphicControl(Owner), FColor(Color) {
        // Paint fills the whole client rectangle, so the control can declare itself opaque. The
        // flag is or-ed into the style the base constructor left, which would be lost by a plain
        // assignment.
        SetControlStyle(ControlStyle() | csOpaque);
    }
    void Paint() override {
        Canvas().Brush().SetColor(FColor);
        Canvas().Brush().SetStyle(TBrushStyle::bsSolid);
        Canvas().FillRect(ClientRect());
    }

private:
    TColor FColor;
};

// A white form with a 100 x 80 client area, made afresh for each test. The numbers the tests
// expect are worked out from that size. Tests that loop over cases build a form of their own
// instead, so that one case leaves nothing behind for the next.
struct TLayoutFixture : ::testing::Test {
    TForm F{nullptr};
    void SetUp() override {
        F.SetName("Form1");
        F.SetClientWidth(100);
        F.SetClientHeight(80);
        F.SetColor(clWhite);
    }
    // Makes a swatch owned by the form. Bounds and Align are set before the parent, so the control
    // joins the form with both in place and its first layout starts from the given rectangle. An
    // aligned control may therefore have other bounds by the time it is returned.
    TControl* Add(TAlign Align, TRect Bounds, TColor Color = clRed) {
        auto* S = new TSwatch(&F, Color);
        S->SetBounds(Bounds.Left, Bounds.Top, Bounds.Width(), Bounds.Height());
        S->SetAlign(Align);
        S->SetParent(&F);
        return S;
    }
    void Script(const std::string& Text) { RunEventScript(F, Text, "layout.txt"); }
};

} // namespace

// Top and bottom are served before left and right, and the client gets the rest. In the first case
// the two 10 high strips leave 60 of the 80 in height, the 20 wide sides then leave 60 of the 100
// in width, and the client ends at (20,10) with 60 x 60. Among controls with the same Align the
// place counts, not the order of making: tops at 30 and 5 are laid out as 5, then 30.
TEST_F(TLayoutFixture, AlignedControlsTakeTheirEdgesInTheLibrarysOrder) {
    using A = TAlign;
    // Before is the rectangle the child has when layout starts. It supplies the thickness that is
    // kept and the place that ranks the child among others of its Align. Want is the result after
    // one layout.
    struct TChild {
        TAlign Align;
        TRect Before;
        TRect Want;
    };
    struct TCase {
        const char* What;
        std::vector<TChild> Children; // made in this order, on a 100 x 80 form
    };
    const TCase Cases[] = {
        {"one of each, made in reverse order",
         {{A::alClient, Bounds(0, 0, 5, 5), Bounds(20, 10, 60, 60)},
          {A::alRight, Bounds(0, 0, 20, 5), Bounds(80, 10, 20, 60)},
          {A::alLeft, Bounds(0, 0, 20, 5), Bounds(0, 10, 20, 60)},
          {A::alBottom, Bounds(0, 0, 5, 10), Bounds(0, 70, 100, 10)},
          {A::alTop, Bounds(0, 0, 5, 10), Bounds(0, 0, 100, 10)}}},
        {"two tops: the upper one first, whatever the z-order",
         {{A::alTop, Bounds(0, 30, 5, 10), Bounds(0, 15, 100, 10)},
          {A::alTop, Bounds(0, 5, 5, 15), Bounds(0, 0, 100, 15)}}},
        {"two bottoms: the lower one takes the edge",
         {{A::alBottom, Bounds(0, 70, 5, 10), Bounds(0, 70, 100, 10)},
          {A::alBottom, Bounds(0, 20, 5, 5), Bounds(0, 65, 100, 5)}}},
        {"two lefts and two rights by their places",
         {{A::alLeft, Bounds(40, 0, 10, 5), Bounds(10, 0, 10, 80)},
          {A::alLeft, Bounds(2, 0, 10, 5), Bounds(0, 0, 10, 80)},
          {A::alRight, Bounds(10, 0, 10, 5), Bounds(80, 0, 10, 80)},
          {A::alRight, Bounds(50, 0, 10, 5), Bounds(90, 0, 10, 80)}}},
        {"a left then a top: the top spans the whole width",
         {{A::alLeft, Bounds(0, 0, 30, 5), Bounds(0, 20, 30, 60)},
          {A::alTop, Bounds(0, 0, 5, 20), Bounds(0, 0, 100, 20)}}},
        {"overfilled: what is left for the client is empty, never negative",
         {{A::alTop, Bounds(0, 0, 5, 50), Bounds(0, 0, 100, 50)},
          {A::alBottom, Bounds(0, 0, 5, 50), Bounds(0, 30, 100, 50)},
          {A::alClient, Bounds(0, 0, 5, 5), Bounds(0, 50, 100, 0)}}},
        {"a free control stays where it is",
         {{A::alNone, Bounds(3, 4, 5, 6), Bounds(3, 4, 5, 6)},
          {A::alClient, Bounds(0, 0, 5, 5), Bounds(0, 0, 100, 80)}}},
    };
    for (const TCase& C : Cases) {
        TForm Form(nullptr);
        Form.SetClientWidth(100);
        Form.SetClientHeight(80);
        std::vector<TControl*> Made;
        // Laid out once, with all of them in their places.
        Form.DisableAlign();
        for (const TChild& Child : C.Children) {
            auto* S = new TSwatch(&Form, clRed);
            S->SetBounds(Child.Before.Left, Child.Before.Top, Child.Before.Width(),
                         Child.Before.Height());
            S->SetAlign(Child.Align);
            // With layout running here, the first child would be moved before the second exists.
            // In the case of two tops, the one at 30 would go to 0 at once and then be ranked
            // ahead of the one at 5, which is the reverse of what is expected.
            S->SetParent(&Form);
            Made.push_back(S);
        }
        // Ends the single DisableAlign above, which runs the layout the SetParent calls left
        // pending. The bounds can be compared only after this.
        Form.EnableAlign();
        // Made has the same order as C.Children, so one index finds both the control and its
        // expected rectangle.
        for (std::size_t I = 0; I < Made.size(); ++I)
            EXPECT_EQ(Made[I]->BoundsRect(), C.Children[I].Want) << C.What << ", child " << I;
    }
}

TEST_F(TLayoutFixture, HiddenAlignedControlsTakeNoSpaceAndShowingOneLaysOutAgain) {
    TControl* Top = Add(TAlign::alTop, Bounds(0, 0, 5, 10));
    TControl* Client = Add(TAlign::alClient, Bounds(0, 0, 5, 5));
    Top->Hide();
    EXPECT_EQ(Client->BoundsRect(), Bounds(0, 0, 100, 80));
    Top->Show();
    EXPECT_EQ(Client->BoundsRect(), Bounds(0, 10, 100, 70));
    // Without an Align the control no longer reserves space, so the client grows back over the
    // full 100 x 80 and the two overlap from here on.
    Top->SetAlign(TAlign::alNone);
    EXPECT_EQ(Client->BoundsRect(), Bounds(0, 0, 100, 80));
    EXPECT_EQ(Top->BoundsRect(), Bounds(0, 0, 100, 10)) << "leaving the group keeps the bounds";
    delete Top;
    Top = Add(TAlign::alLeft, Bounds(0, 0, 25, 5));
    EXPECT_EQ(Client->BoundsRect(), Bounds(25, 0, 75, 80));
    delete Top;
    EXPECT_EQ(Client->BoundsRect(), Bounds(0, 0, 100, 80)) << "a freed one gives its edge back";
}

// At (10,10) with 20 x 20 on a 100 x 80 form, the control is 70 from the right edge and 50 from
// the bottom. With akRight alone, a width of 150 gives Left = 150 - 70 - 20 = 60, and a width of
// 20 gives -70. With akLeft too, the width becomes 150 - 10 - 70 = 70, and at 20 it would be -60,
// so it stops at 0. An axis with neither of its edges anchored behaves as if held at the left or
// top.
TEST_F(TLayoutFixture, AnchoredControlsFollowTheFormThroughAResize) {
    struct {
        TAnchors Anchors;
        TRect Grown;  // after "resize 150 120" from 100 x 80, for a control at (10,10) 20 x 20
        TRect Shrunk; // after "resize 20 20"
    } const Cases[] = {
        {akLeft | akTop, Bounds(10, 10, 20, 20), Bounds(10, 10, 20, 20)},
        {0, Bounds(10, 10, 20, 20), Bounds(10, 10, 20, 20)},
        {akRight, Bounds(60, 10, 20, 20), Bounds(-70, 10, 20, 20)},
        {akLeft | akRight, Bounds(10, 10, 70, 20), Bounds(10, 10, 0, 20)},
        {akBottom, Bounds(10, 50, 20, 20), Bounds(10, -50, 20, 20)},
        {akTop | akBottom, Bounds(10, 10, 20, 60), Bounds(10, 10, 20, 0)},
        {akRight | akBottom, Bounds(60, 50, 20, 20), Bounds(-70, -50, 20, 20)},
        {akLeft | akTop | akRight | akBottom, Bounds(10, 10, 70, 60), Bounds(10, 10, 0, 0)},
    };
    for (const auto& C : Cases) {
        TForm Form(nullptr);
        Form.SetClientWidth(100);
        Form.SetClientHeight(80);
        auto* S = new TSwatch(&Form, clRed);
        S->SetBounds(10, 10, 20, 20);
        S->SetParent(&Form);
        S->SetAnchors(C.Anchors);
        RunEventScript(Form, "resize 150 120", "grow.txt");
        EXPECT_EQ(S->BoundsRect(), C.Grown) << "anchors " << int(C.Anchors);
        RunEventScript(Form, "resize 20 20", "shrink.txt");
        EXPECT_EQ(S->BoundsRect(), C.Shrunk) << "anchors " << int(C.Anchors);
        // The distances must be the ones first taken, not ones read off the clipped bounds. At a
        // form width of 20, a control clipped to width 0 at 10 lies 10 from the right edge;
        // restoring from that would give a width of 80 instead of 20.
        RunEventScript(Form, "resize 100 80", "back.txt");
        EXPECT_EQ(S->BoundsRect(), Bounds(10, 10, 20, 20))
            << "anchors " << int(C.Anchors) << ": the distances outlive a size that clipped them";
    }
}

// The form grows by 60 x 20 and the panel, anchored on four sides, goes from 50 x 40 to 110 x 60.
// The inner control is measured against the panel and not the form: 110 - 10 - 10 = 90 and 60 - 5
// - 10 = 45.
TEST_F(TLayoutFixture, ANestedPanelLaysOutItsOwnChildrenWhenItsParentStretchesIt) {
    auto* P = new TPanel(&F);
    P->SetBounds(0, 0, 50, 40);
    P->SetParent(&F);
    P->SetAnchors(akLeft | akTop | akRight | akBottom);
    auto* Inner = new TSwatch(&F, clRed);
    Inner->SetBounds(30, 25, 10, 10); // 10 from the panel's right and 5 from its bottom
    Inner->SetParent(P);
    Inner->SetAnchors(akRight | akBottom);
    Script("resize 160 100");
    EXPECT_EQ(P->BoundsRect(), Bounds(0, 0, 110, 60));
    EXPECT_EQ(Inner->BoundsRect(), Bounds(90, 45, 10, 10));
}

TEST_F(TLayoutFixture, ConstraintsClampSetBoundsAlignAndTheForm) {
    TControl* S = Add(TAlign::alNone, Bounds(0, 0, 40, 40));
    S->Constraints().SetMinWidth(30);
    S->Constraints().SetMaxWidth(50);
    S->Constraints().SetMaxHeight(35);
    EXPECT_EQ(S->BoundsRect(), Bounds(0, 0, 40, 35)) << "a new bound clamps the size there is";
    S->SetWidth(10);
    EXPECT_EQ(S->Width(), 30);
    S->SetWidth(100);
    EXPECT_EQ(S->Width(), 50);
    // This puts the least height, 60, above the greatest, 35, set earlier. The conflict is
    // accepted, and the height stays at 35.
    S->Constraints().SetMinHeight(60);
    EXPECT_EQ(S->Height(), 35) << "the greatest bound wins over the least";
    S->Constraints().SetMaxWidth(-5);
    EXPECT_EQ(S->Constraints().MaxWidth(), 50) << "a negative bound is not taken";

    // S has no Align and takes no space, so it does not disturb the layout checked here. Top
    // shrinks from 20 to 8, and the client starts from the clamped height: 80 - 8 = 72 high. The
    // width limits of 60 and 40 hold even though alignment would stretch both to 100.
    TControl* Top = Add(TAlign::alTop, Bounds(0, 0, 5, 20));
    Top->Constraints().SetMaxHeight(8);
    Top->Constraints().SetMaxWidth(60);
    TControl* Client = Add(TAlign::alClient, Bounds(0, 0, 5, 5));
    Client->Constraints().SetMaxWidth(40);
    EXPECT_EQ(Top->BoundsRect(), Bounds(0, 0, 60, 8));
    EXPECT_EQ(Client->BoundsRect(), Bounds(0, 8, 40, 72)) << "the next edge starts below 8";

    // Only the width is bounded, so a resize to 50 x 50 gives 90 x 50. The surface is checked as
    // well, because it has to follow the size the form ended with and not the one asked for.
    F.Constraints().SetMinWidth(90);
    Script("resize 50 50");
    EXPECT_EQ(F.ClientWidth(), 90);
    EXPECT_EQ(F.ClientHeight(), 50);
    EXPECT_EQ(F.Surface().Width(), 90) << "the surface has the clamped size";
}

TEST_F(TLayoutFixture, AChangeInsideAGroupLaysItOutOnce) {
    TControl* A = Add(TAlign::alTop, Bounds(0, 0, 5, 10));
    // The starting tops 0, 20 and 40 fix the order A, B, C. As they are added they close up to 0,
    // 10 and 20.
    TControl* B = Add(TAlign::alTop, Bounds(0, 20, 5, 10));
    TControl* C = Add(TAlign::alTop, Bounds(0, 40, 5, 10));
    // Adding the controls has already caused layouts, so the tests below look at the difference
    // from this count and not at its absolute value.
    int Before = F.LayoutCount();
    // The layout moves B to 20 and C to 30. Those moves are made by the layout itself and must not
    // ask for another one, or the count would rise by more than 1.
    A->SetHeight(20);
    EXPECT_EQ(F.LayoutCount(), Before + 1);
    EXPECT_EQ(B->Top(), 20);
    EXPECT_EQ(C->Top(), 30);

    Before = F.LayoutCount();
    F.DisableAlign();
    A->SetHeight(5);
    B->SetHeight(5);
    C->Hide();
    EXPECT_EQ(F.LayoutCount(), Before) << "nothing while layout is disabled";
    EXPECT_EQ(B->Top(), 20);
    // Three changes were held back and are settled by one pass. A is now 5 high, so B goes to 5.
    F.EnableAlign();
    EXPECT_EQ(F.LayoutCount(), Before + 1);
    EXPECT_EQ(B->Top(), 5);
    F.EnableAlign(); // unmatched: ignored
    // A matched pair with no change in between must not lay out either: EnableAlign runs a layout
    // only if one was asked for while it was held.
    F.DisableAlign();
    F.EnableAlign();
    EXPECT_EQ(F.LayoutCount(), Before + 1) << "nothing pending, nothing laid out";
}

// A is laid out first, and its OnResize removes B before C has its final place. C must end
// directly under A at 10, not at 20 where B's strip would have put it. Freeing also checks that
// the layout does not go on using a control that no longer exists.
TEST_F(TLayoutFixture, AControlFreedOrHiddenDuringTheLayoutGivesItsEdgeBack) {
    for (bool Free : {true, false}) {
        TForm Form(nullptr);
        Form.SetClientWidth(100);
        Form.SetClientHeight(80);
        auto Make = [&](int Top) {
            auto* S = new TSwatch(&Form, clRed);
            S->SetBounds(0, Top, 100, 10);
            S->SetAlign(TAlign::alTop);
            S->SetParent(&Form);
            return S;
        };
        TControl* A = Make(0);
        TControl* B = Make(10);
        TControl* C = Make(20);
        // B is not cleared after the delete, so this handler must run only once in the freeing
        // case. The script changes A's width a single time, from 100 to 120, and a repeated layout
        // finds it already at 120.
        A->OnResize = [&](TObject*) {
            if (Free)
                delete B;
            else
                B->Hide();
        };
        RunEventScript(Form, "resize 120 80", "resize.txt");
        EXPECT_EQ(C->BoundsRect(), Bounds(0, 10, 120, 10)) << (Free ? "freed" : "hidden");
        EXPECT_EQ(A->Width(), 120);
        // The handler refers to the local B, which goes out of scope before Form is destroyed.
        // Clearing it keeps the form's teardown from calling into a dead reference.
        A->OnResize = nullptr;
    }
}

TEST_F(TLayoutFixture, AResizeRepaintsTheNewStripAndTheMovedControlsOnly) {
    TControl* Still = Add(TAlign::alNone, Bounds(10, 10, 20, 20), clRed);
    TControl* Right = Add(TAlign::alNone, Bounds(80, 10, 10, 10), clBlue);
    // Set while the form is 100 wide, so the distance to the right edge is 100 - 90 = 10. At 130
    // the control moves to 130 - 10 - 10 = 110.
    Right->SetAnchors(akTop | akRight);
    TControl* Bottom = Add(TAlign::alBottom, Bounds(0, 0, 5, 10), clGreen);
    F.SetColor(clAqua); // not the white a grown surface starts with
    // Brings the surface fully up to date first. The sentinels and the counter resets must come
    // after this, since a full paint would overwrite the former and add to the latter.
    F.PaintAll();
    // Sentinels where nothing changes: the background between the controls and a pixel of the
    // control that stays; a paint there would overwrite them.
    const std::uint32_t Sentinel = 0x00123456;
    // Written straight into the pixels, past any painting. (50,40) is outside the three controls
    // both before and after the resize, and (15,15) lies inside Still, which covers 10 to 30 on
    // both axes. For these to survive, the grown surface must also carry the old pixels over.
    F.Surface().Pixels().At(50, 40) = Sentinel;
    F.Surface().Pixels().At(15, 15) = Sentinel;
    Still->ResetPaintCounts();
    Right->ResetPaintCounts();
    Bottom->ResetPaintCounts();
    Script("resize 130 80");
    EXPECT_EQ(F.Surface().Pixels().At(50, 40), Sentinel) << "background that did not change";
    EXPECT_EQ(F.Surface().Pixels().At(15, 15), Sentinel) << "a control that did not move";
    EXPECT_EQ(Still->PaintCounts().Paints, 0);
    EXPECT_EQ(Right->PaintCounts().Paints, 1);
    EXPECT_EQ(Bottom->PaintCounts().Paints, 1) << "stretched to the new width";
    EXPECT_EQ(Right->BoundsRect(), Bounds(110, 10, 10, 10));
    // Asks the form for its surface on each call, so the helper stays usable after the second
    // resize below.
    auto At = [&](int X, int Y) { return PixelToColor(F.Surface().Pixels().At(X, Y)); };
    EXPECT_EQ(At(125, 40), clAqua) << "the new strip is painted";
    EXPECT_EQ(At(85, 15), clAqua) << "where the anchored control was";
    EXPECT_EQ(At(115, 15), clBlue);
    EXPECT_EQ(At(125, 75), clGreen);

    // Growing downwards: the bottom control moves, the strip above it is background.
    Script("resize 130 100");
    EXPECT_EQ(F.Surface().Pixels().At(50, 40), Sentinel);
    EXPECT_EQ(At(50, 80), clAqua);
    EXPECT_EQ(At(50, 95), clGreen);
    EXPECT_FALSE(F.HasPendingPaint());
}

// The border style decides only whether the scripted window resize is followed. Setting the size
// in code is not held back by it: the streaming test below widens a bsDialog form with
// SetClientWidth.
TEST_F(TLayoutFixture, OnlyASizeableFormFollowsAResizeOfItsWindow) {
    F.SetBorderStyle(TFormBorderStyle::bsDialog);
    Script("resize 300 200");
    EXPECT_EQ(F.ClientWidth(), 100);
    F.SetBorderStyle(TFormBorderStyle::bsSizeToolWin);
    Script("resize 300 200");
    EXPECT_EQ(F.ClientWidth(), 300);
}

TEST(LayoutStreaming, AlignAnchorsConstraintsAndBorderStyleRoundTrip) {
    // Serves both as the input and, after two replacements, as the exact output expected. Property
    // order, indentation and the choice of properties must therefore match what the writer emits,
    // not just what the reader accepts.
    const std::string Text = "object Form1: TForm\n"
                             "  Left = 0\n"
                             "  Top = 0\n"
                             "  BorderStyle = bsDialog\n"
                             "  Caption = 'Form1'\n"
                             "  ClientHeight = 100\n"
                             "  ClientWidth = 200\n"
                             "  Color = clBtnFace\n"
                             "  Constraints.MinHeight = 50\n"
                             "  Font.Charset = DEFAULT_CHARSET\n"
                             "  Font.Color = clWindowText\n"
                             "  Font.Height = -11\n"
                             "  Font.Name = 'Tahoma'\n"
                             "  Font.Style = []\n"
                             "  OldCreateOrder = False\n"
                             "  PixelsPerInch = 96\n"
                             "  TextHeight = 13\n"
                             "  object Shape1: TShape\n"
                             "    Left = 150\n"
                             "    Top = 8\n"
                             "    Width = 40\n"
                             "    Height = 20\n"
                             "    Anchors = [akTop, akRight]\n"
                             "    Constraints.MaxWidth = 60\n"
                             "    Constraints.MinWidth = 10\n"
                             "  end\n"
                             "  object Panel1: TPanel\n"
                             "    Left = 0\n"
                             "    Top = 0\n"
                             "    Width = 120\n"
                             "    Height = 30\n"
                             "    Align = alTop\n"
                             "    TabOrder = 0\n"
                             "    object Shape2: TShape\n"
                             "      Left = 100\n"
                             "      Top = 5\n"
                             "      Width = 10\n"
                             "      Height = 10\n"
                             "      Anchors = [akTop, akRight]\n"
                             "    end\n"
                             "  end\n"
                             "end\n";
    // Root owns the form and, through it, the components found below, so the references are valid
    // only as long as Root lives.
    std::unique_ptr<TComponent> Root(ReadFormFromString(Text));
    auto& Form = dynamic_cast<TForm&>(*Root);
    auto& Shape1 = dynamic_cast<TShape&>(*Form.FindComponent("Shape1"));
    auto& Panel1 = dynamic_cast<TPanel&>(*Form.FindComponent("Panel1"));
    auto& Shape2 = dynamic_cast<TShape&>(*Form.FindComponent("Shape2"));
    EXPECT_EQ(Form.BorderStyle(), TFormBorderStyle::bsDialog);
    EXPECT_EQ(Form.Constraints().MinHeight(), 50);
    EXPECT_EQ(Shape1.Anchors(), akTop | akRight);
    EXPECT_EQ(Shape1.Constraints().MaxWidth(), 60);
    EXPECT_EQ(Panel1.Align(), TAlign::alTop);
    // Laid out once read: the panel spans the form, and what is anchored inside it keeps its
    // stored distance to the panel's stored right edge (10).
    EXPECT_EQ(Panel1.BoundsRect(), Bounds(0, 0, 200, 30));
    // The stored right edge of Shape2 is 110 in a panel stored 120 wide, a distance of 10, so it
    // lands at 200 - 10 - 10 = 180. Had the distance been taken after the panel was stretched, it
    // would be 90 and the shape would stay at 100.
    EXPECT_EQ(Shape2.Left(), 180);
    EXPECT_EQ(Shape1.Left(), 150) << "the form has its stored size: nothing moves";
    // Written as laid out.
    std::string Want = Text;
    // Each search text occurs once in the form text, so the first match is the right one. The
    // counts 11 and 10 are the lengths of the replaced strings and must change along with them.
    Want.replace(Want.find("Width = 120"), 11, "Width = 200");
    Want.replace(Want.find("Left = 100"), 10, "Left = 180");
    EXPECT_EQ(WriteFormText(Form), Want);
    // Reading the written form back must move nothing: the panel already has its width of 200, and
    // Shape2 at 180 is again 10 from its right edge.
    std::unique_ptr<TComponent> Again(ReadFormFromBytes(WriteFormBinary(Form)));
    EXPECT_EQ(WriteFormText(*Again), Want);

    // The distances were taken against the stored size of the form.
    Form.SetClientWidth(300);
    EXPECT_EQ(Shape1.Left(), 250);
    EXPECT_EQ(Shape2.Left(), 280);
}

// Changes of Align on a control already on its parent: a visible one is laid out at once, a
// hidden aligned one gives its edge back, and one set back to alNone keeps the distances it has
// then, not those it had before it was aligned.
TEST_F(TLayoutFixture, AlignChangedOnAPlacedControl) {
    TControl* Top = Add(TAlign::alNone, Bounds(10, 30, 20, 10));
    TControl* Rest = Add(TAlign::alClient, Bounds(0, 0, 5, 5), clBlue);
    Top->SetAlign(TAlign::alTop);
    EXPECT_EQ(Top->BoundsRect(), Bounds(0, 0, 100, 10));
    EXPECT_EQ(Rest->BoundsRect(), Bounds(0, 10, 100, 70));
    Top->Hide();
    // The control is already hidden when its Align changes, so the client must still fill the form
    // afterwards. From here on it has neither an edge nor visibility and plays no part in the rest
    // of the test.
    Top->SetAlign(TAlign::alNone);
    EXPECT_EQ(Rest->BoundsRect(), Bounds(0, 0, 100, 80)) << "the hidden control's edge is free";
    // Anchored on every side while small, then aligned to fill the form, then unaligned: it
    // keeps filling it.
    auto* Fill = new TSwatch(&F, clLime);
    // Anchored at 5 x 5 on a 100 x 80 form, the control is 95 from the right and 75 from the
    // bottom. If those distances came back after the alignment, the last resize would give 120 -
    // 95 = 25 by 100 - 75 = 25 instead of the whole form.
    Fill->SetAnchors(akLeft | akTop | akRight | akBottom);
    Fill->SetBounds(0, 0, 5, 5);
    Fill->SetParent(&F);
    Fill->SetAlign(TAlign::alClient);
    Script("resize 140 90");
    // At this moment the control fills 140 x 90, so its distances to the four edges are taken as
    // 0. One axis then shrinks and the other grows, and it follows both.
    Fill->SetAlign(TAlign::alNone);
    Script("resize 120 100");
    EXPECT_EQ(Fill->BoundsRect(), Bounds(0, 0, 120, 100));
}

// A control's OnResize that hides one laid out before it: the layout runs again and the edge
// goes to the next.
TEST_F(TLayoutFixture, AControlHiddenByALaterOnesResizeGivesItsEdgeBack) {
    TControl* First = Add(TAlign::alTop, Bounds(0, 0, 100, 10));
    TControl* Second = Add(TAlign::alTop, Bounds(0, 10, 100, 10), clBlue);
    Second->OnResize = [&](TObject*) { First->Hide(); };
    Script("resize 120 80");
    EXPECT_EQ(Second->BoundsRect(), Bounds(0, 0, 120, 10));
}
