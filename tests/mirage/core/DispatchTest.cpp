/*
 * Checks how messages travel: from Perform to the handlers a class registers by number, from
 * Broadcast over a parent's direct children, and from property changes to repaints and inherited
 * fonts. TBase and TDerived record the handler chain in Log and Result. TListener catches the
 * probe message in WndProc instead and notes its visits in a vector that the listeners of a test
 * share, so the vector's order is the order of the broadcast.
 */
#include <mirage/core/Forms.h>
#include <mirage/stdctrls/Label.h>
#include <mirage/stdctrls/Panel.h>

#include <gtest/gtest.h>

#include <new>

using namespace Rtl;

namespace {

constexpr std::uint32_t MSG_PROBE = WM_USER + 1;
constexpr std::uint32_t MSG_OTHER = WM_USER + 2;

class TBase : public TGraphicControl {
    RTL_DECLARE_CLASS(TBase)
public:
    using TGraphicControl::TGraphicControl;
    std::vector<std::string> Log;
    std::int32_t Answer = 0;

    // Logs the number as an offset from WM_USER, so MSG_OTHER appears as "default 2". Result is
    // left alone, which is why a message nobody handles comes back as 0.
    void DefaultHandler(TMessage& M) override {
        Log.push_back("default " + std::to_string(M.Msg - WM_USER));
    }

protected:
    // Ends the chain: it does not call the inherited handler, so a probe leaves no "default" line.
    void Probe(TMessage& M) {
        Log.push_back("base");
        M.Result = 10;
    }
};

class TDerived : public TBase {
    RTL_DECLARE_CLASS(TDerived)
public:
    using TBase::TBase;

protected:
    // Hides TBase::Probe and does not override it, as neither is virtual. Which one runs is
    // settled by the message entries in StaticClassInfo.
    void Probe(TMessage& M) {
        Log.push_back("derived");
        // Has to come before the addition, because TBase::Probe assigns Result: 10 and then 1 more
        // gives 11. In the other order the 1 would be overwritten.
        RTL_INHERITED_MESSAGE(TDerived, M);
        M.Result += 1;
    }
    void Other(TMessage& M) {
        Log.push_back("other");
        RTL_INHERITED_MESSAGE(TDerived, M);
    }
};

// Built on the first call and kept. Asking the parent class for its info while building makes sure
// that the parent's table exists first.
const TClassInfo& TBase::StaticClassInfo() {
    static const TClassInfo I = TClassBuilder<TBase>("TBase", &TGraphicControl::StaticClassInfo())
                                    .Message(MSG_PROBE, &TBase::Probe)
                                    .Build();
    return I;
}

// Registers MSG_PROBE again, which puts TDerived::Probe in front of the base handler. MSG_OTHER
// has no entry in TBase, so its inherited call falls through to DefaultHandler.
const TClassInfo& TDerived::StaticClassInfo() {
    static const TClassInfo I = TClassBuilder<TDerived>("TDerived", &TBase::StaticClassInfo())
                                    .Message(MSG_PROBE, &TDerived::Probe)
                                    .Message(MSG_OTHER, &TDerived::Other)
                                    .Build();
    return I;
}

// Answers a broadcast by logging and, if asked, setting Result.
class TListener : public TGraphicControl {
public:
    // The listener only borrows Heard; the vector has to be alive whenever a probe message
    // arrives.
    TListener(TComponent* Owner, std::vector<TListener*>* Heard, std::int32_t Answer = 0)
        : TGraphicControl(Owner), FHeard(Heard), FAnswer(Answer) {}
    std::function<void()> OnHear;
    void WndProc(TMessage& M) override {
        if (M.Msg == MSG_PROBE) {
            FHeard->push_back(this);
            // Must be set up before OnHear runs, since afterwards the members, FAnswer included,
            // may be gone.
            TFreeTracker Alive(this);
            if (OnHear)
                OnHear();
            if (Alive) // the handler may free the listener
                M.Result = FAnswer;
            return;
        }
        TGraphicControl::WndProc(M);
    }

private:
    std::vector<TListener*>* FHeard;
    std::int32_t FAnswer;
};

} // namespace

TEST(Dispatch, HandlersRunByNumberAndCanCallTheInheritedOne) {
    TDerived D(nullptr);
    EXPECT_EQ(D.Perform(MSG_PROBE, 0, 0), 11);
    EXPECT_EQ(D.Log, (std::vector<std::string>{"derived", "base"}));
    D.Log.clear();
    EXPECT_EQ(D.Perform(MSG_OTHER, 0, 0), 0);
    EXPECT_EQ(D.Log, (std::vector<std::string>{"other", "default 2"}))
        << "an inherited call with no handler above reaches DefaultHandler";
    D.Log.clear();
    D.Perform(WM_USER + 9, 0, 0);
    EXPECT_EQ(D.Log, (std::vector<std::string>{"default 9"}));
}

TEST(Broadcast, ReachesEveryDirectChildInOrderUntilOneAnswers) {
    TForm F(nullptr);
    std::vector<TListener*> Heard;
    auto* A = new TListener(&F, &Heard);
    auto* B = new TListener(&F, &Heard, 7);
    auto* C = new TListener(&F, &Heard);
    auto* Panel = new TPanel(&F);
    auto* Grandchild = new TListener(&F, &Heard);
    for (TControl* X : {static_cast<TControl*>(A), static_cast<TControl*>(B),
                        static_cast<TControl*>(C), static_cast<TControl*>(Panel)})
        X->SetParent(&F);
    Grandchild->SetParent(Panel);

    TMessage M{MSG_PROBE, 0, 0, 0};
    F.Broadcast(M);
    EXPECT_EQ(Heard, (std::vector<TListener*>{A, B})) << "stops at the first non-zero Result";
    EXPECT_EQ(M.Result, 7);

    Heard.clear();
    // Left in place, B would stop the second broadcast with its 7 as well. Off the form it is no
    // longer a child, so the walk gets on to C and the panel.
    B->SetParent(nullptr);
    TMessage M2{MSG_PROBE, 0, 0, 0};
    F.Broadcast(M2);
    EXPECT_EQ(Heard, (std::vector<TListener*>{A, C})) << "grandchildren are not reached";
    delete B;
}

TEST(Broadcast, SurvivesAReceiverThatDestroysOrMovesItsSiblings) {
    TForm F(nullptr);
    std::vector<TListener*> Heard;
    auto* A = new TListener(&F, &Heard);
    auto* B = new TListener(&F, &Heard);
    auto* C = new TListener(&F, &Heard);
    auto* D = new TListener(&F, &Heard);
    auto* P = new TPanel(&F);
    for (TControl* X :
         {static_cast<TControl*>(A), static_cast<TControl*>(B), static_cast<TControl*>(C),
          static_cast<TControl*>(D), static_cast<TControl*>(P)})
        X->SetParent(&F);
    // A is first in line, so both changes happen in mid-walk: B is gone and C has another parent
    // before their turns come. Neither may be visited, yet D behind them must be.
    A->OnHear = [&] {
        delete B;
        C->SetParent(P);
    };
    TMessage M{MSG_PROBE, 0, 0, 0};
    F.Broadcast(M);
    EXPECT_EQ(Heard, (std::vector<TListener*>{A, D})) << "the siblings that stay still hear it";

    // A receiver that frees the parent ends the broadcast.
    auto* Q = new TPanel(&F);
    Q->SetParent(&F);
    auto* E = new TListener(&F, &Heard);
    auto* G = new TListener(&F, &Heard);
    E->SetParent(Q);
    G->SetParent(Q);
    // Freeing the panel destroys its children too: E, whose handler is still running, and G, which
    // has not had its turn. The walk may then touch neither the children nor Q itself.
    E->OnHear = [&] { delete Q; };
    Heard.clear();
    TMessage M2{MSG_PROBE, 0, 0, 0};
    Q->Broadcast(M2);
    EXPECT_EQ(Heard, (std::vector<TListener*>{E}));
}

// A receiver that frees a sibling and makes something new where it lay: the newcomer is not
// the sibling the broadcast took in, whatever it is.
TEST(Broadcast, WhatIsMadeWhereAFreedSiblingLayIsNotTakenForIt) {
    for (const bool NewcomerIsAChild : {true, false}) {
        SCOPED_TRACE(NewcomerIsAChild ? "a control on the same parent" : "a plain component");
        TForm F(nullptr);
        std::vector<TListener*> Heard;
        auto* A = new TListener(&F, &Heard);
        A->SetParent(&F);
        // The same storage for both, so the newcomer surely gets the freed one's address.
        alignas(TListener) unsigned char Storage[sizeof(TListener)];
        // Made without an owner and destroyed by hand, because the storage is on the stack and
        // must never be passed to delete.
        auto* B = new (Storage) TListener(nullptr, &Heard);
        B->SetParent(&F);
        TComponent* Newcomer = nullptr;
        A->OnHear = [&] {
            // Ends B's life but keeps its storage, while the broadcast that called A may still
            // remember the address.
            B->~TListener();
            if (NewcomerIsAChild) {
                auto* L = new (Storage) TListener(nullptr, &Heard);
                L->SetParent(&F);
                Newcomer = L;
            } else {
                Newcomer = new (Storage) TComponent(nullptr);
            }
        };
        TMessage M{MSG_PROBE, 0, 0, 0};
        F.Broadcast(M);
        EXPECT_EQ(Heard, (std::vector<TListener*>{A}));
        // Confirms that the address really was used again; otherwise the check above would prove
        // nothing.
        ASSERT_EQ(static_cast<void*>(Newcomer), static_cast<void*>(Storage));
        if (auto* L = dynamic_cast<TListener*>(Newcomer)) {
            // The form outlives Storage, so the newcomer has to leave it before it is destroyed.
            L->SetParent(nullptr);
            L->~TListener();
        } else {
            Newcomer->~TComponent();
        }
    }
}

TEST(ParentFont, FollowsTheParentUntilTheControlGetsItsOwnFont) {
    TForm F(nullptr);
    auto* P = new TPanel(&F);
    P->SetParent(&F);
    auto* L = new TLabel(&F);
    L->SetParent(P);
    F.Font().SetHeight(-20);
    EXPECT_EQ(P->Font().Height(), -20);
    EXPECT_EQ(L->Font().Height(), -20) << "reaches grandchildren with ParentFont";
    EXPECT_TRUE(L->ParentFont());
    // Touching the label's own font ends ParentFont but keeps the rest of what was inherited, so
    // the height stays at -20 when the form goes to -9.
    L->Font().SetName("DejaVu Serif");
    EXPECT_FALSE(L->ParentFont());
    F.Font().SetHeight(-9);
    EXPECT_EQ(L->Font().Height(), -20);
    // Takes over the parent's font at once, without waiting for its next change.
    L->SetParentFont(true);
    EXPECT_EQ(L->Font().Height(), -9);
}

TEST(Messages, PropertyChangesSendTheirNotices) {
    TForm F(nullptr);
    TDerived D(nullptr);
    D.SetParent(&F);
    // Read after SetParent, so that repaints caused by the insertion are not counted.
    int Before = D.PaintCounts().Invalidates;
    D.SetEnabled(false);
    D.SetCaption("x");
    D.Font().SetHeight(-30);
    EXPECT_EQ(D.PaintCounts().Invalidates, Before + 3)
        << "CM_ENABLEDCHANGED, CM_TEXTCHANGED and CM_FONTCHANGED each invalidate";
    // D lives on the stack, so the form must not keep it among the children it frees.
    D.SetParent(nullptr);
}
