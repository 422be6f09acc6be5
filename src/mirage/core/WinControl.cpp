#include <mirage/core/WinControl.h>

#include <mirage/core/Forms.h>

#include <algorithm>

namespace Rtl {

const TClassInfo& TWinControl::StaticClassInfo() {
    static const TClassInfo Info =
        TClassBuilder<TWinControl>("TWinControl", &TControl::StaticClassInfo())
            .Unit("Controls")
            .Message(CM_FONTCHANGED, &TWinControl::CMFontChanged)
            .Message(CM_COLORCHANGED, &TWinControl::CMColorChanged)
            .Message(CM_SHOWHINTCHANGED, &TWinControl::CMShowHintChanged)
            .Message(CM_DIALOGCHAR, &TWinControl::CMDialogChar)
            .Message(CM_SYSCOLORCHANGE, &TWinControl::CMSysColorChange)
            .Message(CM_ENABLEDCHANGED, &TWinControl::CMEnabledChanged)
            .Message(CM_ENTER, &TWinControl::CMEnter)
            .Message(CM_EXIT, &TWinControl::CMExit)
            .Message(WM_KEYDOWN, &TWinControl::WMKeyDown)
            .Message(WM_KEYUP, &TWinControl::WMKeyUp)
            .Message(WM_CHAR, &TWinControl::WMChar)
            .Build();
    return Info;
}

const TClassInfo& TCustomControl::StaticClassInfo() {
    static const TClassInfo Info =
        TClassBuilder<TCustomControl>("TCustomControl", &TWinControl::StaticClassInfo())
            .Unit("Controls")
            .Build();
    return Info;
}

bool IsWinControl(const TControl* Control) {
    return dynamic_cast<const TWinControl*>(Control) != nullptr;
}

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

TWinControl::~TWinControl() {
    SetComponentState(csDestroying, true);
    FreeChildren();
}

namespace {

// Controls freed inside one another: a parent frees its children in its destructor. Beyond
// this many, a child is taken off its parent (and a component off its owner) and freed once the
// outermost is done, so that a tree as deep as code makes it costs no stack.
constexpr int MaxNestedFrees = 32;
int GNestedFrees = 0;
std::vector<std::pair<TComponent*, std::uint64_t>> GQueuedFrees; // with the serial

} // namespace

void TWinControl::FreeChildren() {
    struct TNested {
        TNested() { ++GNestedFrees; }
        ~TNested() { --GNestedFrees; }
    } Nested;
    const bool Queue = GNestedFrees > MaxNestedFrees;
    // A parent frees the controls still on it, whoever owns them.
    while (!FWinControls.empty() || !FControls.empty()) {
        TControl* C = !FWinControls.empty() ? FWinControls.back() : FControls.back();
        RemoveControl(C);
        if (Queue)
            GQueuedFrees.emplace_back(C, C->Serial());
        else
            delete C;
    }
    if (Queue) {
        // What it owns would be freed from its destructor in turn, one level deeper each.
        while (ComponentCount() > 0) {
            TComponent* C = Components(ComponentCount() - 1);
            RemoveComponent(C);
            GQueuedFrees.emplace_back(C, C->Serial());
        }
        return;
    }
    if (GNestedFrees > 1)
        return;
    while (!GQueuedFrees.empty()) {
        auto [C, Serial] = GQueuedFrees.back();
        GQueuedFrees.pop_back();
        const TComponent* Live = FindLiveComponent(reinterpret_cast<std::intptr_t>(C));
        if (Live && Live->Serial() == Serial)
            delete C;
    }
}

TControl* TWinControl::Controls(int Index) const {
    auto I = std::size_t(Index);
    if (I < FControls.size())
        return FControls[I];
    return FWinControls.at(I - FControls.size());
}

bool TWinControl::ContainsControl(const TControl* Control) const {
    // A control is in its parent's lists exactly while its parent is that parent.
    return Control && Control->FParent == this;
}

void TWinControl::InsertControl(TControl* Control) {
    if (!Control || ContainsControl(Control))
        return;
    // Only a control with children can be an ancestor (the walk is not made for each control
    // of a deep tree built from the top).
    if (Control == this ||
        (IsWinControl(Control) && static_cast<const TWinControl*>(Control)->ControlCount() > 0))
        for (const TWinControl* P = this; P; P = P->Parent())
            if (P == Control)
                throw EInvalidOperation("A control cannot be its own ancestor's child");
    if (Control->FParent)
        Control->FParent->RemoveControl(Control);
    if (auto* W = dynamic_cast<TWinControl*>(Control); W && W->FTabOrder < 0)
        W->FTabOrder = int(FWinControls.size());
    (IsWinControl(Control) ? FWinControls : FControls).push_back(Control);
    Control->FParent = this;
    Control->PlaceChanged(this);
    std::erase_if(FChildIndexes, [Control](const auto& I) { return !I.second->Admits(*Control); });
    // What the child follows of its parent. One being read takes the rest once its properties
    // are read (they decide what it follows: a stored Color sets ParentColor False), in Loaded.
    if (!Control->HasState(csReading))
        Control->TakeFromParent();
    else
        Control->Perform(CM_PARENTFONTCHANGED, 0, 0);
    Control->Invalidate();
    Control->UpdateAnchorRules();
    if (Control->Align() != TAlign::alNone && Control->Visible())
        Realign();
}

void TWinControl::RemoveControl(TControl* Control) {
    if (!Control || Control->FParent != this)
        return;
    // The focus does not stay on a control that leaves its form.
    if (TCustomForm* Form = ParentForm())
        Form->ControlRemoving(*Control);
    // Its place must be repainted.
    if (Control->Showing())
        if (TCustomForm* Form = ParentForm())
            Form->InvalidateRect(Control->BoundsRect().Offset(FormOrigin().X, FormOrigin().Y));
    // Both lists, windowed ones (the fewer) first: a control leaving from its destructor no
    // longer tells its kind. From the back: a parent destroys its children last first, so
    // freeing a form of thousands does not walk the list for each.
    auto Erase = [Control](std::vector<TControl*>& V) {
        auto It = std::find(V.rbegin(), V.rend(), Control);
        if (It == V.rend())
            return false;
        V.erase(std::next(It).base());
        return true;
    };
    if (!Erase(FWinControls))
        Erase(FControls);
    Control->FParent = nullptr;
    Control->PlaceChanged(this);
    ++FRemovals;
    FChildIndexes.clear();
    if (Control->Align() != TAlign::alNone && Control->Visible())
        Realign();
}

TWinControl::TChildIndex* TWinControl::ChildIndex(const void* Key) const {
    for (const auto& [K, Index] : FChildIndexes)
        if (K == Key)
            return Index.get();
    return nullptr;
}

void TWinControl::SetChildIndex(const void* Key, std::unique_ptr<TChildIndex> Index) {
    std::erase_if(FChildIndexes, [Key](const auto& I) { return I.first == Key; });
    if (Index)
        FChildIndexes.emplace_back(Key, std::move(Index));
}

void TWinControl::Loaded() {
    TControl::Loaded();
    FChildIndexes.clear();
    // Read with the sizes as stored; laid out now, as a whole (the children's anchor distances
    // were taken against this control's stored size while they were read).
    if (!AlignDisabled() && !FAligning) {
        AlignControls();
        RunQueuedLayouts();
    } else
        FAlignPending = true;
}

void TWinControl::BringToFront(TControl* Control) {
    auto& V = IsWinControl(Control) ? FWinControls : FControls;
    auto It = std::find(V.begin(), V.end(), Control);
    if (It == V.end())
        return;
    V.erase(It);
    V.push_back(Control);
    Control->Invalidate();
}

void TWinControl::SendToBack(TControl* Control) {
    auto& V = IsWinControl(Control) ? FWinControls : FControls;
    auto It = std::find(V.begin(), V.end(), Control);
    if (It == V.end())
        return;
    V.erase(It);
    V.insert(V.begin(), Control);
    Control->Invalidate();
}

std::vector<TWinControl::TChildEntry> TWinControl::ChildSnapshot() const {
    std::vector<TChildEntry> Snapshot;
    Snapshot.reserve(FControls.size() + FWinControls.size());
    for (const auto* List : {&FControls, &FWinControls})
        for (TControl* C : *List)
            Snapshot.push_back({C, C->Serial()});
    return Snapshot;
}

bool TWinControl::StillChild(const TChildEntry& Entry, std::uint64_t RemovalsBefore) const {
    // A receiver may have destroyed or moved siblings (or itself). Every child that goes leaves
    // through RemoveControl, so while nothing has left, the snapshot holds children only; once
    // something has, an entry counts only if the component at its address is the very one
    // taken (another may have been made there since) and still a child.
    if (FRemovals == RemovalsBefore)
        return true;
    const TComponent* Live = FindLiveComponent(
        reinterpret_cast<std::intptr_t>(static_cast<const TComponent*>(Entry.Control)));
    return Live && Live->Serial() == Entry.Serial && Entry.Control->Parent() == this;
}

void TWinControl::SendToChildren(TMessage& Message, bool UntilAnswered) {
    const std::vector<TChildEntry> Snapshot = ChildSnapshot();
    const std::uint64_t Removals = FRemovals;
    TFreeTracker SelfAlive(this);
    for (const TChildEntry& Entry : Snapshot) {
        if (!SelfAlive)
            return;
        if (!StillChild(Entry, Removals))
            continue;
        if (!UntilAnswered)
            Message.Result = 0;
        Entry.Control->WndProc(Message);
        if (UntilAnswered && Message.Result != 0)
            return;
    }
}

void TWinControl::Broadcast(TMessage& Message) {
    SendToChildren(Message, true);
}

namespace {

// Notifications passed down inside one another: a font set on a parent reaches its children,
// which pass it on to theirs from their handlers. Beyond this many, a notification waits in a
// queue until the outermost one is done, so that a tree as deep as code makes it costs no stack.
constexpr int MaxNestedNotifications = 32;
int GNestedNotifications = 0;
struct TQueuedNotification {
    TWinControl* Control;
    std::uint64_t Serial;
    std::uint32_t Msg;
};
std::vector<TQueuedNotification> GQueuedNotifications;
bool GRunningQueuedNotifications = false;

} // namespace

void TWinControl::NotifyControls(std::uint32_t Msg) {
    if (GNestedNotifications >= MaxNestedNotifications) {
        GQueuedNotifications.push_back({this, Serial(), Msg});
        return;
    }
    {
        struct TNested {
            TNested() { ++GNestedNotifications; }
            ~TNested() { --GNestedNotifications; }
        } Nested;
        TMessage M{Msg, 0, 0, 0};
        SendToChildren(M, false);
    }
    if (GNestedNotifications > 0 || GRunningQueuedNotifications)
        return;
    GRunningQueuedNotifications = true;
    struct TDone {
        ~TDone() { GRunningQueuedNotifications = false; }
    } Done;
    // In the order they were queued; each may queue more, deeper down.
    std::size_t I = 0;
    try {
        for (; I < GQueuedNotifications.size(); ++I) {
            const TQueuedNotification Q = GQueuedNotifications[I];
            const TComponent* Live = FindLiveComponent(
                reinterpret_cast<std::intptr_t>(static_cast<const TComponent*>(Q.Control)));
            if (Live && Live->Serial() == Q.Serial)
                Q.Control->NotifyControls(Q.Msg);
        }
    } catch (...) {
        GQueuedNotifications.erase(GQueuedNotifications.begin(),
                                   GQueuedNotifications.begin() + std::ptrdiff_t(I) + 1);
        throw;
    }
    GQueuedNotifications.clear();
}

TControl* TWinControl::ControlAtPos(TPoint Pos, bool AllowDisabled, bool AllowWinControls) const {
    auto Hit = [&](TControl* C) {
        return C->Visible() && (AllowDisabled || C->Enabled()) && C->BoundsRect().Contains(Pos);
    };
    if (AllowWinControls)
        for (auto It = FWinControls.rbegin(); It != FWinControls.rend(); ++It)
            if (Hit(*It))
                return *It;
    for (auto It = FControls.rbegin(); It != FControls.rend(); ++It)
        if (Hit(*It))
            return *It;
    return nullptr;
}

void TWinControl::GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) {
    TComponent::GetChildren(Proc, Root);
    for (TControl* C : FControls)
        if (C->Owner() == Root)
            Proc(C);
    for (TControl* C : FWinControls)
        if (C->Owner() == Root)
            Proc(C);
}

void TWinControl::CMFontChanged(TMessage& M) {
    TControl::CMFontChanged(M);
    NotifyControls(CM_PARENTFONTCHANGED);
}

void TWinControl::CMColorChanged(TMessage& M) {
    TControl::CMColorChanged(M);
    NotifyControls(CM_PARENTCOLORCHANGED);
}

void TWinControl::CMShowHintChanged(TMessage&) {
    NotifyControls(CM_PARENTSHOWHINTCHANGED);
}

namespace {

// The accelerator walk under way: the control it is handing the message to.
struct TDialogCharWalk {
    const TWinControl* Delivering = nullptr;
    bool PassOn = false; // that control would pass it on to its children
};
TDialogCharWalk* GDialogCharWalk = nullptr;

} // namespace

void TWinControl::CMDialogChar(TMessage& M) {
    // A control the walk hands the message to passes it on to its children: the walk goes
    // there itself, next, rather than by a call per level.
    if (GDialogCharWalk && GDialogCharWalk->Delivering == this) {
        GDialogCharWalk->PassOn = true;
        return;
    }
    // To every child in turn, until one answers; into each windowed child's children before
    // the next child, as each would pass it on.
    TDialogCharWalk Walk;
    struct TRestore {
        TDialogCharWalk* Outer = GDialogCharWalk;
        ~TRestore() { GDialogCharWalk = Outer; }
    } Restore;
    GDialogCharWalk = &Walk;
    struct TLevel {
        TWinControl* Parent;
        TFreeTracker Alive;
        std::vector<TChildEntry> Snapshot;
        std::uint64_t Removals;
        std::size_t Next = 0;
    };
    std::vector<TLevel> Stack;
    Stack.push_back({this, TFreeTracker(this), ChildSnapshot(), FRemovals});
    while (!Stack.empty()) {
        TLevel& L = Stack.back();
        if (!L.Alive || L.Next == L.Snapshot.size()) {
            Stack.pop_back();
            continue;
        }
        const TChildEntry E = L.Snapshot[L.Next++];
        if (!L.Parent->StillChild(E, L.Removals))
            continue;
        auto* W = dynamic_cast<TWinControl*>(E.Control);
        Walk.Delivering = W;
        Walk.PassOn = false;
        TFreeTracker ChildAlive(E.Control);
        E.Control->WndProc(M);
        Walk.Delivering = nullptr;
        if (M.Result != 0)
            return;
        if (W && Walk.PassOn && ChildAlive)
            Stack.push_back({W, TFreeTracker(W), W->ChildSnapshot(), W->FRemovals});
    }
}

void TWinControl::CMSysColorChange(TMessage& M) {
    TControl::CMSysColorChange(M);
    NotifyControls(CM_SYSCOLORCHANGE);
    Invalidate();
}

void TWinControl::CMEnabledChanged(TMessage& M) {
    TControl::CMEnabledChanged(M);
    // Children look disabled with their parent; they repaint.
    for (TControl* C : FControls)
        C->Invalidate();
}

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner) {}

} // namespace Rtl
