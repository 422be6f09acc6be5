#pragma once
// Private to the raster-operation engine: the job a kernel runs and the tables of kernels, one
// kernel per truth table, built once for the baseline instruction set and once for AVX2.

#include <cstddef>
#include <cstdint>

namespace Rtl::RasterKernels {

// A rectangle of pixels to combine. Row r of the job is Dst + r * DstStride (and the same for
// Src); strides may be negative, which is how the engine walks a rectangle bottom-up. The pattern
// is given as rows of 8 pixels: row r of the job uses Pattern + 8 * (r & PatternRowMask), and its
// pixel i uses entry (i & 7) of that row, so the rows must already be rotated to the first column
// of the job. Mask has the same layout (all ones where the pattern writes) and is read by the
// masked kernels only.
struct TRopJob {
    std::uint32_t* Dst = nullptr;
    std::ptrdiff_t DstStride = 0;
    const std::uint32_t* Src = nullptr;
    std::ptrdiff_t SrcStride = 0;
    std::ptrdiff_t Width = 0;
    int Height = 0;
    const std::uint32_t* Pattern = nullptr;
    const std::uint32_t* Mask = nullptr;
    int PatternRowMask = 0; // 0 (one row for every row) or 7 (eight rows)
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
