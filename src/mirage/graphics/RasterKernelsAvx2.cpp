// The raster-operation kernels for processors with AVX2: vectors of eight pixels. Everything
// between the target pragmas is compiled for AVX2 and is reached only through Avx2Kernels(), which
// the engine calls only after asking the processor.

#include <mirage/graphics/RasterKernels.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace {

using TVector = std::uint32_t __attribute__((vector_size(32)));

#include <mirage/graphics/RasterKernelsImpl.h>

constexpr Rtl::RasterKernels::TRopKernelTable Table = MakeTable(std::make_index_sequence<256>());

} // namespace

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

namespace Rtl::RasterKernels {

const TRopKernelTable& Avx2Kernels() {
    return Table;
}

} // namespace Rtl::RasterKernels
