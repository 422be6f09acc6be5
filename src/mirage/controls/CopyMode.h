#pragma once
// The copy modes: fifteen named raster operations with which a control combines its overlay
// with what lies beneath it, and the overlay procedure the three controls share.

#include <mirage/base/TypInfo.h>
#include <mirage/core/Control.h>
#include <mirage/graphics/Canvas.h>

#include <array>
#include <cstdint>
#include <functional>

namespace MiraCtrl {

enum class TMirageCopyMode : std::uint8_t {
    Blackness,
    DstInvert,
    MergeCopy,
    MergePaint,
    NotSrcCopy,
    NotSrcErase,
    PatCopy,
    PatInvert,
    PatPaint,
    SrcAnd,
    SrcCopy,
    SrcErase,
    SrcInvert,
    SrcPaint,
    Whiteness,
};

constexpr int MirageCopyModeCount = 15;

// The raster-operation code of each mode, by ordinal.
constexpr std::array<std::uint32_t, MirageCopyModeCount> MirageRopCodes = {
    0x00000042, 0x00550009, 0x00C000CA, 0x00BB0226, 0x00330008, 0x001100A6, 0x00F00021, 0x005A0049,
    0x00FB0A09, 0x008800C6, 0x00CC0020, 0x00440328, 0x00660046, 0x00EE0086, 0x00FF0062,
};

// The type information of TMirageCopyMode (its value names, as form files spell them).
const Rtl::TEnumInfo& MirageCopyModeEnum();

// The shared body of every control's SetMirageMode: compares as bytes, stores, keeps the code
// in step for the fifteen known modes (a value outside them leaves the code as it was), and
// asks the control to repaint.
inline void SetCopyMode(Rtl::TControl& Control, TMirageCopyMode& Mode, std::uint32_t& RopCode,
                        TMirageCopyMode Value) {
    if (static_cast<std::uint8_t>(Value) == static_cast<std::uint8_t>(Mode))
        return;
    Mode = Value;
    auto Ordinal = static_cast<std::uint8_t>(Mode);
    if (Ordinal < MirageCopyModeCount)
        RopCode = MirageRopCodes[Ordinal];
    Control.Invalidate();
}

// The overlay procedure: a bitmap filled with Color; Content draws into it in control
// coordinates; when Condition holds it is copied over the control with RopCode. The bitmap holds
// only the part being painted (the canvas's clip within the control), so a control of any size
// paints; the pixels are those a bitmap of the whole control would give. The canvas keeps RopCode
// as its copy mode afterwards and its brush as it was. The bitmap lives for this call only,
// whatever happens in it.
void PaintOverlay(Rtl::TControl& Control, Rtl::TCanvas& Canvas, Rtl::TColor Color,
                  std::uint32_t RopCode, bool Condition,
                  const std::function<void(Rtl::TCanvas&)>& Content = {});

// The published property MirageMode of a control class (no default: always written).
template <class T> Rtl::TPropInfo MirageModeProperty() {
    Rtl::TPropInfo P;
    P.Name = "MirageMode";
    P.Kind = Rtl::TPropKind::Enumeration;
    P.Enum = &MirageCopyModeEnum();
    P.ReadsField = true;
    P.GetOrd = [](const Rtl::TObject& O) -> std::int64_t {
        return static_cast<std::uint8_t>(static_cast<const T&>(O).MirageMode());
    };
    P.SetOrd = [](Rtl::TObject& O, std::int64_t V) {
        static_cast<T&>(O).SetMirageMode(static_cast<TMirageCopyMode>(std::uint8_t(V)));
    };
    return P;
}

} // namespace MiraCtrl
