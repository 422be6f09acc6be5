#pragma once
// Private to the raster-operation engine: the job a kernel runs and the tables of kernels, one
// kernel per truth table, built once for the baseline instruction set and once for AVX2.

#include <cstddef>
#include <cstdint>

namespace Rtl::RasterKernels {

// A rectangle of pixels to combine. Row r of the job is Dst + r * DstStride (and the same for
// Src); strides may be negative, which is how the engine walks a rectangle bottom-up. The pattern
// is a tile of 8 x 8 bits: row r of the job takes byte r & 7 of PatternBits (the low byte for
// r & 7 = 0), whose bit i is for the job's columns i, i + 8, ... (so the rows must already be
// turned to the first column of the job). The pattern pixel is PatternFore where the bit is set and
// PatternBack where it is clear; a solid pattern has both the same. The masked kernels write only
// where the bit is set.
struct TRopJob {
    std::uint32_t* Dst = nullptr;
    std::ptrdiff_t DstStride = 0;
    const std::uint32_t* Src = nullptr;
    std::ptrdiff_t SrcStride = 0;
    std::ptrdiff_t Width = 0;
    int Height = 0;
    std::uint32_t PatternFore = 0;
    std::uint32_t PatternBack = 0;
    std::uint64_t PatternBits = 0;
};

using TRopKernel = void (*)(const TRopJob&);

struct TRopKernelTable {
    TRopKernel Plain[256];
    TRopKernel Masked[256]; // the pattern writes only where Mask is set
};

// Kernels for any x86-64 processor.
const TRopKernelTable& BaselineKernels();
// Kernels that need AVX2; only call them where the processor has it.
const TRopKernelTable& Avx2Kernels();

// The table to use on this processor, chosen once.
const TRopKernelTable& ActiveKernels();

} // namespace Rtl::RasterKernels
