#pragma once
// Private to the drawing code: a run of pixels set to one value. The compiler leaves std::fill of
// 32-bit words one store per pixel at the optimisation level the project builds with, which makes
// a fill of a form's background cost twice a copy of it; this one stores sixteen bytes at a time.

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Rtl {

inline void FillPixels(std::uint32_t* Dst, std::ptrdiff_t Count, std::uint32_t Pixel) {
#if defined(__SSE2__)
    if (Count >= 4) {
        const __m128i Four = _mm_set1_epi32(int(Pixel));
        std::ptrdiff_t X = 0;
        for (; X + 16 <= Count; X += 16) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(Dst + X), Four);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(Dst + X + 4), Four);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(Dst + X + 8), Four);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(Dst + X + 12), Four);
        }
        for (; X + 4 <= Count; X += 4)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(Dst + X), Four);
        // The last (up to three) pixels: four stored again over the end of the run.
        if (X < Count)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(Dst + Count - 4), Four);
        return;
    }
#endif
    for (std::ptrdiff_t X = 0; X < Count; ++X)
        Dst[X] = Pixel;
}

} // namespace Rtl
