#include <mirage/core/InputRouter.h>

#include <mirage/core/Forms.h>
#include <mirage/core/Mouse.h>

#include <cstdlib>

namespace Rtl {

namespace {

// Where the cursor is once it has left the window for a place nobody told us.
constexpr TPoint Nowhere{-100000, -100000};

TShiftState ButtonBit(TMouseButton B) {
    switch (B) {
    case TMouseButton::mbLeft:
        return ssLeft;
    case TMouseButton::mbRight:
        return ssRight;
    case TMouseButton::mbMiddle:
        return ssMiddle;
    }
    return 0;
}

std::uint32_t DownMessage(TMouseButton B) {
    switch (B) {
    case TMouseButton::mbRight:
        return WM_RBUTTONDOWN;
    case TMouseButton::mbMiddle:
        return WM_MBUTTONDOWN;
    default:
        return WM_LBUTTONDOWN;
    }
}

std::uint32_t UpMessage(TMouseButton B) {
    switch (B) {
    case TMouseButton::mbRight:
        return WM_RBUTTONUP;
    case TMouseButton::mbMiddle:
        return WM_MBUTTONUP;
    default:
        return WM_LBUTTONUP;
    }
}

// The double-click message of each button lies one above its up message.
std::uint32_t DblClickMessage(TMouseButton B) {
    return UpMessage(B) + 1;
}

} // namespace

void TInputRouter::TTracked::Set(TControl* C) {
    FControl = C;
    FAlive = TFreeTracker(C);
}

TInputRouter::TInputRouter(TCustomForm& Form) : FForm(&Form), FFormAlive(&Form) {}

TCustomForm* TInputRouter::Form() const {
    return Alive() ? FForm : nullptr;
}

void TInputRouter::MovePointer(int X, int Y) {
    FPos = {X, Y};
    FInside = FForm->ClientRect().Contains(FPos);
    SetCursorPos(FForm->ClientToScreen(FPos));
}

TControl* TInputRouter::ControlAt(TPoint P) const {
    if (!FForm->ClientRect().Contains(P) || !FForm->Visible() || !FForm->Enabled())
        return nullptr;
    return FindControlAt(*FForm, P, false);
}

TControl* TInputRouter::MouseTarget() const {
    if (TControl* C = FCaptured.Get())
        return C;
    return FInside ? ControlAt(FPos) : nullptr;
}

void TInputRouter::SendMouse(TControl& Target, std::uint32_t Msg, TShiftState Modifiers) {
    TPoint O = Target.FormOrigin();
    std::int32_t Keys = ShiftStateToKeys(TShiftState(Modifiers | FHeld));
    // Relative to the control, in 64 bits and held to the range of an int: a control may lie
    // anywhere in the coordinate range.
    auto Relative = [](int Pos, int Origin) {
        return SaturateCoord(static_cast<long long>(Pos) - Origin);
    };
    Target.Perform(Msg, Keys, MakeMouseLParam(Relative(FPos.X, O.X), Relative(FPos.Y, O.Y)));
}

void TInputRouter::PointerMoved(int X, int Y, TShiftState Modifiers) {
    if (!Alive())
        return;
    MovePointer(X, Y);
    UpdateHover();
    if (!Alive())
        return;
    if (TControl* Target = MouseTarget())
        SendMouse(*Target, WM_MOUSEMOVE, Modifiers);
    if (Alive())
        UpdateHover();
}

void TInputRouter::PointerLeft() {
    if (!Alive())
        return;
    FInside = false;
    SetCursorPos(Nowhere);
    UpdateHover();
}

// The second press of the same button on the same control, soon enough and close enough to the
// first, makes a double click; the press after it starts afresh.
bool TInputRouter::IsDoubleClick(TMouseButton Button, TControl& Target, std::uint32_t Time) {
    bool Double = FLast.Valid && FLast.Button == Button && FLast.Target.Get() == &Target &&
                  Time - FLast.Time <= Timings.DoubleClickTime &&
                  std::abs(FPos.X - FLast.Pos.X) <= Timings.DoubleClickDistance &&
                  std::abs(FPos.Y - FLast.Pos.Y) <= Timings.DoubleClickDistance;
    if (Double) {
        FLast.Valid = false;
        FLast.Target.Clear();
    } else {
        FLast.Valid = true;
        FLast.Button = Button;
        FLast.Target.Set(&Target);
        FLast.Time = Time;
        FLast.Pos = FPos;
    }
    return Double;
}

void TInputRouter::ArriveAt(int X, int Y, TShiftState Modifiers) {
    // A window system reports the move before a button event at a new place; a backend may
    // not (a script's release, a touch), so the router makes that move itself.
    const TPoint P{X, Y};
    if (!(P == FPos) || FForm->ClientRect().Contains(P) != FInside)
        PointerMoved(X, Y, Modifiers);
}

void TInputRouter::ButtonPressed(TMouseButton Button, int X, int Y, std::uint32_t Time,
                                 TShiftState Modifiers) {
    if (!Alive())
        return;
    ArriveAt(X, Y, Modifiers);
    if (!Alive())
        return;
    MovePointer(X, Y);
    UpdateHover();
    if (!Alive())
        return;
    FHeld |= ButtonBit(Button);
    TControl* Target = MouseTarget();
    if (!Target) {
        FLast.Valid = false;
        return;
    }
    if (!FocusOnPress(*Target) || !Alive())
        return;
    bool Double = IsDoubleClick(Button, *Target, Time);
    // As the library's WndProc does: the capture is taken before the press is handled.
    if (!FCaptured.Get() && Target->HasStyle(csCaptureMouse))
        FCaptured.Set(Target);
    // A control without csDoubleClicks sees the second press as a plain one.
    std::uint32_t Msg =
        Double && Target->HasStyle(csDoubleClicks) ? DblClickMessage(Button) : DownMessage(Button);
    SendMouse(*Target, Msg, Modifiers);
    if (Alive())
        UpdateHover();
}

void TInputRouter::ButtonReleased(TMouseButton Button, int X, int Y, std::uint32_t,
                                  TShiftState Modifiers) {
    if (!Alive())
        return;
    ArriveAt(X, Y, Modifiers);
    if (!Alive())
        return;
    MovePointer(X, Y);
    UpdateHover();
    if (!Alive())
        return;
    FHeld &= TShiftState(~ButtonBit(Button));
    TControl* Target = MouseTarget();
    // The capture ends with the release of the last button held, before that release is
    // handled; the release itself still goes to the control that had it.
    if (FHeld == 0)
        FCaptured.Clear();
    if (Target)
        SendMouse(*Target, UpMessage(Button), Modifiers);
    if (Alive())
        UpdateHover();
}

bool TInputRouter::KeyTyped(char32_t Char, TShiftState Modifiers) {
    if (!Alive())
        return false;
    if (Char < 0x20 || Char == 0x7F || Char > 0x10FFFF || (Char >= 0xD800 && Char <= 0xDFFF))
        return false;
    if ((Modifiers & ssCtrl) && !(Modifiers & ssAlt))
        return false;
    if (!(Modifiers & ssAlt)) {
        TMessage M{WM_CHAR, std::int32_t(Char), MakeKeyData(Modifiers), 0};
        KeyTarget()->WndProc(M);
        if (!Alive())
            return false;
        if (M.Result != 0) {
            UpdateHover();
            return true;
        }
        Char = char32_t(std::uint32_t(M.WParam));
        // Accelerators are characters of the basic plane.
        if (Char < 0x20 || Char > 0xFFFF)
            return false;
    }
    // KeyData as a character message carries it: a repeat count of one, and the context bit
    // when Alt is held.
    std::intptr_t KeyData = 1;
    if (Modifiers & ssAlt)
        KeyData |= std::intptr_t(1) << 29;
    std::int32_t Result = FForm->Perform(CM_DIALOGCHAR, std::int32_t(Char), KeyData);
    if (Alive())
        UpdateHover();
    return Result != 0;
}

TControl* TInputRouter::KeyTarget() const {
    // A focused control hidden or disabled since takes no keys; the form does.
    if (TWinControl* C = FForm->ActiveControl(); C && C->CanFocus())
        return C;
    return FForm;
}

bool TInputRouter::KeyDown(std::uint16_t Key, TShiftState Modifiers) {
    if (!Alive() || Key == 0)
        return false;
    const std::intptr_t KeyData = MakeKeyData(Modifiers);
    TControl* Target = KeyTarget();
    if (Key == VK_TAB) {
        auto* W = dynamic_cast<TWinControl*>(Target);
        if (!(W && W != FForm && W->WantsKey(Key)) &&
            FForm->Perform(CM_DIALOGKEY, Key, KeyData) != 0)
            return true;
        if (!Alive())
            return false;
        Target = KeyTarget();
    }
    return Target->Perform(WM_KEYDOWN, Key, KeyData) != 0;
}

bool TInputRouter::KeyUp(std::uint16_t Key, TShiftState Modifiers) {
    if (!Alive() || Key == 0)
        return false;
    return KeyTarget()->Perform(WM_KEYUP, Key, MakeKeyData(Modifiers)) != 0;
}

bool TInputRouter::FocusOnPress(TControl& Target) {
    auto* W = dynamic_cast<TWinControl*>(&Target);
    if (!W || W == FForm || !W->TabStop() || W->Focused() || !W->CanFocus())
        return true;
    TFreeTracker TargetAlive(&Target);
    W->SetFocus();
    return static_cast<bool>(TargetAlive);
}

void TInputRouter::Recheck() {
    if (!Alive())
        return;
    if (TControl* C = FCaptured.Get(); C && C->ParentForm() != FForm)
        FCaptured.Clear();
    UpdateHover();
}

TControl* TInputRouter::HoverTarget() const {
    TControl* Under = FInside ? ControlAt(FPos) : nullptr;
    if (TControl* C = FCaptured.Get(); C && Under != C)
        return nullptr;
    if (Under && Under->HasState(csDesigning))
        return nullptr;
    return Under;
}

// At most one control is under the pointer: the one left is told before the next one is
// entered. While a control holds the capture only it is entered and left; the others take up
// their hover once the capture ends. A control in the designer hears neither. Handlers may change
// the form (hide, move or destroy controls) and so the control under the pointer; after every
// message the check runs again, a bounded number of times. A check asked for from inside a handler
// is left to the one already running.
void TInputRouter::UpdateHover() {
    if (FInHover)
        return;
    struct TGuard {
        bool& Flag;
        explicit TGuard(bool& F) : Flag(F) { Flag = true; }
        ~TGuard() { Flag = false; }
    } Guard(FInHover);
    for (int Round = 0; Round < 16; ++Round) {
        if (!Alive()) {
            FHovered.Clear();
            return;
        }
        TControl* Now = HoverTarget();
        TControl* Old = FHovered.Get();
        if (Now == Old)
            return;
        if (Old) {
            FHovered.Clear();
            if (!Old->HasState(csDesigning))
                Old->Perform(CM_MOUSELEAVE, 0, 0);
            continue;
        }
        FHovered.Set(Now);
        Now->Perform(CM_MOUSEENTER, 0, 0);
    }
}

} // namespace Rtl
