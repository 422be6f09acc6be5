#include "Designer.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace MirageDesign {

int SnapToGrid(int V) {
    // Floor division, so that the rounding is the same on both sides of zero; in 64 bits, and
    // held to the grid points an int holds, so that the ends of the range snap without
    // overflowing.
    constexpr std::int64_t Step = GridStep;
    const std::int64_t Shifted = std::int64_t(V) + Step / 2;
    const std::int64_t Q = Shifted >= 0 ? Shifted / Step : -((-Shifted + Step - 1) / Step);
    constexpr std::int64_t Lowest = -(-std::int64_t(std::numeric_limits<int>::min()) / Step) * Step;
    constexpr std::int64_t Highest = std::int64_t(std::numeric_limits<int>::max()) / Step * Step;
    return int(std::clamp(Q * Step, Lowest, Highest));
}

} // namespace MirageDesign
