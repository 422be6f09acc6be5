#pragma once
// TSizeConstraints: the least and greatest width and height a control takes (0: no bound). A
// control clamps every size it is given, by SetBounds or by its parent's layout; the greatest
// bound wins where the two disagree.

#include <mirage/base/Persistent.h>

#include <functional>

namespace Rtl {

class TSizeConstraints : public TPersistent {
    RTL_DECLARE_CLASS(TSizeConstraints)
public:
    int MinWidth() const { return FMinWidth; }
    int MinHeight() const { return FMinHeight; }
    int MaxWidth() const { return FMaxWidth; }
    int MaxHeight() const { return FMaxHeight; }
    void SetMinWidth(int Value) { Change(FMinWidth, Value); }
    void SetMinHeight(int Value) { Change(FMinHeight, Value); }
    void SetMaxWidth(int Value) { Change(FMaxWidth, Value); }
    void SetMaxHeight(int Value) { Change(FMaxHeight, Value); }

    // Width and Height within the bounds.
    int ClampWidth(int Width) const { return Clamp(Width, FMinWidth, FMaxWidth); }
    int ClampHeight(int Height) const { return Clamp(Height, FMinHeight, FMaxHeight); }

    void Assign(const TPersistent& Source) override;
    // Scales every bound by M / D, as the edges of a control scale (0 stays 0), and leaves the
    // control as it is: a form being scaled gives it its new bounds next, which the new limits
    // then meet. (Clamping the old bounds first would shrink a control at its greatest size
    // twice when a form is scaled down.)
    void Scale(int M, int D);

    // Called after a bound has changed (the control clamps its size again).
    std::function<void()> OnChange;

private:
    static int Clamp(int Value, int Min, int Max) {
        if (Min > 0 && Value < Min)
            Value = Min;
        if (Max > 0 && Value > Max)
            Value = Max;
        return Value;
    }
    void Change(int& Field, int Value);

    int FMinWidth = 0;
    int FMinHeight = 0;
    int FMaxWidth = 0;
    int FMaxHeight = 0;
};

} // namespace Rtl
