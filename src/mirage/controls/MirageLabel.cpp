/*
 * Paints a label in two layers and publishes its copy mode as a property; SetMirageMode passes on
 * both the mode and the raster code that Paint later hands to the overlay.
 */
#include <mirage/controls/MirageLabel.h>

namespace MiraCtrl {

using namespace Rtl;

const TClassInfo& TMirageLabel::StaticClassInfo() {
    static const TClassInfo Info =
        TClassBuilder<TMirageLabel>("TMirageLabel", &TLabel::StaticClassInfo())
            .Unit("MiraCtrl")
            .Factory()
            .Property(MirageModeProperty<TMirageLabel>())
            .Build();
    return Info;
}

TMirageLabel::TMirageLabel(TComponent* AOwner) : TLabel(AOwner) {
    // Goes through the setter because FRopCode starts at 0 and nothing else in this class fills
    // it.
    SetMirageMode(TMirageCopyMode::SrcPaint);
}

void TMirageLabel::SetMirageMode(TMirageCopyMode Value) {
    SetCopyMode(*this, FMirageMode, FRopCode, Value);
}

void TMirageLabel::Paint() {
    // The overlay first, so the caption drawn after it keeps its own colour.
    PaintOverlay(*this, Canvas(), Color(), FRopCode, Transparent());
    TLabel::Paint();
}

} // namespace MiraCtrl
