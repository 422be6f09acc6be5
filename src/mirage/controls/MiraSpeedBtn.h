#pragma once
// TMiraSpeedBtn: the runtime's speed button with an overlay in ColorBtn, combined with the
// button's finished face when the button is flat or being pressed.

#include <mirage/controls/CopyMode.h>
#include <mirage/stdctrls/SpeedButton.h>

namespace MiraCtrl {

class TMiraSpeedBtn : public Rtl::TSpeedButton {
    RTL_DECLARE_CLASS(TMiraSpeedBtn)
public:
    explicit TMiraSpeedBtn(Rtl::TComponent* AOwner);

    Rtl::TColor ColorBtn() const { return FColorBtn; }
    void SetColorBtn(Rtl::TColor Value);
    TMirageCopyMode MirageMode() const { return FMirageMode; }
    void SetMirageMode(TMirageCopyMode Value);
    std::uint32_t RopCode() const { return FRopCode; }

    void Paint() override;

private:
    Rtl::TColor FColorBtn = 0;
    std::uint32_t FRopCode = 0;
    TMirageCopyMode FMirageMode = TMirageCopyMode::Blackness;
};

} // namespace MiraCtrl
