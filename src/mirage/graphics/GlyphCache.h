#pragma once
// Private to the text code: fonts as FreeType draws them. A TFontInstance is one font at one pixel
// size, style and rendering mode, with its cell metrics and the coverage bitmaps of the glyphs
// drawn so far. Instances live until the process ends; looking one up for the same font settings
// again, and fetching a glyph already drawn, allocate nothing.
//
// A character the font has no glyph for is drawn from the first installed font, in fontconfig's
// order of preference for the font, that covers it, at the same em and on the same baseline; the
// line keeps the font's own cell. The glyph is cached with the font's own, so a character is
// looked up once per font instance, and the font's list of stand-ins once per font.

#include <mirage/graphics/Font.h>
#include <mirage/graphics/Text.h>

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

struct FT_SizeRec_;

namespace Rtl::Detail {

struct TFaceEntry;
struct TFallbackChain;
struct TStrike;

// One rasterised glyph: an 8-bit coverage bitmap (0 = none, 255 = full), Width bytes per row.
struct TGlyph {
    std::int32_t Left = 0; // from the pen position to the bitmap's first column
    std::int32_t Top = 0;  // from the baseline up to the bitmap's first row
    std::int32_t Width = 0;
    std::int32_t Rows = 0;
    std::int32_t Advance = 0; // whole pixels
    std::uint32_t Offset = 0; // into the instance's coverage pool
};

// A horizontal line drawn under or through the text, relative to the baseline (down positive).
struct TDecoration {
    int Top = 0;
    int Thickness = 1;
};

class TFontInstance {
public:
    // Height follows TFont.Height (negative: em, positive: cell, zero: the default font's).
    // Chain (may be null) gives the faces that stand in for characters Face lacks.
    TFontInstance(TFaceEntry* Face, TFallbackChain* Chain, int Height, bool Mono,
                  bool SyntheticBold, bool SyntheticItalic);
    // One size of a raster face, at its own cell; Bold makes the platform's bold of it.
    TFontInstance(const TStrike& Strike, TFallbackChain* Chain, bool Bold);
    ~TFontInstance();
    TFontInstance(const TFontInstance&) = delete;
    TFontInstance& operator=(const TFontInstance&) = delete;

    const TTextMetric& Metric() const { return FMetric; }
    const TDecoration& Underline() const { return FUnderline; }
    const TDecoration& StrikeOut() const { return FStrikeOut; }
    bool Mono() const { return FMono; }
    const std::string& File() const;

    // The glyph for a code point, rasterised on first use. The coverage pointer stays valid until
    // the next call of Glyph.
    TGlyph Glyph(char32_t CodePoint) {
        if (CodePoint < FLatin1.size()) {
            std::int32_t I = FLatin1[CodePoint];
            if (I >= 0)
                return FGlyphs[std::size_t(I)];
        } else if (auto It = FOther.find(CodePoint); It != FOther.end()) {
            return FGlyphs[It->second];
        }
        return FGlyphs[Rasterise(CodePoint)];
    }
    const std::uint8_t* Coverage(const TGlyph& G) const { return FPool.data() + G.Offset; }

    // Where a code point's glyph comes from: the font file and the glyph's index in it (0: the
    // font's missing-glyph shape, as no installed font has the character).
    struct TGlyphSource {
        std::string File;
        unsigned Index = 0;
    };
    TGlyphSource Source(char32_t CodePoint);

private:
    // A face at this instance's em: the font's own or a stand-in's.
    struct TSized {
        TFaceEntry* Face = nullptr;
        FT_SizeRec_* Size = nullptr;
        bool SyntheticBold = false;
        bool SyntheticItalic = false;
    };
    struct TPick {
        const TSized* Sized = nullptr; // null when the font has no face at all
        unsigned Index = 0;
    };
    TPick Pick(char32_t CodePoint);
    const TSized* SizedFallback(TFaceEntry* Face);
    std::uint32_t Rasterise(char32_t CodePoint);
    void ComputeMetrics(int Height);

    TFaceEntry* FFace;              // null when no font file could be opened: empty glyphs
    TFallbackChain* FChain;         // null: no stand-ins
    FT_SizeRec_* FSize = nullptr;   // this instance's size object on the shared face
    TSized FOwn;                    // FFace at FSize (Face null when there is no size)
    std::vector<TSized> FFallbacks; // stand-in faces met so far, each with its own size object
    double FEm = 0;                 // pixels per em
    bool FMono;
    bool FSyntheticBold;
    bool FSyntheticItalic;
    bool FRasterBold = false; // a raster face's glyphs made bold
    TTextMetric FMetric;
    TDecoration FUnderline;
    TDecoration FStrikeOut;
    std::array<std::int32_t, 256> FLatin1; // glyph slots of U+0000..U+00FF, -1 if not drawn yet
    std::unordered_map<char32_t, std::uint32_t> FOther; // slots of the others
    std::vector<TGlyph> FGlyphs;
    std::vector<std::uint8_t> FPool;
};

// The instance that draws Font. Resolves the name (alias table, then fontconfig) and opens the
// face only the first time a combination of name, height, bold, italic, pitch and mono is seen.
TFontInstance& FontInstance(const TFont& Font);

// The file Font's name, style and pitch resolve to (cached).
const std::string& ResolveFile(const TFont& Font);

// How often the fonts' lists of stand-ins were asked of fontconfig, and how often a character's
// stand-in was searched for in them, since the process started (each is done once per font, and
// once per font and character).
struct TFallbackCounts {
    std::uint64_t Sorts = 0;
    std::uint64_t Searches = 0;
};
TFallbackCounts FallbackCounts();

} // namespace Rtl::Detail
