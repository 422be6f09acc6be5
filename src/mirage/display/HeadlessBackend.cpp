/*
 * Turns scripted input into calls on the backend's router, with a virtual clock in place of a
 * window system's. Button calls carry the clock's present reading, and only Advance changes it, so
 * the time between two presses is whatever was advanced between them. The compound gestures are
 * built from the single steps, and timers run inside Advance, before it returns.
 */
#include <mirage/display/HeadlessBackend.h>

#include <mirage/core/Forms.h>
#include <mirage/core/Timer.h>

#include <mirage/graphics/Text.h>

namespace Rtl {

THeadlessBackend::THeadlessBackend(TCustomForm& Form) : TBackend(Form) {
    Form.FocusOnShow();
}

void THeadlessBackend::SetForm(TCustomForm& Form) {
    TBackend::SetForm(Form);
    Form.FocusOnShow();
}

void THeadlessBackend::Advance(std::uint32_t Milliseconds) {
    // The clock takes the whole step before timers fire: after Advance(100) from 0, a handler due
    // at 30 already reads 100 from Ticks.
    FClock += Milliseconds;
    ApplicationTimers().Advance(Milliseconds, TCatchUp::EveryTime);
}

void THeadlessBackend::Move(int X, int Y, TShiftState Modifiers) {
    Router().PointerMoved(X, Y, Modifiers);
}

void THeadlessBackend::Press(TMouseButton Button, int X, int Y, TShiftState Modifiers) {
    Router().ButtonPressed(Button, X, Y, FClock, Modifiers);
}

void THeadlessBackend::Release(TMouseButton Button, int X, int Y, TShiftState Modifiers) {
    Router().ButtonReleased(Button, X, Y, FClock, Modifiers);
}

void THeadlessBackend::Leave() {
    Router().PointerLeft();
}

void THeadlessBackend::Click(int X, int Y, TShiftState Modifiers) {
    // With a double-click time of 500 the clock moves 501, so timers may fire before the pointer
    // moves.
    Advance(Router().Timings.DoubleClickTime + 1);
    Move(X, Y, Modifiers);
    Press(TMouseButton::mbLeft, X, Y, Modifiers);
    Release(TMouseButton::mbLeft, X, Y, Modifiers);
}

void THeadlessBackend::DblClick(int X, int Y, TShiftState Modifiers) {
    Click(X, Y, Modifiers);
    // No Advance comes between, so this press carries the same time as the first.
    Press(TMouseButton::mbLeft, X, Y, Modifiers);
    Release(TMouseButton::mbLeft, X, Y, Modifiers);
}

bool THeadlessBackend::Key(char32_t Char, TShiftState Modifiers) {
    return Router().KeyTyped(Char, Modifiers);
}

void THeadlessBackend::Resize(int Width, int Height) {
    TCustomForm* F = Form();
    if (F && F->Sizeable())
        F->SetBounds(F->Left(), F->Top(), Width, Height);
    // Runs even when the form kept its size.
    Router().Recheck();
}

bool THeadlessBackend::KeyDown(std::uint16_t Key, TShiftState Modifiers) {
    return Router().KeyDown(Key, Modifiers);
}

bool THeadlessBackend::KeyUp(std::uint16_t Key, TShiftState Modifiers) {
    return Router().KeyUp(Key, Modifiers);
}

bool THeadlessBackend::Stroke(std::uint16_t Key, char32_t Char, TShiftState Modifiers) {
    // As with a window system, the character comes even when a handler took the key.
    bool Handled = Key != 0 && KeyDown(Key, Modifiers);
    // Form() is asked again after each delivery, as a handler may have left none to type into.
    if (Char != 0 && Form())
        Handled = Router().KeyTyped(Char, Modifiers) || Handled;
    if (Key != 0 && Form())
        KeyUp(Key, Modifiers);
    return Handled;
}

void THeadlessBackend::Type(std::string_view Text) {
    for (std::size_t Pos = 0; Pos < Text.size() && Form();)
        Router().KeyTyped(Utf8Next(Text, Pos));
}

int THeadlessBackend::Run() {
    Idle();
    return 0;
}

} // namespace Rtl
