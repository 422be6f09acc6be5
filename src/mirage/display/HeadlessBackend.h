#pragma once
// THeadlessBackend: a backend without a window, for tests and event scripts. Its clock is
// virtual and moves only when told (Advance), so double clicks and timers are a matter of the
// script, not of the machine's speed. Every call acts at once: the router has delivered everything,
// and painting requested with Repaint has happened, when it returns; painting requested with
// Invalidate waits for Idle (or Paint).

#include <mirage/core/Clipboard.h>
#include <mirage/display/Backend.h>

#include <string_view>

namespace Rtl {

class THeadlessBackend : public TBackend {
public:
    // Shows Form: its ActiveControl, or else its first control in tab order, takes the focus
    // (TCustomForm::FocusOnShow). So does a form shown in its place (SetForm).
    explicit THeadlessBackend(TCustomForm& Form);
    void SetForm(TCustomForm& Form) override;

    std::uint32_t Ticks() const override { return FClock; }
    // Moves the clock on; every timer that falls due meanwhile fires, in the order it falls due,
    // as many times as it does (core/Timer.h). What the timers invalidate waits for Idle.
    void Advance(std::uint32_t Milliseconds);

    // The pointer, in the form's client pixels; a position outside the client area is the
    // pointer outside the window.
    void Move(int X, int Y, TShiftState Modifiers = 0);
    void Press(TMouseButton Button, int X, int Y, TShiftState Modifiers = 0);
    void Release(TMouseButton Button, int X, int Y, TShiftState Modifiers = 0);
    void Leave();
    // A single click: the clock first moves past the double-click time, so the press never
    // pairs with an earlier one; then a move there, a press and a release of the left button,
    // with Modifiers held.
    void Click(int X, int Y, TShiftState Modifiers = 0);
    // A double click: a single click, then a second press and release at the same time.
    void DblClick(int X, int Y, TShiftState Modifiers = 0);
    // A typed character; returns whether a control took it.
    bool Key(char32_t Char, TShiftState Modifiers = 0);
    // The user resizes the window to a client area of Width x Height: the form follows, if it
    // is sizeable, and lays itself out; what changed is owed a paint (Idle paints it).
    void Resize(int Width, int Height);
    bool KeyDown(std::uint16_t Key, TShiftState Modifiers = 0);
    bool KeyUp(std::uint16_t Key, TShiftState Modifiers = 0);
    // A whole keystroke: the key goes down, types Char (when not 0) and comes up. Returns
    // whether the key or its character was handled.
    bool Stroke(std::uint16_t Key, char32_t Char, TShiftState Modifiers = 0);
    // Text as an input method delivers it (UTF-8): each character typed, no keys.
    void Type(std::string_view Text);
    // The clipboard: the runtime's own, in memory, shared by every headless backend.
    TClipboard& Clipboard() { return Rtl::Clipboard(); }
    // The paint cycle: paints what is pending and re-checks the control under the pointer.
    void Paint() { Idle(); }

    // Paints what is pending and returns 0: there is no window to wait for.
    int Run() override;

protected:
    void Present(const TRect&) override {}

private:
    std::uint32_t FClock = 0;
};

} // namespace Rtl
