// Keyboard focus and key messages of windowed controls and forms.

#include <mirage/base/Exceptions.h>
#include <mirage/core/Forms.h>
#include <mirage/core/WinControl.h>

#include <algorithm>

namespace Rtl {

namespace WinControlProps {

TPropInfo TabOrder() {
    TPropInfo P;
    P.Name = "TabOrder";
    P.Kind = TPropKind::Integer;
    P.GetOrd = [](const TObject& O) -> std::int64_t {
        return static_cast<const TWinControl&>(O).TabOrder();
    };
    P.SetOrd = [](TObject& O, std::int64_t V) { static_cast<TWinControl&>(O).SetTabOrder(int(V)); };
    return P;
}

TPropInfo TabStop(bool Default) {
    TPropInfo P;
    P.Name = "TabStop";
    P.Kind = TPropKind::Boolean;
    P.GetOrd = [](const TObject& O) -> std::int64_t {
        return static_cast<const TWinControl&>(O).TabStop();
    };
    P.SetOrd = [](TObject& O, std::int64_t V) { static_cast<TWinControl&>(O).SetTabStop(V != 0); };
    P.Default = Default ? 1 : 0;
    return P;
}

TPropInfo OnEnter() {
    return EventProperty<TWinControl>(
        "OnEnter", [](TWinControl & C) -> auto& { return C.OnEnter; });
}
TPropInfo OnExit() {
    return EventProperty<TWinControl>(
        "OnExit", [](TWinControl & C) -> auto& { return C.OnExit; });
}
TPropInfo OnKeyDown() {
    return EventProperty<TWinControl>(
        "OnKeyDown", [](TWinControl & C) -> auto& { return C.OnKeyDown; });
}
TPropInfo OnKeyPress() {
    return EventProperty<TWinControl>(
        "OnKeyPress", [](TWinControl & C) -> auto& { return C.OnKeyPress; });
}
TPropInfo OnKeyUp() {
    return EventProperty<TWinControl>(
        "OnKeyUp", [](TWinControl & C) -> auto& { return C.OnKeyUp; });
}

} // namespace WinControlProps

bool TWinControl::CanFocus() const {
    if (HasState(csDestroying) || HasState(csDesigning))
        return false;
    const TCustomForm* Form = ParentForm();
    if (!Form || Form == this)
        return false;
    for (const TWinControl* C = this; C; C = C->Parent())
        if (!C->Visible() || !C->Enabled())
            return false;
    return true;
}

bool TWinControl::Focused() const {
    const TCustomForm* Form = ParentForm();
    return Form && Form != this && Form->ActiveControl() == this;
}

void TWinControl::SetFocus() {
    TCustomForm* Form = ParentForm();
    if (!Form)
        throw EInvalidOperation("Cannot focus a control that lies on no form");
    Form->SetActiveControl(this);
}

void TWinControl::GetTabOrderList(std::vector<TWinControl*>& List) const {
    // Depth first, each control before its children, children in tab order. With a stack of
    // its own rather than a call per level: the tree may be as deep as code makes it.
    auto Sorted = [](const TWinControl& W) {
        std::vector<TWinControl*> Children(W.FWinControls.size());
        for (std::size_t I = 0; I < W.FWinControls.size(); ++I)
            Children[I] = static_cast<TWinControl*>(W.FWinControls[I]);
        std::stable_sort(Children.begin(), Children.end(),
                         [](const TWinControl* A, const TWinControl* B) {
                             return A->TabOrder() < B->TabOrder();
                         });
        return Children;
    };
    struct TLevel {
        std::vector<TWinControl*> Children;
        std::size_t Next = 0;
    };
    std::vector<TLevel> Stack;
    Stack.push_back({Sorted(*this)});
    while (!Stack.empty()) {
        TLevel& L = Stack.back();
        if (L.Next == L.Children.size()) {
            Stack.pop_back();
            continue;
        }
        TWinControl* C = L.Children[L.Next++];
        List.push_back(C);
        if (!C->FWinControls.empty())
            Stack.push_back({Sorted(*C)});
    }
}

TWinControl* TWinControl::FindNextControl(TWinControl* Current, bool GoForward,
                                          bool CheckTabStop) const {
    std::vector<TWinControl*> List;
    GetTabOrderList(List);
    if (List.empty())
        return nullptr;
    const std::size_t N = List.size();
    auto It = std::find(List.begin(), List.end(), Current);
    // Without a current control the walk starts before the first (or after the last) one.
    std::size_t Start = It == List.end() ? (GoForward ? N - 1 : 0) : std::size_t(It - List.begin());
    for (std::size_t Step = 1; Step <= N; ++Step) {
        std::size_t I = GoForward ? (Start + Step) % N : (Start + N - Step % N) % N;
        TWinControl* C = List[I];
        if ((!CheckTabStop || C->TabStop()) && C->CanFocus())
            return C;
    }
    return nullptr;
}

void TWinControl::KeyDown(std::uint16_t& Key, TShiftState Shift) {
    OnKeyDown(this, Key, Shift);
}

void TWinControl::KeyUp(std::uint16_t& Key, TShiftState Shift) {
    OnKeyUp(this, Key, Shift);
}

void TWinControl::KeyPress(char32_t& Key) {
    OnKeyPress(this, Key);
}

void TWinControl::DoEnter() {
    OnEnter(this);
}

void TWinControl::DoExit() {
    OnExit(this);
}

void TWinControl::CMEnter(TMessage&) {
    DoEnter();
}

void TWinControl::CMExit(TMessage&) {
    DoExit();
}

namespace {

// The form whose key events run first for a key message to Control, or nullptr.
TCustomForm* PreviewForm(TWinControl& Control) {
    TCustomForm* Form = Control.ParentForm();
    return Form && Form != &Control && Form->KeyPreview() ? Form : nullptr;
}

} // namespace

// Result is 1 when the key was handled (a handler set it to 0).
void TWinControl::WMKeyDown(TMessage& M) {
    auto Key = std::uint16_t(M.WParam);
    const TShiftState Shift = KeyDataToShiftState(M.LParam);
    TFreeTracker Alive(this);
    if (TCustomForm* Form = PreviewForm(*this)) {
        Form->KeyDown(Key, Shift);
        if (Key == 0 || !Alive) {
            M.Result = 1;
            return;
        }
    }
    KeyDown(Key, Shift);
    M.Result = Key == 0 ? 1 : 0;
}

void TWinControl::WMKeyUp(TMessage& M) {
    auto Key = std::uint16_t(M.WParam);
    const TShiftState Shift = KeyDataToShiftState(M.LParam);
    TFreeTracker Alive(this);
    if (TCustomForm* Form = PreviewForm(*this)) {
        Form->KeyUp(Key, Shift);
        if (Key == 0 || !Alive) {
            M.Result = 1;
            return;
        }
    }
    KeyUp(Key, Shift);
    M.Result = Key == 0 ? 1 : 0;
}

// WParam holds one code point; a handler may change it. Result is 1 when it was swallowed
// (set to 0); otherwise WParam holds the character as it is now.
void TWinControl::WMChar(TMessage& M) {
    auto Key = char32_t(std::uint32_t(M.WParam));
    TFreeTracker Alive(this);
    if (TCustomForm* Form = PreviewForm(*this)) {
        Form->KeyPress(Key);
        if (Key == 0 || !Alive) {
            M.Result = 1;
            return;
        }
    }
    KeyPress(Key);
    M.WParam = std::int32_t(Key);
    M.Result = Key == 0 ? 1 : 0;
}

TWinControl* TCustomForm::ActiveControl() const {
    return FActiveAlive ? FActiveControl : nullptr;
}

void TCustomForm::SetActiveControl(TWinControl* Control) {
    if (HasState(csLoading) || HasState(csDesigning)) {
        // A reference read from a form file (the form's controls all exist by then), or the
        // designer's choice: the focus is the showing's business.
        if (Control && (Control == this || Control->ParentForm() != this))
            throw EInvalidOperation(
                "Cannot focus " +
                (Control->Name().empty() ? Control->ClassName() : Control->Name()) +
                ": it is not a control of " + (Name().empty() ? ClassName() : Name()));
        FShowFocus = Control;
        FShowFocusAlive = TFreeTracker(Control);
        return;
    }
    if (Control == ActiveControl())
        return;
    if (Control && (Control->ParentForm() != this || !Control->CanFocus()))
        throw EInvalidOperation("Cannot focus a disabled or invisible window");
    TFreeTracker SelfAlive(this);
    TWinControl* Old = ActiveControl();
    FActiveControl = Control;
    FActiveAlive = TFreeTracker(Control);
    // The focus set now stands for what was kept for the showing.
    FShowFocus = nullptr;
    FShowFocusAlive = TFreeTracker(nullptr);
    // The focus look changes on both.
    if (Old) {
        Old->Invalidate();
        TFreeTracker NewAlive(Control);
        Old->Perform(CM_EXIT, 0, 0);
        // An OnExit handler may have moved the focus elsewhere or freed the control.
        if (!SelfAlive || ActiveControl() != Control || (Control && !NewAlive))
            return;
    }
    if (Control) {
        Control->Invalidate();
        Control->Perform(CM_ENTER, 0, 0);
    }
}

TWinControl* TCustomForm::StoredActiveControl() const {
    if (TWinControl* Active = ActiveControl())
        return Active;
    return FShowFocusAlive ? FShowFocus : nullptr;
}

void TCustomForm::FocusOnShow() {
    if (HasState(csDesigning) || HasState(csDestroying) || ActiveControl())
        return;
    TWinControl* Kept = FShowFocusAlive ? FShowFocus : nullptr;
    if (Kept && Kept->ParentForm() == this && Kept->CanFocus()) {
        SetActiveControl(Kept);
        return;
    }
    if (TWinControl* First = FindNextControl(nullptr, true, true))
        SetActiveControl(First);
}

void TCustomForm::SelectNext(TWinControl* Current, bool GoForward) {
    if (TWinControl* Next = FindNextControl(Current, GoForward, true))
        SetActiveControl(Next);
}

void TCustomForm::ControlRemoving(const TControl& Control) {
    auto Within = [&](const TWinControl* W) {
        for (const TWinControl* C = W; C && C != this; C = C->Parent())
            if (C == &Control)
                return true;
        return false;
    };
    if (Within(ActiveControl())) {
        FActiveControl = nullptr;
        FActiveAlive = TFreeTracker(nullptr);
    }
    if (Within(FShowFocusAlive ? FShowFocus : nullptr)) {
        FShowFocus = nullptr;
        FShowFocusAlive = TFreeTracker(nullptr);
    }
}

void TCustomForm::CMDialogKey(TMessage& M) {
    const TShiftState Shift = KeyDataToShiftState(M.LParam);
    if (std::uint16_t(M.WParam) == VK_TAB && !(Shift & (ssCtrl | ssAlt))) {
        SelectNext(ActiveControl(), !(Shift & ssShift));
        M.Result = 1;
    }
}

} // namespace Rtl
