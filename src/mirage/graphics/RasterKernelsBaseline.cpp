// The raster-operation kernels for any x86-64 processor: SSE2 vectors of four pixels.

#include <mirage/graphics/RasterKernels.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace {

using TVector = std::uint32_t __attribute__((vector_size(16)));

#include <mirage/graphics/RasterKernelsImpl.h>

constexpr Rtl::RasterKernels::TRopKernelTable Table = MakeTable(std::make_index_sequence<256>());

} // namespace

namespace Rtl::RasterKernels {

const TRopKernelTable& BaselineKernels() {
    return Table;
}

} // namespace Rtl::RasterKernels
