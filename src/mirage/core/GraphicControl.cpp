/*
 * Builds the class record of TGraphicControl once, on first request, with TControl's record as its
 * parent.
 */
#include <mirage/core/GraphicControl.h>

namespace Rtl {

const TClassInfo& TGraphicControl::StaticClassInfo() {
    static const TClassInfo Info =
        TClassBuilder<TGraphicControl>("TGraphicControl", &TControl::StaticClassInfo())
            .Unit("Controls")
            .Build();
    return Info;
}

TGraphicControl::TGraphicControl(TComponent* AOwner) : TControl(AOwner) {}

} // namespace Rtl
