#pragma once
// A non-owning view on 32-bit pixels: B, G, R, X bytes in memory, as a 32-bit DIB, so a pixel
// read as a little-endian word is 0xXXRRGGBB.

#include <mirage/graphics/Types.h>

#include <cstddef>
#include <cstdint>

namespace Rtl {

struct TSurface {
    std::uint32_t* Bits = nullptr;
    int Width = 0;
    int Height = 0;
    std::ptrdiff_t Stride = 0; // in pixels

    std::uint32_t* Row(int Y) const { return Bits + Stride * Y; }
    std::uint32_t& At(int X, int Y) const { return Bits[Stride * Y + X]; }
    TRect Bounds() const { return {0, 0, Width, Height}; }
    bool IsEmpty() const { return Width <= 0 || Height <= 0 || Bits == nullptr; }
};

} // namespace Rtl
