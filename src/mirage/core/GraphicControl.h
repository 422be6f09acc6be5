#pragma once
// TGraphicControl: a control without a window of its own, the base of the label, the shape, the
// image, the speed button and the package's controls.

#include <mirage/core/Control.h>

namespace Rtl {

// A control without a window of its own: it paints on its parent's surface.
class TGraphicControl : public TControl {
    RTL_DECLARE_CLASS(TGraphicControl)
public:
    explicit TGraphicControl(TComponent* AOwner);
    TCanvas& Canvas() { return FCanvas; }
    const TCanvas& Canvas() const { return FCanvas; }
    TCanvas* ControlCanvas() override { return &FCanvas; }

private:
    TCanvas FCanvas;
};

} // namespace Rtl
