#include <mirage/stdctrls/ButtonModel.h>

#include <mirage/core/Mouse.h>
#include <mirage/stdctrls/Label.h>

#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace Rtl {

// The groups of one kind of button on a parent that is being read. Outside reading a member
// announces itself (after its GroupIndex or AllowAllUp changed, or it went down) with
// CM_BUTTONPRESSED through the parent's Broadcast, which walks every child: a form of N members
// of one group took N walks over up to N siblings. While the parent is read, each kind of
// button keeps on it an index of its groups (the members, those that are down, and the
// AllowAllUp they all hold when it is known), and an announcement is handed only to the members
// it changes: the down ones if the sender is down, all of them if their AllowAllUp may differ
// from the sender's. Each gets it as the message, through its own dispatch (a descendant's
// handler or window procedure sees it as outside reading), in the order they joined the group;
// children that are not members, and members it does not change, are not told. The handler of
// the message drops the index when a message reaches it from anywhere else, as one from outside
// may change a member behind the index's back; so does an announcement that leaves a receiver
// otherwise than the handler of this kind would (a descendant's handler did something else) or
// that a receiver answers (a broadcast would stop there).
class TButtonGroups final : public TWinControl::TChildIndex {
public:
    explicit TButtonGroups(const TButtonKind& Kind) : FKind(Kind) {}

    // Announces Sender to its group on its parent if the parent is being read, and returns
    // true; otherwise drops the index and returns false, and the caller broadcasts.
    static bool Announce(TButtonModel& Sender) {
        TWinControl* Parent = Sender.FControl.Parent();
        if (!Parent->HasState(csReading)) {
            Forget(Parent, Sender.FKind);
            return false;
        }
        auto* Index = static_cast<TButtonGroups*>(Parent->ChildIndex(Sender.FKind.Class));
        if (!Index) {
            auto Made = std::make_unique<TButtonGroups>(Sender.FKind);
            for (int I = 0; I < Parent->ControlCount(); ++I)
                if (TButtonModel* B = Sender.FKind.ModelOf(Parent->Controls(I));
                    B && B->FGroupIndex)
                    Made->Add(*B);
            Index = Made.get();
            Parent->SetChildIndex(Sender.FKind.Class, std::move(Made));
        }
        Index->Deliver(Sender, *Parent);
        return true;
    }

    // The message an announcement is handing to the members it changes, while it does.
    static const TMessage* Delivering() { return GDelivering; }

    static void Forget(TWinControl* Parent, const TButtonKind& Kind) {
        if (Parent && Parent->ChildIndex(Kind.Class))
            Parent->SetChildIndex(Kind.Class, nullptr);
    }

    // A button that arrives already in a group was not announced: its group is no longer
    // known. One without a group joins through its own announcement.
    bool Admits(const TControl& Control) const override {
        // Only read: the kind finds models through the controls that hold them.
        const TButtonModel* B = FKind.ModelOf(const_cast<TControl*>(&Control));
        return !B || B->FGroupIndex == 0;
    }

private:
    struct TGroup {
        std::vector<TButtonModel*> Members; // in the order they joined; may hold some that left
        std::vector<TButtonModel*> Down;    // as Members; at most the last sender once one was down
        bool AllowAllUp = false;            // what every member holds, when Known
        bool Known = false;
    };

    // Members leave a group silently only for GroupIndex 0; any other change is announced.
    bool In(TButtonModel* B, int Group) const {
        auto It = FGroupOf.find(B);
        return It != FGroupOf.end() && It->second == Group && B->FGroupIndex == Group;
    }

    void Add(TButtonModel& B) {
        TGroup& G = FGroups[B.FGroupIndex];
        if (G.Members.empty()) {
            G.AllowAllUp = B.FAllowAllUp;
            G.Known = true;
        } else if (G.AllowAllUp != B.FAllowAllUp) {
            G.Known = false;
        }
        G.Members.push_back(&B);
        if (B.FDown)
            G.Down.push_back(&B);
        FGroupOf[&B] = B.FGroupIndex;
    }

    void Deliver(TButtonModel& Sender, TWinControl& Parent) {
        const int Group = Sender.FGroupIndex;
        TGroup& G = FGroups[Group];
        if (auto [It, New] = FGroupOf.try_emplace(&Sender, Group); New || It->second != Group) {
            It->second = Group;
            G.Members.push_back(&Sender);
        }
        // The members that leave the group for 0 are dropped from it here.
        auto Drop = [&](std::vector<TButtonModel*>& V) {
            std::erase_if(V, [&](TButtonModel* B) {
                if (In(B, Group))
                    return false;
                if (auto It = FGroupOf.find(B); It != FGroupOf.end() && It->second == Group)
                    FGroupOf.erase(It);
                return true;
            });
        };
        Drop(G.Down);
        std::vector<TButtonModel*> To;
        if (!G.Known || G.AllowAllUp != Sender.FAllowAllUp) {
            Drop(G.Members);
            // A member that came back from another group is listed again: told once, at the
            // place it first joined.
            std::unordered_set<const TButtonModel*> Seen;
            std::erase_if(G.Members, [&](TButtonModel* B) { return !Seen.insert(B).second; });
            To = G.Members;
        } else if (Sender.FDown) {
            To = G.Down;
        }
        std::erase(To, &Sender);
        // What the group holds once they have it; the index is not touched while they take it,
        // as a receiver may change the children and the parent drop it.
        G.AllowAllUp = Sender.FAllowAllUp;
        G.Known = true;
        if (Sender.FDown)
            G.Down.assign(1, &Sender);
        // A model lives as long as its control: each receiver is looked at only once its
        // control is found alive (the same one, by serial) under the parent and in the group.
        struct TReceiver {
            TButtonModel* Model;
            const TComponent* Control;
            std::uint64_t Serial;
        };
        std::vector<TReceiver> Receivers;
        Receivers.reserve(To.size());
        for (TButtonModel* B : To)
            Receivers.push_back({B, &B->FControl, B->FControl.Serial()});
        const TButtonKind& Kind = FKind; // the index may be gone once a receiver has it
        TMessage M{CM_BUTTONPRESSED, Group,
                   reinterpret_cast<std::intptr_t>(static_cast<TComponent*>(&Sender.FControl)), 0};
        const TMessage* const Outer = std::exchange(GDelivering, &M);
        struct TRestore {
            const TMessage* Outer;
            ~TRestore() { GDelivering = Outer; }
        } Restore{Outer};
        TFreeTracker ParentAlive(&Parent);
        TFreeTracker SenderAlive(&Sender.FControl);
        bool Holds = true;
        for (const TReceiver& R : Receivers) {
            if (!ParentAlive || !SenderAlive)
                return;
            const TComponent* Live = FindLiveComponent(reinterpret_cast<std::intptr_t>(R.Control));
            if (!Live || Live->Serial() != R.Serial || R.Model->FControl.Parent() != &Parent ||
                R.Model->FGroupIndex != Group)
                continue;
            TFreeTracker ReceiverAlive(&R.Model->FControl);
            R.Model->FControl.WndProc(M);
            if (!ParentAlive || !SenderAlive)
                return;
            if (ReceiverAlive && !R.Model->Took(Sender))
                Holds = false;
            if (M.Result != 0) {
                Holds = false;
                break;
            }
        }
        if (!Holds)
            Forget(&Parent, Kind);
    }

    static inline const TMessage* GDelivering = nullptr;
    const TButtonKind& FKind;
    std::unordered_map<int, TGroup> FGroups;
    std::unordered_map<const TButtonModel*, int> FGroupOf;
};

TButtonModel::TButtonModel(TGraphicControl& Control, const TButtonKind& Kind,
                           const TButtonRules& Rules)
    : FControl(Control), FKind(Kind), FRules(Rules) {}

// Setters.

void TButtonModel::SetGroupIndex(int Value) {
    if (Value == FGroupIndex)
        return;
    FGroupIndex = Value;
    UpdateExclusive();
}

void TButtonModel::SetAllowAllUp(bool Value) {
    if (Value == FAllowAllUp)
        return;
    FAllowAllUp = Value;
    UpdateExclusive();
}

void TButtonModel::SetDown(bool Value) {
    if (FGroupIndex == 0)
        Value = false;
    if (Value == FDown)
        return;
    if (FDown && !FAllowAllUp)
        return;
    FDown = Value;
    if (Value) {
        // Pressed: the release that led here repaints. Disabled: the next paint decides.
        if (FState == TButtonState::bsUp)
            FControl.Invalidate();
        FState = TButtonState::bsExclusive;
        UpdateExclusive();
    } else {
        FState = TButtonState::bsUp;
        FControl.Repaint();
    }
}

void TButtonModel::SetFlat(bool Value) {
    if (Value == FFlat)
        return;
    FFlat = Value;
    FControl.Invalidate();
}

void TButtonModel::SetMargin(int Value) {
    if (Value == FMargin || Value < -1)
        return;
    FMargin = Value;
    FControl.Invalidate();
}

void TButtonModel::SetSpacing(int Value) {
    if (Value == FSpacing)
        return;
    FSpacing = Value;
    FControl.Invalidate();
}

// The group protocol.

void TButtonModel::UpdateExclusive() {
    if (FGroupIndex == 0 || !FControl.Parent())
        return;
    // While the parent is read, through its index of the groups (the same members change).
    if (TButtonGroups::Announce(*this))
        return;
    TMessage M;
    M.Msg = CM_BUTTONPRESSED;
    M.WParam = FGroupIndex;
    M.LParam = reinterpret_cast<std::intptr_t>(static_cast<TComponent*>(&FControl));
    M.Result = 0;
    FControl.Parent()->Broadcast(M);
}

// Other kinds of button use the same message number for groups of their own; only a live
// button of this kind counts as a sender, and anything else in LParam is ignored.
void TButtonModel::ButtonPressed(TMessage& Message) {
    if (Message.WParam != FGroupIndex)
        return;
    TButtonModel* Sender = FKind.ModelOf(FindLiveComponent(Message.LParam));
    if (!Sender || Sender == this)
        return;
    if (&Message != TButtonGroups::Delivering())
        TButtonGroups::Forget(FControl.Parent(), FKind);
    ButtonPressedBy(*Sender);
}

bool TButtonModel::Took(const TButtonModel& Sender) const {
    return FAllowAllUp == Sender.FAllowAllUp && !(FDown && Sender.FDown);
}

void TButtonModel::ButtonPressedBy(const TButtonModel& Sender) {
    if (Sender.FDown && FDown) {
        FDown = false;
        FState = TButtonState::bsUp;
        FControl.Invalidate();
    }
    FAllowAllUp = Sender.FAllowAllUp;
}

// Painting.

void TButtonModel::FollowEnabled() {
    if (!FControl.Enabled()) {
        FState = TButtonState::bsDisabled;
        FTracking = false;
    } else if (FState == TButtonState::bsDisabled) {
        FState = FDown && FGroupIndex != 0 ? TButtonState::bsExclusive : TButtonState::bsUp;
    }
}

bool TButtonModel::ShowsFlatEdge() const {
    const bool Hot = FMouseInside && FState != TButtonState::bsDisabled;
    return LooksPressed() || Hot || FControl.HasState(csDesigning);
}

// Input.

bool TButtonModel::Inside(int X, int Y) const {
    return X >= 0 && X < FControl.ClientWidth() && Y >= 0 && Y <= FControl.ClientHeight();
}

// The inherited handling of a message the control hands over.
void TButtonModel::Inherited(TMessage& Message) {
    FControl.DispatchFrom(FKind.Class->Parent, Message);
}

void TButtonModel::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TFreeTracker Alive(&FControl);
    FControl.TGraphicControl::MouseDown(Button, Shift, X, Y);
    if (!Alive || Button != TMouseButton::mbLeft || !FControl.Enabled())
        return;
    if (!FDown) {
        FState = TButtonState::bsDown;
        FControl.Invalidate();
    }
    FTracking = true;
}

// While a press lasts:
//   pointer inside: Down (Exclusive when latched) | outside: Up (Exclusive when latched)
void TButtonModel::MouseMove(TShiftState Shift, int X, int Y) {
    TFreeTracker Alive(&FControl);
    FControl.TGraphicControl::MouseMove(Shift, X, Y);
    if (!Alive)
        return;
    if (!FTracking) {
        if (FRules.TrackOnMove && !FMouseInside)
            UpdateTracking();
        return;
    }
    TButtonState NewState = FDown ? TButtonState::bsExclusive : TButtonState::bsUp;
    if (Inside(X, Y))
        NewState = FDown ? TButtonState::bsExclusive : TButtonState::bsDown;
    if (NewState != FState) {
        FState = NewState;
        FControl.Invalidate();
    }
}

// The release of any mouse button ends a press the left one began:
//   push button: Up, Click if inside | grouped, inside: toggles Down, Click |
//   grouped, outside: Exclusive when Down (else Up or as it was, by the rules), no Click
void TButtonModel::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TFreeTracker Alive(&FControl);
    FControl.TGraphicControl::MouseUp(Button, Shift, X, Y);
    if (!Alive || !FTracking)
        return;
    FTracking = false;
    const bool ReleasedInside = Inside(X, Y);
    if (FGroupIndex == 0) {
        FState = TButtonState::bsUp;
        FMouseInside = false;
        if (ReleasedInside)
            FControl.Invalidate();
    } else if (ReleasedInside) {
        SetDown(!FDown);
        if (!Alive)
            return;
        if (FDown)
            FControl.Repaint();
    } else {
        if (FDown)
            FState = TButtonState::bsExclusive;
        else if (FRules.RaiseOnReleaseOutside)
            FState = TButtonState::bsUp;
        FControl.Repaint();
    }
    if (!Alive)
        return;
    if (ReleasedInside) {
        FControl.Click();
        if (!Alive)
            return;
    }
    UpdateTracking();
}

void TButtonModel::LButtonDblClk(TMessage& Message) {
    TFreeTracker Alive(&FControl);
    Inherited(Message);
    if (Alive && FDown)
        FControl.DblClick();
}

// The accelerator only fires Click: it neither presses nor toggles the button.
bool TButtonModel::DialogChar(TMessage& Message) {
    if (!IsAccel(AsDialogChar(Message).CharCode, FControl.Caption()) || !FControl.Enabled())
        return false;
    if (FRules.AccelNeedsShowing &&
        !(FControl.Visible() && FControl.Parent() && FControl.Parent()->Showing()))
        return false;
    FControl.Click();
    Message.Result = 1;
    return true;
}

void TButtonModel::EnabledChanged() {
    TFreeTracker Alive(&FControl);
    UpdateTracking();
    if (Alive)
        FControl.Repaint();
}

// Entering paints at once, leaving paints later; while a press lasts leaving keeps the flag.
void TButtonModel::MouseEnter(TMessage& Message) {
    TFreeTracker Alive(&FControl);
    Inherited(Message);
    if (!Alive)
        return;
    if (FFlat && !FMouseInside && FControl.Enabled()) {
        FMouseInside = true;
        FControl.Repaint();
    }
}

void TButtonModel::MouseLeave(TMessage& Message) {
    TFreeTracker Alive(&FControl);
    Inherited(Message);
    if (!Alive)
        return;
    if (FFlat && FMouseInside && FControl.Enabled() && !FTracking) {
        FMouseInside = false;
        FControl.Invalidate();
    }
}

// The flag is first set to the opposite of the truth, so the message sent next always finds it
// in the state that makes its handler act.
void TButtonModel::UpdateTracking() {
    if (!FFlat || !FControl.Enabled())
        return;
    TPoint P;
    GetCursorPos(P);
    const bool Over = FindDragTarget(P, true) == &FControl;
    FMouseInside = !Over;
    FControl.Perform(Over ? CM_MOUSEENTER : CM_MOUSELEAVE, 0, 0);
}

} // namespace Rtl
