#pragma once
// TMirageButton: a self-drawn button without a glyph. A push button with GroupIndex 0; with a
// non-zero GroupIndex a member of a group of toggle buttons among the TMirageButton children of
// one parent, of which at most one is Down. It draws an edge and its caption into an overlay in
// ColorBtn, which is combined with what lies beneath it through its copy mode.

#include <mirage/controls/CopyMode.h>
#include <mirage/core/GraphicControl.h>
#include <mirage/stdctrls/ButtonModel.h>

#include <cstdint>

namespace MiraCtrl {

// The model's visual state under this button's names (Pressed is the model's bsDown).
enum class ButtonState : std::uint8_t { Up, Disabled, Pressed, Exclusive };
const Rtl::TEnumInfo& ButtonStateEnum();

class TMirageButton : public Rtl::TGraphicControl {
    RTL_DECLARE_CLASS(TMirageButton)
public:
    explicit TMirageButton(Rtl::TComponent* AOwner);
    ~TMirageButton() override;

    void Loaded() override;
    void Paint() override;

    int GroupIndex() const { return FModel.GroupIndex(); }
    void SetGroupIndex(int Value);
    bool Down() const { return FModel.Down(); }
    void SetDown(bool Value);
    bool AllowAllUp() const { return FModel.AllowAllUp(); }
    void SetAllowAllUp(bool Value);
    int Spacing() const { return FModel.Spacing(); }
    void SetSpacing(int Value);
    int Margin() const { return FModel.Margin(); }
    void SetMargin(int Value);
    bool Flat() const { return FModel.Flat(); }
    void SetFlat(bool Value);
    Rtl::TColor ColorBtn() const { return FColorBtn; }
    void SetColorBtn(Rtl::TColor Value);
    TMirageCopyMode MirageMode() const { return FMirageMode; }
    void SetMirageMode(TMirageCopyMode Value);
    std::uint32_t RopCode() const { return FRopCode; }

    ButtonState State() const { return ButtonState(FModel.State()); }
    bool Tracking() const { return FModel.Tracking(); }
    bool MouseInside() const { return FModel.MouseInside(); }

    // Announces this button to the other members of its group (CM_BUTTONPRESSED through the
    // parent's Broadcast). Does nothing without a group or a parent.
    void UpdateExclusive();
    // Brings a flat button's hot-tracking flag in line with the pointer.
    void UpdateTracking();

    void MouseDown(Rtl::TMouseButton Button, Rtl::TShiftState Shift, int X, int Y) override;
    void MouseMove(Rtl::TShiftState Shift, int X, int Y) override;
    void MouseUp(Rtl::TMouseButton Button, Rtl::TShiftState Shift, int X, int Y) override;
    void Click() override;

protected:
    void WMLButtonDblClk(Rtl::TMessage& Message);
    void CMEnabledChanged(Rtl::TMessage& Message);
    void CMButtonPressed(Rtl::TMessage& Message);
    void CMDialogChar(Rtl::TMessage& Message);
    void CMFontChanged(Rtl::TMessage& Message);
    void CMTextChanged(Rtl::TMessage& Message);
    void CMSysColorChange(Rtl::TMessage& Message);
    void CMMouseEnter(Rtl::TMessage& Message);
    void CMMouseLeave(Rtl::TMessage& Message);

private:
    // The group, the press, the state and hot-tracking.
    Rtl::TButtonModel FModel;
    Rtl::TColor FColorBtn = 0;
    std::uint32_t FRopCode = 0;
    TMirageCopyMode FMirageMode = TMirageCopyMode::Blackness;
};

// Where Paint writes the caption: from the font height and the caption's length alone, with
// 32-bit signed arithmetic that truncates toward zero; one pixel right and down when pressed.
Rtl::TPoint CaptionPosition(int Width, int Height, int FontHeight, int Length, bool PressedLook);

} // namespace MiraCtrl
