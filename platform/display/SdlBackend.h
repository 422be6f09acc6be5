#pragma once
// TSdlBackend: a real window for one form, through SDL2. The window has the form's client size
// and its caption as title, shows the form's surface, and runs the event loop: pointer and
// keyboard input through the router, the application's timers (core/Timer.h) on SDL's clock, the
// paint cycle when idle, until the window is closed or Escape is pressed. Between events the
// loop sleeps until the next timer falls due. A timer that the loop could not fire in time (a
// long paint, a stalled machine) fires once when it can, not once for every tick it missed. The
// form's Left and Top follow the window's place on the screen, so that ClientToScreen, GetCursorPos
// and FindDragTarget agree with the real pointer.
//
// SDL stays behind this header: nothing outside platform/display includes it.

#include <mirage/display/Backend.h>

#include <memory>

namespace Rtl {

class TSdlBackend : public TBackend {
public:
    // Opens the window at the form's Left and Top; raises EOutOfResources when there is no
    // display or SDL cannot make a window.
    explicit TSdlBackend(TCustomForm& Form);
    ~TSdlBackend() override;

    std::uint32_t Ticks() const override;
    // The window takes the new form's size and caption; its place stays.
    void SetForm(TCustomForm& Form) override;
    int Run() override;
    // Ends Run after the events being handled.
    void Quit();

    // Called once, after the first frame has been shown.
    std::function<void()> OnShown;

protected:
    void Present(const TRect& R) override;

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};

} // namespace Rtl
