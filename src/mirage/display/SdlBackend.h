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
// SDL stays behind this header: nothing outside src/mirage/display includes it.

#include <mirage/display/Backend.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Rtl {

class TSdlBackend : public TBackend {
public:
    // Opens the window at the form's Left and Top; raises EOutOfResources when there is no
    // display or SDL cannot make a window. The form's ActiveControl, or else its first control
    // in tab order, takes the focus (TCustomForm::FocusOnShow).
    explicit TSdlBackend(TCustomForm& Form);
    ~TSdlBackend() override;

    std::uint32_t Ticks() const override;
    // The window takes the new form's size and caption; its place stays. The new form's
    // focus is given as when the window opened.
    void SetForm(TCustomForm& Form) override;
    int Run() override;
    // Ends Run after the events being handled.
    void Quit();

    // The density of the first display as SDL reports it (the vertical one), rounded; 96 when
    // there is no display or SDL gives nothing in MinPixelsPerInch..MaxPixelsPerInch.
    static int DisplayPixelsPerInch();

    // Called once, after the first frame has been shown.
    std::function<void()> OnShown;
    // Asked when the user closes the window (or presses Escape, while EscapeCloses): true lets
    // it close. Without one, it closes.
    std::function<bool()> OnCloseQuery;
    // Whether Escape closes the window (a host whose own keys include Escape turns it off).
    bool EscapeCloses = true;
    // Shows a message box over the window with Buttons (the first one is Enter's, the last
    // Escape's) and waits; returns the index of the button chosen, or -1 when there was none
    // (the box could not be shown, or it was closed).
    int Ask(const std::string& Title, const std::string& Text,
            const std::vector<std::string>& Buttons);

protected:
    void Present(const TRect& R) override;

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};

} // namespace Rtl
