#pragma once
// TMirageLabel: the runtime's label with an overlay in the label's own colour, combined with
// what lies beneath it when the label is transparent; the caption is drawn on top.

#include <mirage/controls/CopyMode.h>
#include <mirage/stdctrls/Label.h>

namespace MiraCtrl {

class TMirageLabel : public Rtl::TLabel {
    RTL_DECLARE_CLASS(TMirageLabel)
public:
    explicit TMirageLabel(Rtl::TComponent* AOwner);

    TMirageCopyMode MirageMode() const { return FMirageMode; }
    void SetMirageMode(TMirageCopyMode Value);
    std::uint32_t RopCode() const { return FRopCode; }

    void Paint() override;

private:
    std::uint32_t FRopCode = 0;
    TMirageCopyMode FMirageMode = TMirageCopyMode::Blackness;
};

} // namespace MiraCtrl
