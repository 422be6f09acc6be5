#pragma once
// The groups of toggle buttons on a parent that is being read. Outside reading a member
// announces itself (after its GroupIndex or AllowAllUp changed, or it went down) with
// CM_BUTTONPRESSED through the parent's Broadcast, which walks every child: a form of N members
// of one group took N walks over up to N siblings. While the parent is read, each kind of
// button keeps on it an index of its groups (the members, those that are down, and the
// AllowAllUp they all hold when it is known), and an announcement is handed only to the members
// it changes: the down ones if the sender is down, all of them if their AllowAllUp may differ
// from the sender's. They change as the broadcast would change them, in the order of the
// children, since the same handler does it.
//
// TButton provides GroupIndex(), Down(), AllowAllUp(), and ButtonPressedBy(Sender), which does
// for a sender of its kind and group what its CM_BUTTONPRESSED handler does; the handler calls
// Forget first, as a message from outside may change a member behind the index's back.

#include "core/WinControl.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace Rtl {

template <class TButton> class TButtonGroups final : public TWinControl::TChildIndex {
public:
    // Announces Sender to its group on its parent if the parent is being read, and returns
    // true; otherwise drops the index and returns false, and the caller broadcasts.
    static bool Announce(TButton& Sender) {
        TWinControl* Parent = Sender.Parent();
        if (!Parent->HasState(csReading)) {
            Forget(Parent);
            return false;
        }
        auto* Index = static_cast<TButtonGroups*>(Parent->ChildIndex(Key()));
        if (!Index) {
            auto Made = std::make_unique<TButtonGroups>();
            for (int I = 0; I < Parent->ControlCount(); ++I)
                if (auto* B = dynamic_cast<TButton*>(Parent->Controls(I)); B && B->GroupIndex())
                    Made->Add(*B);
            Index = Made.get();
            Parent->SetChildIndex(Key(), std::move(Made));
        }
        Index->Deliver(Sender, *Parent);
        return true;
    }

    static void Forget(TWinControl* Parent) {
        if (Parent && Parent->ChildIndex(Key()))
            Parent->SetChildIndex(Key(), nullptr);
    }

    // A button that arrives already in a group was not announced: its group is no longer
    // known. One without a group joins through its own announcement.
    bool Admits(const TControl& Control) const override {
        auto* B = dynamic_cast<const TButton*>(&Control);
        return !B || B->GroupIndex() == 0;
    }

private:
    struct TGroup {
        std::vector<TButton*> Members; // in the order they joined; may hold some that left
        std::vector<TButton*> Down;    // as Members; at most the last sender once one was down
        bool AllowAllUp = false;       // what every member holds, when Known
        bool Known = false;
    };

    static const void* Key() { return &TButton::StaticClassInfo(); }

    // Members leave a group silently only for GroupIndex 0; any other change is announced.
    bool In(TButton* B, int Group) const {
        auto It = FGroupOf.find(B);
        return It != FGroupOf.end() && It->second == Group && B->GroupIndex() == Group;
    }

    void Add(TButton& B) {
        TGroup& G = FGroups[B.GroupIndex()];
        if (G.Members.empty()) {
            G.AllowAllUp = B.AllowAllUp();
            G.Known = true;
        } else if (G.AllowAllUp != B.AllowAllUp()) {
            G.Known = false;
        }
        G.Members.push_back(&B);
        if (B.Down())
            G.Down.push_back(&B);
        FGroupOf[&B] = B.GroupIndex();
    }

    void Deliver(TButton& Sender, TWinControl& Parent) {
        const int Group = Sender.GroupIndex();
        TGroup& G = FGroups[Group];
        if (auto [It, New] = FGroupOf.try_emplace(&Sender, Group); New || It->second != Group) {
            It->second = Group;
            G.Members.push_back(&Sender);
        }
        // The members that leave the group for 0 are dropped from it here.
        auto Drop = [&](std::vector<TButton*>& V) {
            std::erase_if(V, [&](TButton* B) {
                if (In(B, Group))
                    return false;
                if (auto It = FGroupOf.find(B); It != FGroupOf.end() && It->second == Group)
                    FGroupOf.erase(It);
                return true;
            });
        };
        Drop(G.Down);
        std::vector<TButton*> To;
        if (!G.Known || G.AllowAllUp != Sender.AllowAllUp()) {
            Drop(G.Members);
            To = G.Members;
        } else if (Sender.Down()) {
            To = G.Down;
        }
        std::erase(To, &Sender);
        // What the group holds once they have it; the index is not touched while they take it,
        // as a receiver may change the children and the parent drop it.
        G.AllowAllUp = Sender.AllowAllUp();
        G.Known = true;
        if (Sender.Down())
            G.Down.assign(1, &Sender);
        std::vector<std::uint64_t> Serials;
        Serials.reserve(To.size());
        for (TButton* B : To)
            Serials.push_back(B->Serial());
        TFreeTracker ParentAlive(&Parent);
        TFreeTracker SenderAlive(&Sender);
        for (std::size_t I = 0; I < To.size(); ++I) {
            if (!ParentAlive || !SenderAlive)
                return;
            const TComponent* Live =
                FindLiveComponent(reinterpret_cast<std::intptr_t>(static_cast<TComponent*>(To[I])));
            if (Live && Live->Serial() == Serials[I] && To[I]->Parent() == &Parent &&
                To[I]->GroupIndex() == Group)
                To[I]->ButtonPressedBy(Sender);
        }
    }

    std::unordered_map<int, TGroup> FGroups;
    std::unordered_map<const TButton*, int> FGroupOf;
};

} // namespace Rtl
