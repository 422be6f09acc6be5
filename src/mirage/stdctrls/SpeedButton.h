#pragma once
// TSpeedButton: a graphic control that acts as a push button (GroupIndex 0) or as a member of a
// group of toggle buttons among the speed buttons of one parent, of which at most one is Down.
// It paints its whole face: the button face, a raised or sunken frame (or the flat look with
// hot-tracking), a glyph and the caption placed by Layout, Margin and Spacing.

#include <mirage/core/GraphicControl.h>
#include <mirage/graphics/Bitmap.h>
#include <mirage/stdctrls/ButtonModel.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Rtl {

enum class TButtonLayout : std::uint8_t { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
const TEnumInfo& ButtonLayoutEnum();

// Where the glyph's top-left corner and the caption's rectangle go inside Client. GlyphSize and
// TextSize may be empty (no glyph, no caption); Offset is added to both positions (one pixel
// right and down while the button looks pressed). Margin -1 centres the whole; Spacing -1
// spreads the free room evenly (with a margin) or puts the caption midway in what is left.
struct TButtonLayoutResult {
    TPoint GlyphPos;
    TRect TextBounds;
};
TButtonLayoutResult CalcButtonLayout(const TRect& Client, TPoint Offset, TSize GlyphSize,
                                     TSize TextSize, TButtonLayout Layout, int Margin, int Spacing);

class TSpeedButton : public TGraphicControl {
    RTL_DECLARE_CLASS(TSpeedButton)
public:
    explicit TSpeedButton(TComponent* AOwner);
    ~TSpeedButton() override;

    bool AllowAllUp() const { return FModel.AllowAllUp(); }
    void SetAllowAllUp(bool Value);
    int GroupIndex() const { return FModel.GroupIndex(); }
    void SetGroupIndex(int Value);
    bool Down() const { return FModel.Down(); }
    void SetDown(bool Value);
    bool Flat() const { return FModel.Flat(); }
    void SetFlat(bool Value);
    // NumGlyphs images side by side: up, disabled, down, exclusive. The colour of the bitmap's
    // bottom-left pixel is drawn as transparent.
    const TBitmap& Glyph() const { return FGlyph; }
    // Copies Value; a bitmap whose width is 1 to 4 times its height sets NumGlyphs to match.
    void SetGlyph(const TBitmap& Value);
    TButtonLayout Layout() const { return FLayout; }
    void SetLayout(TButtonLayout Value);
    int Margin() const { return FModel.Margin(); }
    // Values below -1 are ignored.
    void SetMargin(int Value);
    int NumGlyphs() const { return FNumGlyphs; }
    // Clamped to 1..4.
    void SetNumGlyphs(int Value);
    int Spacing() const { return FModel.Spacing(); }
    void SetSpacing(int Value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value);

    TButtonState State() const { return FModel.State(); }
    bool MouseInControl() const { return FModel.MouseInside(); }
    bool Dragging() const { return FModel.Tracking(); }

    // The glyph as form files store it: a 32-bit little-endian size, then a BMP file. Empty
    // for an empty glyph; SetGlyphData of empty bytes clears the glyph.
    std::vector<std::uint8_t> GlyphData() const;
    void SetGlyphData(const std::vector<std::uint8_t>& Bytes);

    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

protected:
    // Announces this button to the other speed buttons of its group on the parent.
    void UpdateExclusive();
    // Brings a flat button's hot-tracking flag in line with the pointer.
    void UpdateTracking();

    void WMLButtonDblClk(TMessage& Message);
    void CMButtonPressed(TMessage& Message);
    void CMDialogChar(TMessage& Message);
    void CMEnabledChanged(TMessage& Message);
    void CMFontChanged(TMessage& Message);
    void CMTextChanged(TMessage& Message);
    void CMSysColorChange(TMessage& Message);
    void CMMouseEnter(TMessage& Message);
    void CMMouseLeave(TMessage& Message);

private:
    void UpdateOpaque();
    void DrawGlyph(TCanvas& C, TPoint At, TButtonState ForState);
    void DrawCaption(TCanvas& C, const TRect& Bounds, const std::string& Text, int AccelIndex);

    // The group, the press, the state and hot-tracking.
    TButtonModel FModel;
    TBitmap FGlyph;
    int FNumGlyphs = 1;
    TButtonLayout FLayout = TButtonLayout::blGlyphLeft;
    bool FTransparent = true;
};

} // namespace Rtl
