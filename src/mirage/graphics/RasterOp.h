#pragma once
// The ternary raster operations. Bits 16 to 23 of a code are its truth table: the result bit for
// pattern P, source S and destination D is bit (4P + 2S + D) of that byte, applied to all 32 bits
// of a pixel. The low 16 bits are ignored.
//
// The reference evaluator is the oracle; fast paths sit beside it. Setting the environment
// variable MIRAGE_ROP_FASTPATHS=0 routes every operation through the reference.

#include <mirage/graphics/DeviceContext.h>
#include <mirage/graphics/Surface.h>

#include <cstdint>

namespace Rtl {

constexpr std::uint8_t RopTruthTable(std::uint32_t Rop) {
    return std::uint8_t(Rop >> 16);
}

// Does the operation's result depend on S, on P, on D?
constexpr bool RopNeedsSource(std::uint32_t Rop) {
    std::uint8_t T = RopTruthTable(Rop);
    return ((T >> 2) & 0x33) != (T & 0x33);
}
constexpr bool RopNeedsPattern(std::uint32_t Rop) {
    std::uint8_t T = RopTruthTable(Rop);
    return (T >> 4) != (T & 0x0F);
}
constexpr bool RopNeedsDest(std::uint32_t Rop) {
    std::uint8_t T = RopTruthTable(Rop);
    return ((T >> 1) & 0x55) != (T & 0x55);
}

// One pixel through the truth table, bit by bit. The oracle for every fast path.
constexpr std::uint32_t RopReference(std::uint8_t Truth, std::uint32_t P, std::uint32_t S,
                                     std::uint32_t D) {
    std::uint32_t R = 0;
    for (int Bit = 0; Bit < 32; ++Bit) {
        unsigned Index = (((P >> Bit) & 1u) << 2) | (((S >> Bit) & 1u) << 1) | ((D >> Bit) & 1u);
        R |= ((std::uint32_t(Truth) >> Index) & 1u) << Bit;
    }
    return R;
}

// The pattern operand for a blit: a brush resolved against the destination's background.
struct TPattern {
    TBrushState Brush;
    std::uint32_t BkPixel = 0x00FFFFFF;
    bool BkOpaque = true;

    // The hatch tile bit at surface coordinates (X, Y): 1 on the hatch's lines.
    static bool HatchBit(int Hatch, int X, int Y);
};

// Combines Dst's rectangle R (surface coordinates, already inside Dst) with the source pixels
// starting at (SrcX, SrcY) of Src (the whole source rectangle already inside Src; Src may be null
// when the operation reads no source) and the pattern, whose hatch tile is aligned to Dst's
// origin. Src and Dst may be the same surface; overlapping rectangles are handled as if the
// source were read before anything is written.
void RopBlt(const TSurface& Dst, const TRect& R, const TSurface* Src, int SrcX, int SrcY,
            const TPattern& Pattern, std::uint32_t Rop);

// The same through the reference evaluator only (tests and the environment switch use it).
void RopBltReference(const TSurface& Dst, const TRect& R, const TSurface* Src, int SrcX, int SrcY,
                     const TPattern& Pattern, std::uint32_t Rop);

// True unless MIRAGE_ROP_FASTPATHS=0 was set when the runtime started, or SetRopFastPaths(false).
bool RopFastPathsEnabled();
void SetRopFastPaths(bool Enabled);

// The kernels behind the fast paths: the best the processor has (AVX2 where it is there), or the
// baseline x86-64 ones that run everywhere. Tests switch to compare the two.
enum class TRopKernelSet : std::uint8_t { Best, Baseline };
void SetRopKernelSet(TRopKernelSet Set);
TRopKernelSet RopKernelSet();

} // namespace Rtl
