#include "display/Backend.h"

#include "core/Forms.h"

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
}

} // namespace Rtl
