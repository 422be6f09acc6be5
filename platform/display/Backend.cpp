#include <mirage/display/Backend.h>

#include <mirage/core/Forms.h>

namespace Rtl {

TBackend::TBackend(TCustomForm& Form) : FForm(&Form), FFormAlive(&Form), FRouter(Form) {
    FOldPainted = std::move(Form.OnPainted);
    Form.OnPainted = [this](const TRect& R) {
        if (FOldPainted)
            FOldPainted(R);
        ++FPresents;
        Present(R);
    };
}

TBackend::~TBackend() {
    if (FFormAlive)
        FForm->OnPainted = std::move(FOldPainted);
}

TCustomForm* TBackend::Form() const {
    return FFormAlive ? FForm : nullptr;
}

void TBackend::Idle() {
    if (TCustomForm* F = Form())
        F->Update();
    FRouter.Recheck();
    // The re-check's enter and leave may ask for painting (a flat button's hot look); that
    // belongs to this cycle too.
    if (TCustomForm* F = Form())
        F->Update();
}

} // namespace Rtl
