#include <mirage/core/Scaling.h>

#include <mirage/base/MulDiv.h>
#include <mirage/core/Forms.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace Rtl {

namespace {

std::vector<TControlScaler>& Scalers() {
    static std::vector<TControlScaler> L;
    return L;
}

} // namespace

void TScreen::SetPixelsPerInch(int Value) {
    if (Value < MinPixelsPerInch || Value > MaxPixelsPerInch)
        return;
    FPixelsPerInch = Value;
}

TScreen& Screen() {
    static TScreen S;
    return S;
}

void AddControlScaler(TControlScaler Scaler) {
    auto& L = Scalers();
    if (Scaler && std::find(L.begin(), L.end(), Scaler) == L.end())
        L.push_back(Scaler);
}

namespace {

// The distance from Edge (scaled already) to Far scaled, within the int range: a control at
// the far end of the coordinates keeps a size that fits.
int Between(int Edge, std::int64_t Far, int M, int D) {
    const std::int64_t Size = std::int64_t(MulDiv64(Far, M, D)) - Edge;
    return int(std::clamp<std::int64_t>(Size, std::numeric_limits<int>::min(),
                                        std::numeric_limits<int>::max()));
}

// With ReadOnly, a control that the read under way did not bring (it is not loading) keeps its
// bounds and font: they were scaled when they were read. Its children are still visited.
void ScaleOne(TControl& Control, int M, int D, bool ReadOnly) {
    if (!ReadOnly || Control.HasState(csLoading)) {
        for (TControlScaler Scaler : Scalers())
            Scaler(Control, M, D);
        // The edges scale, not the sizes: Left and Top, then the right and bottom edges, and
        // the size is what lies between. Controls that touch before still touch after, whatever
        // the rounding of a ratio such as 96/120.
        const int X = MulDiv(Control.Left(), M, D);
        const int Y = MulDiv(Control.Top(), M, D);
        const int W = Control.HasStyle(csFixedWidth)
                          ? Control.Width()
                          : Between(X, std::int64_t(Control.Left()) + Control.Width(), M, D);
        const int H = Control.HasStyle(csFixedHeight)
                          ? Control.Height()
                          : Between(Y, std::int64_t(Control.Top()) + Control.Height(), M, D);
        Control.SetBounds(X, Y, W, H);
        // A font taken from the parent follows the parent's, which is scaled already or will
        // be.
        if (!Control.ParentFont())
            Control.Font().SetHeight(MulDiv(Control.Font().Height(), M, D));
    }
}

// The control, then its children in turn, each before its own: with a stack of its own rather
// than a call per level, as the tree may be as deep as code makes it. Layout waits until all
// are scaled, then runs once for each windowed control, from the top down (a layout per level
// for every level above would cost the square of the depth).
void ScaleTree(TControl& Control, int M, int D, bool ReadOnly) {
    std::vector<std::pair<TWinControl*, TFreeTracker>> Held;
    auto Hold = [&](TControl& C) -> TWinControl* {
        auto* W = dynamic_cast<TWinControl*>(&C);
        if (W) {
            W->DisableAlign();
            Held.emplace_back(W, TFreeTracker(W));
        }
        return W;
    };
    auto Release = [&] {
        for (auto& [W, Alive] : Held)
            if (Alive)
                W->EnableAlign();
    };
    try {
        std::vector<std::pair<TWinControl*, int>> Stack; // a parent and its next child
        if (TWinControl* W = Hold(Control))
            Stack.emplace_back(W, 0);
        ScaleOne(Control, M, D, ReadOnly);
        while (!Stack.empty()) {
            auto& [Win, Next] = Stack.back();
            if (Next >= Win->ControlCount()) {
                Stack.pop_back();
                continue;
            }
            TControl& Child = *Win->Controls(Next++);
            TWinControl* W = Hold(Child);
            ScaleOne(Child, M, D, ReadOnly);
            if (W)
                Stack.emplace_back(W, 0);
        }
    } catch (...) {
        Release();
        throw;
    }
    Release();
}

} // namespace

void ScaleControl(TControl& Control, int M, int D) {
    if (M == D || D <= 0 || M <= 0)
        return;
    ScaleTree(Control, M, D, false);
}

void ScaleForm(TCustomForm& Form, int NewPixelsPerInch) {
    const int M = NewPixelsPerInch;
    const int D = Form.PixelsPerInch();
    if (M == D || D <= 0 || M <= 0)
        return;
    for (TControlScaler Scaler : Scalers())
        Scaler(Form, M, D);
    // Children first, then the client size, as the library does: a layout that reacts to the
    // form's new size finds the children at their new places already.
    const bool Reading = Form.HasState(csLoading);
    for (int I = 0; I < Form.ControlCount(); ++I)
        ScaleTree(*Form.Controls(I), M, D, Reading);
    Form.SetBounds(Form.Left(), Form.Top(), MulDiv(Form.ClientWidth(), M, D),
                   MulDiv(Form.ClientHeight(), M, D));
    if (!Form.ParentFont())
        Form.Font().SetHeight(MulDiv(Form.Font().Height(), M, D));
    Form.SetTextHeight(MulDiv(Form.TextHeight(), M, D));
    Form.SetPixelsPerInch(M);
}

} // namespace Rtl
