#include "graphics/Font.h"

#include "graphics/Colors.h"

#include <cstdint>
#include <limits>

namespace Rtl {

namespace {

// A * B / C rounded half away from zero, saturated to the int range.
int MulDivRound(int A, int B, int C) {
    // The product of two ints fits 64 bits, so only the quotient can leave the int range. Half of
    // C is added away from zero before the truncating division, which needs a positive C: -11 * 72
    // is -792, less 48 is -840, and -840 / 96 gives -8.
    std::int64_t N = std::int64_t(A) * B;
    std::int64_t Q = (N >= 0 ? N + C / 2 : N - C / 2) / C;
    if (Q > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (Q < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return int(Q);
}

} // namespace

// FColor has no initialiser in the class, so it must get its value here.
TFont::TFont() : FColor(clWindowText) {}

void TFont::Changed() {
    if (!OnChange)
        return;
    // A copy is called, so the handler may replace or clear OnChange.
    auto Handler = OnChange;
    Handler(*this);
}

// The comparison is exact: a change of letter case alone counts as a change and notifies.
void TFont::SetName(const std::string& Value) {
    if (FName == Value)
        return;
    FName = Value;
    Changed();
}

void TFont::SetHeight(int Value) {
    if (FHeight == Value)
        return;
    FHeight = Value;
    Changed();
}

// The sign flips with the height: the default -11 gives 8 points, a cell height of 11 gives -8.
int TFont::Size() const {
    return -MulDivRound(FHeight, 72, ScreenPixelsPerInch);
}

// A positive size becomes a negative height, that is an em: 9 * 96 / 72 is 12, so the height is
// -12. SetHeight does the notifying, so a size that rounds to the current height fires nothing.
void TFont::SetSize(int Value) {
    SetHeight(-MulDivRound(Value, ScreenPixelsPerInch, 72));
}

void TFont::SetColor(TColor Value) {
    if (FColor == Value)
        return;
    FColor = Value;
    Changed();
}

void TFont::SetStyle(TFontStyles Value) {
    if (FStyle == Value)
        return;
    FStyle = Value;
    Changed();
}

void TFont::SetCharset(TFontCharset Value) {
    if (FCharset == Value)
        return;
    FCharset = Value;
    Changed();
}

void TFont::SetPitch(TFontPitch Value) {
    if (FPitch == Value)
        return;
    FPitch = Value;
    Changed();
}

void TFont::SetQuality(TFontQuality Value) {
    if (FQuality == Value)
        return;
    FQuality = Value;
    Changed();
}

// Assign relies on this list being complete: a setting left out here would make it skip a copy
// that differs in that setting alone.
bool TFont::SameAs(const TFont& Other) const {
    return FName == Other.FName && FHeight == Other.FHeight && FColor == Other.FColor &&
           FStyle == Other.FStyle && FCharset == Other.FCharset && FPitch == Other.FPitch &&
           FQuality == Other.FQuality;
}

void TFont::Assign(const TPersistent& Source) {
    const auto* Other = dynamic_cast<const TFont*>(&Source);
    if (!Other) {
        TPersistent::Assign(Source);
        return;
    }
    // One notification for the whole copy, and none when nothing differs.
    if (Other == this || SameAs(*Other))
        return;
    // The fields are written directly because the setters would notify one by one and show
    // handlers a half-copied font.
    FName = Other->FName;
    FHeight = Other->FHeight;
    FColor = Other->FColor;
    FStyle = Other->FStyle;
    FCharset = Other->FCharset;
    FPitch = Other->FPitch;
    FQuality = Other->FQuality;
    Changed();
}

} // namespace Rtl
