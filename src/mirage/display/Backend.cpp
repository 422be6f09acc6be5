/*
 * Chains a present call onto the form's OnPainted, so a paint first runs the handler found there,
 * then counts and shows the rectangle. Moving to another form unhooks the old one, carries the
 * router's timings and the pointer's place over to a new router, and hooks the new form. The idle
 * step paints, re-checks the pointer and paints again.
 */
#include <mirage/display/Backend.h>

#include <mirage/core/Forms.h>

namespace Rtl {

TBackend::TBackend(TCustomForm& Form)
    : FForm(&Form), FFormAlive(&Form), FRouter(std::make_unique<TInputRouter>(Form)) {
    Hook(Form);
}

TBackend::~TBackend() {
    Unhook();
}

void TBackend::Hook(TCustomForm& Form) {
    FOldPainted = std::move(Form.OnPainted);
    Form.OnPainted = [this](const TRect& R) {
        if (FOldPainted)
            FOldPainted(R);
        ++FPresents;
        Present(R);
    };
}

void TBackend::Unhook() {
    // A destroyed form took its OnPainted with it, so the handler goes back only to a living one.
    if (FFormAlive)
        FForm->OnPainted = std::move(FOldPainted);
    FOldPainted = nullptr;
}

void TBackend::SetForm(TCustomForm& Form) {
    if (&Form == this->Form())
        return;
    Unhook();
    const TInputTimings Timings = FRouter->Timings;
    const bool Inside = FRouter->PointerInside();
    const TPoint Pos = FRouter->PointerPos();
    FForm = &Form;
    FFormAlive = TFreeTracker(&Form);
    Hook(Form);
    FRouter = std::make_unique<TInputRouter>(Form);
    FRouter->Timings = Timings;
    if (Inside)
        FRouter->PointerMoved(Pos.X, Pos.Y);
    Form.Invalidate();
}

TCustomForm* TBackend::Form() const {
    return FFormAlive ? FForm : nullptr;
}

void TBackend::Idle() {
    if (TCustomForm* F = Form())
        F->Update();
    FRouter->Recheck();
    // The re-check's enter and leave may ask for painting (a flat button's hot look); that
    // belongs to this cycle too.
    if (TCustomForm* F = Form())
        F->Update();
}

} // namespace Rtl
