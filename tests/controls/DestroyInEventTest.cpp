// User code that frees or moves a button from inside one of its own events, or from inside the
// group message going round its parent: nothing may crash or touch freed memory (these tests
// earn their keep under the sanitizers), and the router and the paint cycle carry on afterwards.

#include "TestSupport.h"
#include <mirage/controls/MiraCtrl.h>
#include <mirage/core/Forms.h>
#include <mirage/core/Mouse.h>
#include <mirage/display/HeadlessBackend.h>
#include <mirage/stdctrls/Panel.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Rtl;
using namespace MiraCtrl;

namespace {

enum class TKind { Mirage, Speed };
const char* KindName(TKind K) {
    return K == TKind::Mirage ? "Mirage" : "Speed";
}

// Runs Fn on C as the button class it is (both classes spell the group model alike).
template <class Fn> auto AsButton(TControl* C, Fn F) {
    if (auto* M = dynamic_cast<TMirageButton*>(C))
        return F(*M);
    return F(*static_cast<TSpeedButton*>(C));
}

// A control of the class under test that lets a test act while CM_BUTTONPRESSED reaches it,
// before its own handler runs.
template <class Base> class TGroupHooked : public Base {
public:
    using Base::Base;
    std::function<void(TControl&, TMessage&)> OnGroupMessage;
    void WndProc(TMessage& M) override {
        if (M.Msg == CM_BUTTONPRESSED && OnGroupMessage) {
            TFreeTracker Alive(this);
            auto Fn = OnGroupMessage;
            Fn(*this, M);
            if (!Alive)
                return;
        }
        Base::WndProc(M);
    }
};

// A form of 240 x 100 with two bevel-less panels side by side. P1 holds A (the button whose
// events act), B and C; P2 holds D, of the same group number, and a push button Probe that
// shows whether input still works afterwards.
struct TScene {
    std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
    TPanel* P1 = AddPanel(0);
    TPanel* P2 = AddPanel(120);
    TFreeTracker P1Alive{P1};
    TKind Kind;
    int Group;
    TControl *A, *B, *C, *D;
    TMirageButton* Probe;
    int ProbeClicks = 0;
    std::unique_ptr<THeadlessBackend> H;

    TScene(TKind K, int G) : Kind(K), Group(G) {
        Form->SetBounds(100, 100, 240, 100);
        Form->SetColor(clWhite);
        A = AddButton(P1, 10, 10, "&Go");
        B = AddButton(P1, 60, 10, "B");
        C = AddButton(P1, 10, 50, "C");
        D = AddButton(P2, 10, 10, "D");
        AsButton(A, [](auto& X) { X.SetFlat(true); });
        if (G != 0) {
            AsButton(B, [](auto& X) { X.SetDown(true); });
            AsButton(D, [](auto& X) { X.SetDown(true); });
        }
        Probe = new TMirageButton(Form.get());
        Probe->SetBounds(60, 50, 40, 25);
        Probe->SetParent(P2);
        Probe->OnClick = [this](TObject*) { ++ProbeClicks; };
        H = std::make_unique<THeadlessBackend>(*Form);
        Form->PaintAll();
    }
    TPanel* AddPanel(int Left) {
        auto* P = new TPanel(Form.get());
        P->SetBounds(Left, 0, 120, 100);
        P->SetBevelOuter(TPanelBevel::bvNone);
        P->SetColor(0x00C0E0F0);
        P->SetParent(Form.get());
        return P;
    }
    TControl* AddButton(TWinControl* Parent, int L, int T, const char* Caption) {
        TControl* Btn;
        if (Kind == TKind::Mirage)
            Btn = new TGroupHooked<TMirageButton>(Form.get());
        else
            Btn = new TGroupHooked<TMiraSpeedBtn>(Form.get());
        Btn->SetBounds(L, T, 40, 25);
        Btn->SetCaption(Caption);
        Btn->SetParent(Parent);
        AsButton(Btn, [this](auto& X) { X.SetGroupIndex(Group); });
        return Btn;
    }
    std::vector<TWinControl*> Panels() const {
        if (P1Alive)
            return {P1, P2};
        return {P2};
    }
    // Centres on the form.
    static TPoint Centre(TControl* C) {
        TPoint O = C->FormOrigin();
        return {O.X + C->Width() / 2, O.Y + C->Height() / 2};
    }

    // What must hold whatever the handlers did: input still reaches the probe, nothing is left
    // captured or pending, every surviving button is in a consistent state, and what the paint
    // cycle left on the surface is what a full repaint gives.
    void ExpectUsable(const std::string& Where) {
        SCOPED_TRACE(Where);
        const TPoint P = Centre(Probe);
        H->Click(P.X, P.Y);
        H->Paint();
        EXPECT_EQ(ProbeClicks, 1) << "the router still delivers";
        EXPECT_EQ(H->Router().Hovered(), Probe);
        EXPECT_EQ(H->Router().Captured(), nullptr);
        EXPECT_FALSE(Form->HasPendingPaint());
        for (TWinControl* Panel : Panels())
            for (int I = 0; I < Panel->ControlCount(); ++I) {
                TControl* X = Panel->Controls(I);
                if (auto* M = dynamic_cast<TMirageButton*>(X)) {
                    EXPECT_TRUE(M->State() != ButtonState::Exclusive || M->Down()) << M->Caption();
                    EXPECT_FALSE(M->Tracking()) << M->Caption();
                } else if (auto* S = dynamic_cast<TSpeedButton*>(X)) {
                    EXPECT_TRUE(S->State() != TButtonState::bsExclusive || S->Down())
                        << S->Caption();
                    EXPECT_FALSE(S->Dragging()) << S->Caption();
                }
            }
        TBitmap Incremental;
        Incremental.CopyFrom(Form->Surface().Pixels());
        Form->PaintAll();
        EXPECT_EQ(MirageTest::CompareSurfaces(Incremental.Pixels(), Form->Surface().Pixels()), "")
            << "incremental paints match a full repaint";
    }
};

enum class THook { MouseDown, MouseMove, MouseUp, Click, DblClick, MouseEnter, MouseLeave };
enum class TAction {
    FreeSelf,
    FreeOthers,
    FreeParent,
    FreeForm,
    MoveSelf,
    MoveOthers,
    MoveOthersBack
};
// Early: the handler is there from the start (the first of its events acts). Late: it comes after
// the double click, so the accelerator's Click and the enter that follows a release act.
enum class TArm { Early, Late };
const char* const HookNames[] = {"OnMouseDown", "OnMouseMove",  "OnMouseUp",   "OnClick",
                                 "OnDblClick",  "OnMouseEnter", "OnMouseLeave"};
const char* const ActionNames[] = {"FreeSelf", "FreeOthers", "FreeParent",    "FreeForm",
                                   "MoveSelf", "MoveOthers", "MoveOthersBack"};

// Does Action to the scene, on behalf of A.
void Act(TScene& S, TAction Action, const std::vector<TFreeTracker>& Alive) {
    switch (Action) {
    case TAction::FreeSelf:
        delete S.A;
        break;
    case TAction::FreeOthers:
        if (Alive[1])
            delete S.B;
        if (Alive[2])
            delete S.C;
        break;
    case TAction::FreeParent:
        delete S.A->Parent();
        break;
    case TAction::FreeForm:
        delete S.Form.release();
        break;
    case TAction::MoveSelf:
        S.A->SetParent(S.P2);
        break;
    case TAction::MoveOthers:
        S.B->SetParent(S.P2);
        S.C->SetParent(S.P2);
        break;
    case TAction::MoveOthersBack: // and bring one of the other panel's members here
        S.B->SetParent(S.P2);
        S.D->SetParent(S.P1);
        S.P1->SendToBack(S.D);
        break;
    }
}

using TCase = std::tuple<TKind, int, THook, TAction, TArm>;

struct DestroyInEvent : ::testing::TestWithParam<TCase> {};

} // namespace

// A's handler acts once, the first time its event fires, while a user moves onto A,
// double-clicks it, types its accelerator, clicks it again and moves on to the probe.
TEST_P(DestroyInEvent, HandlerFreesOrMovesButtonsAndTheFormCarriesOn) {
    const auto [Kind, Group, Hook, Action, Arm] = GetParam();
    TScene S(Kind, Group);
    std::vector<TFreeTracker> Alive{TFreeTracker(S.A), TFreeTracker(S.B), TFreeTracker(S.C)};
    bool Fired = false;
    auto Once = [&] {
        if (Fired)
            return;
        Fired = true;
        Act(S, Action, Alive);
    };
    auto Install = [&] {
        auto Mouse = [Once](TObject*, TMouseButton, TShiftState, int, int) { Once(); };
        auto Notify = [Once](TObject*) { Once(); };
        switch (Hook) {
        case THook::MouseDown:
            S.A->OnMouseDown = Mouse;
            break;
        case THook::MouseMove:
            S.A->OnMouseMove = [Once](TObject*, TShiftState, int, int) { Once(); };
            break;
        case THook::MouseUp:
            S.A->OnMouseUp = Mouse;
            break;
        case THook::Click:
            S.A->OnClick = Notify;
            break;
        case THook::DblClick:
            S.A->OnDblClick = Notify;
            break;
        case THook::MouseEnter:
            S.A->OnMouseEnter = Notify;
            break;
        case THook::MouseLeave:
            S.A->OnMouseLeave = Notify;
            break;
        }
    };
    const TPoint At = TScene::Centre(S.A);
    const TPoint Away = TScene::Centre(S.D);
    S.H->Move(At.X, At.Y);
    if (Arm == TArm::Early)
        Install();
    S.H->DblClick(At.X, At.Y);
    if (Arm == TArm::Late && Alive[0])
        Install();
    S.H->Key(U'g');
    S.H->Click(At.X, At.Y);
    S.H->Move(Away.X, Away.Y);
    S.H->Paint();
    // Only a down member fires OnDblClick, on the second press of a double click.
    if (Hook != THook::DblClick || (Group != 0 && Arm == TArm::Early)) {
        EXPECT_TRUE(Fired) << HookNames[int(Hook)] << " never fired";
    }
    if (Action == TAction::FreeForm && Fired) {
        EXPECT_EQ(S.H->Form(), nullptr);
        // Everything after it is nothing to the router and the backend.
        S.H->Click(At.X, At.Y);
        EXPECT_FALSE(S.H->Key(U'g'));
        S.H->Paint();
        return;
    }
    S.ExpectUsable("after the handler");
}

INSTANTIATE_TEST_SUITE_P(
    AllHooks, DestroyInEvent,
    ::testing::Combine(::testing::Values(TKind::Mirage, TKind::Speed), ::testing::Values(0, 1),
                       ::testing::Values(THook::MouseDown, THook::MouseMove, THook::MouseUp,
                                         THook::Click, THook::DblClick, THook::MouseEnter,
                                         THook::MouseLeave),
                       ::testing::Values(TAction::FreeSelf, TAction::FreeOthers,
                                         TAction::FreeParent, TAction::FreeForm, TAction::MoveSelf,
                                         TAction::MoveOthers, TAction::MoveOthersBack),
                       ::testing::Values(TArm::Early, TArm::Late)),
    [](const ::testing::TestParamInfo<TCase>& I) {
        return std::string(KindName(std::get<0>(I.param))) +
               (std::get<1>(I.param) ? "Grouped" : "Push") + "_" +
               HookNames[int(std::get<2>(I.param))] + "_" + ActionNames[int(std::get<3>(I.param))] +
               (std::get<4>(I.param) == TArm::Early ? "" : "_Late");
    });

namespace {

// What a member that the group message reaches does to the scene before its own handler runs.
enum class TInBroadcast {
    MoveSender,
    MoveSelf,
    MoveAllOthers,
    FreeSender,
    FreeSelf,
    FreeNextSibling,
    FreeParent,
    SenderToZero,
};
const char* const InBroadcastNames[] = {"MoveSender", "MoveSelf",       "MoveAllOthers",
                                        "FreeSender", "FreeSelf",       "FreeNextSibling",
                                        "FreeParent", "SenderGroupZero"};

using TBroadcastCase = std::tuple<TKind, TInBroadcast>;
struct ChangeDuringGroupMessage : ::testing::TestWithParam<TBroadcastCase> {};

} // namespace

// A click puts C down; B, the down member, is the first receiver of C's group message and
// rearranges the scene from inside it.
TEST_P(ChangeDuringGroupMessage, ReceiverRearrangesTheGroupWhileTheMessageGoesRound) {
    const auto [Kind, What] = GetParam();
    TScene S(Kind, 1);
    TControl* Sender = S.C;
    bool Fired = false;
    auto Hook = [&, What = What](TControl& Self, TMessage& M) {
        if (Fired || reinterpret_cast<TControl*>(M.LParam) != Sender)
            return;
        Fired = true;
        switch (What) {
        case TInBroadcast::MoveSender:
            Sender->SetParent(S.P2);
            break;
        case TInBroadcast::MoveSelf:
            Self.SetParent(S.P2);
            break;
        case TInBroadcast::MoveAllOthers:
            for (TControl* X : {S.A, S.C})
                if (X != &Self)
                    X->SetParent(S.P2);
            break;
        case TInBroadcast::FreeSender:
            delete Sender;
            break;
        case TInBroadcast::FreeSelf:
            delete &Self;
            break;
        case TInBroadcast::FreeNextSibling:
            delete (S.C == Sender ? S.A : S.C);
            break;
        case TInBroadcast::FreeParent:
            delete Self.Parent();
            break;
        case TInBroadcast::SenderToZero:
            AsButton(Sender, [](auto& X) { X.SetGroupIndex(0); });
            break;
        }
    };
    for (TControl* X : {S.A, S.B}) {
        if (auto* M = dynamic_cast<TGroupHooked<TMirageButton>*>(X))
            M->OnGroupMessage = Hook;
        else
            static_cast<TGroupHooked<TMiraSpeedBtn>*>(X)->OnGroupMessage = Hook;
    }
    // A to the top of P1's z-order, so that B hears the message first, then C, then A.
    S.P1->BringToFront(S.A);
    TFreeTracker SenderAlive(Sender);
    const TPoint At = TScene::Centre(Sender);
    S.H->Click(At.X, At.Y);
    S.H->Paint();
    EXPECT_TRUE(Fired);
    // On P1 the message has passed: whatever stayed there has at most one member down.
    int DownOnP1 = 0;
    for (int I = 0; S.P1Alive && I < S.P1->ControlCount(); ++I)
        DownOnP1 +=
            AsButton(S.P1->Controls(I), [](auto& X) { return X.GroupIndex() == 1 && X.Down(); });
    EXPECT_LE(DownOnP1, 1);
    S.ExpectUsable(InBroadcastNames[int(What)]);
}

INSTANTIATE_TEST_SUITE_P(
    AllChanges, ChangeDuringGroupMessage,
    ::testing::Combine(::testing::Values(TKind::Mirage, TKind::Speed),
                       ::testing::Values(TInBroadcast::MoveSender, TInBroadcast::MoveSelf,
                                         TInBroadcast::MoveAllOthers, TInBroadcast::FreeSender,
                                         TInBroadcast::FreeSelf, TInBroadcast::FreeNextSibling,
                                         TInBroadcast::FreeParent, TInBroadcast::SenderToZero)),
    [](const ::testing::TestParamInfo<TBroadcastCase>& I) {
        return std::string(KindName(std::get<0>(I.param))) + "_" +
               InBroadcastNames[int(std::get<1>(I.param))];
    });

// Code outside the button's own events (a timer, another form) frees, hides or moves the button
// that holds the capture or lies under the pointer, between two input events. The paint cycle
// that follows notices and leaves nothing pending, the hot look of the flat button included.
TEST(DestroyOutsideEvents, CapturedOrHoveredButtonGoesBetweenEvents) {
    enum class TWhat { FreeCaptured, HideCaptured, FreeHovered, FreeCapturedParent, MoveHovered };
    for (TKind Kind : {TKind::Mirage, TKind::Speed})
        for (TWhat What : {TWhat::FreeCaptured, TWhat::HideCaptured, TWhat::FreeHovered,
                           TWhat::FreeCapturedParent, TWhat::MoveHovered}) {
            SCOPED_TRACE(std::string(KindName(Kind)) + " case " + std::to_string(int(What)));
            TScene S(Kind, 1);
            const TPoint At = TScene::Centre(S.A);
            S.H->Move(At.X, At.Y);
            if (What != TWhat::FreeHovered && What != TWhat::MoveHovered) {
                S.H->Press(TMouseButton::mbLeft, At.X, At.Y);
                ASSERT_EQ(S.H->Router().Captured(), S.A);
            }
            ASSERT_EQ(S.H->Router().Hovered(), S.A);
            switch (What) {
            case TWhat::FreeCaptured:
            case TWhat::FreeHovered:
                delete S.A;
                break;
            case TWhat::HideCaptured:
                S.A->Hide();
                break;
            case TWhat::FreeCapturedParent:
                delete S.P1;
                break;
            case TWhat::MoveHovered:
                S.A->SetParent(S.P2);
                break;
            }
            S.H->Paint();
            EXPECT_FALSE(S.Form->HasPendingPaint());
            // While the capture is held, only the capturing control can be hovered.
            TControl* Under = FindControlAt(*S.Form, At, false);
            if (TControl* Held = S.H->Router().Captured(); Held && Held != Under)
                Under = nullptr;
            EXPECT_EQ(S.H->Router().Hovered(), Under);
            S.H->Move(At.X + 3, At.Y + 1);
            S.H->Paint();
            S.H->Release(TMouseButton::mbLeft, At.X + 3, At.Y + 1);
            S.H->Paint();
            S.ExpectUsable("afterwards");
        }
}
