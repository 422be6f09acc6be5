/*
 * Implements a font description that reports its changes, and publishes its properties by name
 * through a class-info table. The setters ignore a value equal to the stored one; otherwise they
 * store it and call Changed, which runs OnChange. Size has no field of its own: it is computed
 * from FHeight and ScreenPixelsPerInch, and SetSize converts back and goes through SetHeight.
 * Assign writes the fields directly and notifies once at the end.
 */
#include <mirage/graphics/Font.h>

#include <mirage/base/TypInfo.h>
#include <mirage/graphics/Colors.h>

#include <cstdint>
#include <limits>

namespace Rtl {

namespace {

// A * B / C rounded half away from zero, saturated to the int range.
int MulDivRound(int A, int B, int C) {
    // The 64-bit product cannot overflow. Division truncates towards zero, so half of C is added
    // on the side of N's sign: -11 * 72 / 96 becomes (-792 - 48) / 96 = -8. C must be positive.
    std::int64_t N = std::int64_t(A) * B;
    std::int64_t Q = (N >= 0 ? N + C / 2 : N - C / 2) / C;
    if (Q > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (Q < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return int(Q);
}

// Like the two tables after it, built on first use and kept for the rest of the run, so the
// returned reference can be held.
const TEnumInfo& FontStyleEnum() {
    static const TEnumInfo E{"TFontStyle", {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"}};
    return E;
}
const TEnumInfo& FontPitchEnum() {
    static const TEnumInfo E{"TFontPitch", {"fpDefault", "fpVariable", "fpFixed"}};
    return E;
}
const TEnumInfo& FontQualityEnum() {
    static const TEnumInfo E{"TFontQuality",
                             {"fqDefault", "fqDraft", "fqProof", "fqNonAntialiased",
                              "fqAntialiased", "fqClearType", "fqClearTypeNatural"}};
    return E;
}

struct TCharsetName {
    int Value;
    const char* Name;
};
// Searched in both directions by the Charset property's two lambdas, so each number and each name
// should appear once.
constexpr TCharsetName Charsets[] = {
    {0, "ANSI_CHARSET"},      {1, "DEFAULT_CHARSET"},    {2, "SYMBOL_CHARSET"},
    {77, "MAC_CHARSET"},      {128, "SHIFTJIS_CHARSET"}, {129, "HANGEUL_CHARSET"},
    {130, "JOHAB_CHARSET"},   {134, "GB2312_CHARSET"},   {136, "CHINESEBIG5_CHARSET"},
    {161, "GREEK_CHARSET"},   {162, "TURKISH_CHARSET"},  {163, "VIETNAMESE_CHARSET"},
    {177, "HEBREW_CHARSET"},  {178, "ARABIC_CHARSET"},   {186, "BALTIC_CHARSET"},
    {204, "RUSSIAN_CHARSET"}, {222, "THAI_CHARSET"},     {238, "EASTEUROPE_CHARSET"},
    {255, "OEM_CHARSET"},
};

} // namespace

// Describes the published properties; except for Orientation, whose setter does nothing, writes go
// through the ordinary setters and so notify as a direct call would. Size is derived from Height,
// and its Stored predicate returns false.
const TClassInfo& TFont::StaticClassInfo() {
    static const TClassInfo Info =
        TClassBuilder<TFont>("TFont", &TPersistent::StaticClassInfo())
            .Unit("Graphics")
            .Int(
                "Charset", [](const TFont& F) { return F.Charset(); },
                [](TFont& F, std::int64_t V) { F.SetCharset(TFontCharset(V)); })
            .Idents(
                [](std::int64_t V) -> std::optional<std::string> {
                    // A charset number without a name, such as 3, gives nothing.
                    for (const auto& C : Charsets)
                        if (C.Value == V)
                            return std::string(C.Name);
                    return std::nullopt;
                },
                [](std::string_view S) -> std::optional<std::int64_t> {
                    for (const auto& C : Charsets)
                        if (SameText(C.Name, S))
                            return C.Value;
                    return std::nullopt;
                })
            .Color(
                "Color", [](const TFont& F) { return F.Color(); },
                [](TFont& F, std::int64_t V) { F.SetColor(TColor(V)); })
            .Int(
                "Height", [](const TFont& F) { return F.Height(); },
                [](TFont& F, std::int64_t V) { F.SetHeight(int(V)); })
            .Str(
                "Name", [](const TFont& F) { return F.Name(); },
                [](TFont& F, const std::string& V) { F.SetName(V); })
            .Int(
                "Orientation", [](const TFont& F) { return F.Orientation(); },
                [](TFont&, std::int64_t) {}, 0)
            .Enum(
                "Pitch", FontPitchEnum(), [](const TFont& F) { return int(F.Pitch()); },
                [](TFont& F, std::int64_t V) { F.SetPitch(TFontPitch(V)); },
                int(TFontPitch::fpDefault))
            .Int(
                "Size", [](const TFont& F) { return F.Size(); },
                [](TFont& F, std::int64_t V) { F.SetSize(int(V)); })
            .Stored([](const TFont&) { return false; })
            .SetOf(
                "Style", FontStyleEnum(), [](const TFont& F) { return F.Style(); },
                [](TFont& F, std::int64_t V) { F.SetStyle(TFontStyles(V)); })
            .Enum(
                "Quality", FontQualityEnum(), [](const TFont& F) { return int(F.Quality()); },
                [](TFont& F, std::int64_t V) { F.SetQuality(TFontQuality(V)); },
                int(TFontQuality::fqDefault))
            .Build();
    return Info;
}

// The default is a reference to a system colour, not a fixed black, so the text colour follows
// changes of the system-colour table once it is resolved.
TFont::TFont() : FColor(clWindowText) {}

// Runs the handler synchronously, after the new value is in place. A handler may call setters on
// this font; each real change then notifies again from inside the first call.
void TFont::Changed() {
    if (!OnChange)
        return;
    // A copy is called, so the handler may replace or clear OnChange.
    auto Handler = OnChange;
    Handler(*this);
}

// The pattern of the setters below: the equality test keeps a repeated value silent and lets a
// handler write the same value back without endless recursion, and storing before Changed lets the
// handler read the new state.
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

// The sign flips between the two measures: at 96 pixels per inch a height of -11 is size 8, while
// a positive height of 16 reads as size -12.
int TFont::Size() const {
    return -MulDivRound(FHeight, 72, ScreenPixelsPerInch);
}

// Rounding loses detail, so SetSize(Size()) can change the font: at 96 pixels per inch, height -14
// reads as size 11, and setting 11 gives -15.
void TFont::SetSize(int Value) {
    SetHeight(-MulDivRound(Value, ScreenPixelsPerInch, 72));
}

void TFont::SetColor(TColor Value) {
    // Compares raw values, so clWindowText and clBlack count as different even while the table
    // makes both black.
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

// Compares the fields that Assign copies; OnChange is left out. A new field belongs in both
// places, or Assign would skip a source that differs only in that field.
bool TFont::SameAs(const TFont& Other) const {
    return FName == Other.FName && FHeight == Other.FHeight && FColor == Other.FColor &&
           FStyle == Other.FStyle && FCharset == Other.FCharset && FPitch == Other.FPitch &&
           FQuality == Other.FQuality;
}

void TFont::Assign(const TPersistent& Source) {
    const auto* Other = dynamic_cast<const TFont*>(&Source);
    // A source that is not a font is left to the base class. A descendant of TFont passes the
    // cast, but only the fields below are taken from it.
    if (!Other) {
        TPersistent::Assign(Source);
        return;
    }
    // One notification for the whole copy, and none when nothing differs.
    if (Other == this || SameAs(*Other))
        return;
    // The setters are avoided because each would notify by itself and show the handler a
    // half-copied font. OnChange is not copied, so this font keeps its own handler.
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
