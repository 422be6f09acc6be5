#pragma once
// TCustomLabel and TLabel: a graphic control that shows a caption. Not transparent, it fills its
// client area with Color first; transparent, it leaves the background as it finds it.

#include <mirage/core/GraphicControl.h>

namespace Rtl {

enum class TAlignment : std::uint8_t { taLeftJustify, taRightJustify, taCenter };
enum class TTextLayout : std::uint8_t { tlTop, tlCenter, tlBottom };
const TEnumInfo& AlignmentEnum();
const TEnumInfo& TextLayoutEnum();

class TCustomLabel : public TGraphicControl {
    RTL_DECLARE_CLASS(TCustomLabel)
public:
    explicit TCustomLabel(TComponent* AOwner);
    ~TCustomLabel() override;

    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);
    TTextLayout Layout() const { return FLayout; }
    void SetLayout(TTextLayout Value);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value);
    bool ShowAccelChar() const { return FShowAccelChar; }
    void SetShowAccelChar(bool Value);
    TWinControl* FocusControl() const { return FFocusControl; }
    void SetFocusControl(TWinControl* Value);

    void Loaded() override;
    void Paint() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    // Sizes the label to its text (AutoSize does it after every change).
    void AdjustBounds();

protected:
    // Draws the caption in the label's font inside R; the library's DrawText with the label's
    // alignment, layout, word wrap and accelerator underline. Returns the text's extent.
    TSize DoDrawText(TRect R, bool CalcOnly);
    void CMTextChanged(TMessage& M);
    void CMFontChanged(TMessage& M);
    void CMDialogChar(TMessage& M);

private:
    TAlignment FAlignment = TAlignment::taLeftJustify;
    bool FAutoSize = true;
    TTextLayout FLayout = TTextLayout::tlTop;
    bool FWordWrap = false;
    bool FTransparent = false;
    bool FShowAccelChar = true;
    TWinControl* FFocusControl = nullptr;
};

class TLabel : public TCustomLabel {
    RTL_DECLARE_CLASS(TLabel)
public:
    explicit TLabel(TComponent* AOwner);
};

// The library's accelerator rule: the character after a single '&', case-insensitively;
// "&&" stands for a literal ampersand.
bool IsAccel(std::uint16_t CharCode, std::string_view Caption);
// The caption without its accelerator markers ("&&" becomes "&"), and the index (in code
// points of the result) of the underlined character, or -1.
std::string StripAccelChars(std::string_view Caption, int* AccelIndex = nullptr);

} // namespace Rtl
