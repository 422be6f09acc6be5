/*
 * Holds a fill colour and style behind setters that call OnChange when either takes a new value,
 * so that the brush's user can react.
 */
#pragma once
// TBrush: the colour and pattern a canvas fills with.

#include <mirage/base/Persistent.h>
#include <mirage/graphics/Types.h>

#include <cstdint>
#include <functional>

namespace Rtl {

enum class TBrushStyle : std::uint8_t {
    bsSolid,
    bsClear,
    bsHorizontal,
    bsVertical,
    bsFDiagonal,
    bsBDiagonal,
    bsCross,
    bsDiagCross
};

class TBrush : public TPersistent {
    RTL_DECLARE_CLASS(TBrush)
public:
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    TBrushStyle Style() const { return FStyle; }
    void SetStyle(TBrushStyle Value);
    void Assign(const TPersistent& Source) override;
    // May be left empty. It runs after the new value is stored, so a handler reads the current
    // state.
    std::function<void()> OnChange;

private:
    TColor FColor = 0xFFFFFF; // clWhite
    TBrushStyle FStyle = TBrushStyle::bsSolid;
};

} // namespace Rtl
