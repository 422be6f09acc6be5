#pragma once
// TInputRouter: turns a window backend's raw pointer and keyboard events for one form into the
// library's model. It finds the control under the pointer, captures the mouse for controls with
// csCaptureMouse, delivers the mouse messages (WM_MOUSEMOVE, WM_xBUTTONDOWN/UP/DBLCLK) through
// the control's WndProc with positions relative to the control, sends CM_MOUSEENTER and
// CM_MOUSELEAVE as the control under the pointer changes (while the capture is held, to the
// capturing control only; to no control in the designer), hands typed characters to the form as
// CM_DIALOGCHAR, and keeps the cursor position (core/Mouse.h) in screen coordinates.
//
// Positions are in the form's client pixels; a position outside the client area means the
// pointer is outside the window. Times are milliseconds on the backend's clock.
//
// Every control the router remembers (the captured one, the one under the pointer, the target
// of the last press) is held with a TFreeTracker: user handlers may destroy any of them, the
// form included, and the router then simply forgets them.

#include <mirage/base/Events.h>
#include <mirage/core/Component.h>
#include <mirage/graphics/Types.h>

#include <cstdint>

namespace Rtl {

class TControl;
class TCustomForm;

struct TInputTimings {
    std::uint32_t DoubleClickTime = 500; // ms between the two presses of a double click
    int DoubleClickDistance = 4;         // pixels the second press may lie from the first
};

class TInputRouter {
public:
    explicit TInputRouter(TCustomForm& Form);
    TInputRouter(const TInputRouter&) = delete;
    TInputRouter& operator=(const TInputRouter&) = delete;

    // The form, or nullptr once it has been destroyed (every call is then a no-op).
    TCustomForm* Form() const;

    // Raw events. Modifiers carries ssShift, ssCtrl and ssAlt; the router adds the buttons held.
    void PointerMoved(int X, int Y, TShiftState Modifiers = 0);
    void ButtonPressed(TMouseButton Button, int X, int Y, std::uint32_t Time,
                       TShiftState Modifiers = 0);
    void ButtonReleased(TMouseButton Button, int X, int Y, std::uint32_t Time,
                        TShiftState Modifiers = 0);
    // The pointer left the window without a known position (a backend's leave notice).
    void PointerLeft();
    // A typed character (one code point). Without Alt it goes as WM_CHAR to the focused control
    // (the form when none has the focus; the form's OnKeyPress first with KeyPreview); when that
    // leaves it, and always with Alt, it goes to the form as CM_DIALOGCHAR (the accelerators).
    // Returns whether a control took it. Control characters, Escape among them, and characters
    // typed with Ctrl are not sent: their keys are (KeyDown).
    bool KeyTyped(char32_t Char, TShiftState Modifiers = 0);
    // A key goes down or up: WM_KEYDOWN / WM_KEYUP with the virtual key (base/Keys.h) to the
    // focused control, or the form. Tab, unless the focused control wants it, first goes to the
    // form as CM_DIALOGKEY and moves the focus. Returns whether it was handled.
    bool KeyDown(std::uint16_t Key, TShiftState Modifiers = 0);
    bool KeyUp(std::uint16_t Key, TShiftState Modifiers = 0);

    // Re-checks the control under the pointer (after paints, on idle, after code changed the
    // form): a control hidden, disabled, moved away or destroyed under the pointer is left, the
    // one now there is entered.
    void Recheck();

    // The control under the pointer as last announced with CM_MOUSEENTER, or nullptr.
    TControl* Hovered() const { return FHovered.Get(); }
    TControl* Captured() const { return FCaptured.Get(); }
    TShiftState ButtonsHeld() const { return FHeld; }
    bool PointerInside() const { return FInside; }
    TPoint PointerPos() const { return FPos; }

    TInputTimings Timings;

private:
    // A control the router remembers without owning it.
    class TTracked {
    public:
        TControl* Get() const { return FAlive ? FControl : nullptr; }
        void Set(TControl* C);
        void Clear() { Set(nullptr); }

    private:
        TControl* FControl = nullptr;
        TFreeTracker FAlive{nullptr};
    };

    struct TLastPress {
        TTracked Target;
        TMouseButton Button = TMouseButton::mbLeft;
        std::uint32_t Time = 0;
        TPoint Pos;
        bool Valid = false;
    };

    bool Alive() const { return static_cast<bool>(FFormAlive); }
    void MovePointer(int X, int Y);
    // Before a press or release at (X, Y): the move there, when the pointer was elsewhere.
    void ArriveAt(int X, int Y, TShiftState Modifiers);
    // The enabled, visible control under a client position, or nullptr outside the form.
    TControl* ControlAt(TPoint P) const;
    // The control that mouse messages go to now: the captured one, else the one under the
    // pointer.
    TControl* MouseTarget() const;
    void SendMouse(TControl& Target, std::uint32_t Msg, TShiftState Modifiers);
    bool IsDoubleClick(TMouseButton Button, TControl& Target, std::uint32_t Time);
    // The control to announce as under the pointer: while the capture is held, the capturing
    // control or none; never a control in the designer.
    TControl* HoverTarget() const;
    void UpdateHover();
    // The control that key messages go to: the focused one, else the form.
    TControl* KeyTarget() const;
    // A press focuses the windowed control under it that has TabStop; returns whether Target
    // is still there afterwards (an OnEnter or OnExit handler may free it).
    bool FocusOnPress(TControl& Target);

    TCustomForm* FForm;
    TFreeTracker FFormAlive;
    TTracked FHovered;
    TTracked FCaptured;
    TLastPress FLast;
    TShiftState FHeld = 0;
    TPoint FPos{0, 0};
    bool FInside = false;
    bool FInHover = false;
};

} // namespace Rtl
