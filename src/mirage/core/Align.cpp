// Layout: alignment, anchors and size constraints of controls on their windowed parents.

#include <mirage/core/Control.h>
#include <mirage/core/WinControl.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace Rtl {

const TEnumInfo& AlignEnum() {
    static const TEnumInfo E{"TAlign",
                             {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient"}};
    return E;
}

const TEnumInfo& AnchorKindEnum() {
    static const TEnumInfo E{"TAnchorKind", {"akLeft", "akTop", "akRight", "akBottom"}};
    return E;
}

namespace ControlProps {

TPropInfo Align() {
    TPropInfo P;
    P.Name = "Align";
    P.Kind = TPropKind::Enumeration;
    P.Enum = &AlignEnum();
    P.GetOrd = [](const TObject& O) -> std::int64_t {
        return int(static_cast<const TControl&>(O).Align());
    };
    P.SetOrd = [](TObject& O, std::int64_t V) { static_cast<TControl&>(O).SetAlign(TAlign(V)); };
    P.Default = int(TAlign::alNone);
    return P;
}

TPropInfo Anchors() {
    TPropInfo P;
    P.Name = "Anchors";
    P.Kind = TPropKind::Set;
    P.Enum = &AnchorKindEnum();
    P.GetOrd = [](const TObject& O) -> std::int64_t {
        return static_cast<const TControl&>(O).Anchors();
    };
    P.SetOrd = [](TObject& O, std::int64_t V) {
        static_cast<TControl&>(O).SetAnchors(TAnchors(V & 0x0F));
    };
    P.Default = akLeft | akTop;
    return P;
}

TPropInfo Constraints() {
    TPropInfo P;
    P.Name = "Constraints";
    P.Kind = TPropKind::Class;
    P.ObjectClass = &TSizeConstraints::StaticClassInfo();
    P.GetObject = [](TObject& O) -> TPersistent* {
        return &static_cast<TControl&>(O).Constraints();
    };
    return P;
}

TPropInfo OnResize() {
    return EventProperty<TControl>(
        "OnResize", [](TControl & C) -> auto& { return C.OnResize; });
}

} // namespace ControlProps

void TControl::SetAlign(TAlign Value) {
    if (Value == FAlign || unsigned(Value) > unsigned(TAlign::alClient))
        return;
    const TAlign Old = FAlign;
    FAlign = Value;
    if (Value == TAlign::alNone)
        UpdateAnchorRules();
    if (FParent && (Visible() || Old != TAlign::alNone))
        FParent->Realign();
}

void TControl::SetAnchors(TAnchors Value) {
    if (Value == FAnchors)
        return;
    FAnchors = Value;
    UpdateAnchorRules();
}

void TControl::ConstrainSize(int& AWidth, int& AHeight) const {
    AWidth = FConstraints.ClampWidth(AWidth);
    AHeight = FConstraints.ClampHeight(AHeight);
}

void TControl::UpdateAnchorRules() {
    if (!FParent)
        return;
    // Wide sums: a control may lie anywhere an int reaches.
    FAnchorRight = SaturateCoord(static_cast<long long>(FParent->ClientWidth()) - FLeft - FWidth);
    FAnchorBottom = SaturateCoord(static_cast<long long>(FParent->ClientHeight()) - FTop - FHeight);
}

TRect TControl::AnchoredBounds(int ParentWidth, int ParentHeight) const {
    int L = FLeft, T = FTop, W = FWidth, H = FHeight;
    if (FAnchors & akRight) {
        if (FAnchors & akLeft)
            W = std::max(0,
                         SaturateCoord(static_cast<long long>(ParentWidth) - FLeft - FAnchorRight));
        else
            L = SaturateCoord(static_cast<long long>(ParentWidth) - FAnchorRight - FWidth);
    }
    if (FAnchors & akBottom) {
        if (FAnchors & akTop)
            H = std::max(
                0, SaturateCoord(static_cast<long long>(ParentHeight) - FTop - FAnchorBottom));
        else
            T = SaturateCoord(static_cast<long long>(ParentHeight) - FAnchorBottom - FHeight);
    }
    return Bounds(L, T, W, H);
}

void TControl::RequestAlign() {
    if (FParent)
        FParent->Realign();
}

void TControl::BoundsChanged(bool) {
    // The parent's own moves keep the distances the control was given, so that a form made
    // smaller and then larger again puts it back.
    if (!FParent || FParent->FAligning)
        return;
    UpdateAnchorRules();
    if (FAlign != TAlign::alNone && FVisible)
        FParent->Realign();
}

void TWinControl::BoundsChanged(bool Resized) {
    TControl::BoundsChanged(Resized);
    if (Resized)
        Realign();
}

void TWinControl::EnableAlign() {
    if (FAlignLevel == 0)
        return;
    if (--FAlignLevel == 0 && FAlignPending)
        Realign();
}

namespace {

// Layouts run inside one another: a child resized by its parent's layout lays out its own
// children there and then. Beyond this many, a layout waits in a queue until the outermost one
// is done, so that a tree as deep as code makes it costs no stack.
constexpr int MaxNestedLayouts = 32;
int GNestedLayouts = 0;
std::vector<std::pair<TWinControl*, std::uint64_t>> GQueuedLayouts; // with the serial
bool GRunningQueued = false;

} // namespace

void TWinControl::Realign() {
    // While a layout runs, a request comes from user code it called (an OnResize that hid or
    // freed a sibling); the layout runs once more when it is done.
    if (FAligning || FAlignLevel > 0 || HasState(csLoading) || HasState(csDestroying)) {
        FAlignPending = true;
        return;
    }
    if (GNestedLayouts >= MaxNestedLayouts) {
        if (!FLayoutQueued)
            GQueuedLayouts.emplace_back(this, Serial());
        FLayoutQueued = true;
        return;
    }
    AlignControls();
    RunQueuedLayouts();
}

void TWinControl::RunQueuedLayouts() {
    if (GNestedLayouts > 0 || GRunningQueued)
        return;
    GRunningQueued = true;
    struct TDone {
        ~TDone() { GRunningQueued = false; }
    } Done;
    // In the order they were asked for; each may queue more, deeper down.
    for (std::size_t I = 0; I < GQueuedLayouts.size(); ++I) {
        auto [Control, Serial] = GQueuedLayouts[I];
        const TComponent* Live = FindLiveComponent(
            reinterpret_cast<std::intptr_t>(static_cast<const TComponent*>(Control)));
        if (!Live || Live->Serial() != Serial)
            continue;
        Control->FLayoutQueued = false;
        try {
            Control->Realign();
        } catch (...) {
            GQueuedLayouts.erase(GQueuedLayouts.begin(),
                                 GQueuedLayouts.begin() + std::ptrdiff_t(I) + 1);
            throw;
        }
    }
    GQueuedLayouts.clear();
}

namespace {

// The order in which the children of one kind take their edge.
bool AlignsBefore(TAlign Kind, const TControl& A, const TControl& B) {
    switch (Kind) {
    case TAlign::alTop:
        return A.Top() < B.Top();
    case TAlign::alBottom:
        return A.Top() + A.Height() > B.Top() + B.Height();
    case TAlign::alLeft:
        return A.Left() < B.Left();
    case TAlign::alRight:
        return A.Left() + A.Width() > B.Left() + B.Width();
    default:
        return false;
    }
}

} // namespace

void TWinControl::AlignControls() {
    TFreeTracker SelfAlive(this);
    struct TAligning {
        TWinControl& Self;
        TFreeTracker& Alive;
        ~TAligning() {
            --GNestedLayouts;
            if (Alive)
                Self.FAligning = false;
        }
    } Guard{*this, SelfAlive};
    ++GNestedLayouts;
    FAligning = true;
    // User code (OnResize) may ask for another pass; a few are allowed, then the layout stays as
    // it is rather than loop without end.
    FAlignPending = true;
    for (int Pass = 0; Pass < 4 && FAlignPending; ++Pass) {
        FAlignPending = false;
        ++FLayouts;
        const std::vector<TChildEntry> Snapshot = ChildSnapshot();
        const std::uint64_t Removals = FRemovals;
        auto Live = [&](const TChildEntry& E) {
            return SelfAlive && StillChild(E, Removals) && E.Control->Visible();
        };
        TRect R = AlignRect();
        std::vector<TChildEntry> Kind;
        for (TAlign A :
             {TAlign::alTop, TAlign::alBottom, TAlign::alLeft, TAlign::alRight, TAlign::alClient}) {
            Kind.clear();
            for (const TChildEntry& E : Snapshot)
                if (StillChild(E, Removals) && E.Control->Visible() && E.Control->Align() == A)
                    Kind.push_back(E);
            std::stable_sort(Kind.begin(), Kind.end(),
                             [A](const TChildEntry& X, const TChildEntry& Y) {
                                 return AlignsBefore(A, *X.Control, *Y.Control);
                             });
            for (const TChildEntry& E : Kind) {
                if (!SelfAlive)
                    return;
                TControl* C = E.Control;
                if (!Live(E) || C->Align() != A)
                    continue;
                const int RW = std::max(0, R.Width()), RH = std::max(0, R.Height());
                int W = (A == TAlign::alLeft || A == TAlign::alRight) ? C->Width() : RW;
                int H = (A == TAlign::alTop || A == TAlign::alBottom) ? C->Height() : RH;
                C->ConstrainSize(W, H);
                int L = A == TAlign::alRight ? AddCoord(R.Right, -W) : R.Left;
                int T = A == TAlign::alBottom ? AddCoord(R.Bottom, -H) : R.Top;
                C->SetBounds(L, T, W, H);
                if (!SelfAlive)
                    return;
                // The edge moves by the size the control took (one that sizes itself may keep
                // its own).
                if (StillChild(E, Removals)) {
                    W = C->Width();
                    H = C->Height();
                }
                switch (A) {
                case TAlign::alTop:
                    R.Top = AddCoord(R.Top, H);
                    break;
                case TAlign::alBottom:
                    R.Bottom = AddCoord(R.Bottom, -H);
                    break;
                case TAlign::alLeft:
                    R.Left = AddCoord(R.Left, W);
                    break;
                case TAlign::alRight:
                    R.Right = AddCoord(R.Right, -W);
                    break;
                default:
                    break;
                }
            }
        }
        const int PW = ClientWidth(), PH = ClientHeight();
        for (const TChildEntry& E : Snapshot) {
            if (!SelfAlive)
                return;
            if (!StillChild(E, Removals) || E.Control->Align() != TAlign::alNone)
                continue;
            TControl* C = E.Control;
            if ((C->Anchors() & (akRight | akBottom)) == 0)
                continue;
            TRect B = C->AnchoredBounds(PW, PH);
            C->SetBounds(B.Left, B.Top, B.Width(), B.Height());
        }
    }
}

} // namespace Rtl
