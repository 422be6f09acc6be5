// Class information of the graphics objects that controls publish as sub-objects.

#include "base/TypInfo.h"
#include "graphics/Colors.h"
#include "graphics/Font.h"

namespace Rtl {

namespace {

// The names come without numbers, so their order alone ties them to the styles in the integer that
// the Style property passes; a new style needs its name at the matching place.
const TEnumInfo& FontStyleEnum() {
    static const TEnumInfo E{"TFontStyle", {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"}};
    return E;
}
const TEnumInfo& FontPitchEnum() {
    static const TEnumInfo E{"TFontPitch", {"fpDefault", "fpVariable", "fpFixed"}};
    return E;
}
// Quality travels as int(F.Quality()), so this list has to follow the order of the TFontQuality
// enumerators, as the pitch names follow TFontPitch.
const TEnumInfo& FontQualityEnum() {
    static const TEnumInfo E{"TFontQuality",
                             {"fqDefault", "fqDraft", "fqProof", "fqNonAntialiased",
                              "fqAntialiased", "fqClearType", "fqClearTypeNatural"}};
    return E;
}

// Pairs a charset number with its identifier. The numbers have gaps (2 is followed by 77), so a
// list of names by position, as used for the enums above, would not do.
struct TCharsetName {
    int Value;
    const char* Name;
};
// Searched from the top in both directions, and the first match wins: keep each number and each
// name unique, or the later row is never found.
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

// The description is built on the first call and the same object is returned from then on. Idents
// and Stored refine the property added just before them: Charset gets its identifiers, and Size is
// marked as not stored, while Height has no such mark.
const TClassInfo& TFont::StaticClassInfo() {
    static const TClassInfo Info =
        TClassBuilder<TFont>("TFont", &TPersistent::StaticClassInfo())
            .Unit("Graphics")
            .Int(
                "Charset", [](const TFont& F) { return F.Charset(); },
                [](TFont& F, std::int64_t V) { F.SetCharset(TFontCharset(V)); })
            .Idents(
                [](std::int64_t V) -> std::optional<std::string> {
                    // Number to identifier: 204 gives RUSSIAN_CHARSET, while 200 matches no row
                    // and gives nullopt, so a charset without a name is reported as such.
                    for (const auto& C : Charsets)
                        if (C.Value == V)
                            return std::string(C.Name);
                    return std::nullopt;
                },
                [](std::string_view S) -> std::optional<std::int64_t> {
                    // The way back, over the same table, so that a name produced above returns its
                    // own number: RUSSIAN_CHARSET gives 204.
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

} // namespace Rtl
