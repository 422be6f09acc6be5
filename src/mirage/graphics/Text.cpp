#include <mirage/graphics/Text.h>

#include <mirage/base/Unicode.h>
#include <mirage/graphics/GlyphCache.h>
#include <mirage/graphics/PixelFill.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define MIRAGE_TEXT_AVX512 1
#endif

namespace Rtl {

namespace {

// Coverage A (0..255) of Src over Dst, each channel rounded; the X byte comes out 0. Red and blue
// are worked in one word, sixteen bits apart, green in another.
inline std::uint32_t Blend(std::uint32_t Dst, std::uint32_t Src, std::uint32_t A) {
    std::uint32_t Inverse = 255 - A;
    std::uint32_t RB = (Src & 0xFF00FFu) * A + (Dst & 0xFF00FFu) * Inverse + 0x800080u;
    std::uint32_t G = (Src & 0x00FF00u) * A + (Dst & 0x00FF00u) * Inverse + 0x008000u;
    RB = ((RB + ((RB >> 8) & 0xFF00FFu)) >> 8) & 0xFF00FFu;
    G = ((G + ((G >> 8) & 0x00FF00u)) >> 8) & 0x00FF00u;
    return RB | G;
}

// One pixel: none of it, all of it or the blend.
inline void Put(std::uint32_t& Dst, std::uint32_t Pixel, std::uint32_t A) {
    if (A == 0)
        return;
    Dst = A == 255 ? Pixel : Blend(Dst, Pixel, A);
}

#if defined(__SSE2__)
// Four pixels at once, to the bit what Put gives each: every channel is worked in a 16-bit lane
// as Blend works it, (C + (C >> 8)) >> 8 with C = S * A + D * (255 - A) + 128, which never
// passes 16 bits; the X byte comes out 0, and a pixel without coverage is left as it was.
class TBlend4 {
public:
    explicit TBlend4(std::uint32_t Pixel)
        : FPixel(_mm_set1_epi32(int(Pixel))),
          FSource(_mm_unpacklo_epi8(FPixel, _mm_setzero_si128())) {}

    void Run(std::uint32_t* Dst, const std::uint8_t* Cover) const {
        std::uint32_t Four;
        std::memcpy(&Four, Cover, 4);
        if (Four == 0)
            return;
        if (Four == 0xFFFFFFFFu) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(Dst), FPixel);
            return;
        }
        const __m128i Zero = _mm_setzero_si128();
        const __m128i D = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Dst));
        // Each coverage byte in the four bytes of its pixel.
        __m128i A = _mm_cvtsi32_si128(int(Four));
        A = _mm_unpacklo_epi8(A, A);
        A = _mm_unpacklo_epi16(A, A);
        const __m128i Low = Mix(_mm_unpacklo_epi8(D, Zero), _mm_unpacklo_epi8(A, Zero));
        const __m128i High = Mix(_mm_unpackhi_epi8(D, Zero), _mm_unpackhi_epi8(A, Zero));
        const __m128i Mixed =
            _mm_and_si128(_mm_packus_epi16(Low, High), _mm_set1_epi32(0x00FFFFFF));
        const __m128i Untouched = _mm_cmpeq_epi32(A, Zero);
        _mm_storeu_si128(
            reinterpret_cast<__m128i*>(Dst),
            _mm_or_si128(_mm_and_si128(Untouched, D), _mm_andnot_si128(Untouched, Mixed)));
    }

private:
    // Two pixels of 16-bit channels under their coverage.
    __m128i Mix(__m128i D, __m128i A) const {
        const __m128i Inverse = _mm_sub_epi16(_mm_set1_epi16(255), A);
        __m128i C = _mm_add_epi16(_mm_mullo_epi16(FSource, A), _mm_mullo_epi16(D, Inverse));
        C = _mm_add_epi16(C, _mm_set1_epi16(128));
        return _mm_srli_epi16(_mm_add_epi16(C, _mm_srli_epi16(C, 8)), 8);
    }

    __m128i FPixel;
    __m128i FSource; // the pixel's channels in 16-bit lanes, twice
};
#endif

#ifdef MIRAGE_TEXT_AVX512
#define MIRAGE_AVX512_TARGET __attribute__((target("avx2,avx512f,avx512bw,avx512vl")))

MIRAGE_AVX512_TARGET inline __m256i MixAvx512(__m256i S, __m256i D, __m256i A) {
    const __m256i Inverse = _mm256_sub_epi16(_mm256_set1_epi16(255), A);
    __m256i C = _mm256_add_epi16(_mm256_mullo_epi16(S, A), _mm256_mullo_epi16(D, Inverse));
    C = _mm256_add_epi16(C, _mm256_set1_epi16(128));
    return _mm256_srli_epi16(_mm256_add_epi16(C, _mm256_srli_epi16(C, 8)), 8);
}

// Rows of Count pixels, eight at a time, each pixel to the bit what Put gives it (the same
// 16-bit lanes as TBlend4). The masks of AVX-512 do what the scalar loop does at the edges: a
// row's end is a masked load and store, so nothing past it is read or written, and a pixel
// without coverage is not written at all.
MIRAGE_AVX512_TARGET void BlitAvx512(std::uint32_t* Row, std::ptrdiff_t Stride,
                                     const std::uint8_t* Cover, std::ptrdiff_t CoverStride,
                                     std::int64_t Count, std::int64_t Rows, std::uint32_t Pixel) {
    const __m256i Zero = _mm256_setzero_si256();
    const __m256i Ink = _mm256_set1_epi32(int(Pixel));
    const __m256i Source = _mm256_unpacklo_epi8(Ink, Zero);
    const __m256i Low24 = _mm256_set1_epi32(0x00FFFFFF);
    const __m256i Full = _mm256_set1_epi32(255);
    // Byte 0 of each 32-bit lane into all four of its bytes.
    const __m256i Spread = _mm256_setr_epi8(0, 0, 0, 0, 4, 4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12, 0,
                                            0, 0, 0, 4, 4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12);
    for (std::int64_t Y = 0; Y < Rows; ++Y, Row += Stride, Cover += CoverStride)
        for (std::int64_t X = 0; X < Count; X += 8) {
            const std::int64_t N = std::min<std::int64_t>(8, Count - X);
            const __mmask8 Lanes = __mmask8((1u << N) - 1u);
            const __m128i Bytes = _mm_maskz_loadu_epi8(__mmask16(Lanes), Cover + X);
            const __m256i A32 = _mm256_cvtepu8_epi32(Bytes);
            const __mmask8 Inked = _mm256_cmpneq_epi32_mask(A32, Zero);
            if (Inked == 0)
                continue;
            // Fully covered wherever inked (a bitmap face's glyphs always are): the ink itself,
            // which is what the blend gives at full coverage, without reading the row.
            if (_mm256_cmpeq_epi32_mask(A32, Full) == Inked) {
                _mm256_mask_storeu_epi32(Row + X, Inked, Ink);
                continue;
            }
            const __m256i D = _mm256_maskz_loadu_epi32(Inked, Row + X);
            const __m256i A = _mm256_shuffle_epi8(A32, Spread);
            const __m256i Low =
                MixAvx512(Source, _mm256_unpacklo_epi8(D, Zero), _mm256_unpacklo_epi8(A, Zero));
            const __m256i High =
                MixAvx512(Source, _mm256_unpackhi_epi8(D, Zero), _mm256_unpackhi_epi8(A, Zero));
            const __m256i Mixed = _mm256_and_si256(_mm256_packus_epi16(Low, High), Low24);
            _mm256_mask_storeu_epi32(Row + X, Inked, Mixed);
        }
}

bool HasAvx512() {
    static const bool Has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
               __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx2");
    }();
    return Has;
}
#endif

std::atomic<TTextBlend> BlendKind{TTextBlend::Best};

// Puts a glyph's coverage with its top-left at (Left, Top), inside Clip only.
void Blit(const TSurface& Surface, const TRect& Clip, std::int64_t Left, std::int64_t Top,
          const Detail::TGlyph& G, const std::uint8_t* Coverage, std::uint32_t Pixel) {
    std::int64_t X0 = std::max<std::int64_t>(Left, Clip.Left);
    std::int64_t X1 = std::min<std::int64_t>(Left + G.Width, Clip.Right);
    std::int64_t Y0 = std::max<std::int64_t>(Top, Clip.Top);
    std::int64_t Y1 = std::min<std::int64_t>(Top + G.Rows, Clip.Bottom);
    if (X0 >= X1 || Y0 >= Y1)
        return;
    const std::int64_t Count = X1 - X0;
#ifdef MIRAGE_TEXT_AVX512
    if (BlendKind.load(std::memory_order_relaxed) == TTextBlend::Best && HasAvx512()) {
        BlitAvx512(Surface.Row(int(Y0)) + X0, Surface.Stride,
                   Coverage + (Y0 - Top) * G.Width + (X0 - Left), G.Width, Count, Y1 - Y0, Pixel);
        return;
    }
#endif
#if defined(__SSE2__)
    const TBlend4 Four(Pixel);
#endif
    for (std::int64_t Y = Y0; Y < Y1; ++Y) {
        std::uint32_t* Row = Surface.Row(int(Y)) + X0;
        const std::uint8_t* Cover = Coverage + (Y - Top) * G.Width + (X0 - Left);
        std::int64_t X = 0;
#if defined(__SSE2__)
        for (; X + 4 <= Count; X += 4)
            Four.Run(Row + X, Cover + X);
#endif
        for (; X < Count; ++X)
            Put(Row[X], Pixel, Cover[X]);
    }
}

// A line of text met before in one font instance: how far it moves the pen and, when every glyph
// of it is all or nothing wherever it lies, the union of their inked pixels as rows of bits. Drawn
// again, such a line is a masked store of the ink, row by row; a glyph drawn over another puts
// the same ink where either has it, so the pixels are those the glyphs give one by one.
struct TRun {
    std::int64_t Advance = 0;
    bool Solid = false;
    std::int64_t Left = 0; // the ink's box: from the pen's start
    std::int64_t Top = 0;  // and from the baseline, down positive
    std::int64_t Width = 0;
    std::int64_t Rows = 0;
    std::int64_t Words = 0;          // 64-bit words a row of Bits takes
    std::vector<std::uint64_t> Bits; // bit C % 64 of word C / 64 of a row: column C of the box
};

// What a run may cost: a longer text, or a mask of more words, is drawn glyph by glyph each
// time; past the budget the runs kept so far are let go.
constexpr std::size_t MaxRunText = 256;
constexpr std::int64_t MaxRunWords = 2048;
constexpr std::size_t RunBudgetWords = std::size_t(1) << 19;
constexpr std::size_t RunBudgetCount = std::size_t(1) << 14;

TRun MakeRun(Detail::TFontInstance& F, std::string_view Utf8) {
    struct TPlaced {
        std::int64_t Pen;
        Detail::TGlyph G;
    };
    std::vector<TPlaced> Placed;
    TRun R;
    std::int64_t L = INT64_MAX, T = INT64_MAX, Rt = INT64_MIN, B = INT64_MIN;
    for (std::size_t Pos = 0; Pos < Utf8.size();) {
        const Detail::TGlyph G = F.Glyph(Utf8Next(Utf8, Pos));
        if (G.Width > 0 && G.Rows > 0) {
            Placed.push_back({R.Advance, G});
            L = std::min<std::int64_t>(L, R.Advance + G.Left);
            Rt = std::max<std::int64_t>(Rt, R.Advance + G.Left + G.Width);
            T = std::min<std::int64_t>(T, -std::int64_t(G.Top));
            B = std::max<std::int64_t>(B, std::int64_t(G.Rows) - G.Top);
        }
        R.Advance += G.Advance;
    }
    if (Placed.empty()) {
        R.Solid = true; // no ink at all
        return R;
    }
    R.Width = Rt - L;
    R.Rows = B - T;
    R.Words = (R.Width + 63) / 64;
    if (R.Rows * R.Words > MaxRunWords)
        return R;
    R.Bits.assign(std::size_t(R.Rows * R.Words), 0);
    // Every glyph is drawn by now, so the coverage pool stays where it is while it is read.
    for (const TPlaced& P : Placed) {
        const std::uint8_t* Cover = F.Coverage(P.G);
        for (std::int64_t Y = 0; Y < P.G.Rows; ++Y) {
            std::uint64_t* Row = R.Bits.data() + (Y - P.G.Top - T) * R.Words;
            const std::int64_t Column = P.Pen + P.G.Left - L;
            for (std::int64_t X = 0; X < P.G.Width; ++X) {
                const std::uint8_t A = Cover[Y * P.G.Width + X];
                if (A == 0)
                    continue;
                if (A != 255) {
                    R.Bits.clear();
                    return R;
                }
                Row[(Column + X) / 64] |= std::uint64_t(1) << ((Column + X) % 64);
            }
        }
    }
    R.Solid = true;
    R.Left = L;
    R.Top = T;
    return R;
}

struct TRunKey {
    const Detail::TFontInstance* Font;
    std::string Text;
};
struct TRunKeyView {
    const Detail::TFontInstance* Font;
    std::string_view Text;
};
struct TRunHash {
    using is_transparent = void;
    std::size_t operator()(const TRunKeyView& K) const {
        return std::hash<std::string_view>{}(K.Text) ^
               (std::hash<const void*>{}(K.Font) * 0x9E3779B97F4A7C15u);
    }
    std::size_t operator()(const TRunKey& K) const { return (*this)(TRunKeyView{K.Font, K.Text}); }
};
struct TRunEqual {
    using is_transparent = void;
    template <class A, class B> bool operator()(const A& X, const B& Y) const {
        return X.Font == Y.Font && std::string_view(X.Text) == std::string_view(Y.Text);
    }
};

// The runs met so far. Font instances live as long as the text engine, which outlives this
// cache; once the cache is gone (late in the process's end) text is drawn glyph by glyph.
bool RunsGone = false;

class TRunCache {
public:
    ~TRunCache() { RunsGone = true; }

    // A line is mostly measured and then drawn, or measured twice: the last one found is
    // compared first, without hashing.
    const TRun* Find(const Detail::TFontInstance& F, std::string_view Text) {
        if (FLast && FLast->first.Font == &F && FLast->first.Text == Text)
            return &FLast->second;
        auto It = FRuns.find(TRunKeyView{&F, Text});
        if (It == FRuns.end())
            return nullptr;
        FLast = &*It;
        return &It->second;
    }

    const TRun& Add(const Detail::TFontInstance& F, std::string_view Text, TRun&& Run) {
        if (FRuns.size() >= RunBudgetCount || FWords + Run.Bits.size() > RunBudgetWords) {
            FRuns.clear();
            FLast = nullptr;
            FWords = 0;
        }
        FWords += Run.Bits.size();
        FLast = &*FRuns.emplace(TRunKey{&F, std::string(Text)}, std::move(Run)).first;
        return FLast->second;
    }

    std::size_t Count() const { return FRuns.size(); }

private:
    using TRuns = std::unordered_map<TRunKey, TRun, TRunHash, TRunEqual>;
    TRuns FRuns;
    TRuns::value_type* FLast = nullptr; // the run found or added last (elements never move)
    std::size_t FWords = 0;
};

TRunCache* Runs() {
    if (RunsGone)
        return nullptr;
    static TRunCache Cache;
    return &Cache;
}

// Sixteen bits of a mask row from column C on (zero past the row's end).
inline std::uint32_t Bits16(const std::uint64_t* Row, std::int64_t Words, std::int64_t C) {
    const std::int64_t W = C / 64, Shift = C % 64;
    std::uint64_t V = Row[W] >> Shift;
    if (Shift > 48 && W + 1 < Words)
        V |= Row[W + 1] << (64 - Shift);
    return std::uint32_t(V & 0xFFFFu);
}

// The part of a run at (Left, Top) that lies inside Clip.
struct TRunPart {
    std::int64_t X0, X1, Y0, Y1;
};
inline TRunPart RunPart(const TRect& Clip, std::int64_t Left, std::int64_t Top, const TRun& R) {
    return {
        std::max<std::int64_t>(Left, Clip.Left), std::min<std::int64_t>(Left + R.Width, Clip.Right),
        std::max<std::int64_t>(Top, Clip.Top), std::min<std::int64_t>(Top + R.Rows, Clip.Bottom)};
}

// The mask of sixteen columns from X on, within the part (bit i for column X + i).
inline std::uint32_t ChunkMask(const std::uint64_t* Bits, const TRun& R, std::int64_t Left,
                               std::int64_t X, std::int64_t X1) {
    const std::int64_t N = std::min<std::int64_t>(16, X1 - X);
    return Bits16(Bits, R.Words, X - Left) & ((1u << N) - 1u);
}

void DrawRunPortable(const TSurface& Surface, const TRect& Clip, std::int64_t Left,
                     std::int64_t Top, const TRun& R, std::uint32_t Pixel) {
    const TRunPart P = RunPart(Clip, Left, Top, R);
    for (std::int64_t Y = P.Y0; Y < P.Y1; ++Y) {
        const std::uint64_t* Bits = R.Bits.data() + (Y - Top) * R.Words;
        std::uint32_t* Row = Surface.Row(int(Y));
        for (std::int64_t X = P.X0; X < P.X1; X += 16)
            for (std::uint32_t Mask = ChunkMask(Bits, R, Left, X, P.X1); Mask != 0;
                 Mask &= Mask - 1)
                Row[X + __builtin_ctz(Mask)] = Pixel;
    }
}

#ifdef MIRAGE_TEXT_AVX512
MIRAGE_AVX512_TARGET void DrawRunAvx512(const TSurface& Surface, const TRect& Clip,
                                        std::int64_t Left, std::int64_t Top, const TRun& R,
                                        std::uint32_t Pixel) {
    const __m512i Ink = _mm512_set1_epi32(int(Pixel));
    const TRunPart P = RunPart(Clip, Left, Top, R);
    for (std::int64_t Y = P.Y0; Y < P.Y1; ++Y) {
        const std::uint64_t* Bits = R.Bits.data() + (Y - Top) * R.Words;
        std::uint32_t* Row = Surface.Row(int(Y));
        for (std::int64_t X = P.X0; X < P.X1; X += 16)
            _mm512_mask_storeu_epi32(Row + X, __mmask16(ChunkMask(Bits, R, Left, X, P.X1)), Ink);
    }
}
#endif

void FillLine(const TSurface& Surface, const TRect& Clip, std::int64_t Left, std::int64_t Right,
              std::int64_t Top, int Thickness, std::uint32_t Pixel) {
    std::int64_t X0 = std::max<std::int64_t>(Left, Clip.Left);
    std::int64_t X1 = std::min<std::int64_t>(Right, Clip.Right);
    std::int64_t Y0 = std::max<std::int64_t>(Top, Clip.Top);
    std::int64_t Y1 = std::min<std::int64_t>(Top + Thickness, Clip.Bottom);
    if (X0 >= X1)
        return;
    for (std::int64_t Y = Y0; Y < Y1; ++Y)
        FillPixels(Surface.Row(int(Y)) + X0, X1 - X0, Pixel);
}

} // namespace

void SetTextBlend(TTextBlend Kind) {
    BlendKind.store(Kind, std::memory_order_relaxed);
}

std::size_t KeptTextRuns() {
    const TRunCache* Cache = Runs();
    return Cache ? Cache->Count() : 0;
}

char32_t Utf8Next(std::string_view Utf8, std::size_t& Pos) {
    if (static_cast<unsigned char>(Utf8[Pos]) < 0x80)
        return char32_t(Utf8[Pos++]);
    // A caption holds characters only: an encoded surrogate half is replaced like any other
    // ill-formed byte.
    TUtf8Decoded D = DecodeUtf8(Utf8, Pos, TLoneSurrogate::Replace, TUtf8Check::Strict);
    Pos += D.Length;
    return D.CodePoint;
}

int Utf8Length(std::string_view Utf8) {
    int Count = 0;
    for (std::size_t Pos = 0; Pos < Utf8.size(); ++Count)
        Utf8Next(Utf8, Pos);
    return Count;
}

TTextMetric GetTextMetric(const TFont& Font) {
    return Detail::FontInstance(Font).Metric();
}

TSize MeasureText(const TFont& Font, std::string_view Utf8) {
    Detail::TFontInstance& F = Detail::FontInstance(Font);
    if (TRunCache* Cache = Runs(); Cache && Utf8.size() <= MaxRunText)
        if (const TRun* R = Cache->Find(F, Utf8))
            return {int(std::min<std::int64_t>(R->Advance, INT32_MAX)), F.Metric().Height};
    std::int64_t Width = 0;
    for (std::size_t Pos = 0; Pos < Utf8.size();)
        Width += F.Glyph(Utf8Next(Utf8, Pos)).Advance;
    return {int(std::min<std::int64_t>(Width, INT32_MAX)), F.Metric().Height};
}

void RenderText(const TSurface& Surface, const TRect& Clip, int X, int Y, std::string_view Utf8,
                const TFont& Font, std::uint32_t Pixel) {
    if (Surface.IsEmpty() || Utf8.empty())
        return;
    TRect Inside = IntersectRect(Clip, Surface.Bounds());
    if (Inside.IsEmpty())
        return;
    Pixel &= 0x00FFFFFFu;
    Detail::TFontInstance& F = Detail::FontInstance(Font);
    std::int64_t Baseline = std::int64_t(Y) + F.Metric().Ascent;
    std::int64_t Pen = X;
    const TTextBlend Kind = BlendKind.load(std::memory_order_relaxed);
    TRunCache* Cache = Kind == TTextBlend::Baseline ? nullptr : Runs();
    const TRun* Run = nullptr;
    if (Cache && Utf8.size() <= MaxRunText) {
        Run = Cache->Find(F, Utf8);
        if (!Run)
            Run = &Cache->Add(F, Utf8, MakeRun(F, Utf8));
    }
    if (Run && Run->Solid) {
        const std::int64_t Left = Pen + Run->Left, Top = Baseline + Run->Top;
#ifdef MIRAGE_TEXT_AVX512
        if (Kind == TTextBlend::Best && HasAvx512())
            DrawRunAvx512(Surface, Inside, Left, Top, *Run, Pixel);
        else
#endif
            DrawRunPortable(Surface, Inside, Left, Top, *Run, Pixel);
        Pen += Run->Advance;
    } else {
        for (std::size_t Pos = 0; Pos < Utf8.size();) {
            Detail::TGlyph G = F.Glyph(Utf8Next(Utf8, Pos));
            if (G.Width > 0)
                Blit(Surface, Inside, Pen + G.Left, Baseline - G.Top, G, F.Coverage(G), Pixel);
            Pen += G.Advance;
        }
    }
    if (Font.HasStyle(TFontStyle::fsUnderline))
        FillLine(Surface, Inside, X, Pen, Baseline + F.Underline().Top, F.Underline().Thickness,
                 Pixel);
    if (Font.HasStyle(TFontStyle::fsStrikeOut))
        FillLine(Surface, Inside, X, Pen, Baseline + F.StrikeOut().Top, F.StrikeOut().Thickness,
                 Pixel);
}

std::string ResolveFontFile(const TFont& Font) {
    return Detail::ResolveFile(Font);
}

} // namespace Rtl
