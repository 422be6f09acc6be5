#include <mirage/controls/MiraSpeedBtn.h>

namespace MiraCtrl {

using namespace Rtl;

const TClassInfo& TMiraSpeedBtn::StaticClassInfo() {
    using B = TMiraSpeedBtn;
    static const TClassInfo Info =
        TClassBuilder<B>("TMiraSpeedBtn", &TSpeedButton::StaticClassInfo())
            .Unit("MiraCtrl")
            .Factory()
            .Property(MirageModeProperty<B>())
            .Color(
                "ColorBtn", [](const B& X) { return X.FColorBtn; },
                [](B& X, std::int64_t V) { X.SetColorBtn(TColor(V)); })
            .ReadsField()
            .Build();
    return Info;
}

TMiraSpeedBtn::TMiraSpeedBtn(TComponent* AOwner) : TSpeedButton(AOwner) {
    SetColorBtn(0x0000FF00);
    SetMirageMode(TMirageCopyMode::SrcAnd);
}

void TMiraSpeedBtn::SetColorBtn(TColor Value) {
    if (Value == FColorBtn)
        return;
    FColorBtn = Value;
    Invalidate();
}

void TMiraSpeedBtn::SetMirageMode(TMirageCopyMode Value) {
    SetCopyMode(*this, FMirageMode, FRopCode, Value);
}

// Over the finished face. A latched (exclusive) button that is not flat shows none: only the
// press itself or the flat look brings the overlay.
void TMiraSpeedBtn::Paint() {
    TSpeedButton::Paint();
    PaintOverlay(*this, Canvas(), FColorBtn, FRopCode, Flat() || State() == TButtonState::bsDown);
}

} // namespace MiraCtrl
