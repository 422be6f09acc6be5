#pragma once
// TFont: a logical font description. Height follows the library's sign convention at 96 pixels
// per inch: -h is an em of h pixels (the character height without internal leading), +h is a
// cell of h pixels (ascent plus descent).

#include <mirage/base/Persistent.h>
#include <mirage/graphics/Types.h>

#include <cstdint>
#include <functional>
#include <string>

namespace Rtl {

enum class TFontStyle : std::uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = std::uint8_t; // bit set of TFontStyle
constexpr TFontStyles FontStyleBit(TFontStyle S) {
    return TFontStyles(1u << unsigned(S));
}

enum class TFontPitch : std::uint8_t { fpDefault, fpVariable, fpFixed };
enum class TFontQuality : std::uint8_t {
    fqDefault,
    fqDraft,
    fqProof,
    fqNonAntialiased,
    fqAntialiased,
    fqClearType,
    fqClearTypeNatural
};
using TFontCharset = std::uint8_t;
constexpr TFontCharset DEFAULT_CHARSET = 1;

constexpr int ScreenPixelsPerInch = 96;

class TFont : public TPersistent {
    RTL_DECLARE_CLASS(TFont)
public:
    TFont();

    const std::string& Name() const { return FName; }
    void SetName(const std::string& Value);
    int Height() const { return FHeight; }
    void SetHeight(int Value);
    // Points, tied to Height: Size = -Height * 72 / 96, rounded.
    int Size() const;
    void SetSize(int Value);
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    TFontStyles Style() const { return FStyle; }
    void SetStyle(TFontStyles Value);
    bool HasStyle(TFontStyle S) const { return (FStyle & FontStyleBit(S)) != 0; }
    TFontCharset Charset() const { return FCharset; }
    void SetCharset(TFontCharset Value);
    TFontPitch Pitch() const { return FPitch; }
    void SetPitch(TFontPitch Value);
    TFontQuality Quality() const { return FQuality; }
    void SetQuality(TFontQuality Value);
    int Orientation() const { return 0; }

    void Assign(const TPersistent& Source) override;
    // Same settings (what a paint would draw with).
    bool SameAs(const TFont& Other) const;

    // Fired after every change; the owner (a control or a canvas) listens.
    std::function<void(TFont&)> OnChange;

private:
    void Changed();

    std::string FName = "MS Sans Serif";
    int FHeight = -11;
    TColor FColor;
    TFontStyles FStyle = 0;
    TFontCharset FCharset = DEFAULT_CHARSET;
    TFontPitch FPitch = TFontPitch::fpDefault;
    TFontQuality FQuality = TFontQuality::fqDefault;
};

} // namespace Rtl
