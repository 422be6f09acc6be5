#pragma once
// TPanel: a windowed container with bevels and a centred caption.

#include <mirage/core/WinControl.h>
#include <mirage/stdctrls/Label.h>

namespace Rtl {

enum class TPanelBevel : std::uint8_t { bvNone, bvLowered, bvRaised, bvSpace };
const TEnumInfo& PanelBevelEnum();

class TCustomPanel : public TCustomControl {
    RTL_DECLARE_CLASS(TCustomPanel)
public:
    explicit TCustomPanel(TComponent* AOwner);

    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    TPanelBevel BevelInner() const { return FBevelInner; }
    void SetBevelInner(TPanelBevel Value);
    TPanelBevel BevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(TPanelBevel Value);
    int BevelWidth() const { return FBevelWidth; }
    void SetBevelWidth(int Value);
    int BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int Value);

    void Paint() override;

private:
    TAlignment FAlignment = TAlignment::taCenter;
    TPanelBevel FBevelInner = TPanelBevel::bvNone;
    TPanelBevel FBevelOuter = TPanelBevel::bvRaised;
    int FBevelWidth = 1;
    int FBorderWidth = 0;
};

class TPanel : public TCustomPanel {
    RTL_DECLARE_CLASS(TPanel)
public:
    explicit TPanel(TComponent* AOwner);
};

// Draws a 3D frame of Width pixels inside R and shrinks R by it.
void Frame3D(TCanvas& Canvas, TRect& R, TColor TopColor, TColor BottomColor, int Width);

} // namespace Rtl
