#pragma once
// Text through FreeType, with fontconfig resolving a font's Name to a font file. Faces and glyphs
// are cached for the life of the process, so drawing the same caption again costs no look-up.

#include <mirage/graphics/Font.h>
#include <mirage/graphics/Surface.h>
#include <mirage/graphics/Types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Rtl {

struct TTextMetric {
    int Height = 0;          // the cell: Ascent + Descent
    int Ascent = 0;          // from the font's Windows metrics (OS/2 winAscent scaled to the em)
    int Descent = 0;         // likewise winDescent
    int InternalLeading = 0; // Height - em
    int AveCharWidth = 0;
    int MaxCharWidth = 0;
};

// The cell metrics of a font as it would be drawn.
TTextMetric GetTextMetric(const TFont& Font);

// Width of one line of UTF-8 text (advances, kerning ignored) and the cell height.
TSize MeasureText(const TFont& Font, std::string_view Utf8);

// Draws one line of UTF-8 text with the top-left of its cell at (X, Y) in surface coordinates,
// in Pixel's colour, only inside Clip (surface coordinates, inside the surface). Underline and
// strike-out come from the font's style. Nothing is drawn behind the glyphs.
void RenderText(const TSurface& Surface, const TRect& Clip, int X, int Y, std::string_view Utf8,
                const TFont& Font, std::uint32_t Pixel);

// The font file a name resolves to (for tests and diagnostics).
std::string ResolveFontFile(const TFont& Font);

// How glyphs are put on a surface. Best: a line met before whose glyphs are all or nothing
// wherever they lie (a bitmap face's always are) is drawn from one mask of the whole line,
// sixteen pixels at a time, and other glyphs are blended eight at a time (AVX-512 masks, where the
// processor has them). Portable: what Best does on a processor without AVX-512 (the line's mask
// pixel by pixel, glyphs as the baseline blends them). Baseline: every glyph on its own, blended
// four at a time (SSE2) and one by one at the ends of rows. All give the same pixels; a test
// hook, so that tests can compare them. Best unless set.
enum class TTextBlend : std::uint8_t { Best, Baseline, Portable };
void SetTextBlend(TTextBlend Kind);
// How many lines are kept for drawing again (for tests): a bounded number, whatever is drawn.
std::size_t KeptTextRuns();

// Count of code points of a UTF-8 string (a caption's length in characters).
int Utf8Length(std::string_view Utf8);

// Decodes the code point at Pos (which must be inside Utf8) and moves Pos past it. A byte that
// does not start a well-formed sequence comes back as U+FFFD and is passed over on its own.
char32_t Utf8Next(std::string_view Utf8, std::size_t& Pos);

} // namespace Rtl
