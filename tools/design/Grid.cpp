#include "Designer.h"

namespace MirageDesign {

int SnapToGrid(int V) {
    // Floor division, so that the rounding is the same on both sides of zero.
    const int Half = GridStep / 2;
    const int Shifted = V + Half;
    const int Q = Shifted >= 0 ? Shifted / GridStep : -((-Shifted + GridStep - 1) / GridStep);
    return Q * GridStep;
}

} // namespace MirageDesign
