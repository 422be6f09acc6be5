#pragma once
// TBackend: the seam between a form and a window system. A backend shows one form's surface,
// turns its own events into calls of the form's input router, and runs the paint cycle when it
// has nothing else to do. THeadlessBackend (tests and scripts, a virtual clock) and TSdlBackend
// (a real window) implement it; only the SDL one knows about SDL.

#include <mirage/core/InputRouter.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace Rtl {

class TCustomForm;

class TBackend {
public:
    // Hooks the form's OnPainted so that every paint is presented; the hook is taken back when
    // the backend goes.
    explicit TBackend(TCustomForm& Form);
    virtual ~TBackend();
    TBackend(const TBackend&) = delete;
    TBackend& operator=(const TBackend&) = delete;

    // The form, or nullptr once it has been destroyed.
    TCustomForm* Form() const;
    // Shows Form in place of the one shown (which the caller keeps, and may destroy after):
    // the paint hook moves over, the router starts afresh on Form (with the pointer where it
    // was, when it was inside) and keeps its timings, and the whole of Form is invalidated.
    virtual void SetForm(TCustomForm& Form);
    TInputRouter& Router() { return *FRouter; }

    // Milliseconds on the backend's clock, the time its input events carry.
    virtual std::uint32_t Ticks() const = 0;
    // Paints what the form has pending (each paint is presented as it happens) and re-checks
    // the control under the pointer.
    virtual void Idle();
    // Runs the event loop until the window is closed; returns the exit code.
    virtual int Run() = 0;

    // Calls made to Present since the backend was created.
    int PresentCount() const { return FPresents; }

protected:
    // Shows the rectangle R (client coordinates) of the form's surface.
    virtual void Present(const TRect& R) = 0;

private:
    void Hook(TCustomForm& Form);
    void Unhook();

    TCustomForm* FForm;
    TFreeTracker FFormAlive;
    std::unique_ptr<TInputRouter> FRouter;
    std::function<void(const TRect&)> FOldPainted;
    int FPresents = 0;
};

} // namespace Rtl
