/*
 * Drives a form without a real window: simulated time and pointer, button and key input are fed in
 * by calls. Advance moves FClock and the application's timers together, and FClock stamps each
 * press and release. Run does one idle cycle and returns instead of looping.
 */
#include <mirage/display/HeadlessBackend.h>

#include <mirage/core/Forms.h>
#include <mirage/core/Timer.h>

namespace Rtl {

THeadlessBackend::THeadlessBackend(TCustomForm& Form) : TBackend(Form) {}

void THeadlessBackend::Advance(std::uint32_t Milliseconds) {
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

void THeadlessBackend::Click(int X, int Y) {
    // Lets more than the double-click time pass first, so this press is not close in time to an
    // earlier one. DblClick adds its second press without advancing, at the same FClock value.
    Advance(Router().Timings.DoubleClickTime + 1);
    Move(X, Y);
    Press(TMouseButton::mbLeft, X, Y);
    Release(TMouseButton::mbLeft, X, Y);
}

void THeadlessBackend::DblClick(int X, int Y) {
    Click(X, Y);
    Press(TMouseButton::mbLeft, X, Y);
    Release(TMouseButton::mbLeft, X, Y);
}

bool THeadlessBackend::Key(char32_t Char, TShiftState Modifiers) {
    return Router().KeyTyped(Char, Modifiers);
}

void THeadlessBackend::Resize(int Width, int Height) {
    TCustomForm* F = Form();
    if (F && F->Sizeable())
        F->SetBounds(F->Left(), F->Top(), Width, Height);
    Router().Recheck();
}

int THeadlessBackend::Run() {
    Idle();
    return 0;
}

} // namespace Rtl
