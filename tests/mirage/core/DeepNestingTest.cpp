// Controls nested as deep as code makes them: ten thousand panels, each on the one before, laid
// out, resized, painted, given the focus and an accelerator below all of them, and freed. Every
// walk over the tree goes without a call per level, so none of it runs out of stack.

#include <mirage/core/Forms.h>
#include <mirage/core/Scaling.h>
#include <mirage/display/HeadlessBackend.h>
#include <mirage/stdctrls/Edit.h>
#include <mirage/stdctrls/Panel.h>
#include <mirage/stdctrls/SpeedButton.h>

#include <gtest/gtest.h>

#include <pthread.h>

#include <cstddef>
#include <memory>
#include <vector>

using namespace Rtl;

namespace {

constexpr int Depth = 10000;

struct TDeepForm {
    std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
    std::vector<TPanel*> Panels;
    TEdit* Edit = nullptr;
    TSpeedButton* Button = nullptr;
    int Clicks = 0;

    // A chain of panels in a small square of the form: aligned to the client area and anchored
    // on every side in turn, the anchored ones one pixel inside the one before them and one
    // pixel out of it in turn.
    TDeepForm() {
        Form->SetBounds(0, 0, 200, 150);
        TWinControl* Parent = Form.get();
        for (int I = 0; I < Depth; ++I) {
            auto* P = new TPanel(Form.get());
            P->SetBevelOuter(TPanelBevel::bvNone);
            if (I == 0) {
                P->SetBounds(10, 10, 30, 20);
            } else if (I % 2 == 1) {
                P->SetAlign(TAlign::alClient);
            } else {
                const int Left = I % 4 == 0 ? 1 : -1;
                P->SetBounds(Left, 0, Parent->Width() - Left, Parent->Height());
                P->SetAnchors(akLeft | akTop | akRight | akBottom);
            }
            P->SetParent(Parent);
            Panels.push_back(P);
            Parent = P;
        }
        Edit = new TEdit(Form.get());
        Edit->SetAlign(TAlign::alTop);
        Edit->SetParent(Parent);
        Button = new TSpeedButton(Form.get());
        Button->SetCaption("&Go");
        Button->SetAlign(TAlign::alClient);
        Button->SetParent(Parent);
        Button->OnClick = [this](TObject*) { ++Clicks; };
    }
};

// The client area of the deepest panel, with the form's first panel Width x Height: one
// pixel wider, as every panel that sticks out at the left and those on it.
TRect DeepestBounds(int Width, int Height) {
    return {0, 0, Width + 1, Height};
}

// Runs Body on a thread of its own with a stack of Bytes: far less than the tree would take
// with a call per level.
void OnSmallStack(std::size_t Bytes, void (*Body)()) {
    pthread_attr_t Attr;
    ASSERT_EQ(pthread_attr_init(&Attr), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&Attr, Bytes), 0);
    pthread_t Thread;
    ASSERT_EQ(pthread_create(
                  &Thread, &Attr,
                  [](void* Arg) -> void* {
                      reinterpret_cast<void (*)()>(Arg)();
                      return nullptr;
                  },
                  reinterpret_cast<void*>(Body)),
              0);
    pthread_join(Thread, nullptr);
    pthread_attr_destroy(&Attr);
}

void LayOutPaintTakeKeysAndFree() {
    TDeepForm D;
    TForm& Form = *D.Form;
    THeadlessBackend H(Form);
    TPanel* Deepest = D.Panels.back();
    EXPECT_EQ(Deepest->ClientRect(), DeepestBounds(30, 20));
    EXPECT_EQ(Deepest->FormOrigin(), (TPoint{9, 10}));
    EXPECT_EQ(Deepest->ClientToScreen({0, 0}), (TPoint{Form.Left() + 9, Form.Top() + 10}));

    // Every aligned panel fills the one it lies on, after a resize as before it.
    D.Panels.front()->SetBounds(10, 10, 3000, 40);
    EXPECT_EQ(Deepest->ClientRect(), DeepestBounds(3000, 40));
    for (int I = 1; I < Depth; I += 2)
        ASSERT_EQ(D.Panels[std::size_t(I)]->BoundsRect(),
                  D.Panels[std::size_t(I - 1)]->ClientRect())
            << I;
    const TPoint EditAt = D.Edit->ClientToScreen({0, 0});
    EXPECT_EQ(EditAt, (TPoint{Form.Left() + 9, Form.Top() + 10}));

    // Painted down to the controls below every panel.
    Form.PaintAll();
    EXPECT_GT(D.Button->PaintCounts().Paints, 0);
    EXPECT_GT(D.Edit->PaintCounts().Paints, 0);

    // The tab key finds the edit; an accelerator reaches the button; a font set on the form
    // reaches both; hiding and showing the first panel shows the rest again.
    H.KeyDown(VK_TAB);
    EXPECT_TRUE(D.Edit->Focused());
    H.Key(U'g', ssAlt);
    EXPECT_EQ(D.Clicks, 1);
    Form.Font().SetSize(14);
    EXPECT_EQ(D.Button->Font().Size(), 14);
    EXPECT_EQ(D.Edit->Font().Size(), 14);
    D.Panels.front()->SetVisible(false);
    D.Panels.front()->SetVisible(true);
    D.Button->ResetPaintCounts();
    H.Paint();
    EXPECT_GT(D.Button->PaintCounts().Paints, 0);
    ScaleControl(*D.Panels.front(), 2, 1);
    EXPECT_EQ(D.Panels.front()->BoundsRect(), (TRect{20, 20, 6020, 100}));
    EXPECT_EQ(D.Panels[1]->BoundsRect(), (TRect{0, 0, 6000, 80}));

    // Half of the chain freed from its middle, then the form with the rest.
    delete D.Panels[Depth / 2];
    EXPECT_EQ(D.Panels[Depth / 2 - 1]->ControlCount(), 0);
    EXPECT_EQ(Form.ComponentCount(), Depth / 2);
    D.Form.reset();
}

TEST(DeepNesting, TenThousandNestedPanelsLayOutPaintTakeKeysAndFree) {
    OnSmallStack(std::size_t(1) << 20, LayOutPaintTakeKeysAndFree);
}

// Each panel owned by the one above it as well as lying on it: freeing the first frees the rest.
void FreeAChainOfOwners() {
    static int Live = 0;
    struct TCounted : TPanel {
        explicit TCounted(TComponent* AOwner) : TPanel(AOwner) { ++Live; }
        ~TCounted() override { --Live; }
    };
    TForm Form(nullptr);
    TWinControl* Parent = &Form;
    TComponent* Owner = &Form;
    for (int I = 0; I < Depth; ++I) {
        auto* P = new TCounted(Owner);
        P->SetAlign(TAlign::alClient);
        P->SetParent(Parent);
        Parent = P;
        Owner = P;
    }
    EXPECT_EQ(Live, Depth);
    delete Form.Controls(0);
    EXPECT_EQ(Live, 0);
    EXPECT_EQ(Form.ComponentCount(), 0);
}

TEST(DeepNesting, TenThousandPanelsEachOwningTheNextFree) {
    OnSmallStack(std::size_t(1) << 20, FreeAChainOfOwners);
}

// What a control keeps of its place on the form follows every change above it: a move, a
// hide, a new parent, a new form, no form.
TEST(DeepNesting, PlacesFollowMovesVisibilityParentsAndForms) {
    TForm A(nullptr), B(nullptr);
    A.SetBounds(50, 60, 300, 200);
    B.SetBounds(500, 600, 300, 200);
    auto* Outer = new TPanel(&A);
    Outer->SetBounds(10, 20, 200, 100);
    Outer->SetParent(&A);
    auto* Inner = new TPanel(&A);
    Inner->SetBounds(3, 4, 100, 50);
    Inner->SetParent(Outer);
    auto* Leaf = new TPanel(&A);
    Leaf->SetBounds(1, 2, 10, 10);
    Leaf->SetParent(Inner);
    struct TWant {
        TPoint Origin;
        TCustomForm* Form;
        bool Showing;
    };
    auto Check = [&](const TWant& W, const char* Step) {
        EXPECT_EQ(Leaf->FormOrigin(), W.Origin) << Step;
        EXPECT_EQ(Leaf->ParentForm(), W.Form) << Step;
        EXPECT_EQ(Leaf->Showing(), W.Showing) << Step;
    };
    Check({{14, 26}, &A, true}, "made");
    EXPECT_EQ(Leaf->ClientToScreen({0, 0}), (TPoint{64, 86}));
    Outer->SetBounds(100, 110, 200, 100);
    Check({{104, 116}, &A, true}, "the outer panel moved");
    Inner->SetLeft(5);
    Check({{106, 116}, &A, true}, "the inner panel moved");
    Outer->SetVisible(false);
    Check({{106, 116}, &A, false}, "the outer panel hidden");
    EXPECT_FALSE(Inner->Showing());
    Outer->SetVisible(true);
    Check({{106, 116}, &A, true}, "shown again");
    Inner->SetParent(&B);
    Check({{6, 6}, &B, true}, "on another form");
    EXPECT_EQ(Leaf->ClientToScreen({0, 0}), (TPoint{506, 606}));
    A.SetVisible(false);
    Check({{6, 6}, &B, true}, "the first form hidden");
    Inner->SetParent(nullptr);
    Check({{1, 2}, nullptr, true}, "on no form");
    EXPECT_EQ(Leaf->ClientToScreen({0, 0}), (TPoint{6, 6}));
    Inner->SetParent(Outer);
    Check({{106, 116}, &A, false}, "back, on the hidden form");
}

} // namespace
